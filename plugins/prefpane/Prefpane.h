#pragma once
// The settings plug-in (id 6): opens the settings window on the toolbar's request, relays the
// chosen toolbar colour and transparency to the toolbar and the about-tab clicks as usage events,
// and hands update checks to the updater.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "KUIInterface.h"
#include "TProtocol.h"

class KSettingWidget;

class Prefpane : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KUIInterface_iid)
    Q_INTERFACES(KUIInterface)
public:
    explicit Prefpane(QObject *parent = nullptr);
    ~Prefpane() override;

    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *helper) override;
    void Init() override;
    QString uniqueId() override;
    void reservedHook() override;

    void sendBuryingPoints(QString text);

    // The text of message 24: "ffrrggbb,T" (the colour opaque, in lower-case hexadecimal).
    static QString topicText(const QColor &color, int value);

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol protocl);
    void sltSendTopic(const QColor &color, int value);
    void sltSoftWareUpdate();
    void sltReportPointAbout();

private:
    void showSettingWidget();

    QPointer<KSettingWidget> m_pSettingWidget;
};
