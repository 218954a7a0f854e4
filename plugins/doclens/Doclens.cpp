/*
 * Routes the UI dispatcher's messages for the file viewer to handlers and sends the viewer's own
 * messages back with the file viewer as source. A load asks the manager for the lesson list, then
 * for the stickers of each lesson in turn, and finally shows or refreshes the panel. Only one
 * answer is awaited at a time: m_bWaitLessons marks a pending lesson list, and m_nAwaitedLessonId
 * marks a pending stickers answer. A load asked for while stickers are awaited is put off through
 * m_bRestartPending. failLoad clears all of this and folds the panel. Controller signals become
 * fold messages, delete requests and usage records.
 */
#include "Doclens.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "KFileViewerController.h"
#include "KFileViewerData.h"
#include "ModuleEventRecord.h"

Doclens::Doclens(QObject *parent)
    : QObject(parent), m_logger(log4cxx::Logger::getLogger("Doclens"))
{
    TProtocol::registerMetaType();
    m_pController = new KFileViewerController;
    connect(m_pController, &KFileViewerController::sigFVFoldState, this, &Doclens::sltsendFoldState);
    connect(m_pController, &KFileViewerController::sigFVUnFoldState, this, &Doclens::sltsendUnFoldState);
    connect(m_pController, &KFileViewerController::sigDeleteImg, this, &Doclens::sltrequestDeleteSticker);
    // Subject selections and large-map clicks become usage records that go to the manager.
    connect(m_pController, &KFileViewerController::sigSelectSubject, this,
            [this](QString subject) { sendBuryingPoints(usageText(QStringLiteral("viewsubject"), subject)); });
    connect(m_pController, &KFileViewerController::sigClickLargeMap, this, [this] {
        sendBuryingPoints(usageText(QStringLiteral("BuryingPoint"), QStringLiteral("tarnwell_viewlargemap")));
    });
    m_pData = KFileViewerData::getInstance();
}

// The plug-in, its controller and the data live until the process ends.
Doclens::~Doclens() = default;

QWidget *Doclens::createWidget(QWidget *parent)
{
    m_pController->setParentWidget(parent);
    return m_pController->getMainWidget();
}

bool Doclens::connectToKUIEventDispatcher(QObject *dispatcher)
{
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool Doclens::connectFromKUIEventDispatcherHelper(QObject *helper)
{
    return KUIWiring::connectFromHelper(helper, this);
}

void Doclens::Init() {}

QString Doclens::uniqueId() { return QString::number(EKPluginIdFileViewer); }

void Doclens::reservedHook() {}

QString Doclens::recordText(const QString &action, const QJsonObject &extra)
{
    // Every record shares the ModuleEvent::Category category; only the action and the Extra object
    // vary.
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), action);
    record.Extra = extra;
    return record.toString();
}

QString Doclens::usageText(const QString &type, const QString &value)
{
    // A usage record is a BuryingPoints record whose Extra holds exactly the keys type and value.
    return recordText(QString::fromLatin1(ModuleEvent::BuryingPoints),
                      QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("value"), value}});
}

void Doclens::send(int dest, int major, const QString &text)
{
    emit sigSendUIMsgToUIDispatcher(TProtocol(EKPluginIdFileViewer, dest, major, text));
}

// The lesson list request carries empty text.
void Doclens::sendGetLessons() { send(EKPluginIdManager, EKRequestLesson); }

void Doclens::requestSticker(int lessonId)
{
    // The id is stored before the request goes out, so isLoading is true and handleStickers
    // accepts the answer.
    m_nAwaitedLessonId = lessonId;
    send(EKPluginIdManager, EKRequestSticker,
         recordText(QString::fromLatin1(ModuleEvent::GetSticker), QJsonObject{{QStringLiteral("lessonId"), lessonId}}));
}

void Doclens::sltrequestDeleteSticker(QString sUuid)
{
    send(EKPluginIdManager, EKDeleteSticker,
         recordText(QString::fromLatin1(ModuleEvent::DeleteSticker), QJsonObject{{QStringLiteral("stickerName"), sUuid}}));
    // A delete request also logs a usage record.
    sendBuryingPoints(usageText(QStringLiteral("BuryingPoint"), QStringLiteral("tarnwell_deletemap")));
}

void Doclens::sendFVSize()
{
    const FvHomeInfo home = m_pData->getFvHomeInfo();
    send(EKPluginIdToolbar, EKFileViewerUISize,
         recordText(QStringLiteral("getFileViewUISizeResult"),
                    QJsonObject{{QStringLiteral("nWidth"), home.nWidth}, {QStringLiteral("nHeight"), home.nHeight}}));
}

void Doclens::sltsendUnFoldState(bool) { send(EKPluginIdToolbar, EKFileViewerUnfold); }

void Doclens::sltsendFoldState(bool bStart)
{
    // Only a finished fold clears m_bShown. A fold start leaves it set, while a completed fold
    // stops finishLoad from showing the panel afterwards.
    if (!bStart)
        m_bShown = false;
    const int major = bStart ? EKFileViewerFoldStart : EKFileViewerFold;
    send(EKPluginIdToolbar, major);
    // The toolbar and the manager get the same fold message.
    send(EKPluginIdManager, major);
}

void Doclens::sendBuryingPoints(QString json) { send(EKPluginIdManager, EKButyingPoints, json); }

void Doclens::sltReceiveUIMsg(TProtocol protocl)
{
    LOG4CXX_DEBUG(m_logger, "******Doclens::sltReceiveUIMsg in ****** " << protocl.string.toStdString());
    // Messages addressed to other plug-ins are dropped.
    if (protocl.dest != EKPluginIdFileViewer)
        return;
    switch (protocl.major) {
    case EKFileViewerUIShow:
        handleShow();
        break;
    case EKFileViewerUIQuit:
        handleQuit(protocl.string);
        break;
    case EKFileViewerUISize:
        LOG4CXX_INFO(m_logger, "EKFileViewerUISize begin");
        sendFVSize();
        LOG4CXX_INFO(m_logger, "EKFileViewerUISize end");
        break;
    case EKRequestLesson:
        handleLessonList(protocl.string);
        break;
    case EKRequestSticker:
        handleStickers(protocl.string);
        break;
    case EKDeleteSticker:
        handleDeleteResult();
        break;
    case EKStickerAdded: {
        bool ok = false;
        // The text is read as base 10: "42" sets lesson 42, and any non-number sets 0. The page
        // count is reset either way.
        const int id = protocl.string.toInt(&ok, 10);
        m_pData->setCurrentFvSubjectLessonId(ok ? id : 0);
        m_pData->setCurrentFvSubjectNumOfPage(0);
        break;
    }
    default:
        break;
    }
}

void Doclens::handleShow()
{
    LOG4CXX_INFO(m_logger, "EKFileViewerUIShow begin");
    // A repeated show while already shown does nothing. If the panel already exists, it is marked
    // shown but nothing is loaded.
    if (m_bShown)
        return;
    m_bShown = true;
    if (m_pController->checkExist())
        return;
    startLoad(false);
    LOG4CXX_INFO(m_logger, "EKFileViewerUIShow end");
}

void Doclens::handleQuit(const QString &text)
{
    LOG4CXX_INFO(m_logger, "EKFileViewerUIQuit begin");
    // The quit is ignored unless the text is a JSON object whose Extra is a non-empty object; in
    // that case m_bShown stays as it was. nType 1 passes true; any other value or a missing key
    // passes false.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isNull() || doc.isEmpty())
        return;
    const QJsonObject obj = doc.object();
    if (obj.isEmpty())
        return;
    const QJsonValue extra = obj.value(QStringLiteral("Extra"));
    if (!extra.isObject() || extra.toObject().isEmpty())
        return;
    const int nType = extra.toObject().value(QStringLiteral("nType")).toInt(0);
    m_pController->quitFileViewerUI(nType == 1);
    // A load still running keeps its place in the lesson list.
    if (!isLoading())
        m_nLessonIndex = 0;
    m_bShown = false;
}

void Doclens::startLoad(bool bAfterDelete)
{
    m_bAfterDelete = bAfterDelete;
    // m_bAfterDelete is stored first, so the deferred restart in handleStickers uses the newest
    // caller's value.
    if (m_nAwaitedLessonId >= 0) {
        LOG4CXX_INFO(m_logger, "a newer load supersedes the running one; it starts when the awaited answer is in");
        m_bRestartPending = true;
        return;
    }
    if (m_bWaitLessons) {
        // The lesson list already asked for serves the newer load.
        LOG4CXX_INFO(m_logger, "a newer load takes over the awaited lesson list");
        m_pData->clearSubjectInfo();
        m_nLessonIndex = 0;
        return;
    }
    // Only this path sends a request, so a load never has two lesson list requests out at once.
    m_bWaitLessons = true;
    m_pData->clearSubjectInfo();
    m_nLessonIndex = 0;
    sendGetLessons();
}

void Doclens::requestLesson(int nIndex)
{
    // Callers pass only indices below m_nLessonCount, which was taken from this same list.
    const QList<LessonInfo> lessons = m_pData->getLstLessons();
    LOG4CXX_INFO(m_logger, "requestSticker");
    requestSticker(lessons.at(nIndex).id);
}

void Doclens::handleLessonList(const QString &text)
{
    if (!m_bWaitLessons)
        return;
    // The flag is cleared before parsing, so every failure path leaves nothing awaited.
    m_bWaitLessons = false;
    if (text.isEmpty()) {
        failLoad("an empty lesson list");
        return;
    }
    if (!m_pData->handleLessons(text)) {
        failLoad("an unreadable lesson list");
        return;
    }
    m_nLessonCount = m_pData->getLstLessons().size();
    m_nLessonIndex = 0;
    // An empty list finishes the load at once without requesting any stickers.
    if (m_nLessonCount == 0) {
        finishLoad();
        return;
    }
    requestLesson(m_nLessonIndex);
}

void Doclens::handleStickers(const QString &text)
{
    if (m_nAwaitedLessonId < 0) {
        LOG4CXX_WARN(m_logger, "a stickers answer nobody waits for is ignored");
        return;
    }
    // The id is cleared before any further step, so a second answer for the same request is
    // ignored.
    m_nAwaitedLessonId = -1;
    if (m_bRestartPending) {
        m_bRestartPending = false;
        LOG4CXX_INFO(m_logger, "the superseded load's answer is dropped; the newer load starts");
        startLoad(m_bAfterDelete);
        return;
    }
    if (text.isEmpty()) {
        failLoad("an empty stickers answer");
        return;
    }
    const int nResult = m_pData->handleSubjectInfo(text);
    if (nResult == -1) {
        failLoad("a stickers answer that is not a JSON object");
        return;
    }
    if (nResult == -2) {
        failLoad("a stickers answer for a lesson already held");
        return;
    }
    // With 3 lessons, the answers for indices 0 and 1 each request the next lesson. After index 2,
    // 2 < 2 fails and the load finishes.
    if (m_nLessonIndex < m_nLessonCount - 1) {
        ++m_nLessonIndex;
        requestLesson(m_nLessonIndex);
        return;
    }
    finishLoad();
}

void Doclens::finishLoad()
{
    LOG4CXX_INFO(m_logger, "start show");
    m_pData->getSubjectInfoFinished();
    m_bWaitLessons = false;
    LOG4CXX_INFO(m_logger, "delete");
    // An open panel is only refreshed, and only after a delete. A closed panel is shown only if a
    // show is still wanted.
    if (m_pController->checkExist()) {
        if (m_bAfterDelete)
            m_pController->refreshFileViewerUI();
    } else if (m_bShown) {
        m_pController->showFileViewerUI(true);
    } else {
        // Folded or quit while loading: nothing to show.
        LOG4CXX_INFO(m_logger, "the panel was closed while loading; nothing is shown");
    }
    LOG4CXX_INFO(m_logger, "show");
    // The flag is reset only after the branch above has read it.
    m_bAfterDelete = false;
}

void Doclens::failLoad(const char *reason)
{
    LOG4CXX_ERROR(m_logger, "the viewer's load failed on " << reason << "; the viewer folds back");
    m_bWaitLessons = false;
    m_nAwaitedLessonId = -1;
    m_bRestartPending = false;
    m_bAfterDelete = false;
    m_nLessonIndex = 0;
    // The panel state is read before quitting, so the fold is still reported for a panel that was
    // open.
    const bool bOpen = m_pController->checkExist();
    if (bOpen)
        m_pController->quitFileViewerUI(false);
    if (bOpen || m_bShown)
        sltsendFoldState(false);
}

void Doclens::handleDeleteResult()
{
    // Each delete result triggers a full reload with bAfterDelete set, so finishLoad refreshes the
    // open panel.
    m_pData->clearSubjectInfo();
    m_pData->setDeleteStatus();
    startLoad(true);
}
