/*
 * Plug-in object that creates the toolbar widget, forwards the toolbar's signals to the UI
 * dispatcher as TProtocol messages, and applies dispatcher messages back onto the toolbar. Every
 * outgoing message goes through send, which stamps the toolbar plug-in id as the source. Usage
 * events are compact ModuleEventRecord texts sent to the manager plug-in. The toolbar is held in a
 * QPointer, so each handler checks it first, and nothing toolbar-related happens before
 * createWidget has run.
 */
#include "Dockstrip.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <log4cxx/logger.h>

#include "KToolbar.h"
#include "ModuleEventRecord.h"

namespace {
log4cxx::LoggerPtr logger(log4cxx::Logger::getLogger("Tarnwell"));

// Wraps the module event category, the action and the extra fields in one record and serialises it
// with toString.
QString compactRecord(const QString &action, const QJsonObject &extra)
{
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), action);
    record.Extra = extra;
    return record.toString();
}
} // namespace

Dockstrip::Dockstrip(QObject *parent)
    : QObject(parent)
{
    TProtocol::registerMetaType();
}

Dockstrip::~Dockstrip() = default;

QWidget *Dockstrip::createWidget(QWidget *parent)
{
    LOG4CXX_DEBUG(logger, "******" << "Dockstrip::createWidget" << " in ******");
    // The toolbar is parented to the host container. Its four user-action signals are wired to the
    // handlers below, which translate them into dispatcher messages.
    m_pToolbar = new KToolbar(parent);
    connect(m_pToolbar, &KToolbar::sigAnnounceClicked, this, &Dockstrip::onAnnounceClicked);
    connect(m_pToolbar, &KToolbar::sigTrayClicked, this, &Dockstrip::onTrayClicked);
    connect(m_pToolbar, &KToolbar::sigLookup, this, &Dockstrip::onLookup);
    connect(m_pToolbar, &KToolbar::sigMoremenuItemClicked, this, &Dockstrip::sltMoremenuItemClicked);
    LOG4CXX_DEBUG(logger, "******" << "Dockstrip::createWidget" << " out ******");
    return m_pToolbar;
}

bool Dockstrip::connectToKUIEventDispatcher(QObject *dispatcher)
{
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool Dockstrip::connectFromKUIEventDispatcherHelper(QObject *helper)
{
    return KUIWiring::connectFromHelper(helper, this);
}

void Dockstrip::Init()
{
}

QString Dockstrip::uniqueId()
{
    return QString::number(EKPluginIdToolbar);
}

void Dockstrip::reservedHook()
{
}

void Dockstrip::send(int dest, int major, const QString &text)
{
    emit sigSendUIMsgToUIDispatcher(TProtocol(EKPluginIdToolbar, dest, major, text));
}

// For usage id "x" this gives action "buryingpoints" with extra
// {"type":"BuryingPoint","value":"x"}.
QString Dockstrip::buryingPointText(const QString &usageId)
{
    return compactRecord(QStringLiteral("buryingpoints"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("BuryingPoint")},
                                     {QStringLiteral("value"), usageId}});
}

void Dockstrip::sendBuryingPoints(QString text)
{
    send(EKPluginIdManager, EKButyingPoints, text);
}

// Reports the toolbar's two bottom corners from pos() and size(). For example, pos (100,20) and
// size 400x60 give leftBottom (100,80) and rightBottom (500,80). Without a toolbar, all four
// values are 0.
void Dockstrip::getGlobalPoint(QString &out)
{
    QPoint p;
    QSize s;
    if (m_pToolbar) {
        p = m_pToolbar->pos();
        s = m_pToolbar->size();
    }
    out = compactRecord(QStringLiteral("showFileViewUI"),
                        QJsonObject{{QStringLiteral("leftBottomX"), p.x()},
                                    {QStringLiteral("leftBottomY"), p.y() + s.height()},
                                    {QStringLiteral("rightBottomX"), p.x() + s.width()},
                                    {QStringLiteral("rightBottomY"), p.y() + s.height()}});
}

void Dockstrip::sendFileViewUIShow()
{
    QString text;
    getGlobalPoint(text);
    // The same text goes to both the manager and the file viewer.
    send(EKPluginIdManager, EKFileViewerUIShow, text);
    send(EKPluginIdFileViewer, EKFileViewerUIShow, text);
}

void Dockstrip::sendFileViewUIQuit(bool animated)
{
    const QString text = compactRecord(QStringLiteral("quitFileViewUI"),
                                       QJsonObject{{QStringLiteral("nType"), animated ? 1 : 0}});
    // The file viewer always gets the quit, with nType 1 when animated and 0 otherwise.
    send(EKPluginIdFileViewer, EKFileViewerUIQuit, text);
    // Animated: the host shrinks its container when the file viewer reports it has folded.
    if (!animated)
        send(EKPluginIdManager, EKFileViewerUIQuit, text);
}

void Dockstrip::onAnnounceClicked()
{
    // Announce records usage, asks the screenshot plug-in to show, closes the file viewer at once
    // and marks lookup as folded.
    sendBuryingPoints(buryingPointText(QStringLiteral("tarnwell_assignhomework")));
    send(EKPluginIdScreenshot, EKScreenshotUIShow);
    sendFileViewUIQuit(false);
    if (m_pToolbar)
        m_pToolbar->setLookupFold();
}

void Dockstrip::onTrayClicked()
{
    sendBuryingPoints(buryingPointText(QStringLiteral("tarnwell_clicktray")));
}

void Dockstrip::onLookup(bool isUP, bool bAnimation)
{
    sendBuryingPoints(buryingPointText(QStringLiteral("tarnwell_clickview")));
    // isUP true opens the file viewer. False closes it, animated or not as the toolbar asked.
    if (isUP)
        sendFileViewUIShow();
    else
        sendFileViewUIQuit(bAnimation);
}

void Dockstrip::sltMoremenuItemClicked(QString itemName)
{
    LOG4CXX_DEBUG(logger, "******" << "Dockstrip::sltMoremenuItemClicked" << " in ******");
    QString usageId;
    // Each known item sends its request and chooses its usage id. Any other name sends no request
    // and leaves usageId empty.
    if (itemName == QLatin1String("setting")) {
        send(EKPluginIdSetting, EKSettingUIShow);
        usageId = QStringLiteral("tarnwell_setting");
    } else if (itemName == QLatin1String("update")) {
        send(EKPluginIdSetting, EKSoftwareUpdate);
        usageId = QStringLiteral("tarnwell_update");
    } else if (itemName == QLatin1String("guide")) {
        send(EKPluginIdGuidance, EKGuideUIShow);
        usageId = QStringLiteral("tarnwell_guide");
    } else if (itemName == QLatin1String("minimize")) {
        usageId = QStringLiteral("tarnwell_minimize");
        // The toolbar is scheduled for deletion and the pointer cleared before the event loop is
        // asked to exit with code 0. exit returns to this function, so the usage event below is
        // still sent.
        if (m_pToolbar) {
            m_pToolbar->deleteLater();
            m_pToolbar = nullptr;
        }
        QCoreApplication::exit(0);
    }
    sendBuryingPoints(buryingPointText(usageId));
    LOG4CXX_DEBUG(logger, "******" << "Dockstrip::sltMoremenuItemClicked" << " out ******");
}

void Dockstrip::sltReceiveUIMsg(TProtocol protocl)
{
    // Messages that arrive after the toolbar is gone are dropped.
    if (!m_pToolbar)
        return;
    switch (protocl.major) {
    case EKFileViewerUnfold:
        m_pToolbar->setLookupUnfold();
        break;
    case EKFileViewerFold:
        m_pToolbar->setLookupFold();
        break;
    case EKToolbarUIShow:
        m_pToolbar->setDisplay(true);
        break;
    case EKTopicChanged: {
        // The topic text is "colour,transparency". For example, "ff2196f3,20" gives colour
        // "ff2196f3" and transparency "20". Fewer than two parts are ignored, and any parts beyond
        // two are unused.
        const QStringList parts = protocl.string.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() >= 2)
            m_pToolbar->setBackgroundColor(parts.at(0), parts.at(1));
        break;
    }
    default:
        break;
    }
}
