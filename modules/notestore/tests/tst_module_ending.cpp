// Two ends of Corvane that must stay orderly.
// Its display goes away (the X server ends: a desktop session's end, a lost remote display):
// Corvane, with all its modules and UI plug-ins on a display of the test's own, tears down as on
// SIGTERM, idle or while devices' stickers are being stored, and ends with an exit status, never
// a signal. Every sticker answered as stored has its row and its file.
// Handlers outlive the model's teardown wait (another connection holds the database's write
// lock): Corvane ends with status 0 and its teardown lines, and never destroys its static
// objects under them.
// A preloaded hook would see any destruction of the process's static objects: it must see none.
// Each function runs its case ROUNDS times (more in the stress run).
#include "ShutdownClassroom.h"
#include "StoredStickers.h"
#include "WriteLock.h"

#include <QtTest>

#include <testkit/ProcessOwner.h>
#include <testkit/Waits.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using classroom::clearStickers;
using classroom::countInState;
using classroom::Device;
using classroom::logText;
using classroom::messagesToCorvane;
using classroom::pngSticker;
using classroom::storageFiles;
using classroom::storedStickers;

namespace {

constexpr int kBurst = 8;

// A virtual X server of the test's own; it picks a free display number itself.
class XServer
{
public:
    ~XServer() { end(SIGKILL); }

    // The display's name (":N"); empty when the server did not start.
    QString start()
    {
        m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        QByteArray number;
        const bool bStarted = tw::testkit::waitFor([&] {
            number += m_process.readAllStandardOutput();
            return number.endsWith('\n');
        }, 15000, tw::testkit::Watch(m_process, QStringLiteral("Xvfb")));
        return bStarted ? QStringLiteral(":") + QString::fromLatin1(number.trimmed()) : QString();
    }

    void end(int nSignal)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), nSignal);
        m_process.waitForFinished(tw::testkit::scaledMs(15000));
    }

private:
    QProcess m_process;
};

} // namespace

class TestModuleEnding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void displayGoesAway_data();
    void displayGoesAway();
    void lockedHandlersOutliveTheWait();

private:
    // Corvane from appDir, answering devices; display empty for no display.
    bool startCorvane(const QString &appDir, const QString &display);
    // Waits for Corvane's end; true when it ended by an exit status (*pStatus), not a signal.
    bool corvaneEnded(int *pStatus);
    QString staticsGone() const { return QDir::current().absoluteFilePath("statics-destroyed"); }

    tw::peers::PeersProcess m_peers;
    IotcoredProcess m_iot;
    QProcess m_corvane;
    // The whole suite; the model and the bridge alone.
    QString m_strSuiteDir;
    QString m_strModelDir;
    tw::testkit::ProcessOwner m_owner;
};

void TestModuleEnding::initTestCase()
{
    QVERIFY(m_peers.start());
    QVERIFY(classroom::seedClassroom(m_peers));

    // The suite as installed: the program copied (its folder is where it finds its plug-ins),
    // the modules, UI plug-ins and pictures of the build linked beside it.
    m_strSuiteDir = QDir::current().absoluteFilePath("suite-app");
    QVERIFY(QDir().mkpath(m_strSuiteDir));
    QStringList built;
    for (const QFileInfo &f : QDir(TW_BIN_DIR).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (f.fileName() != QLatin1String("Corvane"))
            built << f.filePath();
    QVERIFY(classroom::copyCorvaneInto(m_strSuiteDir, built));
    m_strModelDir = QDir::current().absoluteFilePath("model-app");
    QVERIFY(classroom::copyCorvaneInto(m_strModelDir, {TW_BIN_DIR "/libNotelink.so", TW_BIN_DIR "/libNotestore.so"}));
    m_owner.own(&m_corvane);
    m_owner.ownProgramsIn(m_strSuiteDir);
    m_owner.ownProgramsIn(m_strModelDir);
    QVERIFY(m_iot.start());
}

void TestModuleEnding::cleanupTestCase()
{
    m_owner.endAll(0);
    m_iot.stop();
}

bool TestModuleEnding::startCorvane(const QString &appDir, const QString &display)
{
    QFile::remove(staticsGone());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    env.insert("LD_PRELOAD", TW_EXITHOLD);
    // The sanitizer runtime would refuse a library preloaded before it.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    env.insert("TW_EXITHOLD_FILE", staticsGone());
    m_corvane.setProcessEnvironment(env);
    return classroom::startAnswering(m_corvane, m_owner, appDir);
}

bool TestModuleEnding::corvaneEnded(int *pStatus)
{
    // The teardown's own bound, with room: the model's wait, the bridge's steps, the margin.
    const bool bEnded = m_corvane.waitForFinished(tw::testkit::scaledMs(45000));
    if (!bEnded) {
        qWarning("Corvane still running");
        m_owner.endAll(1000);
        return false;
    }
    *pStatus = m_corvane.exitCode();
    if (m_corvane.exitStatus() != QProcess::NormalExit) {
        qWarning("Corvane ended by signal %d", m_corvane.exitCode());
        return false;
    }
    return true;
}

// The X server ends (terminated, or killed as a lost remote display is) while Corvane is idle,
// or while a burst of devices' stickers is being stored and uploaded.
void TestModuleEnding::displayGoesAway_data()
{
    QTest::addColumn<bool>("storing");
    QTest::addColumn<int>("serverEnd");
    QTest::newRow("idle, X server terminated") << false << int(SIGTERM);
    QTest::newRow("idle, X server killed") << false << int(SIGKILL);
    QTest::newRow("storing, X server terminated") << true << int(SIGTERM);
    QTest::newRow("storing, X server killed") << true << int(SIGKILL);
}

void TestModuleEnding::displayGoesAway()
{
    QFETCH(bool, storing);
    QFETCH(int, serverEnd);
    QVERIFY(classroom::writeLimits(6000));
    QVERIFY(m_peers.setMode("storage", "normal"));
    // Each sticker's report to the device-management server takes a while: when the first
    // sticker has been answered as stored, the others are still stored, queued for upload or
    // waiting in the model's pool.
    QVERIFY(m_peers.clear("device"));
    QVERIFY(m_peers.script("reportPicUploadResult", "delay", {}, 1500));
    for (int nRound = 1; nRound <= ROUNDS; ++nRound) {
        clearStickers();
        XServer server;
        const QString display = server.start();
        QVERIFY(!display.isEmpty());
        const int nLogFrom = logText().size();
        QVERIFY(startCorvane(m_strSuiteDir, display));
        const int nJournalFrom = IotcoredProcess::journal().size();
        std::vector<std::unique_ptr<Device>> devices;
        if (storing) {
            for (int i = 0; i < kBurst; ++i) {
                const QString device = QStringLiteral("display%1-%2-%3").arg(serverEnd).arg(nRound).arg(i);
                devices.emplace_back(new Device(device, pngSticker(device, i)));
            }
            // The burst has reached the IoT service and a device has its answer: the others are on
            // their way through the model.
            TW_TRY_COMPARE(messagesToCorvane(nJournalFrom), kBurst, 30000);
            TW_TRY_VERIFY_WATCHING(std::any_of(devices.begin(), devices.end(),
                                               [](const std::unique_ptr<Device> &d) { return !d->received().isEmpty(); }),
                                   tw::testkit::Watch(m_corvane, "Corvane"), 30000);
        }
        server.end(serverEnd);
        int nStatus = -1;
        QVERIFY(corvaneEnded(&nStatus));
        QCOMPARE(nStatus, 1);
        QVERIFY2(!QFile::exists(staticsGone()), "Corvane destroyed its static objects under its threads");
        const QString log = logText().mid(nLogFrom);
        for (const char *line : {"exit(1) called inside the run (Qt's X11 platform does so when its display has gone)",
                                 "Notestore teardown begins", "Notestore teardown: ", "release Notedeck", "Notelink teardown: "})
            QVERIFY2(log.contains(QLatin1String(line)), qPrintable(line + QStringLiteral(" missing:\n") + log.right(3000)));
        if (!storing)
            continue;

        // Every sticker Corvane took ends with a row (and its picture) or a refusal; one
        // answered as stored has its row.
        const QList<int> model = classroom::modelTeardown(log);
        const QList<int> bridge = classroom::bridgeTeardown(log);
        QCOMPARE(model.size(), 2);
        QCOMPARE(bridge.size(), 3);
        const auto received = [&devices](int nCode) { return classroom::receivedWithCode(devices, nCode); };
        // What the bridge handed on reaches the devices.
        TW_TRY_COMPARE(received(6), bridge.at(0), 15000);
        const QList<KSticker> rows = storedStickers();
        QStringList names;
        for (const KSticker &row : rows) {
            names << row.stickerName();
            QVERIFY2(QFile::exists(row.stickerPath()), qPrintable(row.stickerPath()));
        }
        QCOMPARE(storageFiles(), int(rows.size()));
        for (auto &device : devices) {
            const QList<QJsonObject> answers = device->received();
            QVERIFY(answers.size() <= 1);
            for (const QJsonObject &answer : answers) {
                const QJsonObject extra = answer.value("Extra").toObject();
                const int nCode = extra.value("resultCode").toInt();
                QVERIFY2(nCode == 2 || nCode == 6, qPrintable(QJsonDocument(answer).toJson()));
                // Answered as stored: its row is there.
                if (nCode == 2)
                    QVERIFY2(names.contains(extra.value("stickerName").toString()), qPrintable(QJsonDocument(answer).toJson()));
            }
        }
        const int nTaken = log.count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\""));
        qInfo("round %d: %d taken, %d rows (%d sent, %d answered as sent), %d answered as refused (model %d, bridge %d "
              "handed, %d dropped)", nRound, nTaken, int(rows.size()), countInState(rows, 2), received(2), received(6),
              model.at(1), bridge.at(0), bridge.at(1));
        QCOMPARE(int(rows.size()) + received(6), nTaken);
        QCOMPARE(model.at(1), received(6));
        QCOMPARE(bridge.at(1), 0);
        QCOMPARE(countInState(rows, 0) + countInState(rows, 2), rows.size());
        QVERIFY(countInState(rows, 0) > 0);
    }
    QVERIFY(m_peers.clear("device"));
}

// The case: another connection holds the database's write lock; two devices' stickers
// and a lesson list wait on it (the first in the database's busy wait, the others behind the
// model's lock), longer than the teardown wait of 300 ms. SIGTERM: Corvane ends with 0 and its
// teardown lines, the handlers left to their wait never run once it has left main. Nothing is
// stored; a sticker device is answered at most once, with code 6.
void TestModuleEnding::lockedHandlersOutliveTheWait()
{
    QVERIFY(classroom::writeLimits(300));
    QVERIFY(m_peers.setMode("storage", "normal"));
    for (int nRound = 1; nRound <= LOCKED_ROUNDS; ++nRound) {
        clearStickers();
        const int nLogFrom = logText().size();
        const auto log = [nLogFrom] { return logText().mid(nLogFrom); };
        QVERIFY(startCorvane(m_strModelDir, QString()));
        classroom::WriteLock lock;
        QVERIFY2(lock.take(classroom::configDir() + "Tarnwell.db"), qPrintable(lock.error()));
        const QString first = QStringLiteral("locked-first-%1").arg(nRound);
        const QString second = QStringLiteral("locked-second-%1").arg(nRound);
        const QString lessons = QStringLiteral("locked-lessons-%1").arg(nRound);
        std::vector<std::unique_ptr<Device>> devices;
        devices.emplace_back(new Device(first, classroom::addSticker(first, first + ";x")));
        TW_TRY_VERIFY(log().contains(QRegularExpression("model handle event: .*\"addSticker\"")), 30000);
        devices.emplace_back(new Device(second, classroom::addSticker(second, second + ";x")));
        devices.emplace_back(new Device(lessons, classroom::getLesson(lessons)));
        TW_TRY_VERIFY(log().count(QRegularExpression("model handle event: .*\"addSticker\"")) == 2
                          && log().contains(QRegularExpression("model handle event: .*\"getLesson\"")),
                      30000);
        m_corvane.terminate();
        int nStatus = -1;
        QVERIFY(corvaneEnded(&nStatus));
        QCOMPARE(nStatus, 0);
        QVERIFY2(!QFile::exists(staticsGone()), "Corvane destroyed its static objects under the handlers");
        const QString text = log();
        QVERIFY2(text.contains(QRegularExpression("Notestore: \\d event handler\\(s\\) still running after 300 ms at teardown")),
                 qPrintable(text.right(3000)));
        QVERIFY2(text.contains(QRegularExpression("\\d thread\\(s\\) of the modules still running at the end: the process ends "
                                                  "now, with status 0")),
                 qPrintable(text.right(3000)));
        const QList<int> bridge = classroom::bridgeTeardown(text);
        QCOMPARE(bridge.size(), 3);
        lock.release();

        QCOMPARE(storedStickers().size(), 0);
        QCOMPARE(storageFiles(), 0);
        // The refusals the bridge handed on reach the sticker devices, once each.
        const auto refused = [&devices] {
            int n = 0;
            for (int i = 0; i < 2; ++i) {
                for (const QJsonObject &answer : devices[size_t(i)]->received())
                    n += answer.value("Extra").toObject().value("resultCode").toInt() == 6;
            }
            return n;
        };
        TW_TRY_COMPARE(refused(), bridge.at(0), 15000);
        for (auto &device : devices)
            QVERIFY(device->received().size() <= 1);
        QCOMPARE(devices[0]->received().size() + devices[1]->received().size(), refused());
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModuleEnding test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_ending.moc"
