// The process owner on every way out of a test. The same program runs as a child test (with
// TW_OWNER_CHILD set) that starts programs of each kind the owner knows and then passes or
// fails; the outer test reads which pids it started and checks that none of them outlives it.
#include <testkit/ProcessOwner.h>

#include <tw/process.h>

#include <QtTest>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <testkit/Waits.h>

namespace {
const char *const kMode = "TW_OWNER_CHILD";
const char *const kReport = "TW_OWNER_REPORT";

// A copy of sleep under another name, so only its folder tells it apart.
bool placeSleeper(const QString &path)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    return !sleep.isEmpty() && QFile::copy(sleep, path)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

// The child test: its one function starts, reports and ends as TW_OWNER_CHILD says.
class OwnedChild : public QObject
{
    Q_OBJECT

private slots:
    void startsAndEnds();
};

void OwnedChild::startsAndEnds()
{
    const QString mode = qEnvironmentVariable(kMode);
    QFile report(qEnvironmentVariable(kReport));
    QVERIFY(report.open(QIODevice::WriteOnly | QIODevice::Text));
    auto note = [&report](const char *what, qint64 pid) {
        report.write(QByteArray(what) + ' ' + QByteArray::number(pid) + '\n');
        report.flush();
    };

    tw::testkit::ProcessOwner owner;
    // Gone before the owner: its programs run from a deleted folder then.
    QTemporaryDir folder;
    QVERIFY(placeSleeper(folder.filePath("Corvane")));

    // Owned, with a child of its own below it.
    QProcess *p = owner.process();
    p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300 & exec sleep 301")});
    QVERIFY(p->waitForStarted());
    note("owned", p->processId());
    std::vector<pid_t> below;
    TW_TRY_VERIFY((below = tw::process::descendants(pid_t(p->processId()))).size() == 1, 5000);
    note("owned", below[0]);

    // Started apart from this process: adopted by pid, and found by its folder.
    qint64 pid = 0;
    QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("302")}, QString(), &pid));
    owner.adopt(pid);
    note("owned", pid);
    QVERIFY(QProcess::startDetached(folder.filePath("Corvane"), {QStringLiteral("303")}, QString(), &pid));
    owner.ownProgramsIn(folder.path());
    note("owned", pid);

    if (mode == QLatin1String("unowned")) {
        QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("304")}, QString(), &pid));
        note("unowned", pid);
    } else if (mode == QLatin1String("check")) {
        QVERIFY2(false, "a check fails on purpose");
    } else if (mode == QLatin1String("wait")) {
        TW_TRY_VERIFY2(false, "a wait fails on purpose", 200);
    } else if (mode == QLatin1String("ended")) {
        // A wait for a program that ends first: it fails, and the owner leaves nothing running.
        QProcess *pDying = owner.process();
        pDying->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")});
        QVERIFY(pDying->waitForStarted());
        note("owned", pDying->processId());
        QString why;
        const bool bOk = owner.waitFor([] { return false; }, 60000, tw::testkit::Watch(*pDying, "Corvane"), &why);
        note("left", owner.running().size());
        QVERIFY2(bOk, qPrintable(why));
    }
}

class TestProcessOwner : public QObject
{
    Q_OBJECT

private slots:
    void endsWhatTheTestStarted_data();
    void endsWhatTheTestStarted();
    void endAllEndsOnlyItsOwn();
    void watchedWaitFailsAtOnce_data();
    void watchedWaitFailsAtOnce();
};

void TestProcessOwner::endsWhatTheTestStarted_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("passes");

    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("nOwned");

    QTest::newRow("the test passes") << "pass" << true << QString() << 4;
    QTest::newRow("a check fails") << "check" << false << "on purpose" << 4;
    QTest::newRow("a wait for a condition fails") << "wait" << false << "on purpose" << 4;
    QTest::newRow("a watched program ends during a wait") << "ended" << false << "Corvane ended: exit status 3" << 5;
    // Without the owner the same kind of program stays: the check below would see a leak.
    QTest::newRow("a program nobody owns stays") << "unowned" << true << QString() << 4;
}

void TestProcessOwner::endsWhatTheTestStarted()
{
    QFETCH(QString, mode);
    QFETCH(bool, passes);
    QFETCH(QString, message);
    QFETCH(int, nOwned);

    QTemporaryDir dir;
    // Not the child's: the same program file in another folder, which the child must not end.
    QVERIFY(placeSleeper(dir.filePath("Corvane")));
    QProcess unrelated;
    unrelated.start(dir.filePath("Corvane"), {QStringLiteral("305")});
    QVERIFY(unrelated.waitForStarted());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMode, mode);
    env.insert(kReport, dir.filePath("report"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2((child.exitCode() == 0) == passes, qPrintable(output));
    if (!passes)
        QVERIFY2(output.contains(message), qPrintable(output));

    QFile report(dir.filePath("report"));
    QVERIFY(report.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<qint64> owned, unowned, left;
    for (const QByteArray &line : report.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2)
            (f[0] == "owned" ? owned : f[0] == "left" ? left : unowned) << f[1].toLongLong();
    }
    QCOMPARE(owned.size(), nOwned);
    // Counted in the child right after its failed wait, before the test function ended.
    if (mode == QLatin1String("ended"))
        QCOMPARE(left, QList<qint64>{0});
    for (qint64 pid : owned)
        QVERIFY2(!tw::process::isAlive(pid_t(pid)), qPrintable(QStringLiteral("%1 still runs").arg(pid)));
    for (qint64 pid : unowned) {
        const bool alive = tw::process::isAlive(pid_t(pid));
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY2(alive, qPrintable(QStringLiteral("%1 was ended").arg(pid)));
    }
    QCOMPARE(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

// endAll() from a test's cleanup(): the owned programs end, the owner stays usable, and a process
// it merely watches is ended but left to its keeper.
void TestProcessOwner::endAllEndsOnlyItsOwn()
{
    QProcess kept;
    QProcess other;
    tw::testkit::ProcessOwner owner;
    owner.own(&kept);
    kept.start(QStringLiteral("sleep"), {QStringLiteral("306")});
    other.start(QStringLiteral("sleep"), {QStringLiteral("307")});
    QVERIFY(kept.waitForStarted() && other.waitForStarted());
    QProcess *p = owner.process();
    p->start(QStringLiteral("sleep"), {QStringLiteral("308")});
    QVERIFY(p->waitForStarted());

    const QSet<qint64> owned{kept.processId(), p->processId()};
    const QList<qint64> ended = owner.endAll();
    QCOMPARE(QSet<qint64>(ended.begin(), ended.end()), owned);
    QCOMPARE(kept.state(), QProcess::NotRunning);
    QCOMPARE(p->state(), QProcess::NotRunning);
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
    QVERIFY(owner.running().isEmpty());

    p->start(QStringLiteral("sleep"), {QStringLiteral("309")});
    QVERIFY(p->waitForStarted());
    QCOMPARE(owner.running(), QList<qint64>{p->processId()});
}

// A wait that watches a program fails as soon as the program ended, naming how, long before its
// bound; what the program did before it ended still counts.
void TestProcessOwner::watchedWaitFailsAtOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("bDetached");
    QTest::addColumn<bool>("bHolds");
    QTest::addColumn<QString>("expected");

    const QString dies = QStringLiteral("ulimit -c 0; sleep 0.2; ");
    QTest::newRow("exit status") << dies + "exit 3" << false << false << "sleeper ended: exit status 3";
    QTest::newRow("exit status 0") << dies + "exit 0" << false << false << "sleeper ended: exit status 0";
    QTest::newRow("SIGSEGV") << dies + "kill -SEGV $$" << false << false << "sleeper ended: signal 11 (SIGSEGV)";
    QTest::newRow("SIGKILL") << dies + "kill -KILL $$" << false << false << "sleeper ended: signal 9 (SIGKILL)";
    QTest::newRow("not a child, by pid") << dies + "exit 3" << true << false << "sleeper (pid ";
    QTest::newRow("does not start") << QString() << false << false << "sleeper did not start";
    QTest::newRow("its last output counts") << "echo ready; exit 0" << false << true << QString();
}

void TestProcessOwner::watchedWaitFailsAtOnce()
{
    QFETCH(QString, script);
    QFETCH(bool, bDetached);
    QFETCH(bool, bHolds);
    QFETCH(QString, expected);

    tw::testkit::ProcessOwner owner;
    tw::testkit::Watch watch;
    QProcess *p = owner.process();
    if (bDetached) {
        qint64 pid = 0;
        QVERIFY(QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script}, QString(), &pid));
        owner.adopt(pid);
        watch.add(pid, QStringLiteral("sleeper"));
    } else {
        p->start(script.isEmpty() ? QStringLiteral("/nonexistent/sleeper") : QStringLiteral("sh"),
                 {QStringLiteral("-c"), script});
        watch.add(*p, QStringLiteral("sleeper"));
    }

    constexpr int kBoundMs = 30000;
    QByteArray out;
    QString why;
    QElapsedTimer t;
    t.start();
    const bool bOk = tw::testkit::waitFor([&] {
        if (!bDetached)
            out += p->readAllStandardOutput();
        return out.contains("ready");
    }, kBoundMs, watch, &why);
    const qint64 nMs = t.elapsed();
    QCOMPARE(bOk, bHolds);
    QVERIFY2(why.startsWith(expected), qPrintable(why));
    if (bDetached)
        QVERIFY2(why.contains(QLatin1String("ended")), qPrintable(why));
    // At once: the programs end within a second; the bound, scaled, is far longer.
    QVERIFY2(nMs < tw::testkit::scaledMs(kBoundMs) / 3, qPrintable(QStringLiteral("%1 ms").arg(nMs)));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kMode)) {
        OwnedChild child;
        return QTest::qExec(&child, argc, argv);
    }
    TestProcessOwner test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process_owner.moc"
