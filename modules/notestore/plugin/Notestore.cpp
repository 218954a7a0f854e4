#include "Notestore.h"

#include "KNotestoreLog.h"
#include "KStickerConfig.h"
#include "KStickerService.h"
#include "KStickerUtils.h"
#include "KUsageEventHelper.h"
#include "ModuleEventRecord.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

using notestore::KScopeLog;

namespace {

constexpr int kLogLimit = 2000;
// How much longer the service's own threads get when a handler outlived that wait.
constexpr int kServiceThreadsWaitMs = 2000;
// The only module whose events are the teacher's own.
const char *const kTeacherModule = "Notedeck";

KEventPool::Limits poolLimits()
{
    // A count beyond an int is no count: it keeps its default.
    constexpr qint64 kIntCeiling = qint64(std::numeric_limits<int>::max()) + 1;
    const QJsonObject settings = limitSettings();
    KEventPool::Limits limits;
    // Storing a sticker waits on the disk (its file and row are synced) more than on the processor.
    limits.nThreads = int(limitSetting(settings, "eventThreads", qBound(4, 2 * QThread::idealThreadCount(), 16), kIntCeiling));
    limits.nBudgetBytes = limitSetting(settings, "pictureBudgetBytes", limits.nBudgetBytes);
    limits.nQueueLimit = int(limitSetting(settings, "eventQueue", limits.nQueueLimit, kIntCeiling));
    limits.nQueueBytes = limitSetting(settings, "eventQueueBytes", limits.nQueueBytes);
    return limits;
}

QJsonValue cutForLog(const QJsonValue &value);

// Texts longer than the log limit are cut as every text from outside is (their first kLogLimit
// bytes of whole UTF-8 characters and their length), so that a picture's megabytes are never
// turned into the line's text; members beyond the limit's number cannot show either.
QJsonObject cutForLog(const QJsonObject &json)
{
    QJsonObject out;
    int n = 0;
    for (auto it = json.begin(); it != json.end() && n < kLogLimit; ++it, ++n)
        out.insert(it.key(), cutForLog(it.value()));
    return out;
}

QJsonValue cutForLog(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        return notestore::utf8Size(text) > std::size_t(kLogLimit) ? QJsonValue(QString::fromStdString(notestore::outsideText(text)))
                                                                  : value;
    }
    if (value.isObject())
        return cutForLog(value.toObject());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QJsonArray out;
        for (int i = 0; i < array.size() && i < kLogLimit; ++i)
            out.append(cutForLog(array.at(i)));
        return out;
    }
    return value;
}

ModuleEventRecord answer(const char *action)
{
    return ModuleEventRecord(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(action));
}

} // namespace

namespace notestore {

// An "addSticker" the model took: it ends with exactly one of a row or a refusal. Teardown
// refuses one still running when its wait ends; the handler then writes no row.
struct KAddClaim
{
    enum State { Running, Storing, Done, Refused };
    explicit KAddClaim(const QJsonObject &json) : event(json) {}
    std::atomic<int> state{Running};
    const QJsonObject event;

    // Its picture file, once written. One refused while its handler waits for the database
    // never gets a row: teardown removes the file then, since the handler may not get to it
    // before the process ends.
    std::mutex mutexPicture;
    QString strPicture;

    // The handler's side: false when already refused (the service then removes the file).
    bool notePicture(const QString &path)
    {
        std::lock_guard<std::mutex> lock(mutexPicture);
        if (state == Refused)
            return false;
        strPicture = path;
        return true;
    }
    // Teardown's side, after refusing it.
    void dropPicture()
    {
        QString path;
        {
            std::lock_guard<std::mutex> lock(mutexPicture);
            path.swap(strPicture);
        }
        if (!path.isEmpty())
            KStickerUtils::getInstance()->delFile(path);
    }
};

struct KModuleShared
{
    // Left to a handler still running after the teardown wait; goes with the process then.
    KStickerService *pService = nullptr;
    KUsageEventHelper usageEvents;
    std::atomic<bool> bClosing{false};
    std::atomic<int> nStored{0};
    std::atomic<int> nRefused{0};       // refusals handed on while teardown runs
    std::atomic<int> nDroppedAdds{0};   // waiting "addSticker" events teardown dropped

    // The way out, while the module lives. Recursive: an answer handed on may bring an event
    // back to the module on the same thread.
    std::recursive_mutex mutexOut;
    Notestore *pModule = nullptr;
    KEventPool *pPool = nullptr;
    QList<QJsonObject> lstRefusals;   // made on the module's thread, handed on after the delivery

    std::mutex mutexAdds;
    std::condition_variable addsChanged;
    std::vector<std::shared_ptr<KAddClaim>> vecAdds;

    tw::log::RepeatedLine logTooLarge;
    std::mutex logMutex;
    std::map<QString, tw::log::RepeatedLine> mapLogUndecodable;   // by reason, a fixed few
};

} // namespace notestore

using notestore::KAddClaim;
using notestore::KModuleShared;

namespace {

QJsonObject refusalFor(const QJsonObject &eventJson)
{
    ModuleEventRecord record = answer(ModuleEvent::AddStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), int(ModuleEvent::StateRefused));
    record.insertExtra(QStringLiteral("stickerName"), QString());
    record.insertExtra(QStringLiteral("stickerData"),
                       eventJson.value(QStringLiteral("Extra")).toObject().value(QStringLiteral("stickerData")).toString());
    return record.toJson();
}

// Hands an answer to the other modules; nothing once the module is gone.
bool sendAnswer(KModuleShared &shared, const QJsonObject &json)
{
    std::lock_guard<std::recursive_mutex> lock(shared.mutexOut);
    if (!shared.pModule) {
        // At most one per event thread, once.
        LOG4CXX_INFO(notestore::logger(), "Notestore: " << json.value(QStringLiteral("Action")).toString().toStdString()
                                                        << " not answered: the handler outlived the teardown wait");
        return false;
    }
    shared.pModule->dispatcherEvent(json);
    return true;
}

void sendRefusal(KModuleShared &shared, const QJsonObject &eventJson)
{
    std::lock_guard<std::recursive_mutex> lock(shared.mutexOut);
    if (sendAnswer(shared, refusalFor(eventJson)) && shared.bClosing)
        ++shared.nRefused;
}

// Kept for the module's thread to hand on: the event's delivery must not be re-entered.
void keepRefusal(KModuleShared &shared, const QJsonObject &eventJson)
{
    std::lock_guard<std::recursive_mutex> lock(shared.mutexOut);
    shared.lstRefusals.append(eventJson);
}

void endClaim(KModuleShared &shared, const std::shared_ptr<KAddClaim> &pClaim)
{
    if (!pClaim)
        return;
    {
        std::lock_guard<std::mutex> lock(shared.mutexAdds);
        int nState = pClaim->state;
        while (nState != KAddClaim::Refused && !pClaim->state.compare_exchange_weak(nState, KAddClaim::Done)) {}
        shared.vecAdds.erase(std::remove(shared.vecAdds.begin(), shared.vecAdds.end(), pClaim), shared.vecAdds.end());
    }
    shared.addsChanged.notify_all();
}

// A sticker whose row could not be written is answered like any the model cannot take, once:
// unless teardown has answered it already. Under the way out, so that teardown cannot switch it
// off between the claim's change and the answer, nor stop waiting for a claim being stored
// before its answer is on its way.
void refuseUnstored(KModuleShared &shared, const QJsonObject &eventJson, const std::shared_ptr<KAddClaim> &pClaim)
{
    std::lock_guard<std::recursive_mutex> lock(shared.mutexOut);
    if (pClaim) {
        int nState = pClaim->state;
        while (nState != KAddClaim::Refused && !pClaim->state.compare_exchange_weak(nState, KAddClaim::Refused)) {}
        if (nState == KAddClaim::Refused)
            return;
    }
    sendRefusal(shared, eventJson);
}

bool handleAdd(KModuleShared &shared, const QJsonObject &eventJson, const KBudgetTicket &ticket,
               const std::shared_ptr<KAddClaim> &pClaim)
{
    KScopeLog scope("Notestore::addSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const QString strData = eventJson.value(QStringLiteral("Data")).toString();
    KStickerPicture picture;
    QString strReason;
    if (!KStickerService::decodeStickerPicture(strData, &picture, &strReason)) {
        // Like any event the model cannot handle: nothing stored, no answer.
        std::uint64_t n = 0;
        bool bWrite = false;
        {
            std::lock_guard<std::mutex> lock(shared.logMutex);
            bWrite = shared.mapLogUndecodable[strReason].occur(&n);
        }
        if (bWrite)
            LOG4CXX_WARN(notestore::logger(), "addSticker refused: " << strReason.toStdString() << ", data length "
                                                                     << strData.size() << " (" << n << " so far)");
        return false;
    }
    // Answered as refused by teardown meanwhile: nothing is written.
    if (pClaim && pClaim->state == KAddClaim::Refused)
        return false;
    // A decoded picture keeps its share of the budget until its last copy goes (after upload).
    picture.image = KEventPool::holdWhileAlive(picture.image, ticket);
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    lesson.setName(extra.value(QStringLiteral("lessonName")).toString());
    std::function<bool()> fnMayStore;
    std::function<bool(const QString &)> fnPictureWritten;
    if (pClaim) {
        fnMayStore = [pClaim] {
            int nRunning = KAddClaim::Running;
            return pClaim->state.compare_exchange_strong(nRunning, KAddClaim::Storing);
        };
        fnPictureWritten = [pClaim](const QString &path) { return pClaim->notePicture(path); };
    }
    const KSticker sticker = shared.pService->add(picture, lesson, extra.value(QStringLiteral("stickerData")).toString(),
                                                  fnMayStore, fnPictureWritten);
    if (sticker.state() == KStickerService::AddNotStored) {
        refuseUnstored(shared, eventJson, pClaim);
        return false;
    }
    if (sticker.state() < 0)
        return false;
    // Only a row that is there counts as stored for the next start.
    if (shared.bClosing && sticker.state() == 0)
        ++shared.nStored;
    return true;
}

bool handleReadd(KModuleShared &shared, const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::readdSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const KSticker sticker = shared.pService->add(extra.value(QStringLiteral("stickerName")).toString());
    ModuleEventRecord record = answer(ModuleEvent::AddStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), sticker.state());
    record.insertExtra(QStringLiteral("stickerName"), sticker.stickerName());
    sendAnswer(shared, record.toJson());
    return true;
}

bool handleRemove(KModuleShared &shared, const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::remove");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const QString strName = extra.value(QStringLiteral("stickerName")).toString();
    // The server's deletion request lists names separated by ",": such a name, or none, would
    // delete other stickers there.
    if (!KStickerService::isDeletableName(strName)) {
        LOG4CXX_WARN(notestore::logger(), "deleteSticker refused: sticker name is empty or contains \",\": \""
                                              << notestore::outsideText(strName) << "\"");
        return false;
    }
    const bool bRemoved = shared.pService->removeDb(strName);
    ModuleEventRecord record = answer(ModuleEvent::DeleteStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), bRemoved ? int(ModuleEvent::DeleteDone) : int(ModuleEvent::DeleteFailed));
    record.insertExtra(QStringLiteral("stickerName"), strName);
    sendAnswer(shared, record.toJson());
    shared.pService->removeToServer(strName);
    return bRemoved;
}

bool handleCount(KModuleShared &shared, const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::getStickerCount");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    const int nCount = shared.pService->getSticker(lesson);
    ModuleEventRecord record = answer(ModuleEvent::GetStickerCountResult);
    record.insertExtra(QStringLiteral("lessonId"), lesson.id());
    record.insertExtra(QStringLiteral("stickerCount"), nCount);
    sendAnswer(shared, record.toJson());
    return true;
}

bool handleList(KModuleShared &shared, const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::getSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    QList<KSticker> stickers;
    shared.pService->getSticker(lesson, &stickers);
    QJsonArray list;
    for (const KSticker &sticker : stickers) {
        const QJsonObject json = sticker.toJson();
        if (!json.isEmpty())
            list.append(json);
    }
    ModuleEventRecord record = answer(ModuleEvent::GetStickerResult);
    record.insertExtra(QStringLiteral("stickerList"), list);
    sendAnswer(shared, record.toJson());
    return true;
}

bool handleLessons(KModuleShared &shared)
{
    KScopeLog scope("Notestore::getLessonInfo");
    QJsonArray list;
    for (const KLesson &lesson : shared.pService->getLessonInfo()) {
        const QJsonObject json = lesson.toJson();
        if (!json.isEmpty())
            list.append(json);
    }
    ModuleEventRecord record = answer(ModuleEvent::GetLessonResult);
    record.insertExtra(QStringLiteral("lessonList"), list);
    sendAnswer(shared, record.toJson());
    return true;
}

bool handlePoints(KModuleShared &shared, const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::handlePoints");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const QString strType = extra.value(QStringLiteral("type")).toString();
    const QString strValue = extra.value(QStringLiteral("value")).toString();
    if (strType == QLatin1String("BuryingPoint"))
        shared.usageEvents.report(strValue);
    else if (strType == QLatin1String("viewsubject"))
        shared.usageEvents.reportViewSubject(strValue);
    else if (strType == QLatin1String("selectsubject"))
        shared.usageEvents.reportSelectSubject(strValue);
    else
        return false;
    return true;
}

void operate(KModuleShared &shared, const QJsonObject &eventJson, const KBudgetTicket &ticket,
             const std::shared_ptr<KAddClaim> &pClaim)
{
    KScopeLog scope("Notestore::operateEvent");
    if (eventJson.isEmpty())
        return;
    if (eventJson.value(QStringLiteral("Category")).toString() != QLatin1String(ModuleEvent::Category))
        return;
    const QString strAction = eventJson.value(QStringLiteral("Action")).toString();
    if (strAction == QLatin1String(ModuleEvent::GetLesson))
        handleLessons(shared);
    else if (strAction == QLatin1String(ModuleEvent::AddSticker))
        handleAdd(shared, eventJson, ticket, pClaim);
    else if (strAction == QLatin1String(ModuleEvent::ReAddSticker))
        handleReadd(shared, eventJson);
    else if (strAction == QLatin1String(ModuleEvent::GetSticker))
        handleList(shared, eventJson);
    else if (strAction == QLatin1String(ModuleEvent::GetStickerCount))
        handleCount(shared, eventJson);
    else if (strAction == QLatin1String(ModuleEvent::DeleteSticker))
        handleRemove(shared, eventJson);
    else if (strAction == QLatin1String(ModuleEvent::BuryingPoints))
        handlePoints(shared, eventJson);
}

} // namespace

Notestore::Notestore(QObject *parent) : BaseModule(parent), m_pShared(std::make_shared<KModuleShared>())
{
    KScopeLog scope("Notestore::Notestore");
    m_pShared->pService = new KStickerService;
    connect(m_pShared->pService, &KStickerService::sigOutOssServerResult, this, &Notestore::sltSendOssServerResult);
    m_pPool.reset(new KEventPool(poolLimits()));
    m_pShared->pModule = this;
    m_pShared->pPool = m_pPool.get();
    const KEventPool::Limits limits = m_pPool->limits();
    LOG4CXX_INFO(notestore::logger(), "Notestore: " << limits.nThreads << " event threads, picture budget "
                                                    << limits.nBudgetBytes << " bytes, queue " << limits.nQueueLimit);
}

void Notestore::init()
{
    // While the other modules are still connected, so that the last answers reach them.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        connect(pApp, &QCoreApplication::aboutToQuit, this, &Notestore::tearDown, Qt::UniqueConnection);
}

Notestore::~Notestore()
{
    KScopeLog scope("Notestore::~Notestore");
    KStickerService *pService = m_pShared->pService;
    disconnect(pService, &KStickerService::sigOutOssServerResult, this, &Notestore::sltSendOssServerResult);
    const QElapsedTimer started = tearDown();
    const int nWaitMs = m_nTeardownWaitMs;
    const bool bMainThread = QThread::currentThread() == thread();
    int nRunning = 0;
    for (;;) {
        const qint64 nLeftMs = nWaitMs - started.elapsed();
        nRunning = m_pPool->waitForRunning(int(qBound<qint64>(0, nLeftMs, 50)));
        // Their answers reach the other modules through this thread's queue.
        if (bMainThread)
            QCoreApplication::sendPostedEvents();
        flushRefusals();
        if (nRunning == 0 || nLeftMs <= 0)
            break;
    }
    // A sticker still being handled now is answered as refused, and its handler writes no row
    // afterwards; one whose row is being committed is waited for a little.
    std::vector<std::shared_ptr<KAddClaim>> vecStoring;
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutexAdds);
        for (const std::shared_ptr<KAddClaim> &pClaim : m_pShared->vecAdds) {
            int nState = KAddClaim::Running;
            if (pClaim->state.compare_exchange_strong(nState, KAddClaim::Refused)) {
                keepRefusal(*m_pShared, pClaim->event);
                pClaim->dropPicture();
            } else if (nState == KAddClaim::Storing) {
                vecStoring.push_back(pClaim);
            }
        }
    }
    flushRefusals();
    {
        std::unique_lock<std::mutex> lock(m_pShared->mutexAdds);
        m_pShared->addsChanged.wait_for(lock, std::chrono::milliseconds(kServiceThreadsWaitMs), [&vecStoring] {
            return std::all_of(vecStoring.begin(), vecStoring.end(),
                               [](const std::shared_ptr<KAddClaim> &p) { return p->state != KAddClaim::Storing; });
        });
    }
    // What was answered goes out while this module still exists (the answers name it as their
    // sender); then the way out is switched off for a handler that runs on.
    {
        std::lock_guard<std::recursive_mutex> lock(m_pShared->mutexOut);
        m_pShared->pModule = nullptr;
        m_pShared->pPool = nullptr;
    }
    if (bMainThread)
        QCoreApplication::sendPostedEvents();
    LOG4CXX_INFO(notestore::logger(), "Notestore teardown: " << m_pShared->nStored << " sticker(s) stored for the next start, "
                                                             << m_pShared->nRefused << " waiting sticker(s) answered as refused, "
                                                             << m_nDroppedAtTeardown << " other waiting event(s) dropped");
    // Before the program's main returns, while the reporter's HTTP client still works.
    KUsageEventHelper::endReporter();
    if (nRunning > 0) {
        // Deleting the service under a running handler would crash the ending process: it is
        // left to the handler, in the state it shares, and goes with the process.
        LOG4CXX_WARN(notestore::logger(), "Notestore: " << nRunning << " event handler(s) still running after " << nWaitMs
                                                        << " ms at teardown; the sticker service is left to them");
        // Its own threads end now all the same, within a bound (the upload may wait on the
        // database lock the handler holds): none should run on once the process's static
        // objects, the loggers among them, are being destroyed.
        const bool bServiceEnded = pService->stopThreads(kServiceThreadsWaitMs);
        if (!bServiceEnded)
            LOG4CXX_WARN(notestore::logger(), "Notestore: the sticker service's threads still run after "
                                                  << kServiceThreadsWaitMs << " ms more");
        // The program must not destroy its static objects (the loggers, the database driver's)
        // while any of them may still run.
        noteThreadsLeftRunning(nRunning + (bServiceEnded ? 0 : 1));
        return;
    }
    m_pShared->pService = nullptr;
    delete pService;
}

QElapsedTimer Notestore::tearDown()
{
    if (m_teardownStarted.isValid())
        return m_teardownStarted;
    KScopeLog scope("Notestore::tearDown");
    m_teardownStarted.start();
    // No further event is taken and transfers in flight end at once (their stickers keep their
    // state). Within the wait, the events already taken are still handled: a waiting sticker
    // is stored (file and row in state 0, sent at the next start) once its picture fits.
    m_pPool->closeIntake();
    m_pShared->bClosing = true;
    m_pShared->pService->requestStop();
    // How long the handlers still running on event threads are waited for, read when the end
    // comes, once: the destructor's wait is the rest of the same time.
    m_nTeardownWaitMs = int(teardownWaitMs());
    const int nWaitMs = m_nTeardownWaitMs;
    LOG4CXX_INFO(notestore::logger(), "Notestore teardown begins: " << m_pPool->runningJobs() << " event handler(s) running, up to "
                                                                    << nWaitMs << " ms for them and the waiting events");
    const bool bMainThread = QThread::currentThread() == thread();
    for (;;) {
        const qint64 nLeftMs = nWaitMs - m_teardownStarted.elapsed();
        if (m_pPool->waitForIdle(int(qBound<qint64>(0, nLeftMs, 50))) == 0 || nLeftMs <= 0)
            break;
        // Answers of the handlers reach the other modules through this thread's queue: only
        // what is posted to it is delivered, never the window system's events. The display may
        // have gone (this teardown then runs inside the exit that Qt's platform calls), and
        // reading it again would end the process in the middle of the teardown.
        if (bMainThread)
            QCoreApplication::sendPostedEvents();
        flushRefusals();
    }
    // What the wait left is answered, not dropped without a word.
    const int nDroppedAddsBefore = m_pShared->nDroppedAdds;
    m_nDroppedAtTeardown = m_pPool->stopTaking();
    m_nDroppedAtTeardown -= m_pShared->nDroppedAdds - nDroppedAddsBefore;
    if (bMainThread)
        QCoreApplication::sendPostedEvents();
    flushRefusals();
    return m_teardownStarted;
}

void Notestore::flushRefusals()
{
    for (;;) {
        QJsonObject eventJson;
        {
            std::lock_guard<std::recursive_mutex> lock(m_pShared->mutexOut);
            if (m_pShared->lstRefusals.isEmpty())
                return;
            eventJson = m_pShared->lstRefusals.takeFirst();
        }
        sendRefusal(*m_pShared, eventJson);
    }
}

QString Notestore::eventLogText(const QJsonObject &eventJson)
{
    const QByteArray text = QJsonDocument(cutForLog(eventJson)).toJson(QJsonDocument::Compact);
    return QString::fromStdString(tw::log::cutText(text.constData(), std::size_t(text.size()), std::size_t(kLogLimit)));
}

void Notestore::sltHandleEvent(QJsonObject eventJson)
{
    KScopeLog scope("Notestore::sltHandleEvent");
    const bool bAddSticker = eventJson.value(QStringLiteral("Category")).toString() == QLatin1String(ModuleEvent::Category)
        && eventJson.value(QStringLiteral("Action")).toString() == QLatin1String(ModuleEvent::AddSticker);

    // The handlers hold the shared state, never the module: one may outlive it.
    const std::shared_ptr<KModuleShared> pShared = m_pShared;
    std::shared_ptr<KAddClaim> pClaim;
    if (bAddSticker)
        pClaim = std::make_shared<KAddClaim>(eventJson);
    KEventPool::Job job;
    job.bAlwaysTake = eventSource() == QLatin1String(kTeacherModule);
    job.fnRun = [pShared, eventJson, bAddSticker, pClaim](const KBudgetTicket &ticket) {
        // Written first thing on the worker: reading a picture's text to cut it would hold up
        // the main thread.
        LOG4CXX_INFO(notestore::logger(), "model handle event: " << eventLogText(eventJson).toStdString());
        if (bAddSticker) {
            std::lock_guard<std::recursive_mutex> lock(pShared->mutexOut);
            if (pShared->pPool)
                LOG4CXX_INFO(notestore::logger(), "picture bytes in flight: " << pShared->pPool->bytesInFlight() << " of "
                                                                              << pShared->pPool->limits().nBudgetBytes);
        }
        operate(*pShared, eventJson, ticket, pClaim);
        endClaim(*pShared, pClaim);
    };
    if (bAddSticker) {
        // The picture's text, held as UTF-16 while the event waits.
        job.nDataBytes = 2 * qint64(eventJson.value(QStringLiteral("Data")).toString().size());
        job.fnMeasure = [eventJson] { return pictureBytes(eventJson.value(QStringLiteral("Data")).toString()); };
        const qint64 nBudgetBytes = m_pPool->limits().nBudgetBytes;
        job.fnTooLarge = [pShared, pClaim, nBudgetBytes](qint64 nBytes) {
            std::uint64_t n = 0;
            if (pShared->logTooLarge.occur(&n))
                LOG4CXX_WARN(notestore::logger(), "addSticker refused: picture needs " << nBytes << " bytes, budget "
                                                      << nBudgetBytes << " (" << n << " so far)");
            int nState = KAddClaim::Running;
            if (pClaim->state.compare_exchange_strong(nState, KAddClaim::Refused))
                sendRefusal(*pShared, pClaim->event);
            endClaim(*pShared, pClaim);
        };
        // On this thread, from teardown.
        job.fnDropped = [pShared, pClaim] {
            ++pShared->nDroppedAdds;
            int nState = KAddClaim::Running;
            if (pClaim->state.compare_exchange_strong(nState, KAddClaim::Refused))
                keepRefusal(*pShared, pClaim->event);
            endClaim(*pShared, pClaim);
        };
        std::lock_guard<std::mutex> lock(m_pShared->mutexAdds);
        m_pShared->vecAdds.push_back(pClaim);
    }
    const KEventPool::Admission admission = m_pPool->submit(std::move(job));
    if (admission == KEventPool::Admission::Taken)
        return;
    std::uint64_t nRefused = 0;
    if (m_logRefusedEvent.occur(&nRefused))
        LOG4CXX_WARN(notestore::logger(), "event from " << eventSource().toStdString() << " refused: "
                                              << (admission == KEventPool::Admission::QueueFull ? "queue full" : "stopping")
                                              << ", action " << notestore::outsideText(eventJson.value(QStringLiteral("Action")).toString())
                                              << " (" << nRefused << " so far)");
    if (bAddSticker) {
        int nState = KAddClaim::Running;
        if (pClaim->state.compare_exchange_strong(nState, KAddClaim::Refused))
            keepRefusal(*m_pShared, eventJson);
        endClaim(*m_pShared, pClaim);
        // After this delivery: the answer must not re-enter the dispatcher that is handing
        // this event over. While teardown runs, teardown hands it on (the event loop has ended).
        if (!m_pShared->bClosing)
            QMetaObject::invokeMethod(this, [this] { flushRefusals(); }, Qt::QueuedConnection);
    }
}

qint64 Notestore::pictureBytes(const QString &strData)
{
    const qint64 nEncoded = qint64(strData.size()) / 4 * 3;
    // The header lies at the start; a JPEG's may follow large metadata, so the whole is read
    // when the first part does not give it.
    for (const int nChars : {4096, -1}) {
        QByteArray bytes = QByteArray::fromBase64(nChars < 0 ? strData.toLatin1() : strData.left(nChars).toLatin1());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid()) {
            const qint64 nBytesPerPixel = std::max(4, QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8);
            const bool bJpeg = reader.format() == "jpeg";
            const qint64 nWidth = bJpeg ? (size.width() + 7) / 8 : size.width();
            const qint64 nHeight = bJpeg ? (size.height() + 7) / 8 : size.height();
            return nEncoded + nWidth * nHeight * nBytesPerPixel;
        }
        if (nChars >= strData.size())
            break;
    }
    // Not a picture: the decoding step refuses it.
    return nEncoded;
}

void Notestore::operateEvent(const QJsonObject &eventJson, const KBudgetTicket &ticket)
{
    operate(*m_pShared, eventJson, ticket, nullptr);
}

bool Notestore::addSticker(const QJsonObject &eventJson, const KBudgetTicket &ticket)
{
    return handleAdd(*m_pShared, eventJson, ticket, nullptr);
}

bool Notestore::readdSticker(const QJsonObject &eventJson)
{
    return handleReadd(*m_pShared, eventJson);
}

bool Notestore::remove(const QJsonObject &eventJson)
{
    return handleRemove(*m_pShared, eventJson);
}

bool Notestore::getStickerCount(const QJsonObject &eventJson)
{
    return handleCount(*m_pShared, eventJson);
}

bool Notestore::getSticker(const QJsonObject &eventJson)
{
    return handleList(*m_pShared, eventJson);
}

bool Notestore::getLessonInfo()
{
    return handleLessons(*m_pShared);
}

bool Notestore::handlePoints(const QJsonObject &eventJson)
{
    return ::handlePoints(*m_pShared, eventJson);
}

void Notestore::dispatcherEvent(const QJsonObject &json)
{
    KScopeLog scope("Notestore::dispatcherEvent");
    if (json.isEmpty())
        return;
    // The answer carries a device's own texts back ("stickerData", names): each is cut.
    LOG4CXX_INFO(notestore::logger(), "model operat event result: "
                                          << QJsonDocument(notestore::outsideTextsCut(json)).toJson(QJsonDocument::Indented).toStdString());
    emit sigDispatcherEvent(json);
}

void Notestore::sltSendOssServerResult(KSticker stick)
{
    KScopeLog scope("Notestore::sltSendOssServerResult");
    ModuleEventRecord record = answer(ModuleEvent::AddStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), stick.state());
    record.insertExtra(QStringLiteral("stickerName"), stick.stickerName());
    record.insertExtra(QStringLiteral("stickerData"), stick.stickerData());
    dispatcherEvent(record.toJson());
}
