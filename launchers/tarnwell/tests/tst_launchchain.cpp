#include <QtTest/QtTest>

#include <signal.h>

#include <algorithm>

#include <testkit/ProcessOwner.h>
#include <tw/process.h>

#include "StubRecord.h"
#include <testkit/Waits.h>

// The whole start: Tarnwell (in a folder without Corvane) → Spawnward in the installation root
// → the newest version folder, which holds the built Corvane.
class TestLaunchChain : public QObject
{
    Q_OBJECT

private slots:
    void startsNewestBuiltApplication();
};

// The Corvane instances running the program file at `path`. Corvane starts helpers through
// QProcess, and between fork and exec such a child still runs Corvane's program file: a
// process whose parent is one of them is not an instance of its own.
static std::vector<pid_t> corvanesAt(const QString &path)
{
    std::vector<pid_t> found;
    for (pid_t pid : tw::process::findByName("Corvane"))
        if (QString::fromStdString(tw::process::programFile(pid)) == path)
            found.push_back(pid);
    std::vector<pid_t> instances;
    for (pid_t pid : found) {
        if (std::find(found.begin(), found.end(), tw::process::parentPid(pid)) == found.end())
            instances.push_back(pid);
    }
    return instances;
}

void TestLaunchChain::startsNewestBuiltApplication()
{
    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.filePath("install root");
    // Whatever the chain starts runs from the installation root; it ends with the test, however
    // the test ends.
    tw::testkit::ProcessOwner owner;
    owner.ownProgramsIn(root);
    const QString corvane = root + "/Tarnwell_V1.0.0.2/Corvane";
    const QString older = root + "/Tarnwell_V1.0.0.1/Corvane";
    QVERIFY(installProgram(TW_SPAWNWARD, root + "/Spawnward"));
    QVERIFY(installProgram(TW_TARNWELL, root + "/launch/Tarnwell"));
    QVERIFY(installProgram(TW_CORVANE, corvane));
    QVERIFY(farm.install(older, true));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWELL_SETTLE_MS", "1500");
    const ProgramRun run = runProgram(root + "/launch/Tarnwell", {}, env, tmp.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    std::vector<pid_t> pids;
    TW_TRY_VERIFY(!(pids = corvanesAt(corvane)).empty(), 10000);
    QCOMPARE(pids.size(), size_t(1));
    // Past the loader's settle time the application still runs, so the older version never starts.
    const tw::testkit::Watch watch(pids[0], QStringLiteral("Corvane"));
    QTest::qWait(2500);
    const QString ended = watch.ended();
    ::kill(pids[0], SIGTERM);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(readStubStarts(older).size(), 0);
    TW_TRY_VERIFY(!tw::process::isAlive(pids[0]), 10000);
}

QTEST_GUILESS_MAIN(TestLaunchChain)
#include "tst_launchchain.moc"
