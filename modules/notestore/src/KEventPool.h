#pragma once
// A fixed set of worker threads for the model's events, so that a flood of events costs a
// queue entry each instead of a thread each. Decoded pictures are bounded by a budget in bytes:
// a job that needs more than is free waits in the queue, without holding a thread, while
// queries behind it go on. Submitting never blocks; answers may come in any order.
//
// Jobs from the teacher's own screens are always taken; jobs from elsewhere are refused while
// the queue already holds its limit of them.

#include <QtGlobal>

#include <functional>
#include <memory>

class QImage;
class KEventPoolPrivate;

// Bytes of the picture budget held by one job; given back when the last copy goes (which may be
// long after the job, when a decoded picture travels on with it).
using KBudgetTicket = std::shared_ptr<void>;

class KEventPool
{
public:
    struct Limits
    {
        int nThreads = 4;
        qint64 nBudgetBytes = qint64(512) << 20;
        int nQueueLimit = 64;                         // waiting jobs from outside sources
        qint64 nQueueBytes = qint64(64) << 20;         // the data those jobs hold together
    };

    struct Job
    {
        // On a worker, before the job is run: the bytes it will hold (0 for none). Left empty
        // when the job holds no picture.
        std::function<qint64()> fnMeasure;
        // On a worker, with the job's share of the budget.
        std::function<void(const KBudgetTicket &)> fnRun;
        // On a worker, in place of fnRun, when the job needs more than the whole budget.
        std::function<void(qint64 nBytes)> fnTooLarge;
        // The teacher's own events: never refused for a full queue.
        bool bAlwaysTake = false;
        // Bytes the job's data holds while it waits.
        qint64 nDataBytes = 0;
        // On the thread that calls stopTaking(), in place of fnRun, when teardown drops the
        // job while it still waits.
        std::function<void()> fnDropped;
    };

    enum class Admission { Taken, QueueFull, Stopped };

    explicit KEventPool(const Limits &limits);
    // Stops taking, drops the waiting jobs and waits for the running ones (see waitForRunning).
    ~KEventPool();

    KEventPool(const KEventPool &) = delete;
    KEventPool &operator=(const KEventPool &) = delete;

    // Queues the job; never waits.
    Admission submit(Job job);

    // Teardown: closeIntake() takes no further job, while the waiting ones still run;
    // waitForIdle() waits, at most ms, until none waits or runs and returns how many are left;
    // stopTaking() drops what still waits (fnDropped of each) and returns how many it dropped;
    // waitForRunning() waits, at most ms, for the jobs already running and returns how many
    // still run.
    void closeIntake();
    int waitForIdle(int ms);
    int stopTaking();
    int waitForRunning(int ms);

    // A decoded picture that keeps the ticket's bytes held for as long as any copy of it lives.
    static QImage holdWhileAlive(const QImage &image, const KBudgetTicket &ticket);

    // Accounting.
    Limits limits() const;
    qint64 bytesInFlight() const;
    qint64 peakBytesInFlight() const;
    int runningJobs() const;
    int queuedJobs() const;
    int refusedJobs() const;   // for a full queue, or too large

private:
    std::shared_ptr<KEventPoolPrivate> d;
};
