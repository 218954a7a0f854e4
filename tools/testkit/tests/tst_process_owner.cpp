// The process owner on every way out of a test. The same program runs as a child test (with
// TW_OWNER_CHILD set) that starts programs of each kind the owner knows and then passes or
// fails; the outer test reads which pids it started and checks that none of them outlives it.
#include <testkit/ProcessOwner.h>

#include <tw/process.h>

#include <QtTest>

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
    }
}

class TestProcessOwner : public QObject
{
    Q_OBJECT

private slots:
    void endsWhatTheTestStarted_data();
    void endsWhatTheTestStarted();
    void endAllEndsOnlyItsOwn();
};

void TestProcessOwner::endsWhatTheTestStarted_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("passes");

    QTest::newRow("the test passes") << "pass" << true;
    QTest::newRow("a check fails") << "check" << false;
    QTest::newRow("a wait for a condition fails") << "wait" << false;
    // Without the owner the same kind of program stays: the check below would see a leak.
    QTest::newRow("a program nobody owns stays") << "unowned" << true;
}

void TestProcessOwner::endsWhatTheTestStarted()
{
    QFETCH(QString, mode);
    QFETCH(bool, passes);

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
        QVERIFY2(output.contains(QLatin1String("on purpose")), qPrintable(output));

    QFile report(dir.filePath("report"));
    QVERIFY(report.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<qint64> owned, unowned;
    for (const QByteArray &line : report.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2)
            (f[0] == "owned" ? owned : unowned) << f[1].toLongLong();
    }
    QCOMPARE(owned.size(), 4);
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
