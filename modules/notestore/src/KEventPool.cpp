#include "KEventPool.h"

#include <QDeadlineTimer>

#include <QImage>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Entry
{
    KEventPool::Job job;
    quint64 nSeq = 0;
    qint64 nBytes = -1;   // -1: not measured yet
};

} // namespace

// Shared with the workers and with every ticket, so a picture that outlives the pool still
// gives its bytes back to something.
class KEventPoolPrivate
{
public:
    KEventPool::Limits limits;
    mutable std::mutex mutex;
    std::condition_variable wake;     // a job came, bytes were freed, or stopping
    std::condition_variable idle;     // a job ended
    std::deque<Entry> queTeacher;
    std::deque<Entry> queOutside;
    std::vector<QThread *> lstThreads;
    quint64 nNextSeq = 0;
    qint64 nInFlight = 0;
    qint64 nPeak = 0;
    qint64 nOutsideBytes = 0;   // data of the waiting outside jobs
    int nRunning = 0;
    int nRefused = 0;
    bool bClosed = false;     // no further job is taken
    bool bStopping = false;   // waiting jobs are dropped, workers end

    void release(qint64 nBytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        nInFlight -= nBytes;
        wake.notify_all();
    }

    bool fits(qint64 nBytes) const { return nInFlight + nBytes <= limits.nBudgetBytes; }

    // Under the lock: the next job a worker may start, taken out of its queue (its bytes
    // reserved when it is measured). Pictures keep their order among themselves: one that
    // waits for bytes is not overtaken by a later one; other jobs pass it.
    bool take(Entry *pOut)
    {
        for (std::deque<Entry> *pQueue : {&queTeacher, &queOutside}) {
            bool bPictureWaits = false;
            for (auto it = pQueue->begin(); it != pQueue->end(); ++it) {
                const bool bPicture = it->nBytes > 0;
                if (bPicture && (bPictureWaits || !fits(it->nBytes))) {
                    bPictureWaits = true;
                    continue;
                }
                if (bPicture)
                    reserve(it->nBytes);
                if (!it->job.bAlwaysTake)
                    nOutsideBytes -= it->job.nDataBytes;
                *pOut = std::move(*it);
                pQueue->erase(it);
                return true;
            }
        }
        return false;
    }

    void reserve(qint64 nBytes)
    {
        nInFlight += nBytes;
        nPeak = std::max(nPeak, nInFlight);
    }

    void putBack(Entry entry)
    {
        std::deque<Entry> &queue = entry.job.bAlwaysTake ? queTeacher : queOutside;
        if (!entry.job.bAlwaysTake)
            nOutsideBytes += entry.job.nDataBytes;
        const auto at = std::upper_bound(queue.begin(), queue.end(), entry.nSeq,
                                         [](quint64 nSeq, const Entry &e) { return nSeq < e.nSeq; });
        queue.insert(at, std::move(entry));
    }

    void work(const std::shared_ptr<KEventPoolPrivate> &self);
};

namespace {

class Hold
{
public:
    Hold(std::shared_ptr<KEventPoolPrivate> pool, qint64 nBytes) : m_pPool(std::move(pool)), m_nBytes(nBytes) {}
    ~Hold() { m_pPool->release(m_nBytes); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    std::shared_ptr<KEventPoolPrivate> m_pPool;
    qint64 m_nBytes;
};

} // namespace

void KEventPoolPrivate::work(const std::shared_ptr<KEventPoolPrivate> &self)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        Entry entry;
        while (!bStopping && !take(&entry))
            wake.wait(lock);
        if (bStopping)
            return;
        ++nRunning;
        lock.unlock();

        if (entry.nBytes < 0 && entry.job.fnMeasure) {
            const qint64 nBytes = std::max<qint64>(0, entry.job.fnMeasure());
            lock.lock();
            if (nBytes > limits.nBudgetBytes) {
                ++nRefused;
                lock.unlock();
                if (entry.job.fnTooLarge)
                    entry.job.fnTooLarge(nBytes);
                lock.lock();
                --nRunning;
                idle.notify_all();
                continue;
            }
            entry.nBytes = nBytes;
            if (nBytes > 0 && !fits(nBytes)) {
                // Waits for its turn in the queue, not on this thread.
                putBack(std::move(entry));
                --nRunning;
                idle.notify_all();
                continue;
            }
            reserve(nBytes);
            lock.unlock();
        }

        {
            KBudgetTicket ticket;
            if (entry.nBytes > 0)
                ticket = std::make_shared<Hold>(self, entry.nBytes);
            entry.job.fnRun(ticket);
            // The job's closures may hold event data; they go before the job counts as ended.
            entry = Entry();
        }

        lock.lock();
        --nRunning;
        idle.notify_all();
    }
}

namespace {
// Under the pool's lock.
int waitingJobs(const KEventPoolPrivate &d)
{
    return int(d.queTeacher.size() + d.queOutside.size());
}
} // namespace

KEventPool::KEventPool(const Limits &limits) : d(std::make_shared<KEventPoolPrivate>())
{
    d->limits = limits;
    d->limits.nThreads = std::max(1, limits.nThreads);
    d->limits.nQueueLimit = std::max(0, limits.nQueueLimit);
    d->limits.nBudgetBytes = std::max<qint64>(0, limits.nBudgetBytes);
    d->limits.nQueueBytes = std::max<qint64>(0, limits.nQueueBytes);
    for (int i = 0; i < d->limits.nThreads; ++i) {
        std::shared_ptr<KEventPoolPrivate> self = d;
        QThread *pThread = QThread::create([self] { self->work(self); });
        pThread->setObjectName(QStringLiteral("model event %1").arg(i + 1));
        d->lstThreads.push_back(pThread);
        pThread->start();
    }
}

KEventPool::~KEventPool()
{
    stopTaking();
    waitForRunning(0);
    // One bound for all: teardown must not grow with the handlers still running.
    const QDeadlineTimer deadline(1000);
    for (QThread *pThread : d->lstThreads) {
        // A handler that never returns keeps its thread (and the shared state) for good;
        // deleting a running thread would end the process. One that returns late ends its
        // thread, and the thread object, which holds the shared state, goes then.
        if (pThread->wait(deadline)) {
            delete pThread;
        } else {
            QObject::connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
            if (pThread->isFinished())
                pThread->deleteLater();
        }
    }
}

KEventPool::Admission KEventPool::submit(Job job)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->bStopping || d->bClosed)
        return Admission::Stopped;
    if (!job.bAlwaysTake && (int(d->queOutside.size()) >= d->limits.nQueueLimit
                             || d->nOutsideBytes + job.nDataBytes > d->limits.nQueueBytes)) {
        ++d->nRefused;
        return Admission::QueueFull;
    }
    if (!job.bAlwaysTake)
        d->nOutsideBytes += job.nDataBytes;
    Entry entry;
    entry.nSeq = d->nNextSeq++;
    entry.nBytes = job.fnMeasure ? -1 : 0;
    entry.job = std::move(job);
    (entry.job.bAlwaysTake ? d->queTeacher : d->queOutside).push_back(std::move(entry));
    d->wake.notify_one();
    return Admission::Taken;
}

void KEventPool::closeIntake()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->bClosed = true;
}

int KEventPool::waitForIdle(int ms)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->idle.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)),
                     [this] { return d->nRunning == 0 && waitingJobs(*d) == 0; });
    return d->nRunning + waitingJobs(*d);
}

int KEventPool::stopTaking()
{
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->bClosed = true;
        d->bStopping = true;
        dropped.swap(d->queTeacher);
        for (Entry &e : d->queOutside)
            dropped.push_back(std::move(e));
        d->queOutside.clear();
        d->nOutsideBytes = 0;
        d->wake.notify_all();
    }
    // Outside the lock: the callbacks, and the dropped jobs' data.
    for (Entry &e : dropped) {
        if (e.job.fnDropped)
            e.job.fnDropped();
    }
    return int(dropped.size());
}

int KEventPool::waitForRunning(int ms)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->idle.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [this] { return d->nRunning == 0; });
    return d->nRunning;
}

QImage KEventPool::holdWhileAlive(const QImage &image, const KBudgetTicket &ticket)
{
    if (!ticket || image.isNull())
        return image;
    struct Held
    {
        QImage image;
        KBudgetTicket ticket;
    };
    Held *pHeld = new Held{image, ticket};
    // The wrapper shares the held picture's pixels; they and the ticket go with its last copy.
    QImage wrapper(const_cast<uchar *>(pHeld->image.constBits()), image.width(), image.height(),
                   image.bytesPerLine(), image.format(), [](void *p) { delete static_cast<Held *>(p); }, pHeld);
    wrapper.setColorTable(image.colorTable());
    wrapper.setDotsPerMeterX(image.dotsPerMeterX());
    wrapper.setDotsPerMeterY(image.dotsPerMeterY());
    wrapper.setDevicePixelRatio(image.devicePixelRatio());
    return wrapper;
}

KEventPool::Limits KEventPool::limits() const
{
    return d->limits;
}

qint64 KEventPool::bytesInFlight() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->nInFlight;
}

qint64 KEventPool::peakBytesInFlight() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->nPeak;
}

int KEventPool::runningJobs() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->nRunning;
}

int KEventPool::queuedJobs() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return waitingJobs(*d);
}

int KEventPool::refusedJobs() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->nRefused;
}
