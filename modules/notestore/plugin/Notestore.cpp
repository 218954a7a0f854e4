#include "Notestore.h"

#include "KNotestoreLog.h"
#include "KStickerConfig.h"
#include "KStickerService.h"
#include "ModuleEventRecord.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>

using notestore::KScopeLog;

namespace {

constexpr int kLogLimit = 2000;
// How long teardown waits for handlers still running on event threads.
constexpr int kHandlerWaitMs = 6000;
// How much longer the service's own threads get when a handler outlived that wait.
constexpr int kServiceThreadsWaitMs = 2000;
// The only module whose events are the teacher's own.
const char *const kTeacherModule = "Notedeck";

KEventPool::Limits poolLimits()
{
    const QJsonObject settings = limitSettings();
    KEventPool::Limits limits;
    // Storing a sticker waits on the disk (its file and row are synced) more than on the processor.
    limits.nThreads = int(limitSetting(settings, "eventThreads", qBound(4, 2 * QThread::idealThreadCount(), 16)));
    limits.nBudgetBytes = limitSetting(settings, "pictureBudgetBytes", limits.nBudgetBytes);
    limits.nQueueLimit = int(limitSetting(settings, "eventQueue", limits.nQueueLimit));
    limits.nQueueBytes = limitSetting(settings, "eventQueueBytes", limits.nQueueBytes);
    return limits;
}

QJsonValue cutForLog(const QJsonValue &value);

// Strings longer than the log limit are cut to it: the first kLogLimit characters of the
// compact text stay the same, and a large picture is never turned into text on the main thread.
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
        return text.size() > kLogLimit ? QJsonValue(text.left(kLogLimit)) : value;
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

Notestore::Notestore(QObject *parent) : BaseModule(parent)
{
    KScopeLog scope("Notestore::Notestore");
    m_pStickerService = new KStickerService;
    connect(m_pStickerService, &KStickerService::sigOutOssServerResult, this, &Notestore::sltSendOssServerResult);
    m_pPool.reset(new KEventPool(poolLimits()));
    const KEventPool::Limits limits = m_pPool->limits();
    LOG4CXX_INFO(notestore::logger(), "Notestore: " << limits.nThreads << " event threads, picture budget "
                                                    << limits.nBudgetBytes << " bytes, queue " << limits.nQueueLimit);
    // While the other modules are still connected, so that the last answers reach them.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        connect(pApp, &QCoreApplication::aboutToQuit, this, &Notestore::tearDown);
}

Notestore::~Notestore()
{
    KScopeLog scope("Notestore::~Notestore");
    disconnect(m_pStickerService, &KStickerService::sigOutOssServerResult, this, &Notestore::sltSendOssServerResult);
    const QElapsedTimer started = tearDown();
    const int nWaitMs = m_nTeardownWaitMs;
    const int nRunning = m_pPool->waitForRunning(int(qMax<qint64>(0, nWaitMs - started.elapsed())));
    LOG4CXX_INFO(notestore::logger(), "Notestore teardown: " << m_pClosing->nStored << " sticker(s) stored for the next start, "
                                                             << m_nRefusedAtTeardown << " waiting sticker(s) answered as refused, "
                                                             << m_nDroppedAtTeardown << " other waiting event(s) dropped");
    // Before the program's main returns, while the reporter's HTTP client still works.
    KUsageEventHelper::endReporter();
    if (nRunning > 0) {
        // Deleting the service under a running handler would crash the ending process: it is
        // left to the handler, with its pointer, and goes with the process.
        LOG4CXX_WARN(notestore::logger(), "Notestore: " << nRunning << " event handler(s) still running after " << nWaitMs
                                                        << " ms at teardown; the sticker service is left to them");
        // Its own threads end now all the same, within a bound (the upload may wait on the
        // database lock the handler holds): none should run on once the process's static
        // objects, the loggers among them, are being destroyed.
        if (!m_pStickerService->stopThreads(kServiceThreadsWaitMs))
            LOG4CXX_WARN(notestore::logger(), "Notestore: the sticker service's threads still run after "
                                                  << kServiceThreadsWaitMs << " ms more");
        return;
    }
    delete m_pStickerService;
    m_pStickerService = nullptr;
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
    m_pClosing->bClosing = true;
    m_pStickerService->requestStop();
    // Read when the end comes, once: the destructor's wait is the rest of the same time.
    m_nTeardownWaitMs = int(getLimitSetting("teardownWaitMs", kHandlerWaitMs));
    const int nWaitMs = m_nTeardownWaitMs;
    const bool bMainThread = QThread::currentThread() == thread();
    for (;;) {
        const qint64 nLeftMs = nWaitMs - m_teardownStarted.elapsed();
        if (m_pPool->waitForIdle(int(qBound<qint64>(0, nLeftMs, 50))) == 0 || nLeftMs <= 0)
            break;
        // Answers of the handlers reach the other modules through this thread's queue.
        if (bMainThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // What the wait left is answered, not dropped without a word.
    const int nRefusedBefore = m_nRefusedAtTeardown;
    m_nDroppedAtTeardown = m_pPool->stopTaking();
    m_nDroppedAtTeardown -= m_nRefusedAtTeardown - nRefusedBefore;
    if (bMainThread)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return m_teardownStarted;
}

QString Notestore::eventLogText(const QJsonObject &eventJson)
{
    QString text = QString::fromUtf8(QJsonDocument(cutForLog(eventJson)).toJson(QJsonDocument::Compact));
    if (text.size() > kLogLimit) {
        text.truncate(kLogLimit);
        text += QStringLiteral("...");
    }
    return text;
}

void Notestore::sltHandleEvent(QJsonObject eventJson)
{
    KScopeLog scope("Notestore::sltHandleEvent");
    const bool bAddSticker = eventJson.value(QStringLiteral("Category")).toString() == QLatin1String(ModuleEvent::Category)
        && eventJson.value(QStringLiteral("Action")).toString() == QLatin1String(ModuleEvent::AddSticker);

    KEventPool::Job job;
    job.bAlwaysTake = eventSource() == QLatin1String(kTeacherModule);
    job.fnRun = [this, eventJson, bAddSticker](const KBudgetTicket &ticket) {
        // Written first thing on the worker: reading a picture's text to cut it would hold up
        // the main thread.
        LOG4CXX_INFO(notestore::logger(), "model handle event: " << eventLogText(eventJson).toStdString());
        if (bAddSticker)
            LOG4CXX_INFO(notestore::logger(), "picture bytes in flight: " << m_pPool->bytesInFlight() << " of "
                                                                          << m_pPool->limits().nBudgetBytes);
        operateEvent(eventJson, ticket);
    };
    if (bAddSticker) {
        // The picture's text, held as UTF-16 while the event waits.
        job.nDataBytes = 2 * qint64(eventJson.value(QStringLiteral("Data")).toString().size());
        job.fnMeasure = [eventJson] { return pictureBytes(eventJson.value(QStringLiteral("Data")).toString()); };
        job.fnTooLarge = [this, eventJson](qint64 nBytes) {
            std::uint64_t n = 0;
            if (m_logTooLarge.occur(&n))
                LOG4CXX_WARN(notestore::logger(), "addSticker refused: picture needs " << nBytes << " bytes, budget "
                                                      << m_pPool->limits().nBudgetBytes << " (" << n << " so far)");
            refuseSticker(eventJson);
        };
        job.fnDropped = [this, eventJson] {
            ++m_nRefusedAtTeardown;
            refuseSticker(eventJson);
        };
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
        if (admission == KEventPool::Admission::Stopped)
            ++m_nRefusedAtTeardown;
        // After this delivery: the answer must not re-enter the dispatcher that is handing
        // this event over.
        QMetaObject::invokeMethod(this, [this, eventJson] { refuseSticker(eventJson); }, Qt::QueuedConnection);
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

void Notestore::refuseSticker(const QJsonObject &eventJson)
{
    ModuleEventRecord record = answer(ModuleEvent::AddStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), int(ModuleEvent::StateRefused));
    record.insertExtra(QStringLiteral("stickerName"), QString());
    record.insertExtra(QStringLiteral("stickerData"),
                       eventJson.value(QStringLiteral("Extra")).toObject().value(QStringLiteral("stickerData")).toString());
    dispatcherEvent(record.toJson());
}

void Notestore::operateEvent(const QJsonObject &eventJson, const KBudgetTicket &ticket)
{
    KScopeLog scope("Notestore::operateEvent");
    if (eventJson.isEmpty())
        return;
    if (eventJson.value(QStringLiteral("Category")).toString() != QLatin1String(ModuleEvent::Category))
        return;
    const QString strAction = eventJson.value(QStringLiteral("Action")).toString();
    if (strAction == QLatin1String(ModuleEvent::GetLesson))
        getLessonInfo();
    else if (strAction == QLatin1String(ModuleEvent::AddSticker))
        addSticker(eventJson, ticket);
    else if (strAction == QLatin1String(ModuleEvent::ReAddSticker))
        readdSticker(eventJson);
    else if (strAction == QLatin1String(ModuleEvent::GetSticker))
        getSticker(eventJson);
    else if (strAction == QLatin1String(ModuleEvent::GetStickerCount))
        getStickerCount(eventJson);
    else if (strAction == QLatin1String(ModuleEvent::DeleteSticker))
        remove(eventJson);
    else if (strAction == QLatin1String(ModuleEvent::BuryingPoints))
        handlePoints(eventJson);
}

bool Notestore::addSticker(const QJsonObject &eventJson, const KBudgetTicket &ticket)
{
    KScopeLog scope("Notestore::addSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const std::shared_ptr<KClosing> pClosing = m_pClosing;
    const QString strData = eventJson.value(QStringLiteral("Data")).toString();
    KStickerPicture picture;
    QString strReason;
    if (!KStickerService::decodeStickerPicture(strData, &picture, &strReason)) {
        // Like any event the model cannot handle: nothing stored, no answer.
        std::uint64_t n = 0;
        bool bWrite = false;
        {
            std::lock_guard<std::mutex> lock(m_logMutex);
            bWrite = m_mapLogUndecodable[strReason].occur(&n);
        }
        if (bWrite)
            LOG4CXX_WARN(notestore::logger(), "addSticker refused: " << strReason.toStdString() << ", data length "
                                                                     << strData.size() << " (" << n << " so far)");
        return false;
    }
    // A decoded picture keeps its share of the budget until its last copy goes (after upload).
    picture.image = KEventPool::holdWhileAlive(picture.image, ticket);
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    lesson.setName(extra.value(QStringLiteral("lessonName")).toString());
    const KSticker sticker = m_pStickerService->add(picture, lesson, extra.value(QStringLiteral("stickerData")).toString());
    if (pClosing->bClosing && sticker.state() == 0)
        ++pClosing->nStored;
    return true;
}

bool Notestore::readdSticker(const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::readdSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const KSticker sticker = m_pStickerService->add(extra.value(QStringLiteral("stickerName")).toString());
    ModuleEventRecord record = answer(ModuleEvent::AddStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), sticker.state());
    record.insertExtra(QStringLiteral("stickerName"), sticker.stickerName());
    dispatcherEvent(record.toJson());
    return true;
}

bool Notestore::remove(const QJsonObject &eventJson)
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
    const bool bRemoved = m_pStickerService->removeDb(strName);
    ModuleEventRecord record = answer(ModuleEvent::DeleteStickerResult);
    record.insertExtra(QStringLiteral("resultCode"), bRemoved ? int(ModuleEvent::DeleteDone) : int(ModuleEvent::DeleteFailed));
    record.insertExtra(QStringLiteral("stickerName"), strName);
    dispatcherEvent(record.toJson());
    m_pStickerService->removeToServer(strName);
    return bRemoved;
}

bool Notestore::getStickerCount(const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::getStickerCount");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    const int nCount = m_pStickerService->getSticker(lesson);
    ModuleEventRecord record = answer(ModuleEvent::GetStickerCountResult);
    record.insertExtra(QStringLiteral("lessonId"), lesson.id());
    record.insertExtra(QStringLiteral("stickerCount"), nCount);
    dispatcherEvent(record.toJson());
    return true;
}

bool Notestore::getSticker(const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::getSticker");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    QList<KSticker> stickers;
    m_pStickerService->getSticker(lesson, &stickers);
    QJsonArray list;
    for (const KSticker &sticker : stickers) {
        const QJsonObject json = sticker.toJson();
        if (!json.isEmpty())
            list.append(json);
    }
    ModuleEventRecord record = answer(ModuleEvent::GetStickerResult);
    record.insertExtra(QStringLiteral("stickerList"), list);
    dispatcherEvent(record.toJson());
    return true;
}

bool Notestore::getLessonInfo()
{
    KScopeLog scope("Notestore::getLessonInfo");
    QJsonArray list;
    for (const KLesson &lesson : m_pStickerService->getLessonInfo()) {
        const QJsonObject json = lesson.toJson();
        if (!json.isEmpty())
            list.append(json);
    }
    ModuleEventRecord record = answer(ModuleEvent::GetLessonResult);
    record.insertExtra(QStringLiteral("lessonList"), list);
    dispatcherEvent(record.toJson());
    return true;
}

bool Notestore::handlePoints(const QJsonObject &eventJson)
{
    KScopeLog scope("Notestore::handlePoints");
    const QJsonObject extra = eventJson.value(QStringLiteral("Extra")).toObject();
    if (eventJson.isEmpty() || extra.isEmpty())
        return false;
    const QString strType = extra.value(QStringLiteral("type")).toString();
    const QString strValue = extra.value(QStringLiteral("value")).toString();
    if (strType == QLatin1String("BuryingPoint"))
        m_usageEventHelper.report(strValue);
    else if (strType == QLatin1String("viewsubject"))
        m_usageEventHelper.reportViewSubject(strValue);
    else if (strType == QLatin1String("selectsubject"))
        m_usageEventHelper.reportSelectSubject(strValue);
    else
        return false;
    return true;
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
