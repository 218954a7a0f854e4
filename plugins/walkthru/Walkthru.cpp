/*
 * Receives dispatcher messages and acts only on those addressed to the guidance plug-in. Depending
 * on the message it opens either the step overlay, with the payload as its parameters, or the
 * guide window. The overlay is built at most once per object, and only while the stored tip switch
 * reads unset. When it finishes, a finished message goes back to the screenshot plug-in and the
 * overlay is deleted. The guide window is built on demand, kept while it exists and deleted when
 * it signals that it is finished.
 */
#include "Walkthru.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QWidget>

#include "GuidanceParas.h"
#include "KCarouselImageWidget.h"
#include "KGuidanceUI.h"
#include "WalkthruLog.h"

Walkthru::Walkthru(QObject *parent) : QObject(parent)
{
    TProtocol::registerMetaType();
}

Walkthru::~Walkthru() = default;

QWidget *Walkthru::createWidget(QWidget *)
{
    WALKTHRU_TRACE("Walkthru::createWidget");
    return nullptr;
}

bool Walkthru::connectToKUIEventDispatcher(QObject *dispatcher)
{
    WALKTHRU_TRACE("Walkthru::connectToKUIEventDispatcher");
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool Walkthru::connectFromKUIEventDispatcherHelper(QObject *relay)
{
    WALKTHRU_TRACE("Walkthru::connectFromKUIEventDispatcherHelper");
    return KUIWiring::connectFromHelper(relay, this);
}

void Walkthru::Init()
{
    WALKTHRU_TRACE("Walkthru::Init");
    KUIInterface *pInterface = this;
    // Goes through the interface pointer, which reaches the override above; that call only writes
    // trace lines and returns null.
    pInterface->createWidget(nullptr);
}

QString Walkthru::uniqueId()
{
    return QString::number(EKPluginIdGuidance);
}

void Walkthru::reservedHook() {}

void Walkthru::sendGuidanceFinished()
{
    WALKTHRU_TRACE("Walkthru::sendGuidanceFinished");
    emit sigSendUIMsgToUIDispatcher(
        TProtocol(EKPluginIdGuidance, EKPluginIdScreenshot, EKGuidanceFinished, QString(), QImage()));
}

void Walkthru::moveToDesktopCentre(QWidget *widget)
{
    WALKTHRU_TRACE("Walkthru::moveToDesktopCentre");
    if (!widget)
        return;
    // Without a QApplication there is no desktop to measure, so the widget goes to a fixed (100,
    // 100).
    QDesktopWidget *pDesktop = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::desktop() : nullptr;
    if (!pDesktop) {
        widget->move(100, 100);
        return;
    }
    // Integer centring: a 1024x664 widget on a 1920x1080 desktop lands at (448, 208). A widget
    // wider than the desktop gets a negative x, truncated toward zero.
    const int x = int((pDesktop->width() - widget->width()) / 2.0);
    const int y = int((pDesktop->height() - widget->height()) / 2.0);
    widget->move(x, y);
}

void Walkthru::sltReceiveUIMsg(TProtocol protocl)
{
    WALKTHRU_TRACE("Walkthru::sltReceiveUIMsg");
    const QString strPayload = protocl.string;
    if (protocl.dest != EKPluginIdGuidance)
        return;
    LOG4CXX_INFO(WalkthruLog::logger(), "Walkthru::sltReceiveUIMsg major " << protocl.major << ": " << strPayload.toStdString());
    switch (protocl.major) {
    case EKGuidanceUIShow:
        showGuidance(strPayload);
        break;
    case EKGuideUIShow:
        showGuide();
        break;
    default:
        break;
    }
}

void Walkthru::showGuidance(const QString &payload)
{
    GuidanceParas *pParas = GuidanceParas::getInstance(1);
    // Stays false when the switch cannot be read, for instance when no settings file exists, so
    // the overlay shows by default.
    bool bTurnedOff = false;
    pParas->getTipEnable(bTurnedOff);
    if (bTurnedOff)
        return;
    // At most one overlay per run.
    if (m_bGuidanceShown)
        return;
    // The result is not checked: a payload that does not parse leaves the earlier text bar points,
    // and the overlay is still built. Parsing comes before the overlay is built because the
    // overlay's hole positions follow the stored points.
    pParas->parseGuidanceParas(payload);
    m_pGuidanceUI = new KGuidanceUI(nullptr);
    KGuidanceUI *pGuidanceUI = m_pGuidanceUI;
    connect(pGuidanceUI, &KGuidanceUI::sigGuidanceFinish, this, [this, pGuidanceUI]() {
        sendGuidanceFinished();
        pGuidanceUI->deleteLater();
        // Clears the member only if it still holds this overlay.
        if (m_pGuidanceUI == pGuidanceUI)
            m_pGuidanceUI = nullptr;
    });
    m_bGuidanceShown = true;
}

void Walkthru::showGuide()
{
    // Built once and reused while it exists; each request recentres it and brings it to the front.
    if (!m_pCarouselImageWidget) {
        m_pCarouselImageWidget = new KCarouselImageWidget(nullptr);
        KCarouselImageWidget *pGuide = m_pCarouselImageWidget;
        connect(pGuide, &KCarouselImageWidget::sigFinished, this, [this, pGuide]() {
            pGuide->deleteLater();
            if (m_pCarouselImageWidget == pGuide)
                m_pCarouselImageWidget = nullptr;
        });
    }
    moveToDesktopCentre(m_pCarouselImageWidget);
    m_pCarouselImageWidget->show();
    m_pCarouselImageWidget->raise();
}
