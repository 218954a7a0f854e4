/*
 * Plug-in object that talks to the UI dispatcher through TProtocol messages. Messages addressed to
 * the settings id either show the settings window or start an update check. The window is created
 * on first show and re-centred on each show, and it is deleted after its close signal. Background
 * changes are sent to the toolbar as text, and about-tab clicks go to the manager as a
 * burying-point record.
 */
#include "Prefpane.h"

#include <QApplication>
#include <QDesktopWidget>

#include "KSettingWidget.h"
#include "KSoftwareUpgrade.h"
#include "ModuleEventRecord.h"
#include "PrefpaneLog.h"

using prefpane::Trace;

Prefpane::Prefpane(QObject *parent)
    : QObject(parent)
{
    // TProtocol is passed by value through signals and slots, so its meta type is registered
    // before any connection is made.
    TProtocol::registerMetaType();
}

// An open settings window is left to the process end.
Prefpane::~Prefpane() = default;

QWidget *Prefpane::createWidget(QWidget *parent)
{
    Trace t("Prefpane::createWidget");
    Q_UNUSED(parent);
    return nullptr;
}

bool Prefpane::connectToKUIEventDispatcher(QObject *dispatcher)
{
    Trace t("Prefpane::connectToKUIEventDispatcher");
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool Prefpane::connectFromKUIEventDispatcherHelper(QObject *helper)
{
    Trace t("Prefpane::connectFromKUIEventDispatcherHelper");
    return KUIWiring::connectFromHelper(helper, this);
}

void Prefpane::Init()
{
    Trace t("Prefpane::Init");
}

QString Prefpane::uniqueId()
{
    return QString::number(EKPluginIdSetting);
}

void Prefpane::reservedHook()
{
}

QString Prefpane::topicText(const QColor &color, int value)
{
    // Alpha forced to 255, so always eight digits beginning with ff.
    const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
    // The colour #36c681 with value 50 gives "ff36c681,50".
    return QStringLiteral("%1,%2").arg(QString::number(rgb, 16)).arg(value);
}

void Prefpane::sltReceiveUIMsg(TProtocol protocl)
{
    Trace t("Prefpane::sltReceiveUIMsg");
    // Every incoming message is logged, including those addressed to other plug-ins.
    LOG4CXX_INFO(prefpane::logger(), protocl.string.toUtf8().constData());
    if (protocl.dest != EKPluginIdSetting)
        return;
    if (protocl.major == EKSettingUIShow)
        showSettingWidget();
    else if (protocl.major == EKSoftwareUpdate)
        sltSoftWareUpdate();
}

void Prefpane::showSettingWidget()
{
    Trace t("Prefpane::showSettingWidget");
    if (!m_pSettingWidget) {
        // The window has no parent; the close handler below is what deletes it.
        m_pSettingWidget = new KSettingWidget(nullptr);
        connect(m_pSettingWidget, &KSettingWidget::sigSetTopicBackground, this, &Prefpane::sltSendTopic);
        connect(m_pSettingWidget, &KSettingWidget::sigClickedAbout, this, &Prefpane::sltReportPointAbout);
        KSettingWidget *window = m_pSettingWidget;
        connect(m_pSettingWidget, &KSettingWidget::sigCloseWidget, this, [this, window] {
            window->deleteLater();
            // The pointer is cleared only if it still names the closing window, so the next show
            // builds a new one.
            if (m_pSettingWidget == window)
                m_pSettingWidget = nullptr;
        });
    }
    if (const QDesktopWidget *desktop = QApplication::desktop()) {
        // The window is centred on the desktop: a 1920 wide desktop and an 800 wide window give x
        // = 560.
        const int x = int((double(desktop->width()) - m_pSettingWidget->width()) / 2);
        const int y = int((double(desktop->height()) - m_pSettingWidget->height()) / 2);
        m_pSettingWidget->move(x, y);
    } else {
        // Without a desktop widget the window goes to a fixed position.
        m_pSettingWidget->move(100, 100);
    }
    m_pSettingWidget->show();
    // Raised so that a window already shown comes to the front.
    m_pSettingWidget->raise();
}

void Prefpane::sltSendTopic(const QColor &color, int value)
{
    Trace t("Prefpane::sltSendTopic");
    // Sent from the settings id to the toolbar id as a topic change.
    TProtocol msg(EKPluginIdSetting, EKPluginIdToolbar, EKTopicChanged, topicText(color, value));
    emit sigSendUIMsgToUIDispatcher(msg);
}

void Prefpane::sltSoftWareUpdate()
{
    Trace t("Prefpane::sltSoftWareUpdate");
    KSoftwareUpgrade::checkUpdateFromSettings();
}

void Prefpane::sltReportPointAbout()
{
    Trace t("Prefpane::sltReportPointAbout");
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(ModuleEvent::BuryingPoints));
    record.insertExtra(QStringLiteral("type"), QStringLiteral("BuryingPoint"));
    record.insertExtra(QStringLiteral("value"), QStringLiteral("tarnwell_about"));
    sendBuryingPoints(record.toString());
}

void Prefpane::sendBuryingPoints(QString text)
{
    Trace t("Prefpane::sendBuryingPoints");
    emit sigSendUIMsgToUIDispatcher(TProtocol(EKPluginIdSetting, EKPluginIdManager, EKButyingPoints, text));
}
