#include "Notestore.h"

#include "KNotestoreLog.h"
#include "KStickerService.h"
#include "ModuleEventRecord.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

using notestore::KScopeLog;

namespace {

constexpr int kLogLimit = 2000;
// How long teardown waits for handlers still running on event threads.
constexpr int kHandlerWaitMs = 6000;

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
}

Notestore::~Notestore()
{
    KScopeLog scope("Notestore::~Notestore");
    disconnect(m_pStickerService, &KStickerService::sigOutOssServerResult, this, &Notestore::sltSendOssServerResult);
    // Transfers in flight end at once; handlers still running on event threads finish before
    // the service goes.
    m_pStickerService->requestStop();
    {
        QMutexLocker lock(&m_handlerMutex);
        QDeadlineTimer deadline(kHandlerWaitMs);
        while (m_nRunningHandlers > 0 && !deadline.hasExpired())
            m_handlerDone.wait(&m_handlerMutex, deadline);
        if (m_nRunningHandlers > 0)
            LOG4CXX_WARN(notestore::logger(), "Notestore: " << m_nRunningHandlers << " event handler(s) still running at teardown");
    }
    delete m_pStickerService;
    m_pStickerService = nullptr;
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

    QThread *pThread = new QThread;
    connect(pThread, &QThread::finished, pThread, [pThread] { pThread->deleteLater(); });
    QObject *pTrigger = new QObject;
    pTrigger->setObjectName(QStringLiteral("1"));
    QObject *pWorker = new QObject;
    pWorker->moveToThread(pThread);
    connect(pThread, &QThread::finished, pWorker, &QObject::deleteLater);
    connect(pThread, &QThread::finished, pTrigger, &QObject::deleteLater);
    for (QObject *pObject : {static_cast<QObject *>(pThread), pTrigger, pWorker}) {
        ++m_nLiveEventObjects;
        // Queued to this module: nothing reaches it once it is gone.
        connect(pObject, &QObject::destroyed, this, [this] { --m_nLiveEventObjects; }, Qt::QueuedConnection);
    }
    {
        QMutexLocker lock(&m_handlerMutex);
        ++m_nRunningHandlers;
    }
    connect(pTrigger, &QObject::objectNameChanged, pWorker, [this, eventJson, pThread] {
        // Written first thing on the event's thread: reading a picture's text to cut it would
        // hold up the main thread.
        LOG4CXX_INFO(notestore::logger(), "model handle event: " << eventLogText(eventJson).toStdString());
        operateEvent(eventJson);
        {
            QMutexLocker lock(&m_handlerMutex);
            --m_nRunningHandlers;
            m_handlerDone.wakeAll();
        }
        pThread->quit();
    });
    pThread->start(QThread::InheritPriority);
    pTrigger->setObjectName(QStringLiteral("2"));
}

void Notestore::operateEvent(const QJsonObject &eventJson)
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
        addSticker(eventJson);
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

bool Notestore::addSticker(const QJsonObject &eventJson)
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
        LOG4CXX_WARN(notestore::logger(), "addSticker refused: " << strReason.toStdString() << ", data length "
                                                                 << strData.size());
        return false;
    }
    KLesson lesson;
    lesson.setId(extra.value(QStringLiteral("lessonId")).toInt());
    lesson.setName(extra.value(QStringLiteral("lessonName")).toString());
    m_pStickerService->add(picture, lesson, extra.value(QStringLiteral("stickerData")).toString());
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
                                              << strName.left(kLogLimit).toStdString() << "\"");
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
    LOG4CXX_INFO(notestore::logger(),
                 "model operat event result: " << QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString());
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
