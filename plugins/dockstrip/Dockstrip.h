#pragma once
// The toolbar plug-in (id 1): builds the toolbar in the host's container and turns the
// teacher's clicks into UI messages and usage events; applies the messages meant for the toolbar.

#include <QObject>
#include <QPointer>
#include <QString>

#include "KUIInterface.h"
#include "TProtocol.h"

#include "KToolbar.h"

class Dockstrip : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KUIInterface_iid)
    Q_INTERFACES(KUIInterface)
public:
    explicit Dockstrip(QObject *parent = nullptr);
    ~Dockstrip() override;

    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *helper) override;
    void Init() override;
    QString uniqueId() override;
    void reservedHook() override;

    KToolbar *toolbar() const { return m_pToolbar; }

    void sendBuryingPoints(QString text);
    void sendFileViewUIShow();
    void sendFileViewUIQuit(bool animated);
    void getGlobalPoint(QString &out);

    // The usage event text of a usage id: a compact "buryingpoints" record.
    static QString buryingPointText(const QString &usageId);

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol protocl);
    void sltMoremenuItemClicked(QString itemName);

private:
    void send(int dest, int major, const QString &text = QString());
    void onAnnounceClicked();
    void onTrayClicked();
    void onLookup(bool isUP, bool bAnimation);

    QPointer<KToolbar> m_pToolbar;
};
