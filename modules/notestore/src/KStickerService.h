#pragma once
// The working core of the model: stores a new sticker (file and row), decides whether it may go
// on to the classroom board, uploads it on its own thread to object storage and reports it to
// the device-management server, answers the module's queries, deletes stickers and runs the
// configuration thread (service configuration, retention clean-up, device check).

#include "KLesson.h"
#include "KOssConfig.h"
#include "KSticker.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

#include <functional>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

class QThread;

// One sticker waiting for upload. A JPEG handed over as such is uploaded as it came (jpeg);
// otherwise the picture is encoded for the upload. A sticker left unsent by an earlier run
// (bAnnounce false) carries no picture: its file is read when its turn comes, and its result is
// not announced, since nobody waits for it any more.
struct KQueueItem
{
    QImage image;
    KSticker sticker;
    QByteArray jpeg;
    bool bAnnounce = true;
};

// The picture of an "addSticker" event: its bytes, their format ("jpeg" or "png") and, for a
// PNG, the decoded picture (a JPEG is stored and uploaded as it came and needs no decoding
// beyond the check).
struct KStickerPicture
{
    QByteArray encoded;
    QByteArray format;
    QImage image;
};

// First-in first-out queue shared by threads; stop() releases every waiter for good.
class KBlockingQueue
{
public:
    bool push(const KQueueItem &item);
    // Waits while empty; false once stopped, even when items remain.
    bool pop(KQueueItem &item);
    int size();
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<KQueueItem> m_items;
    bool m_bStopped = false;
};

class KStickerService : public QObject
{
    Q_OBJECT
public:
    explicit KStickerService(QObject *parent = nullptr);
    ~KStickerService() override;

    // States of the sticker add() returns when it stored nothing (no row, no file, no upload,
    // no signal): refused by fnMayStore, or its row could not be written.
    static constexpr int AddRefused = -1;
    static constexpr int AddNotStored = -2;

    // Store a new sticker and queue it for upload; the outcome comes later through
    // sigOutOssServerResult (at once, with state 5, when the management agent is missing).
    // A sticker whose row cannot be written is not stored: an empty sticker in state
    // AddNotStored (with its stickerData) is returned, and the log names the database's reason.
    KSticker add(const QImage &image, const KLesson &lesson, const QString &stickerData);
    // The same with the picture as the event brought it: a JPEG is written to disk and uploaded
    // as it came instead of being decoded and encoded again.
    // fnMayStore (when given) is asked once the database's write lock is held; when it says
    // false, no row is written, the file goes again and an empty sticker (state AddRefused) is
    // returned. fnPictureWritten (when given) is told the picture's path as soon as its file is
    // written, before the write lock is sought; when it says false, the same happens.
    KSticker add(const KStickerPicture &picture, const KLesson &lesson, const QString &stickerData,
                 const std::function<bool()> &fnMayStore = std::function<bool()>(),
                 const std::function<bool(const QString &)> &fnPictureWritten = std::function<bool(const QString &)>());
    // Send a stored sticker again; returns it with its new state (no signal). A sticker still
    // in state 0 is uploaded and reported like one whose upload failed. While the upload queue
    // or another resend is sending the same sticker, this waits for it and goes on from the
    // state it left. A transfer cut off by teardown changes nothing: the stored sticker is
    // returned as it was.
    KSticker add(const QString &stickerName);
    bool removeDb(const QString &stickerName);
    bool removeToServer(const QString &stickerName);
    bool remove(const QString &stickerName);
    bool remove(const KSticker &sticker);
    // Stickers of the lesson created on or after the retention cut-off day.
    int getSticker(const KLesson &lesson);
    int getSticker(const KLesson &lesson, QList<KSticker> *list);
    QList<KLesson> getLessonInfo();
    void clearDiscard();
    // Writes under a temporary name and renames it into place, so a path a row names is
    // always a whole picture.
    bool saveToDisk(const QImage &image, const QString &path, const QString &format, QString *reason = nullptr);
    bool img2ByteArray(const QImage &image, QByteArray *bytes);
    // 0 when the device-management agent is present, 2 when its device code is missing.
    int getVeskControlInfoState();

    bool saveToOSS(const QImage &image, KSticker *sticker);
    // Uploads JPEG bytes as they are.
    bool saveToOSS(const QByteArray &jpeg, KSticker *sticker);
    bool saveToServer(KSticker *sticker);
    bool deleteToServer(const QStringList &names);
    bool requestClassboardInfo();
    void requestConfigData();
    void operatConfigData(const QString &text);

    void startTask();
    void popMessage();
    // Queues again, oldest first, the stickers that were in state 0 when the configuration
    // thread started (right after this service was created) and whose file is there; their results are not announced. Once per service; the
    // number queued.
    int requeueLeftUnsent();
    // A name that "deleteSticker" may act on: not empty and without the list separator of
    // the server's deletion request.
    static bool isDeletableName(const QString &stickerName);

    // Ends the threads' work and aborts transfers in flight; the destructor does it too. Any
    // call after it fails fast. A sticker whose transfer is cut off keeps the state it had
    // (0, sent at the next start); one stored after it stays in state 0.
    void requestStop();
    // requestStop, then waits for the upload and configuration threads to end, at most nWaitMs
    // in all when given; false when one still runs. The service itself stays usable for a
    // handler still running: what it queues is dropped.
    bool stopThreads(int nWaitMs = -1);

    // Checks the data of an "addSticker" event: Base64 of a JPEG or PNG that decodes, of at most
    // 64 megapixels and 64 MB. False with the reason when it is not.
    static bool decodeStickerPicture(const QString &base64, KStickerPicture *picture, QString *reason);

    // A consistent copy of the object-storage settings.
    KOssConfig ossConfig();
    bool configLoaded() const { return m_bConfigLoaded; }
    bool deviceChecked() const { return m_bDeviceChecked; }
    // Rounds of the configuration thread whose fetch (and clean-up) are done.
    int configRounds() const { return m_nConfigRounds; }
    int queueSize() { return m_queue.size(); }
    // Stickers of an earlier run queued again, and how many of them have ended.
    int requeued() const { return m_nRequeued; }
    int lateResults() const { return m_nLateResults; }
    // Pause between rounds of the configuration thread (default 300,000 ms).
    static void setConfigRoundMs(int ms);

signals:
    void sigSendEvent(QJsonObject eventJsonObject);
    void sigInOssServerResult(KSticker stick);
    void sigOutOssServerResult(KSticker stick);
    void sigRequstConfigInfo();

public slots:
    void sltUpdateConfigData();
    void sltHandleQueueResult(KSticker stick);

private:
    // Sleeps up to ms, waking early on teardown; false when teardown cut it short.
    bool pause(int ms);
    // One sticker is sent by one thread at a time: claim waits while another holds the name;
    // false on teardown.
    bool claimSending(const QString &stickerName);
    void releaseSending(const QString &stickerName);
    void uploadQueued(KQueueItem &item);

    QString m_strObjectPrefix;
    QMutex m_ossMutex;
    KOssConfig m_ossConfig;
    std::atomic<bool> m_bConfigLoaded{false};
    std::atomic<bool> m_bDeviceChecked{false};
    std::atomic<int> m_nConfigRounds{0};
    std::thread m_workThread;
    std::future<void> m_workEnded;   // ready once the upload thread's work has ended
    KBlockingQueue m_queue;
    std::atomic<bool> m_bStopWork{false};
    std::atomic<bool> m_bStopConfig{false};
    // Set once by teardown and never cleared: the configuration loop may rewrite m_bStopConfig,
    // but not this. Every transfer watches it.
    std::atomic<bool> m_bTearDown{false};
    QThread *m_pConfigThread = nullptr;
    QMetaObject::Connection m_configThreadEnd;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseCondition;
    // Names of the stickers in state 0 when the configuration thread started, oldest first;
    // written and read on that thread only.
    QStringList m_lstLeftUnsent;
    std::atomic<bool> m_bRequeueDone{false};
    std::atomic<int> m_nRequeued{0};
    std::atomic<int> m_nLateResults{0};
    std::mutex m_sendingMutex;
    std::condition_variable m_sendingCondition;
    QSet<QString> m_setSending;
};
