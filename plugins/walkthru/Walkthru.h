#pragma once
// The guidance plug-in (id 5): the three-step overlay that accompanies the screenshot tool and
// the beginner's guide window of the toolbar's more-menu. It has no widget of its own.

#include <QObject>
#include <QString>

#include "KUIInterface.h"
#include "TProtocol.h"

class KCarouselImageWidget;
class KGuidanceUI;
class QWidget;

class Walkthru : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KUIInterface_iid)
    Q_INTERFACES(KUIInterface)
public:
    explicit Walkthru(QObject *parent = nullptr);
    ~Walkthru() override;

    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *relay) override;
    void Init() override;
    QString uniqueId() override;
    void reservedHook() override;

    void sendGuidanceFinished();
    static void moveToDesktopCentre(QWidget *widget);

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol protocl);

private:
    void showGuidance(const QString &payload);
    void showGuide();

    KGuidanceUI *m_pGuidanceUI = nullptr;
    bool m_bGuidanceShown = false;
    KCarouselImageWidget *m_pCarouselImageWidget = nullptr;
};
