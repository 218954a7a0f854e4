// The model's event pool: the picture budget, queries passing pictures that wait for bytes,
// refusals, and the two teardown steps.
#include "KEventPool.h"

#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <testkit/Waits.h>

namespace {

// A job that needs nBytes, records that it ran and, while the gate is closed, keeps its ticket
// (as a decoded picture waiting for upload would) in the given list.
KEventPool::Job pictureJob(qint64 nBytes, std::atomic<int> *pRan, QList<KBudgetTicket> *pKept = nullptr,
                           QMutex *pMutex = nullptr)
{
    // fnMeasure reports the picture's size to the pool, and fnRun then receives a ticket for those
    // bytes. Keeping a copy of the ticket in *pKept holds the bytes in the budget until the test
    // clears the list, which is how these tests model a picture that is still alive.
    KEventPool::Job job;
    job.fnMeasure = [nBytes] { return nBytes; };
    job.fnRun = [pRan, pKept, pMutex](const KBudgetTicket &ticket) {
        // Without a list, the ticket is released when fnRun returns, so the bytes come free at
        // once. Callers pass pMutex together with pKept, because the pool may run several of these
        // jobs on different threads at the same time.
        if (pKept) {
            QMutexLocker lock(pMutex);
            pKept->append(ticket);
        }
        // The counter rises only after the ticket is stored. So once the test sees ran go up, the
        // kept list already holds this job's ticket, and clearing the list is sure to free its
        // bytes.
        ++*pRan;
    };
    return job;
}

// This job occupies one pool thread. It signals pStarted as it begins, then blocks until the test
// releases pGate. With a one-thread pool, every job submitted after it stays queued, where it
// counts against the queue limits.
KEventPool::Job blockingJob(QSemaphore *pStarted, QSemaphore *pGate, bool bTeacher = false)
{
    KEventPool::Job job;
    job.bAlwaysTake = bTeacher;
    job.fnRun = [pStarted, pGate](const KBudgetTicket &) {
        pStarted->release();
        pGate->acquire();
    };
    return job;
}

// The job has no fnMeasure, so it asks nothing of the picture budget. The tests use it as a query,
// to check that it overtakes pictures waiting for bytes and that teacher's jobs (bAlwaysTake) pass
// a full queue.
KEventPool::Job countingJob(std::atomic<int> *pRan, bool bTeacher = false)
{
    KEventPool::Job job;
    job.bAlwaysTake = bTeacher;
    job.fnRun = [pRan](const KBudgetTicket &) { ++*pRan; };
    return job;
}

} // namespace

class TestEventPool : public QObject
{
    Q_OBJECT
private slots:
    void budgetHoldsWhilePicturesLive_data();
    void budgetHoldsWhilePicturesLive();
    void queriesPassPicturesWaitingForBytes();
    void tooLargeForTheWholeBudget();
    void fullQueueRefusesOutsideJobsOnly_data();
    void fullQueueRefusesOutsideJobsOnly();
    void teardownDropsWaitingAndWaitsForRunning();
    void closedIntakeStillRunsWaitingThenAnswersTheRest();
    void pictureKeepsItsBytesUntilLastCopy();
};

// fitting is how many pictures of size each fit in the budget at once: 100/40 gives 2, 120/40
// gives exactly 3 and 50/50 gives 1. threads is never below fitting, so only the budget limits how
// many run.
void TestEventPool::budgetHoldsWhilePicturesLive_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("each");
    QTest::addColumn<int>("fitting");   // pictures in flight at once
    QTest::newRow("two of 40 in 100, four threads") << 4 << qint64(100) << qint64(40) << 2;
    QTest::newRow("exactly the budget") << 3 << qint64(120) << qint64(40) << 3;
    QTest::newRow("one at a time") << 8 << qint64(50) << qint64(50) << 1;
}

void TestEventPool::budgetHoldsWhilePicturesLive()
{
    QFETCH(int, threads);
    QFETCH(qint64, budget);
    QFETCH(qint64, each);
    QFETCH(int, fitting);
    // The settings are, in order: threads, picture budget in bytes and queue length.
    // fullQueueRefusesOutsideJobsOnly adds a fourth, the data bytes the queue may hold.
    KEventPool pool({threads, budget, 32});
    std::atomic<int> ran{0};
    QList<KBudgetTicket> kept;
    QMutex mutex;
    // All six pictures are Taken, even those that cannot fit yet, because the queue of 32 still
    // has room for them.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(pool.submit(pictureJob(each, &ran, &kept, &mutex)), KEventPool::Admission::Taken);
    // The pictures stay alive: only those that fit have run; the rest wait in the queue.
    TW_TRY_COMPARE(ran.load(), fitting, 5000);
    // Pictures waiting for bytes stay in the queue rather than on a thread. runningJobs falls to 0
    // once the fitting pictures return, even though their kept tickets still count their bytes.
    TW_TRY_COMPARE(pool.queuedJobs(), 6 - fitting, 5000);
    TW_TRY_COMPARE(pool.runningJobs(), 0, 5000);
    // In the first row this is 2 × 40 = 80 of 100 bytes; a third picture would need 120.
    QCOMPARE(pool.bytesInFlight(), fitting * each);
    // Letting them go lets the next ones in, until all ran.
    while (ran.load() < 6) {
        // Each round releases every kept ticket and waits until at least one more picture has run.
        // The newly run pictures append their own tickets, so the budget fills again before the
        // next round.
        const int before = ran.load();
        {
            QMutexLocker lock(&mutex);
            kept.clear();
        }
        TW_TRY_VERIFY(ran.load() > before, 5000);
    }
    {
        // The tickets of the last pictures to run are still held after the loop, and clearing them
        // brings bytesInFlight back to 0.
        QMutexLocker lock(&mutex);
        kept.clear();
    }
    TW_TRY_COMPARE(pool.bytesInFlight(), qint64(0), 5000);
    // The peak equals what fit, so the budget was never overdrawn, even while tickets were being
    // freed and taken again.
    QCOMPARE(pool.peakBytesInFlight(), fitting * each);
    // Waiting for bytes is not a refusal: none of the six pictures counts as refused.
    QCOMPARE(pool.refusedJobs(), 0);
}

void TestEventPool::queriesPassPicturesWaitingForBytes()
{
    // One thread: a picture waiting for bytes must not hold it.
    KEventPool pool({1, 100, 32});
    std::atomic<int> pictures{0};
    std::atomic<int> queries{0};
    QList<KBudgetTicket> kept;
    QMutex mutex;
    // Two 60-byte pictures go into a 100-byte budget. The first runs and keeps its ticket, while
    // the second would need 120 bytes and has to wait.
    pool.submit(pictureJob(60, &pictures, &kept, &mutex));
    pool.submit(pictureJob(60, &pictures, &kept, &mutex));
    // Queries need no bytes, so both the outside one and the teacher's one run on the single
    // thread ahead of the waiting picture.
    pool.submit(countingJob(&queries));
    pool.submit(countingJob(&queries, true));
    TW_TRY_COMPARE(queries.load(), 2, 5000);
    // The count is still 1: the second picture took neither the thread nor the bytes while the
    // first held 60.
    QCOMPARE(pictures.load(), 1);
    {
        // Freeing the first ticket returns its 60 bytes, which lets the waiting picture run.
        QMutexLocker lock(&mutex);
        kept.clear();
    }
    TW_TRY_COMPARE(pictures.load(), 2, 5000);
}

void TestEventPool::tooLargeForTheWholeBudget()
{
    KEventPool pool({2, 100, 32});
    std::atomic<int> ran{0};
    std::atomic<qint64> refusedBytes{0};
    // At 101 bytes the job needs more than the whole 100-byte budget, so waiting would never help.
    // submit still answers Taken, but the job is handed to fnTooLarge with its size instead of
    // being run, for an outside job and a teacher's job alike.
    for (const bool bTeacher : {false, true}) {
        KEventPool::Job job = pictureJob(101, &ran);
        job.bAlwaysTake = bTeacher;
        job.fnTooLarge = [&refusedBytes](qint64 n) { refusedBytes += n; };
        QCOMPARE(pool.submit(std::move(job)), KEventPool::Admission::Taken);
    }
    // 101 + 101 = 202: each oversized job is reported once.
    TW_TRY_COMPARE(refusedBytes.load(), qint64(202), 5000);
    // Both jobs count as refused, even though submit returned Taken for each.
    QCOMPARE(pool.refusedJobs(), 2);
    // A picture that fits still runs afterwards.
    pool.submit(pictureJob(100, &ran));
    TW_TRY_COMPARE(ran.load(), 1, 5000);
    // This picture keeps no ticket, so its bytes come back as soon as fnRun ends.
    TW_TRY_COMPARE(pool.bytesInFlight(), qint64(0), 5000);
}

void TestEventPool::fullQueueRefusesOutsideJobsOnly_data()
{
    QTest::addColumn<int>("queueLimit");
    QTest::addColumn<qint64>("queueBytes");
    QTest::addColumn<QList<qint64>>("dataBytes");   // outside jobs, submitted in order
    QTest::addColumn<QList<bool>>("taken");
    // Two queued jobs fill a count limit of 2, so the third is refused whatever its size.
    QTest::newRow("count limit") << 2 << qint64(1000) << QList<qint64>{0, 0, 0} << QList<bool>{true, true, false};
    // 60 + 40 = 100 fills the byte limit exactly, so one more byte is refused.
    QTest::newRow("bytes limit") << 10 << qint64(100) << QList<qint64>{60, 40, 1} << QList<bool>{true, true, false};
    // 60 + 50 = 110 is over 100, so the second job is refused, yet 60 + 40 = 100 still fits. A
    // refusal does not close the queue to smaller jobs.
    QTest::newRow("a large one refused, a smaller one after it taken")
        << 10 << qint64(100) << QList<qint64>{60, 50, 40} << QList<bool>{true, false, true};
}

void TestEventPool::fullQueueRefusesOutsideJobsOnly()
{
    QFETCH(int, queueLimit);
    QFETCH(qint64, queueBytes);
    QFETCH(QList<qint64>, dataBytes);
    QFETCH(QList<bool>, taken);
    // One thread and a 100-byte picture budget, with the queue length and queued-bytes limits
    // taken from the row.
    KEventPool pool({1, 100, queueLimit, queueBytes});
    QSemaphore started, gate;
    std::atomic<int> ran{0};
    // The blocking job holds the only thread, so every later job stays queued and counts against
    // the limits. Waiting on started makes sure this job is running rather than queued itself.
    pool.submit(blockingJob(&started, &gate));
    QVERIFY(started.tryAcquire(1, 10000));
    int nTaken = 0;
    for (int i = 0; i < dataBytes.size(); ++i) {
        KEventPool::Job job = countingJob(&ran);
        // nDataBytes is what the job holds while it waits, and it is checked against queueBytes,
        // not against the picture budget.
        job.nDataBytes = dataBytes.at(i);
        QCOMPARE(pool.submit(std::move(job)),
                 taken.at(i) ? KEventPool::Admission::Taken : KEventPool::Admission::QueueFull);
        nTaken += taken.at(i) ? 1 : 0;
    }
    // The teacher's own are always taken, whatever they hold.
    for (int i = 0; i < 50; ++i) {
        // Fifty teacher's jobs of 1000 bytes each go far past both limits and are still Taken; the
        // refusal count below shows they are not counted as refusals.
        KEventPool::Job job = countingJob(&ran, true);
        job.nDataBytes = 1000;
        QCOMPARE(pool.submit(std::move(job)), KEventPool::Admission::Taken);
    }
    QCOMPARE(pool.refusedJobs(), dataBytes.size() - nTaken);
    // Opening the gate lets the single thread drain the queue: every taken outside job and all 50
    // teacher's jobs run.
    gate.release();
    TW_TRY_COMPARE(ran.load(), nTaken + 50, 5000);
    // Room again once the queue has drained.
    KEventPool::Job again = countingJob(&ran);
    // A job holding exactly queueBytes is accepted once the queue is empty, so the byte limit is
    // inclusive.
    again.nDataBytes = queueBytes;
    QCOMPARE(pool.submit(std::move(again)), KEventPool::Admission::Taken);
    TW_TRY_COMPARE(ran.load(), nTaken + 51, 5000);
}

void TestEventPool::teardownDropsWaitingAndWaitsForRunning()
{
    QSemaphore started, gate;
    std::atomic<int> ran{0};
    {
        KEventPool pool({1, 100, 32});
        pool.submit(blockingJob(&started, &gate));
        QVERIFY(started.tryAcquire(1, 10000));
        // These two jobs wait behind the blocked thread.
        pool.submit(countingJob(&ran));
        pool.submit(countingJob(&ran, true));
        // stopTaking refuses every later submission, even a teacher's one, and drops the queued
        // jobs without running them.
        pool.stopTaking();
        QCOMPARE(pool.submit(countingJob(&ran, true)), KEventPool::Admission::Stopped);
        QCOMPARE(pool.queuedJobs(), 0);
        // waitForRunning returns how many jobs are still running when it gives up. The blocked job
        // is still inside fnRun after 50 ms, so the answer is 1.
        QCOMPARE(pool.waitForRunning(50), 1);
        gate.release();
        // Once the gate opens, the blocked job ends, so the count drops to 0 well within the wait.
        QCOMPARE(pool.waitForRunning(10000), 0);
    }
    // Neither dropped job ever ran, not even when the pool was destroyed.
    QCOMPARE(ran.load(), 0);
}

// Teardown with a closed intake: what already waits still runs as bytes come free; what the
// wait leaves is handed to its fnDropped, each once.
void TestEventPool::closedIntakeStillRunsWaitingThenAnswersTheRest()
{
    KEventPool pool({2, 1000, 32});
    std::atomic<int> ran{0};
    std::atomic<int> dropped{0};
    QList<KBudgetTicket> kept;
    QMutex mutex;
    const auto withDrop = [&dropped](KEventPool::Job job) {
        job.fnDropped = [&dropped] { ++dropped; };
        return job;
    };
    // The first picture holds the whole budget; three more wait for bytes.
    pool.submit(withDrop(pictureJob(1000, &ran, &kept, &mutex)));
    TW_TRY_COMPARE(ran.load(), 1, 5000);
    // The first picture's kept ticket holds all 1000 bytes, so each 600-byte picture has to wait
    // and all three queue.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pool.submit(withDrop(pictureJob(600, &ran))), KEventPool::Admission::Taken);
    TW_TRY_COMPARE(pool.queuedJobs(), 3, 5000);

    // closeIntake refuses new jobs but, unlike stopTaking, leaves the queued ones to run as bytes
    // come free.
    pool.closeIntake();
    QCOMPARE(pool.submit(withDrop(countingJob(&ran, true))), KEventPool::Admission::Stopped);
    // waitForIdle returns the jobs not yet done. Three remain while the first ticket holds the
    // whole budget.
    TW_TRY_COMPARE(pool.waitForIdle(0), 3, 5000);
    {
        QMutexLocker lock(&mutex);
        kept.clear();   // the bytes come free: the waiting pictures run
    }
    // These pictures keep no ticket, so each frees its 600 bytes on return and they run one after
    // another within the 1000-byte budget.
    QCOMPARE(pool.waitForIdle(10000), 0);
    QCOMPARE(ran.load(), 4);
    // Nothing is left to drop, so stopTaking returns 0 and no fnDropped is called.
    QCOMPARE(pool.stopTaking(), 0);
    QCOMPARE(dropped.load(), 0);

    // A pool whose waiting job never gets its bytes: answered through fnDropped.
    KEventPool held({1, 1000, 32});
    // This one-thread pool's first picture keeps all 1000 bytes, and its ticket is never released
    // in this test.
    held.submit(withDrop(pictureJob(1000, &ran, &kept, &mutex)));
    TW_TRY_COMPARE(ran.load(), 5, 5000);
    // With no bytes ever coming free, this picture can never run.
    held.submit(withDrop(pictureJob(600, &ran)));
    // The query behind it needs no bytes.
    held.submit(withDrop(countingJob(&ran)));
    held.closeIntake();
    TW_TRY_COMPARE(ran.load(), 6, 5000);   // the query passes the waiting picture
    // After the query has run, only the waiting picture is left.
    TW_TRY_COMPARE(held.waitForIdle(0), 1, 5000);
    // stopTaking drops the waiting picture and returns 1, and that picture's fnDropped is called
    // exactly once.
    QCOMPARE(held.stopTaking(), 1);
    QCOMPARE(dropped.load(), 1);
    QCOMPARE(held.queuedJobs(), 0);
    // The dropped picture never ran: only the five earlier pictures and the query did.
    QCOMPARE(ran.load(), 6);
}

void TestEventPool::pictureKeepsItsBytesUntilLastCopy()
{
    KEventPool pool({1, 1000, 32});
    QImage kept;
    std::atomic<int> ran{0};
    KEventPool::Job job;
    // fnMeasure reports 800 bytes, and that is what the ticket holds.
    job.fnMeasure = [] { return qint64(800); };
    job.fnRun = [&kept, &ran](const KBudgetTicket &ticket) {
        QImage picture(20, 10, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
        picture.fill(1);
        // holdWhileAlive returns an image tied to the ticket. The 800 bytes stay in flight for as
        // long as any copy of that image lives, not only the first one.
        kept = KEventPool::holdWhileAlive(picture, ticket);
        ++ran;
    };
    pool.submit(std::move(job));
    TW_TRY_COMPARE(ran.load(), 1, 5000);
    QCOMPARE(pool.bytesInFlight(), qint64(800));
    // The copy shares the image, so dropping the original does not release the bytes.
    QImage copy = kept;
    kept = QImage();
    QCOMPARE(pool.bytesInFlight(), qint64(800));
    // The pixels survive intact: fill(1) picks the second entry of the colour table, so the last
    // pixel has that entry's colour.
    QCOMPARE(copy.size(), QSize(20, 10));
    QCOMPARE(copy.pixel(19, 9), qRgb(200, 100, 50));
    // Releasing the last copy frees the 800 bytes at once; the check uses QCOMPARE with no wait.
    copy = QImage();
    QCOMPARE(pool.bytesInFlight(), qint64(0));
}

QTEST_GUILESS_MAIN(TestEventPool)
#include "tst_event_pool.moc"
