/*
 * Hosts the UI plug-ins and bridges them to module events. loadUIModules loads the plug-ins and
 * adds the manager itself. It then wires them to one KUIEventDispatcher, calls each Init, and
 * builds a frameless container for the plug-ins with ids 1 and 3. UI messages sent to the manager
 * reach sltReceiveUIMsg; they either resize the container or become module events on sigSendEvent.
 * Module events that come back through sltHandleEvent become UI messages for the screenshot or
 * file-viewer plug-in.
 */
#include "NotedeckManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QWidget>

#include "KContainerLayout.h"
#include "KUIEventDispatcher.h"
#include "ModuleEventRecord.h"
#include "Screenmetrics.h"

namespace {
// Indented JSON text, used as the string part of outgoing UI messages.
QString jsonText(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}
} // namespace

NotedeckManager::NotedeckManager(QObject *parent)
    : BaseUIManager(parent), m_logger(log4cxx::Logger::getLogger("Notedeck"))
{
    TProtocol::registerMetaType();
}

// The plug-ins, the dispatcher and the container live until the process ends.
NotedeckManager::~NotedeckManager() = default;

// The list order is the relay order, which decides the winner when two relays share an id.
QStringList NotedeckManager::pluginBaseNames()
{
    return {QStringLiteral("Snapgrab"), QStringLiteral("Dockstrip"), QStringLiteral("Doclens"),
            QStringLiteral("Walkthru"), QStringLiteral("Prefpane")};
}

// Returns nullptr on a load failure or when the instance lacks KUIInterface. In the second case
// the instance is deleted here.
KUIInterface *NotedeckManager::loadPlugin(const QString &strPath)
{
    // The loader finds lib<name>.so from the base name.
    QPluginLoader loader(strPath);
    QObject *pInstance = loader.instance();
    if (!pInstance) {
        LOG4CXX_ERROR(m_logger, loader.errorString().toStdString() << " (" << strPath.toStdString() << ")");
        return nullptr;
    }
    KUIInterface *pInterface = qobject_cast<KUIInterface *>(pInstance);
    if (!pInterface) {
        delete pInstance;
        LOG4CXX_ERROR(m_logger, "load " << strPath.toStdString() << " error");
        return nullptr;
    }
    LOG4CXX_INFO(m_logger, "load " << strPath.toStdString() << " ok");
    return pInterface;
}

void NotedeckManager::loadUIModules()
{
    LOG4CXX_DEBUG(m_logger, "******NotedeckManager::loadUIModules in ******");
    m_pDispatcher = new KUIEventDispatcher;

    const QString strDir = QCoreApplication::applicationDirPath();
    m_lstPlugins.clear();
    // A failed load still appends nullptr, so the list always holds the five named entries plus
    // the manager, six in all.
    for (const QString &strName : pluginBaseNames())
        m_lstPlugins.append(loadPlugin(strDir + QLatin1Char('/') + strName));
    m_lstPlugins.append(this);

    // Init runs only after every relay is wired, so messages a plug-in sends from Init can already
    // be routed.
    m_pDispatcher->setPluginInterfaces(m_lstPlugins);
    for (KUIInterface *pInterface : qAsConst(m_lstPlugins)) {
        if (pInterface)
            pInterface->Init();
    }
    // The container is built after all Init calls, so the plug-ins are initialised before
    // createWidget.
    initWidget();
    LOG4CXX_DEBUG(m_logger, "******NotedeckManager::loadUIModules out ******");
}

void NotedeckManager::initWidget()
{
    // A frameless tool window that bypasses the window manager. The translucent background leaves
    // only the child widgets visible.
    m_pContainer = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    m_pContainer->setAttribute(Qt::WA_TranslucentBackground);
    const QRect geometry = KContainerLayout::initialGeometry(Screenmetrics::getScreenWidth(),
                                                             Screenmetrics::getScreenHeight());
    m_pContainer->setFixedSize(geometry.size());
    m_pContainer->move(geometry.topLeft());
    m_pContainer->show();

    for (KUIInterface *pInterface : qAsConst(m_lstPlugins)) {
        if (!pInterface)
            continue;
        const QString strId = pInterface->uniqueId();
        // Only the plug-ins with ids 1 and 3 get a widget in the container; only the id-3 widget
        // is moved.
        if (strId == QLatin1String("1")) {
            pInterface->createWidget(m_pContainer);
        } else if (strId == QLatin1String("3")) {
            if (QWidget *pViewer = pInterface->createWidget(m_pContainer))
                pViewer->move(KContainerLayout::viewerPosition(Screenmetrics::getScreenWidth(),
                                                               Screenmetrics::getScreenHeight()));
        }
    }
}

// Opens the container to panel size, and only when it is still toolbar-sized and the JSON carries
// a non-empty Extra object.
void NotedeckManager::dealFileViewerUIShow(const QString &strJson)
{
    const QJsonDocument jsonDocument = QJsonDocument::fromJson(strJson.toUtf8());
    if (jsonDocument.isNull() || jsonDocument.isEmpty()) {
        LOG4CXX_ERROR(m_logger, "if (jsonDocument.isNull() || jsonDocument.isEmpty()) in");
        return;
    }
    const QJsonObject obj = jsonDocument.object();
    if (obj.isEmpty()) {
        LOG4CXX_ERROR(m_logger, "if (obj.isEmpty()) in");
        return;
    }
    if (!m_pContainer)
        return;
    const int nScreenWidth = Screenmetrics::getScreenWidth();
    const int nScreenHeight = Screenmetrics::getScreenHeight();
    // A container wider than the toolbar size is already open, so a repeated show changes nothing.
    if (m_pContainer->width() > KContainerLayout::smallSize(nScreenWidth, nScreenHeight).width()) {
        LOG4CXX_DEBUG(m_logger, "if (t_sizeToolbar.width() > Screenmetrics::getRatioValue(KTOOLBAR_WIDTH)) in");
        return;
    }
    // The toolbar's corner points are not needed: the container's own place decides.
    if (obj.value(QStringLiteral("Extra")).toObject().isEmpty())
        return;

    // The layout starts from the container's current screen top-left and the screen height left
    // free by panels.
    const KContainerLayout::Expanded layout = KContainerLayout::expandedGeometry(
        m_pContainer->mapToGlobal(QPoint(0, 0)), Screenmetrics::getAvilableScreenHeight(), nScreenWidth,
        nScreenHeight);
    // Only widget children named KToolbar are handled; each such child triggers the resize,
    // toolbar move and container move.
    for (QObject *pChild : m_pContainer->children()) {
        if (pChild->objectName() != QLatin1String("KToolbar") || !pChild->isWidgetType())
            continue;
        m_pContainer->setFixedSize(layout.container.size());
        static_cast<QWidget *>(pChild)->move(layout.toolbar);
        m_pContainer->repaint();
        m_pContainer->move(layout.container.topLeft());
        m_pContainer->repaint();
    }
}

// The message text is ignored. The toolbar's screen position is read before the resize, so the
// shrunken container can be moved there and the toolbar stays where it was on screen.
void NotedeckManager::dealFileViewerUIHide(const QString &)
{
    if (!m_pContainer)
        return;
    const QSize small = KContainerLayout::smallSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    for (QObject *pChild : m_pContainer->children()) {
        if (pChild->objectName() != QLatin1String("KToolbar") || !pChild->isWidgetType())
            continue;
        QWidget *pToolbar = static_cast<QWidget *>(pChild);
        const QPoint ptGlobal = pToolbar->mapToGlobal(QPoint(0, 0));
        m_pContainer->setFixedSize(small);
        m_pContainer->move(ptGlobal);
        pToolbar->move(0, 0);
    }
}

// The manager has no widget of its own; its id 0 is neither 1 nor 3, so initWidget never asks it
// for one.
QWidget *NotedeckManager::createWidget(QWidget *) { return nullptr; }

bool NotedeckManager::connectToKUIEventDispatcher(QObject *dispatcher)
{
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool NotedeckManager::connectFromKUIEventDispatcherHelper(QObject *helper)
{
    return KUIWiring::connectFromHelper(helper, this);
}

void NotedeckManager::Init() {}

// With this id the manager's relay receives every message whose dest is 0.
QString NotedeckManager::uniqueId() { return QStringLiteral("0"); }

// Builds an AddSticker event with the picture as base64 JPEG under the data key "QImage". The
// lesson text "12,Algebra" gives lessonId 12 and lessonName "Algebra"; a non-numeric first part
// gives lessonId 0.
QJsonObject NotedeckManager::addStickerEvent(const QImage &image, const QString &strLesson)
{
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(ModuleEvent::AddSticker));
    QByteArray baJpeg;
    {
        // The buffer writes straight into baJpeg and is closed when the block ends, before the
        // bytes are encoded.
        QBuffer buffer(&baJpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg");
    }
    record.setData(QStringLiteral("QImage"), baJpeg.toBase64());

    const QStringList lstParts = strLesson.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    record.insertExtra(QStringLiteral("lessonId"), lstParts.value(0).toInt());
    // A text without a second part gives an empty lesson name.
    record.insertExtra(QStringLiteral("lessonName"), lstParts.value(1));
    return record.toJson();
}

// Forwards the parsed object unchanged as a module event. A non-empty JSON array passes the first
// check, but object() then returns an empty object and the second log is written.
void NotedeckManager::forwardJsonRequest(const QString &strJson, const char *szNullLog, const char *szEmptyLog)
{
    const QJsonDocument jsonDocument = QJsonDocument::fromJson(strJson.toUtf8());
    if (jsonDocument.isNull() || jsonDocument.isEmpty()) {
        LOG4CXX_ERROR(m_logger, szNullLog);
        return;
    }
    const QJsonObject jsonObject = jsonDocument.object();
    if (jsonObject.isEmpty()) {
        LOG4CXX_ERROR(m_logger, szEmptyLog);
        return;
    }
    emit sigSendEvent(jsonObject);
}

// Dispatches on the major code only; source and sub are not read. Both lesson requests send the
// same GetLesson event with no extra data.
void NotedeckManager::sltReceiveUIMsg(TProtocol protocol)
{
    switch (protocol.major) {
    case EKFileViewerUIShow:
        if (m_pContainer)
            dealFileViewerUIShow(protocol.string);
        break;
    case EKFileViewerUIQuit:
    case EKFileViewerFold:
        dealFileViewerUIHide(protocol.string);
        break;
    case EKRequestLesson:
    case EKRequestLessonForScreenshot:
        emit sigSendEvent(
            ModuleEventRecord(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(ModuleEvent::GetLesson))
                .toJson());
        break;
    case EKRequestSticker:
        forwardJsonRequest(protocol.string, "case EKRequestSticker: if (jsonDocument.isNull() || jsonDocument.isEmpty())",
                           "case EKRequestSticker: if (jsonObject.isEmpty())");
        break;
    case EKDeleteSticker:
        forwardJsonRequest(protocol.string, "case EKDeleteSticker: if (jsonDocument.isNull() || jsonDocument.isEmpty())",
                           "case EKDeleteSticker: if (jsonObject.isEmpty())");
        break;
    case EKAddSticker:
        if (protocol.image.isNull()) {
            LOG4CXX_ERROR(m_logger, "case EKAddSticker: the message carries no picture, nothing stored");
            break;
        }
        emit sigSendEvent(addStickerEvent(protocol.image, protocol.string));
        break;
    case EKReAddSticker: {
        // "7,star,x" gives stickerName "star"; text with fewer than two parts sends nothing and
        // logs nothing.
        const QStringList lstParts = protocol.string.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (lstParts.size() >= 2) {
            ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category),
                                     QString::fromLatin1(ModuleEvent::ReAddSticker));
            record.insertExtra(QStringLiteral("stickerName"), lstParts.at(1));
            emit sigSendEvent(record.toJson());
        }
        break;
    }
    case EKButyingPoints:
        forwardJsonRequest(protocol.string, "case EKButyingPoints: if (jsonDocument.isNull() || jsonDocument.isEmpty())",
                           "case EKButyingPoints:if (jsonObject.isEmpty())");
        break;
    default:
        break;
    }
}

// Builds a TProtocol from the manager's id, the destination, the major code and the text, and
// emits it for the UI dispatcher.
void NotedeckManager::sendUIMessage(int nDest, int nMajor, const QString &strText)
{
    emit sigSendUIMsgToUIDispatcher(TProtocol(EKPluginIdManager, nDest, nMajor, strText));
}

// Events of another category and unknown actions are ignored. A lesson result goes to both the
// screenshot and file-viewer plug-ins, whichever of them asked.
void NotedeckManager::sltHandleEvent(QJsonObject eventJsonObject)
{
    if (eventJsonObject.value(QStringLiteral("Category")).toString() != QLatin1String(ModuleEvent::Category))
        return;
    const QString strAction = eventJsonObject.value(QStringLiteral("Action")).toString();
    const QJsonObject objExtra = eventJsonObject.value(QStringLiteral("Extra")).toObject();

    if (strAction == QLatin1String(ModuleEvent::GetLessonResult)) {
        const QString strText = jsonText(objExtra);
        sendUIMessage(EKPluginIdScreenshot, EKLessonListForScreenshot, strText);
        sendUIMessage(EKPluginIdFileViewer, EKRequestLesson, strText);
    } else if (strAction == QLatin1String(ModuleEvent::AddStickerResult)) {
        // resultCode 0 and stickerName "s1" give the text "0,s1"; a missing resultCode becomes 0.
        sendUIMessage(EKPluginIdScreenshot, EKAddStickerResult,
                      QString::number(objExtra.value(QStringLiteral("resultCode")).toInt()) + QLatin1Char(',')
                          + objExtra.value(QStringLiteral("stickerName")).toString());
    } else if (strAction == QLatin1String(ModuleEvent::GetStickerResult)) {
        sendUIMessage(EKPluginIdFileViewer, EKRequestSticker, jsonText(objExtra));
    } else if (strAction == QLatin1String(ModuleEvent::DeleteStickerResult)) {
        sendUIMessage(EKPluginIdFileViewer, EKDeleteSticker, jsonText(objExtra));
    }
}
