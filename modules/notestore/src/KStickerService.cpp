/*
 * Stores lesson pictures as a local file plus a database row, then uploads each one to object
 * storage and reports it to the device-management server on a worker thread that takes items from
 * a blocking queue. A second QThread loads the service configuration (a decrypted download, or
 * else the cached copy), removes stickers older than the retention period, queues again what
 * earlier runs left unsent, and checks the device; it repeats every g_configRoundMs until both the
 * configuration and the device check succeed. m_bTearDown is the shared stop flag: every loop and
 * wait checks it, and network calls get its address. m_setSending makes sure only one path sends a
 * given sticker at a time, and m_ossConfig is guarded by m_ossMutex. Results reach the owner
 * thread through sigInOssServerResult and go out again as sigOutOssServerResult.
 */
#include "KStickerService.h"

#include <QDeadlineTimer>

#include "KDBOperator.h"
#include "KHttpRequest.h"
#include "KNotestoreLog.h"
#include "KOssUtils.h"
#include "KStickerConfig.h"
#include "KStickerUtils.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

#include <chrono>
#include <functional>

using notestore::KScopeLog;

namespace {

// Pause between configuration rounds, 300000 ms = 5 minutes by default. It is global and atomic
// because setConfigRoundMs may change it from any thread while the config thread reads it.
std::atomic<int> g_configRoundMs{300000};

// Limits of a picture handed over in an "addSticker" event.
constexpr qint64 kMaxPictureBytes = 64LL * 1024 * 1024;
// Compared with '>', so 8000 x 8000 = 64,000,000 pixels still passes.
constexpr qint64 kMaxPicturePixels = 64LL * 1000 * 1000;

// Prefix of the debug lines logged for replies or documents that do not parse.
const char *const kCheckTheString = "===> please check the string ";

// Writes bytes under a temporary name beside path and renames the file into place, owner-only
// (the teacher's pictures). False with the reason when anything failed; nothing is left behind.
bool writeWhole(const QString &path, const std::function<bool(QIODevice *)> &write, QString *reason)
{
    // QSaveFile writes to a temporary file and replaces path only in commit().
    QSaveFile file(path);
    // Stores the reason only when the caller gave a pointer, and always yields false, so each
    // failure path is a single return.
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    if (!write(&file)) {
        // QImage::save can fail without any device error (for example an unknown format), hence
        // the fallback text.
        const QString strWhy = file.error() != QFileDevice::NoError ? file.errorString()
                                                                      : QStringLiteral("picture could not be encoded");
        // After cancelWriting, commit() discards the temporary file and returns false, so nothing
        // is left beside path.
        file.cancelWriting();
        file.commit();
        return fail(strWhy);
    }
    // A failed commit leaves any earlier file at path unchanged.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

// A request as its log line shows it: names from events and the device's own texts are cut.
QString indentedText(const QJsonObject &json)
{
    // Indented output puts every key on its own log line.
    return QString::fromUtf8(QJsonDocument(notestore::outsideTextsCut(json)).toJson(QJsonDocument::Indented));
}

// "code" of a JSON reply (a missing code reads as 0); false when the reply is not JSON.
bool replyCode(const QString &reply, int *code, QJsonObject *object = nullptr)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    // isNull also catches empty input, which the parser may not report as an error.
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return false;
    // For a top-level array, object() is empty, so the code reads 0 there too; code must not be
    // null because it is written without a check.
    const QJsonObject json = doc.object();
    *code = json.value(QStringLiteral("code")).toInt(0);
    if (object)
        *object = json;
    return true;
}

} // namespace

// ---- queue ----------------------------------------------------------------------------------

bool KBlockingQueue::push(const KQueueItem &item)
{
    // push and pop share m_mutex, so an item is either queued before stop() or refused.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller learns that the item was not queued: add() logs it, and requeueLeftUnsent undoes
    // its count.
    if (m_bStopped)
        return false;
    m_items.push_back(item);
    // Only the work thread pops, so waking one waiter is enough.
    m_condition.notify_one();
    return true;
}

bool KBlockingQueue::pop(KQueueItem &item)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups and lets stop() release a waiting pop.
    m_condition.wait(lock, [this] { return !m_items.empty() || m_bStopped; });
    // Stop wins over waiting items, so after stop() every pop returns false.
    if (m_bStopped)
        return false;
    item = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

// A snapshot only: the size may change as soon as the lock is released.
int KBlockingQueue::size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_items.size());
}

void KBlockingQueue::stop()
{
    // Declared before the lock, so it is destroyed after the lock is released: the dropped items
    // and their pictures are freed outside m_mutex.
    std::deque<KQueueItem> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopped = true;
    // Their rows keep state 0 for the next start; their pictures give back their share of
    // the budget now, for the stickers still to be stored during teardown.
    dropped.swap(m_items);
    // Wakes the popping thread so that pop returns false and popMessage ends.
    m_condition.notify_all();
}

// ---- service --------------------------------------------------------------------------------

KStickerService::KStickerService(QObject *parent) : QObject(parent)
{
    KScopeLog scope("KStickerService::KStickerService");
    qDebug() << "KStickerService main  thread id is:" << QThread::currentThreadId();
    // The day is taken once, at construction, so a service that runs past midnight keeps uploading
    // under the day it started on.
    m_strObjectPrefix = QStringLiteral("storage/pictures/tarnwell/%1/")
                            .arg(KStickerUtils::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    // sigInOssServerResult is emitted from the worker threads, so the connection below is queued
    // and KSticker must be a registered metatype.
    qRegisterMetaType<KSticker>("KSticker");
    // This object lives on the constructing thread, so the slot runs there and
    // sigOutOssServerResult always goes out on that thread's event loop.
    connect(this, &KStickerService::sigInOssServerResult, this, &KStickerService::sltHandleQueueResult);
    // Must be null before startTask, which returns early when a config thread already exists.
    m_pConfigThread = nullptr;
    startTask();
    // std::thread::join has no timeout; the future lets stopThreads wait with a bound and join
    // only once popMessage has returned.
    std::promise<void> workEnded;
    m_workEnded = workEnded.get_future();
    m_workThread = std::thread([this, done = std::move(workEnded)]() mutable {
        popMessage();
        done.set_value();
    });
}

KStickerService::~KStickerService()
{
    KScopeLog scope("KStickerService::~KStickerService");
    // Both threads must be gone before the members they use are destroyed.
    stopThreads();
}

// False when the deadline passes first; the remaining thread is left running and known, so a later
// call can wait again. A negative nWaitMs waits without a bound.
bool KStickerService::stopThreads(int nWaitMs)
{
    requestStop();
    // One bound for both threads.
    const QDeadlineTimer deadline(nWaitMs >= 0 ? qint64(nWaitMs) : qint64(-1));
    if (m_workThread.joinable()) {
        // The work thread uses part of the shared deadline. With nWaitMs = 1000 and a work thread
        // that ends after 700 ms, the config thread gets about 300 ms.
        if (nWaitMs >= 0
            && m_workEnded.wait_for(std::chrono::milliseconds(deadline.remainingTime())) != std::future_status::ready)
            return false;
        m_workThread.join();
    }
    if (m_pConfigThread) {
        // The thread's own end handler must not reach this object any more.
        disconnect(m_configThreadEnd);
        // Waited for even when it reports itself finished: it may still be ending (its thread
        // storage among it) until wait() returns.
        m_pConfigThread->quit();
        if (!m_pConfigThread->wait(deadline))
            return false;
        // Safe to delete only after wait() returned; because the end handler was disconnected
        // above, it cannot also deleteLater the same thread.
        delete m_pConfigThread;
        m_pConfigThread = nullptr;
    }
    return true;
}

void KStickerService::requestStop()
{
    // Flags come first, so every waiter woken below sees them when it rechecks its predicate.
    m_bTearDown = true;
    m_bStopConfig = true;
    m_bStopWork = true;
    m_queue.stop();
    {
        // Notifying under the mutex means a waiter that has just found its predicate false is
        // already blocked before the notify, so no wakeup is lost.
        std::lock_guard<std::mutex> lock(m_sendingMutex);
        m_sendingCondition.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_pauseCondition.notify_all();
}

bool KStickerService::claimSending(const QString &stickerName)
{
    std::unique_lock<std::mutex> lock(m_sendingMutex);
    // Blocks while another path holds this name. Each true result must be paired with
    // releaseSending.
    m_sendingCondition.wait(lock, [&] { return m_bTearDown || !m_setSending.contains(stickerName); });
    // On teardown the name is not taken, so nothing needs releasing.
    if (m_bTearDown)
        return false;
    m_setSending.insert(stickerName);
    return true;
}

void KStickerService::releaseSending(const QString &stickerName)
{
    std::lock_guard<std::mutex> lock(m_sendingMutex);
    m_setSending.remove(stickerName);
    // Waiters may wait for different names, so all are woken to recheck.
    m_sendingCondition.notify_all();
}

bool KStickerService::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    // wait_for with a predicate returns the predicate, so the result is true after the full sleep
    // and false as soon as teardown begins, or at once if it already has.
    return !m_pauseCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bTearDown.load(); });
}

void KStickerService::setConfigRoundMs(int ms)
{
    // Zero or a negative value becomes 1 ms; for example -5 gives 1. It applies to every instance.
    g_configRoundMs = ms > 0 ? ms : 1;
}

KOssConfig KStickerService::ossConfig()
{
    QMutexLocker lock(&m_ossMutex);
    // Returns a copy taken under the lock, so callers get one consistent set while the config
    // thread rewrites the fields.
    return m_ossConfig;
}

KSticker KStickerService::add(const QImage &image, const KLesson &lesson, const QString &stickerData)
{
    KStickerPicture picture;
    picture.image = image;
    // Without encoded bytes the picture is written through saveToDisk in the sticker's own format.
    return add(picture, lesson, stickerData);
}

KSticker KStickerService::add(const KStickerPicture &picture, const KLesson &lesson, const QString &stickerData,
                              const std::function<bool()> &fnMayStore,
                              const std::function<bool(const QString &)> &fnPictureWritten)
{
    KScopeLog scope("KStickerService::add");
    KSticker sticker(lesson);
    sticker.setState(0);
    sticker.setStickerData(stickerData);

    // JPEG bytes are written as they are; any other picture is encoded from its image with the
    // sticker's extension.
    const bool bJpeg = picture.format == "jpeg" && !picture.encoded.isEmpty();
    bool bSaved = false;
    QString strReason;
    if (bJpeg) {
        const QByteArray &bytes = picture.encoded;
        // Written on until done or refused: a short write alone does not say why.
        bSaved = writeWhole(sticker.stickerPath(), [&bytes](QIODevice *dev) {
            qint64 nDone = 0;
            for (qint64 n = 0; nDone < bytes.size(); nDone += n) {
                n = dev->write(bytes.constData() + nDone, bytes.size() - nDone);
                if (n <= 0)
                    return false;
            }
            return true;
        }, &strReason);
    } else {
        bSaved = saveToDisk(picture.image, sticker.stickerPath(), sticker.extension(), &strReason);
    }
    // A failed write only logs: the row is still written and the upload uses the picture in
    // memory.
    if (!bSaved)
        LOG4CXX_WARN(notestore::logger(), "KStickerService::add: picture not written to "
                                              << sticker.stickerPath().toStdString() << ": " << strReason.toStdString()
                                              << "; it is uploaded from memory");
    // Called with the path even when the write failed; a false answer refuses the sticker before
    // any row exists.
    bool bRefused = fnPictureWritten && !fnPictureWritten(sticker.stickerPath());
    QString strDbReason;
    // The callback runs inside insertSticker and records a refusal in bRefused, so a refusal can
    // be told apart from a database failure below.
    const bool bRow = !bRefused && KDBOperator::getInstance()->insertSticker(
        sticker,
        [&fnMayStore, &bRefused] {
            bRefused = fnMayStore && !fnMayStore();
            return !bRefused;
        },
        &strDbReason);
    if (!bRow) {
        // No row, no sticker: nothing may point at the picture, and nothing is sent.
        KStickerUtils::getInstance()->delFile(sticker.stickerPath());
        if (!bRefused)
            LOG4CXX_WARN(notestore::logger(), "KStickerService::add: sticker " << sticker.stickerName().toStdString()
                                                  << " not stored, its row could not be written: "
                                                  << strDbReason.toStdString() << "; its picture is removed");
        // An empty sticker whose state (AddRefused or AddNotStored) tells the caller why, with the
        // caller's data kept.
        KSticker none;
        none.setState(bRefused ? AddRefused : AddNotStored);
        none.setStickerData(stickerData);
        return none;
    }

    if (getVeskControlInfoState() == 0) {
        // Either a JPEG's bytes or another picture's image travels, never both.
        const KQueueItem item{bJpeg ? QImage() : picture.image, sticker, bJpeg ? picture.encoded : QByteArray()};
        // Refused only after stop(); the row keeps state 0 and requeueLeftUnsent sends it on the
        // next start.
        if (!m_queue.push(item))
            LOG4CXX_INFO(notestore::logger(), "KStickerService::add: upload queue stopped, sticker stays stored");
    } else {
        // With no device code the sticker is not uploaded; it is stored as state 5 and announced
        // at once through the queued signal.
        sticker.setState(5);
        KDBOperator::getInstance()->updateStickerState(sticker);
        emit sigInOssServerResult(sticker);
    }
    return sticker;
}

KSticker KStickerService::add(const QString &stickerName)
{
    KScopeLog scope("KStickerService::add");
    // Never sent twice at once: the upload queue or another resend may hold this sticker.
    const bool bClaimed = !stickerName.isEmpty() && claimSending(stickerName);
    KSticker sticker;
    KDBOperator::getInstance()->getStickerByName(stickerName, sticker);
    const int nStoredState = sticker.state();
    // State 0 of a stored sticker: its run ended before the upload; sent like a failed one.
    const bool bUpload = nStoredState == 3 || nStoredState == 5 || (nStoredState == 0 && !sticker.stickerName().isEmpty());

    // State 3 (upload failed) and a stored state 0 upload the picture again, then report it. Any
    // other stored state, such as 4, only reports again with the stored storage path. An unknown
    // name (empty) does neither.
    if (getVeskControlInfoState() != 0) {
        sticker.setState(5);
    } else {
        bool ok = true;
        if (bUpload) {
            QImage image;
            // A missing file leaves a null image, which still goes to saveToOSS.
            if (!sticker.stickerPath().isEmpty())
                image.load(sticker.stickerPath());
            ok = saveToOSS(image, &sticker);
        }
        if (ok && (nStoredState != 0 || bUpload))
            ok = saveToServer(&sticker);
        if (!ok && m_bTearDown) {
            // Cut off by teardown, not failed: the sticker stays as it was, sendable as before.
            if (bClaimed)
                releaseSending(stickerName);
            LOG4CXX_INFO(notestore::logger(), "resend of " << notestore::outsideText(stickerName)
                                                  << " cut off by teardown; it keeps state " << nStoredState);
            KSticker stored;
            KDBOperator::getInstance()->getStickerByName(stickerName, stored);
            return stored;
        }
    }
    // Whatever the outcome (2, 3, 4 or 5), the resulting state is written to the row.
    KDBOperator::getInstance()->updateStickerState(sticker);
    if (bClaimed)
        releaseSending(stickerName);
    return sticker;
}

namespace {

// Deletes the sticker's file, then its row; true when both went. While the file cannot be
// removed the row stays, so the sticker is still listed and can be deleted again. An unknown
// name has no path: nothing to delete, and the working folder is never touched.
bool removeFileAndRow(const KSticker &sticker)
{
    const QString strPath = sticker.stickerPath();
    const bool bFile = KStickerUtils::getInstance()->delFile(strPath);
    // QFileInfo::exists follows links, so a dangling link would look absent without the isSymLink
    // check.
    if (!bFile && !strPath.isEmpty() && (QFileInfo::exists(strPath) || QFileInfo(strPath).isSymLink())) {
        LOG4CXX_WARN(notestore::logger(), "sticker file could not be removed, its row is kept: " << notestore::outsideText(strPath));
        return false;
    }
    // When delFile reports false but nothing is at the path, the row is still deleted, yet the
    // result stays false because bFile is false.
    const bool bRow = !sticker.stickerName().isEmpty()
        && KDBOperator::getInstance()->deleteStickerByName(sticker.stickerName());
    return bFile && bRow;
}

} // namespace

bool KStickerService::isDeletableName(const QString &stickerName)
{
    // deleteToServer joins names with commas, so a name containing one would stand for several
    // pictures on the server.
    return !stickerName.isEmpty() && !stickerName.contains(QLatin1Char(','));
}

bool KStickerService::removeDb(const QString &stickerName)
{
    KScopeLog scope("KStickerService::removeDb");
    // Refused names touch neither the disk nor the database.
    if (!isDeletableName(stickerName))
        return false;
    KSticker sticker;
    KDBOperator::getInstance()->getStickerByName(stickerName, sticker);
    return removeFileAndRow(sticker);
}

bool KStickerService::removeToServer(const QString &stickerName)
{
    KScopeLog scope("KStickerService::removeToServer");
    if (!isDeletableName(stickerName))
        return false;
    // Only the server copy; the local file and row stay.
    return deleteToServer(QStringList{stickerName});
}

bool KStickerService::remove(const QString &stickerName)
{
    KScopeLog scope("KStickerService::remove");
    KSticker sticker;
    KDBOperator::getInstance()->getStickerByName(stickerName, sticker);
    // This path does no isDeletableName check.
    return remove(sticker);
}

bool KStickerService::remove(const KSticker &sticker)
{
    KScopeLog scope("KStickerService::remove");
    const bool bRemoved = removeFileAndRow(sticker);
    // Tried even when the local removal failed; its result is not part of the return value.
    deleteToServer(QStringList{sticker.stickerName()});
    return bRemoved;
}

int KStickerService::getSticker(const KLesson &lesson)
{
    KScopeLog scope("KStickerService::getSticker");
    // The cut-off day follows the retention days read from "fileConfig.json" on each call.
    const QString strCutOff = KStickerUtils::retentionCutOffDay(getRetentionDays());
    return KDBOperator::getInstance()->getStickerCountByID(strCutOff, false, lesson.id());
}

int KStickerService::getSticker(const KLesson &lesson, QList<KSticker> *list)
{
    KScopeLog scope("KStickerService::getSticker");
    // A null list gives 0 without querying.
    if (!list)
        return 0;
    const QString strCutOff = KStickerUtils::retentionCutOffDay(getRetentionDays());
    KDBOperator::getInstance()->getStickerByDate(strCutOff, false, lesson.id(), *list);
    return list->size();
}

QList<KLesson> KStickerService::getLessonInfo()
{
    KScopeLog scope("KStickerService::getLessonInfo");
    QList<KLesson> lessons;
    KDBOperator::getInstance()->getLessons(lessons);
    return lessons;
}

void KStickerService::clearDiscard()
{
    KScopeLog scope("KStickerService::clearDiscard");
    // One cut-off serves both steps, so files and rows are pruned to the same day.
    const QString strCutOff = KStickerUtils::retentionCutOffDay(getRetentionDays());
    KStickerUtils::getInstance()->delFilesBeforeDate(strCutOff);
    KDBOperator::getInstance()->deleteStickersBefore(strCutOff);
}

bool KStickerService::saveToDisk(const QImage &image, const QString &path, const QString &format, QString *reason)
{
    KScopeLog scope("KStickerService::saveToDisk");
    if (image.isNull() || path.isEmpty()) {
        if (reason)
            *reason = image.isNull() ? QStringLiteral("empty picture") : QStringLiteral("no path");
        return false;
    }
    // The extension doubles as the Qt image format name.
    const QByteArray fmt = format.toLatin1();
    return writeWhole(path, [&image, &fmt](QIODevice *dev) { return image.save(dev, fmt.constData()); }, reason);
}

bool KStickerService::img2ByteArray(const QImage &image, QByteArray *bytes)
{
    KScopeLog scope("KStickerService::img2ByteArray");
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg");
    // Encoding failure is not reported; it leaves bytes empty, and callers pass them on.
    return true;
}

int KStickerService::getVeskControlInfoState()
{
    KScopeLog scope("KStickerService::getVeskControlInfoState");
    KDeviceInfo info;
    getDeviceInfo(info);
    // Read from the registry on every call, so the device can appear or disappear while the
    // service runs. Callers only compare the result with 0.
    return info.deviceCode.isEmpty() ? 2 : 0;
}

// reason and picture must not be null. The length check is done first: (67108864 + 2) / 3 * 4 + 4
// = 89,478,492 characters, so a huge string is refused before anything is decoded.
bool KStickerService::decodeStickerPicture(const QString &base64, KStickerPicture *picture, QString *reason)
{
    // Base64 of at most the byte limit; checked before anything is decoded.
    if (qint64(base64.size()) > (kMaxPictureBytes + 2) / 3 * 4 + 4) {
        *reason = QStringLiteral("picture data larger than 64 MB");
        return false;
    }
    // With AbortOnBase64DecodingErrors, an invalid character fails the decode instead of being
    // skipped.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *reason = QStringLiteral("picture data is not Base64");
        return false;
    }
    // The exact byte limit, since the length check above allows some slack.
    if (qint64(decoded.decoded.size()) > kMaxPictureBytes) {
        *reason = QStringLiteral("picture data larger than 64 MB");
        return false;
    }
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is detected from the bytes themselves, for example PNG data gives "png".
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png") {
        *reason = QStringLiteral("picture is neither JPEG nor PNG");
        return false;
    }
    const QSize size = reader.size();
    // Only the header is read here; the product is computed in 64 bits, so 70000 x 70000 does not
    // overflow.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPicturePixels) {
        *reason = size.isValid() ? QStringLiteral("picture larger than 64 megapixels")
                                 : QStringLiteral("picture size unreadable");
        return false;
    }
    // A JPEG is decoded at an eighth of its size: every coded block is still read (so damaged
    // data fails the same way), but the picture itself is not needed.
    if (format == "jpeg")
        reader.setScaledSize(QSize(qMax(1, (size.width() + 7) / 8), qMax(1, (size.height() + 7) / 8)));
    // With the scaled size set above, 4000 x 3000 decodes as 500 x 375, and 4001 wide gives (4001
    // + 7) / 8 = 501.
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        *reason = QStringLiteral("picture does not decode");
        return false;
    }
    // A JPEG keeps its original bytes and no image, so add() writes them unchanged; a PNG keeps
    // its decoded image, which add() encodes again.
    picture->encoded = decoded.decoded;
    picture->format = format;
    picture->image = format == "jpeg" ? QImage() : image;
    return true;
}

// ---- object storage and service configuration -------------------------------------------------

bool KStickerService::saveToOSS(const QImage &image, KSticker *sticker)
{
    KScopeLog scope("KStickerService::saveToOSS");
    QByteArray bytes;
    // Always encoded as JPEG here, and the key below still uses the sticker's extension.
    img2ByteArray(image, &bytes);
    return saveToOSS(bytes, sticker);
}

bool KStickerService::saveToOSS(const QByteArray &bytes, KSticker *sticker)
{
    // One copy of the configuration, so endpoint, keys and bucket belong together even if the
    // config thread replaces them meanwhile.
    const KOssConfig config = ossConfig();
    // For example, the dated prefix plus "name.jpg".
    const QString strObjectKey = m_strObjectPrefix + sticker->stickerName() + "." + sticker->extension();
    KOssUtils oss;
    // Given the teardown flag's address, so the upload can observe a stop.
    const bool ok = oss.sendToOss(config.endpoint(), config.accessKeyId(), config.accessKeySecret(), config.bucketName(),
                                  strObjectKey.toStdString(), bytes, &m_bTearDown);
    if (ok) {
        sticker->setOssPoint(KOssUtils::ossPoint(QString::fromStdString(config.endpoint()),
                                                 QString::fromStdString(config.bucketName())));
        // The key becomes the sticker's storage path, and the report's picture URL is built from
        // the point and this key.
        sticker->setOssUrl(strObjectKey);
    } else {
        // State 3 marks a failed upload, which a later add(name) uploads again.
        sticker->setState(3);
    }
    return ok;
}

void KStickerService::requestConfigData()
{
    KScopeLog scope("KStickerService::requestConfigData");
    const QString strUrl = getConfigURL();
    KOssUtils oss;
    // With no configured URL nothing is downloaded and the cached copy is used.
    const QByteArray bytes = strUrl.isEmpty() ? QByteArray() : oss.loadFileDataFromOss(strUrl, &m_bTearDown);
    KStickerUtils *pUtils = KStickerUtils::getInstance();
    const QString strFolder = pUtils->getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\config\\"));
    const QString strName = QStringLiteral("tarnwell.dat");
    QString strText;
    // An empty download leaves m_bConfigLoaded false, so the config loop asks again next round
    // while running on the cached copy.
    if (bytes.isEmpty()) {
        QByteArray cached;
        if (pUtils->readFile(QStringLiteral("%1%2").arg(strFolder, strName), cached))
            strText = pUtils->aesDecrypt(cached);
    } else {
        strText = pUtils->aesDecrypt(bytes);
        // Only a download that opens to a document replaces the cache: a server answering
        // garbage must not leave the next start without a server with nothing to fall back on.
        if (QJsonDocument::fromJson(strText.toUtf8()).isObject())
            pUtils->saveFile(strFolder, strName, QString::fromUtf8(bytes));
        else
            LOG4CXX_WARN(notestore::logger(), "service configuration download of " << bytes.size()
                                                  << " bytes does not open to a JSON object; cached copy kept");
        // Set only after a non-empty download; only a download ends the retries.
        m_bConfigLoaded = true;
    }
    // Also called with empty text when neither source yielded anything; it then only logs the
    // length.
    operatConfigData(strText);
}

void KStickerService::operatConfigData(const QString &text)
{
    KScopeLog scope("KStickerService::operatConfigData");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // The document carries the storage credentials: only its length may reach the log.
        qDebug().noquote() << kCheckTheString + QStringLiteral("(%1 characters)").arg(text.size());
        return;
    }
    const QJsonObject json = doc.object();
    const QJsonValue delTime = json.value(QStringLiteral("delTime"));
    // Only a JSON string counts: "30" gives 30, while the number 30, a missing key or "abc" gives
    // 0.
    const int nDays = delTime.isString() ? delTime.toString().toInt() : 0;
    const QString strRequestUrl = json.value(QStringLiteral("doRequestUrl")).toString();

    // A missing "oss" object leaves every field empty; an empty endpoint keeps the stickers left
    // unsent by earlier runs from being queued again (see sltUpdateConfigData).
    const QJsonObject oss = json.value(QStringLiteral("oss")).toObject();
    {
        QMutexLocker lock(&m_ossMutex);
        // Written under the same mutex that ossConfig() copies under, so readers never see a
        // half-updated set.
        m_ossConfig.setEndpoint(oss.value(QStringLiteral("ossEndPoint")).toString().toStdString());
        m_ossConfig.setAccessKeyId(oss.value(QStringLiteral("ossAccessKeyId")).toString().toStdString());
        m_ossConfig.setAccessKeySecret(oss.value(QStringLiteral("ossAccessKeySecret")).toString().toStdString());
        m_ossConfig.setBucketName(oss.value(QStringLiteral("ossBucketName")).toString().toStdString());
        m_ossConfig.setRegion(oss.value(QStringLiteral("ossRegion")).toString().toStdString());
    }

    QList<KLesson> lessons;
    const QJsonArray picTypes = json.value(QStringLiteral("picType")).toArray();
    for (const QJsonValue &value : picTypes) {
        const QJsonObject item = value.toObject();
        // A missing "id" reads as 0.
        lessons.append(KLesson(item.value(QStringLiteral("id")).toInt(), item.value(QStringLiteral("picTypeName")).toString(),
                               item.value(QStringLiteral("picClassName")).toString(),
                               item.value(QStringLiteral("picClass")).toString(), 0));
    }
    // Stores retention and request URL in "fileConfig.json"; later retention and device-check
    // calls read them from there.
    saveServiceSettings(nDays, strRequestUrl);
    // The lesson list from the document replaces the stored one, even when the list is empty.
    KDBOperator::getInstance()->replaceLessons(lessons);
}

// ---- device-management server -----------------------------------------------------------------

bool KStickerService::saveToServer(KSticker *sticker)
{
    KScopeLog scope("KStickerService::saveToServer");
    KDeviceInfo info;
    // Identity is read from the registry on every report.
    getDeviceInfo(info);
    const QJsonObject picInfo{
        {"picClass", sticker->lessonType()},
        {"picType", sticker->lessonName()},
        {"picUuid", sticker->stickerName()},
        {"picName", sticker->stickerName() + "." + sticker->extension()},
        {"createTime", sticker->createDate()},
        {"picPath", sticker->ossUrl()},
        {"picUrl", QStringLiteral("%1%2").arg(sticker->ossPoint(), sticker->ossUrl())},
    };
    const QJsonObject body{{"cmd", "bbs"},
                           {"cmd_op", "reportPicUploadResult"},
                           {"schoolCode", info.schoolCode},
                           {"deviceCode", info.deviceCode},
                           {"deviceName", info.deviceName},
                           {"picInfo", picInfo}};
    LOG4CXX_INFO(notestore::logger(), "add sticker request server context: " << indentedText(body).toStdString());
    QString strReply;
    const bool ok = httpRequest(getServerURL(), body, &strReply, false, 5000, &m_bTearDown);
    LOG4CXX_INFO(notestore::logger(), "add sticker - result server context: " << notestore::outsideText(strReply));
    int nCode = 0;
    // A transport failure, a reply that is not JSON, or a nonzero code all give state 4; a reply
    // without "code" counts as success.
    if (!ok || !replyCode(strReply, &nCode) || nCode != 0) {
        sticker->setState(4);
        return false;
    }
    sticker->setState(2);
    return true;
}

bool KStickerService::deleteToServer(const QStringList &names)
{
    KScopeLog scope("KStickerService::deleteToServer");
    // For example, the names a and b are sent as "a,b".
    const QJsonObject body{{"cmd", "bbs"}, {"cmd_op", "deletePics"}, {"picUuid", names.join(QLatin1Char(','))}};
    const QString strUrl = getServerURL();
    bool ok = false;
    // At most three tries, ending early on success or teardown.
    for (int nAttempt = 0; nAttempt < 3 && !ok && !m_bTearDown; ++nAttempt) {
        LOG4CXX_INFO(notestore::logger(), "delete sticker request server context: " << indentedText(body).toStdString());
        QString strReply;
        ok = httpRequest(strUrl, body, &strReply, false, 5000, &m_bTearDown);
        LOG4CXX_INFO(notestore::logger(), "delete sticker - result server context: " << notestore::outsideText(strReply));
        if (ok) {
            int nCode = 0;
            // A completed request whose reply is not JSON is only logged and still counts as
            // success.
            if (!replyCode(strReply, &nCode))
                qDebug().noquote() << kCheckTheString + QString::fromStdString(notestore::outsideText(strReply));
            else if (nCode != 0)
                ok = false;
        }
        // One second between tries, none after the last; pause wakes at once on teardown.
        if (!ok && nAttempt < 2)
            pause(1000);
    }
    return ok;
}

bool KStickerService::requestClassboardInfo()
{
    KScopeLog scope("KStickerService::requestClassboardInfo");
    KDeviceInfo info;
    getDeviceInfo(info);
    const QJsonObject body{{"cmd", "ad"},
                           {"cmd_op", "checkDeviceExist"},
                           {"schoolCode", info.schoolCode},
                           {"deviceCode", info.deviceCode},
                           {"deviceName", info.deviceName},
                           {"deviceType", "Classboard"}};
    LOG4CXX_INFO(notestore::logger(), "get classborad info request server context: " << indentedText(body).toStdString());
    QString strReply;
    // The request URL comes from "fileConfig.json", which operatConfigData fills, so this call is
    // made only once the configuration has loaded.
    bool ok = httpRequest(getDoRequestURL(), body, &strReply, false, 5000, &m_bTearDown);
    LOG4CXX_INFO(notestore::logger(), "get classborad info - result server context: " << notestore::outsideText(strReply));
    if (ok) {
        int nCode = 0;
        QJsonObject reply;
        if (!replyCode(strReply, &nCode, &reply)) {
            qDebug().noquote() << kCheckTheString + QString::fromStdString(notestore::outsideText(strReply));
            ok = false;
        } else if (nCode != 0) {
            ok = false;
        } else {
            // A reply without "result" reads as false.
            setTerminalExist(reply.value(QStringLiteral("result")).toBool());
            // Set only on code 0, so any failure makes the next round try again.
            m_bDeviceChecked = true;
        }
    }
    return ok;
}

// ---- threads ----------------------------------------------------------------------------------

void KStickerService::startTask()
{
    KScopeLog scope("KStickerService::startTask");
    // At most one config thread exists at a time; the end handler clears the pointer when it
    // finishes.
    if (m_pConfigThread)
        return;
    m_pConfigThread = new QThread;
    // The worker lives in the new thread, so the handler connected to it below runs there, queued,
    // once the thread's event loop starts.
    QObject *pWorker = new QObject;
    pWorker->moveToThread(m_pConfigThread);
    // The worker is freed when the thread finishes.
    connect(m_pConfigThread, &QThread::finished, pWorker, &QObject::deleteLater);
    QThread *pThread = m_pConfigThread;
    // Its context is the QThread object, which lives on this thread, so this runs on the owner's
    // event loop; the pointer is cleared only if it still names this thread.
    m_configThreadEnd = connect(m_pConfigThread, &QThread::finished, m_pConfigThread, [this, pThread] {
        pThread->deleteLater();
        if (m_pConfigThread == pThread)
            m_pConfigThread = nullptr;
    });
    connect(this, &KStickerService::sigRequstConfigInfo, pWorker, [this, pThread] {
        sltUpdateConfigData();
        // One run per thread: the thread ends once the configuration loop returns.
        pThread->quit();
    });
    m_pConfigThread->start(QThread::InheritPriority);
    // Emitted after start(); the queued call waits in the new thread's event queue.
    emit sigRequstConfigInfo();
}

void KStickerService::sltUpdateConfigData()
{
    KScopeLog scope("KStickerService::sltUpdateConfigData");
    qDebug() << "sltUpdateConfigData  thread id is:" << QThread::currentThreadId();
    // Reset each run, so every start loads the configuration and checks the device again.
    m_bConfigLoaded = false;
    m_bDeviceChecked = false;
    bool bCleaned = false;
    // Stickers an earlier run stored but never sent, read here rather than on the main thread
    // while the module loads; queued again once the configuration is in.
    if (!m_bRequeueDone) {
        QList<KSticker> unsent;
        KDBOperator::getInstance()->getStickersByState(0, unsent);
        m_lstLeftUnsent.clear();
        for (const KSticker &sticker : qAsConst(unsent))
            m_lstLeftUnsent << sticker.stickerName();
    }
    while (!m_bTearDown) {
        if (!m_bConfigLoaded)
            requestConfigData();
        if (m_bTearDown)
            break;
        if (!bCleaned) {
            // Runs in the first round even when no configuration loaded, using the retention days
            // already on file.
            clearDiscard();
            bCleaned = true;
        }
        // Once uploads can go out: what an earlier run left unsent.
        if (!m_bRequeueDone && !ossConfig().endpoint().empty())
            requeueLeftUnsent();
        // Only after a download; a run on the cached copy alone never checks the device.
        if (!m_bDeviceChecked && m_bConfigLoaded)
            requestClassboardInfo();
        ++m_nConfigRounds;
        // Both steps done: the loop ends. requestStop also sets this flag.
        if (m_bConfigLoaded && m_bDeviceChecked)
            m_bStopConfig = true;
        if (m_bStopConfig)
            break;
        // For example, a failed download waits 5 minutes by default and tries again; teardown ends
        // the wait at once.
        if (!pause(g_configRoundMs))
            break;
    }
}

void KStickerService::popMessage()
{
    while (!m_bStopWork) {
        KQueueItem item;
        // False only after stop(), which ends the thread and fulfils the promise.
        if (!m_queue.pop(item)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        uploadQueued(item);
    }
}

void KStickerService::uploadQueued(KQueueItem &item)
{
    const QString strName = item.sticker.stickerName();
    // Blocks while a resend holds this sticker; on teardown, false.
    if (!claimSending(strName))
        return;   // teardown: the sticker stays in state 0 for the next start
    KSticker row;
    // The name check rejects a default row returned for an unknown name.
    const bool bRow = KDBOperator::getInstance()->getStickerByName(strName, row) && row.stickerName() == strName;
    // Any nonzero state means the sticker has already been sent.
    if (bRow && row.state() != 0) {
        // A resend has sent it in the meantime: not uploaded twice.
        releaseSending(strName);
        if (item.bAnnounce) {
            // The announced row carries the caller's data from the queued item.
            row.setStickerData(item.sticker.stickerData());
            emit sigInOssServerResult(row);
        }
        return;
    }
    // Items queued again (bAnnounce false) carry no picture; their file is read into item.jpeg and
    // uploaded as is.
    if (!item.bAnnounce) {
        // Deleted since it was queued again, or its file is gone: nothing to send.
        if (!bRow || !KStickerUtils::getInstance()->readFile(row.stickerPath(), item.jpeg)) {
            releaseSending(strName);
            LOG4CXX_INFO(notestore::logger(), "sticker left unsent by an earlier run is gone, not sent: " << notestore::outsideText(strName));
            return;
        }
    }
    // Empty bytes mean the image is encoded to JPEG before upload.
    bool ok = item.jpeg.isEmpty() ? saveToOSS(item.image, &item.sticker) : saveToOSS(item.jpeg, &item.sticker);
    if (ok)
        ok = saveToServer(&item.sticker);
    if (!ok && m_bTearDown) {
        // Cut off by teardown, not failed: the row keeps state 0 and the next start sends it.
        releaseSending(strName);
        LOG4CXX_INFO(notestore::logger(), "upload of " << notestore::outsideText(strName)
                                              << " cut off by teardown; it stays in state 0 for the next start");
        return;
    }
    // The resulting state (2, 3 or 4) is stored before the result is announced.
    KDBOperator::getInstance()->updateStickerState(item.sticker);
    releaseSending(strName);
    if (item.bAnnounce) {
        emit sigInOssServerResult(item.sticker);
    } else {
        // For example "3 of 7": late results counted against what requeueLeftUnsent queued.
        const int nDone = ++m_nLateResults;
        LOG4CXX_INFO(notestore::logger(), "sticker left unsent by an earlier run sent: " << notestore::outsideText(strName) << " state "
                                              << item.sticker.state() << " (" << nDone << " of " << m_nRequeued << ")");
    }
}

int KStickerService::requeueLeftUnsent()
{
    KScopeLog scope("KStickerService::requeueLeftUnsent");
    // exchange makes this run only once per object, even if called twice; an empty list also marks
    // it done.
    if (m_bRequeueDone.exchange(true) || m_lstLeftUnsent.isEmpty())
        return 0;
    // The done flag is already set, so these stickers are not retried during this run.
    if (getVeskControlInfoState() != 0) {
        LOG4CXX_INFO(notestore::logger(), "device-management agent missing: " << m_lstLeftUnsent.size()
                                              << " sticker(s) left unsent by an earlier run stay in state 0");
        return 0;
    }
    int nWithoutFile = 0;
    for (const QString &strName : qAsConst(m_lstLeftUnsent)) {
        KSticker row;
        KDBOperator::getInstance()->getStickerByName(strName, row);
        if (row.stickerName() != strName || row.state() != 0)
            continue;   // deleted or sent again meanwhile
        // A sticker whose file is gone is counted and stays in state 0.
        if (!QFileInfo(row.stickerPath()).isFile()) {
            ++nWithoutFile;
            continue;
        }
        KQueueItem item;
        item.sticker = row;
        item.bAnnounce = false;
        // Counted before push and undone if the queue has stopped; the loop ends then, because
        // every later push would fail as well.
        ++m_nRequeued;
        if (!m_queue.push(item)) {
            --m_nRequeued;
            break;
        }
    }
    LOG4CXX_INFO(notestore::logger(), "queued again " << m_nRequeued << " sticker(s) left unsent by an earlier run, oldest first; "
                                          << nWithoutFile << " without their file stay in state 0");
    return m_nRequeued;
}

void KStickerService::sltHandleQueueResult(KSticker stick)
{
    KScopeLog scope("KStickerService::sltHandleQueueResult");
    // Runs on this object's thread through the queued connection made in the constructor, so
    // receivers get results there.
    emit sigOutOssServerResult(stick);
}
