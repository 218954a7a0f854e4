// Corvane ended by SIGTERM while stickers are in flight: the storage stalled with a burst of
// large pictures from devices waiting in the model's event pool, then the device-management
// server slow, then the statistics endpoint stalled. It ends within seconds with status 0; no
// sticker turns into a failure on the way; every sticker Corvane took is stored or answered as
// refused, and the answer reaches its device; after a restart with the servers answering, every
// stored sticker is sent. Each test function starts from no stored sticker.
#include "ShutdownClassroom.h"
#include "StoredStickers.h"
#include "WriteLock.h"

#include <QtTest>

#include <QThread>

#include <testkit/Waits.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kBurst = 12;
constexpr int kRoundBurst = 24;

const char *signalName(int nSignal)
{
    return nSignal == SIGHUP ? "SIGHUP" : nSignal == SIGINT ? "SIGINT" : "SIGTERM";
}

// True while signal nSignal sent to the process pid waits for a thread to take it.
bool signalPending(pid_t pid, int nSignal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (nSignal - 1)) & 1;
    }
    return false;
}

} // namespace

using classroom::clearStickers;
using classroom::countInState;
using classroom::Device;
using classroom::lastNumbers;
using classroom::logText;
using classroom::messagesToCorvane;
using classroom::pngSticker;
using classroom::storageFiles;
using classroom::storedStickers;

class TestModuleShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void waitingStickersStoredOrRefused_data();
    void waitingStickersStoredOrRefused();
    void takenStickersStoredOrAnswered_data();
    void takenStickersStoredOrAnswered();
    void sessionEndSignalsKeepTeardown_data();
    void sessionEndSignalsKeepTeardown();
    void rowNotWrittenAnsweredAsRefused_data();
    void rowNotWrittenAnsweredAsRefused();
    void reportInFlightKeepsState();
    void everyStoredStickerSentAfterRestart();
    void endsWhileStatisticsStall();

private:
    bool startCorvane();
    // SIGTERM; true when Corvane ended normally, with status 0, within limitMs.
    bool terminateCorvane(int limitMs);
    // The same after the signals were sent: true when Corvane ended with status 0 within limitMs.
    bool corvaneEnded(int limitMs);
    // A burst of large pictures with the storage stalled, SIGTERM termAfterMs after the last
    // reached the IoT service (and secondSignal gapMs after it, when not 0): every sticker
    // Corvane took ends with a row or a refusal its device receives.
    void burstEndedBySignals(int teardownWaitMs, int termAfterMs, int secondSignal, int gapMs);

    tw::peers::PeersProcess m_peers;
    IotcoredProcess m_iot;
    QProcess m_corvane;
    QString m_strAppDir;
    // Ends Corvane and anything running from its folder, also what a failed check leaves.
    tw::testkit::ProcessOwner m_owner;
};

void TestModuleShutdown::initTestCase()
{
    QVERIFY(m_peers.start());
    QVERIFY(classroom::seedClassroom(m_peers));

    // Corvane with the IoT bridge and the real model, nothing else.
    m_strAppDir = QDir::current().absoluteFilePath("shutdown-app");
    QVERIFY(classroom::copyCorvaneInto(m_strAppDir, {TW_BIN_DIR "/libNotelink.so", TW_BIN_DIR "/libNotestore.so"}));
    m_owner.own(&m_corvane);
    m_owner.ownProgramsIn(m_strAppDir);
    QVERIFY(m_iot.start());
}

void TestModuleShutdown::cleanupTestCase()
{
    m_owner.endAll(0);
    m_iot.stop();
}

bool TestModuleShutdown::startCorvane()
{
    return classroom::startAnswering(m_corvane, m_owner, m_strAppDir);
}

bool TestModuleShutdown::terminateCorvane(int limitMs)
{
    m_corvane.terminate();
    return corvaneEnded(limitMs);
}

bool TestModuleShutdown::corvaneEnded(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    const bool bEnded = m_corvane.waitForFinished(tw::testkit::scaledMs(limitMs));
    qInfo("Corvane ended %lld ms after its signals: %s, status %d", timer.elapsed(), bEnded ? "yes" : "no",
          m_corvane.exitCode());
    if (!bEnded) {
        m_corvane.kill();
        m_corvane.waitForFinished(5000);
    }
    // A child Corvane forked and that never reached its exec (seen in the sanitizer build)
    // would hold the single-instance lock for the next start.
    for (qint64 pid : m_owner.endAll(1000))
        qWarning("process %lld from Corvane's folder was still running after it ended", pid);
    return bEnded && m_corvane.exitStatus() == QProcess::NormalExit && m_corvane.exitCode() == 0;
}

// The storage stalls with two stickers on their way and ten pictures waiting in the pool:
// SIGTERM. The two keep state 0; every waiting sticker is stored (file and row in state 0) or
// answered as refused, and the log counts both.
void TestModuleShutdown::waitingStickersStoredOrRefused_data()
{
    QTest::addColumn<int>("teardownWaitMs");
    QTest::addColumn<bool>("someRefused");
    QTest::newRow("wait long enough") << 6000 << false;
    QTest::newRow("wait too short for most") << 1 << true;
}

void TestModuleShutdown::waitingStickersStoredOrRefused()
{
    QFETCH(int, teardownWaitMs);
    QFETCH(bool, someRefused);
    clearStickers();
    QVERIFY(classroom::writeLimits(teardownWaitMs));
    QVERIFY(m_peers.setMode("storage", "stall"));
    QVERIFY(startCorvane());
    const int nRowsBefore = storedStickers().size();
    const int nArrivedBefore = logText().count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\""));
    std::vector<std::unique_ptr<classroom::Peer>> devices;
    for (int i = 0; i < kBurst; ++i) {
        const QString device = QStringLiteral("burst%1-%2").arg(teardownWaitMs).arg(i);
        devices.emplace_back(new classroom::Peer(device, pngSticker(device, i), 1, 25000));
    }
    // Two stickers are stored and hold the budget, one upload stalls, the other waits for it;
    // the rest of the burst has reached the pool.
    TW_TRY_VERIFY(m_peers.requests("storage").size() >= 1 && storedStickers().size() == nRowsBefore + 2, 30000);
    TW_TRY_VERIFY(logText().count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\"")) >= nArrivedBefore + kBurst, 30000);
    QVERIFY(terminateCorvane(15000));

    int nRefused = 0;
    for (auto &device : devices) {
        for (const QJsonObject &answer : device->finish()) {
            QCOMPARE(answer.value("Action").toString(), QStringLiteral("addStickerResult"));
            const QJsonObject extra = answer.value("Extra").toObject();
            QCOMPARE(extra.value("resultCode").toInt(), 6);
            ++nRefused;
        }
    }
    const QList<KSticker> rows = storedStickers();
    const int nStored = rows.size() - nRowsBefore;
    qInfo("%d stored, %d refused", nStored, nRefused);
    QCOMPARE(nStored + nRefused, kBurst);
    QCOMPARE(countInState(rows, 3), 0);
    QCOMPARE(countInState(rows, 0), rows.size());
    for (const KSticker &row : rows)
        QVERIFY2(QFile::exists(row.stickerPath()), qPrintable(row.stickerPath()));
    if (someRefused)
        QVERIFY(nRefused > 0);
    // This run's count, the last in the log.
    QRegularExpressionMatch counted;
    auto it = QRegularExpression("Notestore teardown: (\\d+) sticker\\(s\\) stored for the next start, (\\d+) waiting sticker\\(s\\) answered as refused")
                  .globalMatch(logText());
    while (it.hasNext())
        counted = it.next();
    QVERIFY(counted.hasMatch());
    QCOMPARE(counted.captured(2).toInt(), nRefused);
    // The two on their way were stored before. After a wait that short, a handler may still
    // be storing when the count is written (and the process ends).
    if (someRefused)
        QVERIFY(counted.captured(1).toInt() <= nStored - 2);
    else
        QCOMPARE(counted.captured(1).toInt(), nStored - 2);
}

// Rounds of a burst of 24 large pictures from devices with the storage stalled, SIGTERM a few
// milliseconds after the last one reached the IoT service: whatever Corvane took ("OnIOTMsgArrive")
// ends with a row or a refusal that its device receives, never both, never neither; a message
// not yet fetched is simply not taken. The refusals the model counts at teardown, those the bridge
// counts as handed to the IoT service, and those the devices receive are the same number.
void TestModuleShutdown::takenStickersStoredOrAnswered_data()
{
    QTest::addColumn<int>("teardownWaitMs");
    QTest::addColumn<int>("termAfterMs");
    for (const int nWaitMs : {6000, 1})
        for (const int nAfterMs : {0, 20, 50, 80})
            QTest::newRow(qPrintable(QStringLiteral("wait %1 ms, SIGTERM %2 ms after").arg(nWaitMs).arg(nAfterMs)))
                << nWaitMs << nAfterMs;
}

void TestModuleShutdown::takenStickersStoredOrAnswered()
{
    QFETCH(int, teardownWaitMs);
    QFETCH(int, termAfterMs);
    burstEndedBySignals(teardownWaitMs, termAfterMs, 0, 0);
}

// A desktop session's end sends SIGTERM and SIGHUP at once; a second SIGTERM may follow the first.
// Neither cuts the teardown: Corvane ends with 0 and its teardown lines, and every sticker it took
// has a row or a refusal its device receives.
void TestModuleShutdown::sessionEndSignalsKeepTeardown_data()
{
    QTest::addColumn<int>("secondSignal");
    QTest::addColumn<int>("gapMs");
    QTest::newRow("SIGTERM then SIGHUP at once") << int(SIGHUP) << 0;
    QTest::newRow("two SIGTERMs 50 ms apart") << int(SIGTERM) << 50;
}

void TestModuleShutdown::sessionEndSignalsKeepTeardown()
{
    QFETCH(int, secondSignal);
    QFETCH(int, gapMs);
    burstEndedBySignals(6000, 20, secondSignal, gapMs);
}

void TestModuleShutdown::burstEndedBySignals(int teardownWaitMs, int termAfterMs, int secondSignal, int gapMs)
{
    clearStickers();
    QVERIFY(classroom::writeLimits(teardownWaitMs));
    QVERIFY(m_peers.setMode("storage", "stall"));
    QVERIFY(startCorvane());
    const int nLogFrom = logText().size();
    const int nJournalFrom = IotcoredProcess::journal().size();
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < kRoundBurst; ++i) {
        const QString device = QStringLiteral("round%1-%2-%3-%4").arg(teardownWaitMs).arg(termAfterMs).arg(secondSignal).arg(i);
        devices.emplace_back(new Device(device, pngSticker(device, i)));
    }
    TW_TRY_COMPARE(messagesToCorvane(nJournalFrom), kRoundBurst, 30000);
    // The moments are the point of the round, not a wait for something.
    QThread::msleep(static_cast<unsigned long>(termAfterMs));
    const pid_t pid = pid_t(m_corvane.processId());
    m_corvane.terminate();
    if (secondSignal != 0) {
        // A second SIGTERM sent while the first still waits is the same one: the gap counts from
        // the moment Corvane took the first (its handler ran).
        if (gapMs > 0)
            TW_TRY_VERIFY_WATCHING(!signalPending(pid, SIGTERM), tw::testkit::Watch(m_corvane, "Corvane"), 10000);
        QThread::msleep(static_cast<unsigned long>(gapMs));
        QCOMPARE(::kill(pid, secondSignal), 0);
    }
    QVERIFY(corvaneEnded(20000));
    const QString log = logText().mid(nLogFrom);
    const int nTaken = log.count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\""));
    const QList<int> model = classroom::modelTeardown(log);
    const QList<int> bridge = classroom::bridgeTeardown(log);
    QCOMPARE(model.size(), 2);
    QCOMPARE(bridge.size(), 3);
    // What the bridge handed on reaches the devices. The storage stalls, but the upload client
    // gives up after its 30 s: when the burst itself took that long (a busy machine), the first
    // uploads fail before the signal and their devices hear code 3 then, with the row kept in
    // state 3 for a later resend. Any other answer is a refusal of the teardown.
    const auto received = [&devices](int nCode) { return classroom::receivedWithCode(devices, nCode); };
    TW_TRY_COMPARE(received(6), bridge.at(0), 15000);
    const QList<KSticker> rows = storedStickers();
    // Each row in state 3 had its code 3 sent before the signal, or dropped by the bridge's
    // teardown and counted there (no other answer comes while the storage stalls). One sent
    // just before the signal may still be on its way to its device.
    TW_TRY_COMPARE(received(3) + bridge.at(2), countInState(rows, 3), 15000);
    for (auto &device : devices) {
        for (const QJsonObject &answer : device->received()) {
            QCOMPARE(answer.value("Action").toString(), QStringLiteral("addStickerResult"));
            const QJsonObject extra = answer.value("Extra").toObject();
            const int nCode = extra.value("resultCode").toInt();
            QVERIFY2(nCode == 6 || nCode == 3, qPrintable(QJsonDocument(answer).toJson()));
            if (nCode == 3) {
                const QString strName = extra.value("stickerName").toString();
                const bool bRow = std::any_of(rows.begin(), rows.end(), [&strName](const KSticker &row) {
                    return row.stickerName() == strName && row.state() == 3;
                });
                QVERIFY2(bRow, qPrintable(QStringLiteral("code 3 for %1 without its row in state 3").arg(strName)));
            }
        }
    }
    const int nReceived = received(6);
    const int nFailedUploads = received(3);
    qInfo("%d of %d taken: %d stored (%d of them failed to upload before the signal), %d answered as refused "
          "(model %d, bridge %d handed, %d dropped)",
          nTaken, kRoundBurst, int(rows.size()), nFailedUploads, nReceived, model.at(1), bridge.at(0), bridge.at(1));
    QCOMPARE(int(rows.size()) + nReceived, nTaken);
    QCOMPARE(model.at(1), nReceived);
    QCOMPARE(bridge.at(1), 0);
    QCOMPARE(countInState(rows, 0) + countInState(rows, 3), rows.size());
    if (secondSignal != 0) {
        // The first signal Corvane takes quits, the other is logged. Sent at once, both wait
        // together and the kernel hands over the lower number first: SIGHUP before SIGTERM.
        const auto quitBy = [&log](int nFirst, int nSecond) {
            return log.contains(QStringLiteral("%1: quitting (teardown bound").arg(signalName(nFirst)))
                && log.contains(QStringLiteral("%1 while quitting: the teardown goes on").arg(signalName(nSecond)));
        };
        QVERIFY2(quitBy(SIGTERM, secondSignal) || (gapMs == 0 && quitBy(secondSignal, SIGTERM)),
                 qPrintable(log.right(3000)));
    }
}

// Another connection holds the database's write lock (BEGIN EXCLUSIVE) while devices send
// stickers: until the database has refused a row after its busy time-out (running), until then
// and until the model's teardown after SIGTERM has begun, or until Corvane has ended. A sticker
// whose row could not be written is not stored: its device gets code 6, its picture goes, nothing
// of it is uploaded. Every sticker answered as stored has its row and its file, every other one
// taken got code 6, no picture is left without a row, and the teardown counts the rows written.
void TestModuleShutdown::rowNotWrittenAnsweredAsRefused_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<QString>("releaseWhen");
    QTest::newRow("running, lock until a row is refused") << false << "refused";
    QTest::newRow("SIGTERM, lock until a row is refused and teardown began") << true << "teardown";
    QTest::newRow("SIGTERM, lock until Corvane ended") << true << "ended";
}

void TestModuleShutdown::rowNotWrittenAnsweredAsRefused()
{
    QFETCH(bool, terminate);
    QFETCH(QString, releaseWhen);
    constexpr int kStickers = 3;
    clearStickers();
    QVERIFY(classroom::writeLimits(6000));
    QVERIFY(m_peers.setMode("storage", "normal"));
    QVERIFY(m_peers.clear("storage"));
    QVERIFY(startCorvane());
    const int nLogFrom = logText().size();
    const auto log = [nLogFrom] { return logText().mid(nLogFrom); };
    const QString notStored = QStringLiteral("not stored, its row could not be written: ");

    classroom::WriteLock lock;
    QVERIFY2(lock.take(classroom::configDir() + "Tarnwell.db"), qPrintable(lock.error()));
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < kStickers; ++i) {
        const QString device = QStringLiteral("locked-%1-%2").arg(releaseWhen).arg(i);
        devices.emplace_back(new Device(device, classroom::addSticker(device, device + ";x")));
    }
    TW_TRY_COMPARE(log().count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\"")), kStickers, 30000);
    if (terminate)
        m_corvane.terminate();
    if (releaseWhen == "refused") {
        TW_TRY_VERIFY(log().contains(notStored), 30000);
    } else if (releaseWhen == "teardown") {
        TW_TRY_VERIFY(log().contains(notStored) && log().contains("Notestore teardown begins"), 30000);
    } else {
        QVERIFY(corvaneEnded(30000));
    }
    lock.release();
    const auto answers = [&devices] {
        QList<QJsonObject> all;
        for (auto &device : devices) {
            const QList<QJsonObject> received = device->received();
            all += received;
        }
        return all;
    };
    if (terminate) {
        if (releaseWhen != "ended")
            QVERIFY(corvaneEnded(30000));
        // Every sticker without a row has its answer on the way; the others get none.
        TW_TRY_COMPARE(int(answers().size()), kStickers - int(storedStickers().size()), 15000);
    } else {
        TW_TRY_COMPARE(int(answers().size()), kStickers, 60000);
        QVERIFY(terminateCorvane(15000));
    }

    const QList<KSticker> rows = storedStickers();
    QStringList names;
    for (const KSticker &row : rows) {
        names << row.stickerName();
        QVERIFY2(QFile::exists(row.stickerPath()), qPrintable(row.stickerPath()));
    }
    int nRefused = 0;
    for (auto &device : devices) {
        const QList<QJsonObject> received = device->received();
        QVERIFY(received.size() <= 1);
        for (const QJsonObject &answer : received) {
            QCOMPARE(answer.value("Action").toString(), QStringLiteral("addStickerResult"));
            const QJsonObject extra = answer.value("Extra").toObject();
            if (extra.value("resultCode").toInt() == 6) {
                ++nRefused;
                continue;
            }
            // Answered as stored: its row is there, sent.
            QCOMPARE(extra.value("resultCode").toInt(), 2);
            QVERIFY2(names.contains(extra.value("stickerName").toString()), qPrintable(extra.value("stickerName").toString()));
        }
    }
    const QString text = log();
    qInfo("%d stickers: %d rows, %d answered with code 6", kStickers, int(rows.size()), nRefused);
    QCOMPARE(int(rows.size()) + nRefused, kStickers);
    QVERIFY(nRefused >= 1);
    if (releaseWhen != "ended")
        QVERIFY2(text.contains(notStored + "database is locked"), qPrintable(text.right(3000)));
    // No picture without its row, and only stored stickers were uploaded.
    QCOMPARE(storageFiles(), int(rows.size()));
    int nUploads = 0;
    for (const QJsonValue &r : m_peers.requests("storage"))
        nUploads += r.toObject().value("method").toString() == "PUT" ? 1 : 0;
    QCOMPARE(nUploads, countInState(rows, 2));
    if (terminate) {
        const QList<int> model = lastNumbers(text, "Notestore teardown: (\\d+) sticker\\(s\\) stored for the next start");
        QCOMPARE(model.size(), 1);
        QCOMPARE(model.at(0), int(rows.size()));
        QCOMPARE(countInState(rows, 0), rows.size());
    } else {
        QCOMPARE(countInState(rows, 2), rows.size());
    }
}

// The device-management server answers slowly: SIGTERM as soon as the report is in flight. The
// sticker keeps state 0, it does not turn into state 4. The report's own limit (5 s) makes state
// 4 rightly once it has passed; a round in which SIGTERM may have come that late is run again.
void TestModuleShutdown::reportInFlightKeepsState()
{
    QVERIFY(classroom::writeLimits(3000));
    QVERIFY(m_peers.setMode("storage", "normal"));
    const auto reportSeen = [this] {
        for (const QJsonValue &r : m_peers.requests("device"))
            if (r.toObject().value("body").toString().contains("reportPicUploadResult"))
                return true;
        return false;
    };
    for (int nRound = 1;; ++nRound) {
        clearStickers();
        QVERIFY(m_peers.clear("device"));   // its requests and scripts
        QVERIFY(m_peers.script("reportPicUploadResult", "delay", {}, 60000));
        QVERIFY(startCorvane());
        classroom::Peer device("slow0", classroom::addSticker("slow0", "slow0;x"), 1, 8000);
        // The request reached the server after the last look that did not find it began.
        QElapsedTimer sinceMiss;
        sinceMiss.start();
        QVERIFY(tw::testkit::waitFor([&] {
            QElapsedTimer look;
            look.start();
            if (reportSeen())
                return true;
            sinceMiss = look;
            return false;
        }, 30000));
        const qint64 nAtMost = sinceMiss.elapsed();
        QVERIFY(terminateCorvane(15000));
        const QList<QJsonObject> answers = device.finish();
        QVERIFY2(answers.isEmpty(), QJsonDocument(answers.value(0)).toJson().constData());
        const QList<KSticker> rows = storedStickers();
        QCOMPARE(rows.size(), 1);
        if (nAtMost > 4000 && countInState(rows, 4) == 1) {
            QVERIFY2(nRound < 3, "SIGTERM came more than 4 s after the report request in three rounds");
            qInfo("round %d: SIGTERM up to %lld ms after the report request; again", nRound, nAtMost);
            continue;
        }
        QCOMPARE(countInState(rows, 0), 1);
        break;
    }
}

// Stickers stored while the storage stalled are all sent after a restart with the servers
// answering.
void TestModuleShutdown::everyStoredStickerSentAfterRestart()
{
    clearStickers();
    QVERIFY(classroom::writeLimits(6000));
    QVERIFY(m_peers.setMode("storage", "stall"));
    QVERIFY(startCorvane());
    std::vector<std::unique_ptr<classroom::Peer>> devices;
    for (int i = 0; i < 3; ++i) {
        const QString device = QStringLiteral("later%1").arg(i);
        devices.emplace_back(new classroom::Peer(device, classroom::addSticker(device, device + ";x"), 1, 8000));
    }
    TW_TRY_COMPARE(int(storedStickers().size()), 3, 30000);
    QVERIFY(terminateCorvane(15000));
    devices.clear();

    QVERIFY(m_peers.setMode("storage", "normal"));
    QVERIFY(m_peers.clear("device"));   // its requests and scripts
    const QList<KSticker> before = storedStickers();
    QCOMPARE(countInState(before, 0), 3);
    QVERIFY(startCorvane());
    TW_TRY_COMPARE(countInState(storedStickers(), 2), before.size(), 60000);
    for (const KSticker &row : storedStickers()) {
        QFile object(m_peers.dataDir() + "/" + classroom::Bucket + "/" + row.ossUrl());
        QVERIFY2(object.exists(), qPrintable(object.fileName()));
    }
    QVERIFY(terminateCorvane(15000));
}

// A usage event whose post the statistics endpoint never answers does not hold up the end.
void TestModuleShutdown::endsWhileStatisticsStall()
{
    QVERIFY(m_peers.setMode("stats", "stall"));
    QVERIFY(m_peers.clear("stats"));
    QVERIFY(startCorvane());
    TW_TRY_VERIFY(m_peers.requests("stats").size() >= 1, 15000);
    QVERIFY(terminateCorvane(10000));
    QVERIFY(m_peers.setMode("stats", "normal"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModuleShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_shutdown.moc"
