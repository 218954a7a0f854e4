/*
 * Unit tests for tw::process, run with QtTest. The pure helpers (command-line splitting, PATH
 * joining, environment lists and the settle window) are checked against data tables. The spawn
 * tests install a recorder stub with StubFarm, start it, and read back the records it appends
 * through readStubStarts and readStubEnds. The /proc readers are pointed by setProcRoot at fixture
 * folders built in a QTemporaryDir; only findByNameOnThisMachine uses the real process table. init
 * sets TARNWELL_SETTLE_MS before every test, and settleMs overrides or unsets it for its own rows.
 */
#include <QtTest/QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <testkit/Waits.h>

#include "StringLists.h"
#include "StubRecord.h"
#include "tw/process.h"

using namespace tw::process;

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    // A stub that ends at once must end inside the window: a sanitized stub on a busy machine
    // took longer than a second, so the window grows with the run's wait scale.
    void init() { qputenv("TARNWELL_SETTLE_MS", QByteArray::number(tw::testkit::scaledMs(1000))); }
    // Clears the root that the fixture tests point at temporary folders, so later tests do not
    // read a folder that has already been removed.
    void cleanup() { setProcRoot(std::string()); }

    void splitCommandLine_data();
    void splitCommandLine();
    void prependPath_data();
    void prependPath();
    void environmentHelpers();
    void settleMs_data();
    void settleMs();

    void spawnPassesArgumentsEnvironmentAndFolder();
    void spawnInheritsByDefault();
    void startAndSettle_data();
    void startAndSettle();
    void isAliveSeesEndedAndZombieChildren();
    void startDetachedRunsOnItsOwnAndIsReaped();

    void processNameFromFixture_data();
    void processNameFromFixture();
    void findByNameInFixture();
    void descendantsFromFixture();
    void capabilitiesFromFixture();
    void findByNameOnThisMachine();
};

// The rows treat the program token and the argument tokens differently. The program ends at the
// first blank or at its closing quote, with every backslash kept. In arguments, backslashes are
// only special in front of a quote.
void TestProcess::splitCommandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("program only") << "Corvane" << QStringList { "Corvane" };
    QTest::newRow("blanks and tabs") << "app  a\tb   " << QStringList { "app", "a", "b" };
    QTest::newRow("quoted program with blank") << "\"/opt/my app/run\" x"
                                               << QStringList { "/opt/my app/run", "x" };
    // The C++ literal is the text C:\a\"b c. Inside the program token the backslash before the
    // quote stays and the quote is kept, so the token ends only at the blank.
    QTest::newRow("program keeps backslashes") << "C:\\a\\\"b c" << QStringList { "C:\\a\\\"b", "c" };
    QTest::newRow("text after quoted program") << "\"a b\"c d" << QStringList { "a b", "c", "d" };
    // With nothing before the first blank, the program token is empty, yet it still takes the
    // first slot.
    QTest::newRow("leading blank gives empty program") << " x" << QStringList { "", "x" };
    QTest::newRow("quoted argument") << "p \"a b\" c" << QStringList { "p", "a b", "c" };
    QTest::newRow("quotes inside a word") << "p a\"b c\"d" << QStringList { "p", "ab cd" };
    QTest::newRow("empty quoted argument") << "p \"\" x" << QStringList { "p", "", "x" };
    QTest::newRow("escaped quote") << "p a\\\"b" << QStringList { "p", "a\"b" };
    QTest::newRow("backslashes without quote") << "p a\\\\b\\" << QStringList { "p", "a\\\\b\\" };
    // The text is p "a\\" b. Two backslashes before a quote halve to one, and the quote then
    // closes the quoted part.
    QTest::newRow("even backslashes then quote") << "p \"a\\\\\" b" << QStringList { "p", "a\\", "b" };
    // The text is p "a\\\" b". Three backslashes before a quote give one backslash plus a literal
    // quote. The quoting stays open, so " b" joins the same argument until the last quote.
    QTest::newRow("odd backslashes then quote") << "p \"a\\\\\\\" b\"" << QStringList { "p", "a\\\" b" };
    QTest::newRow("doubled quote inside quotes ends them") << "p \"a\"\"b c\""
                                                           << QStringList { "p", "a\"b", "c" };
    QTest::newRow("tripled quote outside quotes") << "p \"\"\"a" << QStringList { "p", "\"a" };
    QTest::newRow("unterminated quote runs to the end") << "p \"a b" << QStringList { "p", "a b" };
    QTest::newRow("key value pairs") << "Corvane.exe --prefix=\"Tarnwell V\" -x"
                                     << QStringList { "Corvane.exe", "--prefix=Tarnwell V", "-x" };
}

// toQt (from StringLists.h) turns the returned vector of strings into a QStringList so that
// QCOMPARE can print both sides.
void TestProcess::splitCommandLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, args);
    QCOMPARE(toQt(tw::process::splitCommandLine(line.toStdString())), args);
}

// The rows expect a ':' only when both parts are non-empty, so neither an empty folder nor an
// empty PATH leaves a stray separator.
void TestProcess::prependPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("both") << "/rt" << "/usr/bin:/bin" << "/rt:/usr/bin:/bin";
    QTest::newRow("no folder") << "" << "/usr/bin" << "/usr/bin";
    QTest::newRow("empty path") << "/rt" << "" << "/rt";
    QTest::newRow("neither") << "" << "" << "";
}

void TestProcess::prependPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(QString::fromStdString(tw::process::prependPath(folder.toStdString(), path.toStdString())),
             result);
}

// envValue matches the whole name before '=' and is case-sensitive. "PATHX=/x" comes first but
// must not be taken for PATH.
void TestProcess::environmentHelpers()
{
    Environment env { "PATHX=/x", "HOME=/h", "PATH=/usr/bin" };
    std::string v;
    QVERIFY(envValue(env, "PATH", v));
    QCOMPARE(v, std::string("/usr/bin"));
    // "PAT" is a prefix of both PATHX and PATH, yet it finds nothing: a match needs '=' right
    // after the name.
    QVERIFY(!envValue(env, "PAT", v));
    QVERIFY(!envValue(env, "path", v));

    // The replaced entry keeps its place in the list, while a name not yet present is appended at
    // the end, even with an empty value.
    setEnvValue(env, "PATH", "/rt:/usr/bin");
    QCOMPARE(env, (Environment { "PATHX=/x", "HOME=/h", "PATH=/rt:/usr/bin" }));
    setEnvValue(env, "NEW", "");
    QCOMPARE(env.back(), std::string("NEW="));

    // currentEnvironment must see a variable that was set in this process after start-up.
    qputenv("TW_PROCESS_PROBE", "probe value");
    QVERIFY(envValue(currentEnvironment(), "TW_PROCESS_PROBE", v));
    QCOMPARE(v, std::string("probe value"));
}

// Unset, non-numeric and negative values fall back to 1000 ms, and zero is accepted as it is. The
// last row is larger than any int, and it still comes back capped at 60000.
void TestProcess::settleMs_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("ms");
    QTest::newRow("unset") << QByteArray() << 1000;
    QTest::newRow("set") << QByteArray("250") << 250;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("not a number") << QByteArray("soon") << 1000;
    QTest::newRow("negative") << QByteArray("-5") << 1000;
    QTest::newRow("capped") << QByteArray("99999999999") << 60000;
}

void TestProcess::settleMs()
{
    QFETCH(QByteArray, value);
    QFETCH(int, ms);
    // A null QByteArray marks the unset row. init has just set the variable, so it has to be
    // removed explicitly here.
    if (value.isNull())
        qunsetenv("TARNWELL_SETTLE_MS");
    else
        qputenv("TARNWELL_SETTLE_MS", value);
    QCOMPARE(tw::process::settleMs(), ms);
}

// The stub is installed in a bin/ subfolder and the only PATH given is /only/here, so the program
// has to be started by its full path and not looked up in PATH.
void TestProcess::spawnPassesArgumentsEnvironmentAndFolder()
{
    QTemporaryDir tmp;
    StubFarm farm;
    const QString stub = tmp.filePath("bin/Probe");
    QVERIFY(farm.install(stub, false));
    QVERIFY(QDir().mkpath(tmp.filePath("work dir")));

    const Environment env { "A=1", "PATH=/only/here", "SPACED=a b" };
    SpawnRequest req;
    req.program = stub.toStdString();
    // "name-given" becomes the stub's argv[0] in place of the program path. The last argument
    // would create "work dir/x" if a shell ever read it, which the final check rules out.
    req.args = { "name-given", "a b", "\"quoted\"", "", "$(touch x);`y`" };
    req.env = &env;
    req.workDir = tmp.filePath("work dir").toStdString();
    QCOMPARE(tw::process::startAndSettle(req), StartResult::Ended);

    const QList<StubStart> starts = readStubStarts(stub);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts[0].args, toQt(req.args));
    // The environment given replaces the inherited one entirely: the stub sees exactly these three
    // entries and nothing from the test process.
    QCOMPARE(starts[0].env, toQt(env));
    QCOMPARE(starts[0].cwd, tmp.filePath("work dir"));
    QVERIFY(!QFile::exists(tmp.filePath("work dir/x")));
}

void TestProcess::spawnInheritsByDefault()
{
    QTemporaryDir tmp;
    StubFarm farm;
    const QString stub = tmp.filePath("Probe");
    QVERIFY(farm.install(stub, false));
    qputenv("TW_PROCESS_INHERITED", "yes");

    // With only program set, the stub is expected to get the program path as its sole argument,
    // the test's environment and the test's current folder.
    SpawnRequest req;
    req.program = stub.toStdString();
    std::string error;
    // spawn returns at once with the pid. The test reaps the child itself, and after waitpid
    // returns the stub's record is complete and can be read.
    const pid_t pid = spawn(req, &error);
    QVERIFY2(pid > 0, error.c_str());
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);

    const QList<StubStart> starts = readStubStarts(stub);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts[0].pid, qint64(pid));
    QCOMPARE(starts[0].args, QStringList { stub });
    QCOMPARE(starts[0].envValue("TW_PROCESS_INHERITED"), QString("yes"));
    QCOMPARE(starts[0].cwd, QDir::currentPath());
}

void TestProcess::startAndSettle_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("result");
    QTest::newRow("stays alive") << "stay" << int(StartResult::Running);
    QTest::newRow("ends at once") << "end" << int(StartResult::Ended);
    QTest::newRow("missing program") << "missing" << int(StartResult::Failed);
    QTest::newRow("not executable") << "plain file" << int(StartResult::Failed);
    QTest::newRow("missing working folder") << "bad folder" << int(StartResult::Failed);
    QTest::newRow("empty program") << "empty" << int(StartResult::Failed);
}

// Only "stay", "end" and "bad folder" install a runnable stub. For "plain file", QFile creates the
// file without an execute permission, so the shebang line cannot make it run.
void TestProcess::startAndSettle()
{
    QFETCH(QString, what);
    QFETCH(int, result);
    QTemporaryDir tmp;
    StubFarm farm;
    const QString stub = tmp.filePath("Probe");
    SpawnRequest req;
    req.program = stub.toStdString();
    if (what == "stay" || what == "end" || what == "bad folder")
        QVERIFY(farm.install(stub, what == "stay"));
    if (what == "plain file") {
        QFile f(stub);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    if (what == "bad folder")
        req.workDir = tmp.filePath("nowhere").toStdString();
    if (what == "empty")
        req.program.clear();

    std::string error;
    QCOMPARE(int(tw::process::startAndSettle(req, &error)), result);
    // An error text is required exactly for the Failed rows and must stay empty for Running and
    // Ended.
    QCOMPARE(error.empty(), result != int(StartResult::Failed));
    // "bad folder" installs a working stub, so finding no record proves that the program never ran
    // once its working folder was missing.
    QCOMPARE(readStubStarts(stub).size(), result == int(StartResult::Failed) ? 0 : 1);
}

void TestProcess::isAliveSeesEndedAndZombieChildren()
{
    // The test's own pid counts as alive, while 0 and -1 are rejected and not treated as real
    // processes.
    QVERIFY(isAlive(::getpid()));
    QVERIFY(!isAlive(0));
    QVERIFY(!isAlive(-1));

    QTemporaryDir tmp;
    StubFarm farm;
    const QString stub = tmp.filePath("Probe");
    QVERIFY(farm.install(stub, true));
    SpawnRequest req;
    req.program = stub.toStdString();
    const pid_t pid = spawn(req);
    QVERIFY(pid > 0);
    QVERIFY(isAlive(pid));

    // Ended but not reaped: a zombie is not running.
    farm.releaseAll();
    // The child is never reaped here, so it stays a zombie. isAlive must turn false anyway within
    // 5 s.
    TW_TRY_VERIFY(!isAlive(pid), 5000);
    // With a zero window, settle reports the ended child as not running, and isAlive stays false
    // afterwards.
    QVERIFY(!settle(pid, 0));
    QVERIFY(!isAlive(pid));
}

// Started straight from the caller (no fork of it in between), as the leader of a session and
// process group of its own, so signals to the caller's group or terminal pass it by; reaped by
// the caller once it ends, so it does not stay in the process table as a zombie.
void TestProcess::startDetachedRunsOnItsOwnAndIsReaped()
{
    QTemporaryDir tmp;
    StubFarm farm;
    const QString stub = tmp.filePath("Probe");
    QVERIFY(farm.install(stub, true));
    SpawnRequest req;
    req.program = stub.toStdString();
    req.args = { stub.toStdString(), "an argument" };
    req.workDir = tmp.path().toStdString();
    std::string error;
    const pid_t pid = startDetached(req, &error);
    QVERIFY2(pid > 0, error.c_str());
    // The detached stub writes its record on its own schedule, so the test polls for up to 10 s.
    TW_TRY_COMPARE(readStubStarts(stub).size(), 1, 10000);
    const StubStart start = readStubStarts(stub).first();
    QCOMPARE(start.pid, qint64(pid));
    QCOMPARE(start.args, toQt(req.args));
    QCOMPARE(start.cwd, tmp.path());
    // The recorded parent is the test process itself, which rules out an intermediate process
    // between caller and stub.
    QCOMPARE(start.ppid, qint64(::getpid()));
    QCOMPARE(start.sid, start.pid);
    QCOMPARE(start.pgid, start.pid);
    // The stub's session differs from the test's, so the stub is not merely in a group inside the
    // caller's session.
    QVERIFY(start.sid != qint64(::getsid(0)));

    farm.releaseAll();
    // A pid in the ends file means the stub left its wait loop and returned normally once
    // releaseAll ran, and was not killed.
    TW_TRY_VERIFY(readStubEnds(stub).contains(start.pid), 10000);
    // A zombie keeps its /proc entry, so the folder vanishing shows the child was collected
    // without this test ever calling waitpid.
    TW_TRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);

    // A failure to start must still come back from the call as -1 with an error text, even though
    // the start is detached.
    req.program = tmp.filePath("missing").toStdString();
    error.clear();
    QCOMPARE(startDetached(req, &error), pid_t(-1));
    QVERIFY(!error.empty());
}

// For pid 10 the name is the last path part of the exe link. Pid 11 has no link, so the name comes
// from status with its own casing and programFile stays empty. For pid 13 the " (deleted)" suffix
// is dropped from both results. Pid 14's full 20-character status name comes back whole, and pid
// 99 has no folder at all.
void TestProcess::processNameFromFixture_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("exe link") << 10 << "Corvane" << "/opt/Veyra/Tarnwell_V1.0.0.7/Corvane";
    QTest::newRow("status when exe unreadable") << 11 << "corvane" << "";
    QTest::newRow("other program") << 12 << "other" << "/usr/bin/other";
    QTest::newRow("deleted program file") << 13 << "Corvane" << "/opt/old/Corvane";
    QTest::newRow("status name is not cut short") << 14 << "AVeryLongProgramName" << "";
    QTest::newRow("no such process") << 99 << "" << "";
}

static void writeFixture(const QString &root)
{
    // Builds one fake process folder: an optional exe link whose target text is all that matters,
    // and a status file with Name, State and Pid lines.
    auto proc = [&](int pid, const QString &exe, const QString &statusName,
                    const QString &state = QStringLiteral("S (sleeping)")) {
        const QString dir = root + "/" + QString::number(pid);
        QDir().mkpath(dir);
        if (!exe.isEmpty())
            QFile::link(exe, dir + "/exe"); // dangling links are fine: only the target text counts
        if (!statusName.isEmpty()) {
            QFile f(dir + "/status");
            f.open(QIODevice::WriteOnly);
            f.write(("Name:\t" + statusName + "\nState:\t" + state + "\nPid:\t" + QString::number(pid)
                     + "\n").toUtf8());
        }
    };
    proc(10, "/opt/Veyra/Tarnwell_V1.0.0.7/Corvane", "Corvane");
    proc(11, QString(), "corvane");
    proc(12, "/usr/bin/other", "other");
    proc(13, "/opt/old/Corvane (deleted)", "Corvane");
    proc(14, QString(), "AVeryLongProgramName");
    // Ended, not yet reaped by their parents: no longer running.
    proc(15, QString(), "Corvane", "Z (zombie)");
    proc(16, QString(), "Corvane", "X (dead)");
    // Not a process folder: ignored by the search.
    QDir().mkpath(root + "/self");
    QFile::link("/opt/Corvane", root + "/self/exe");
}

void TestProcess::processNameFromFixture()
{
    QFETCH(int, pid);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QTemporaryDir tmp;
    writeFixture(tmp.path());
    setProcRoot(tmp.path().toStdString());
    QCOMPARE(QString::fromStdString(processName(pid)), name);
    QCOMPARE(QString::fromStdString(programFile(pid)), file);
}

void TestProcess::findByNameInFixture()
{
    QTemporaryDir tmp;
    writeFixture(tmp.path());
    setProcRoot(tmp.path().toStdString());
    // processes() lists every numeric folder, including the zombie (15) and the dead (16) entries,
    // in ascending order here. "self" is left out.
    QCOMPARE(processes(), (std::vector<pid_t> { 10, 11, 12, 13, 14, 15, 16 }));
    // The name match ignores case and uses the exe link or, failing that, the status name. 15 and
    // 16 are skipped by their State, and "self" is skipped although its link ends in Corvane.
    QCOMPARE(findByName("CORVANE"), (std::vector<pid_t> { 10, 11, 13 }));
    QCOMPARE(findByName("other"), (std::vector<pid_t> { 12 }));
    // No ".exe" suffix is stripped or added, so this name matches nothing.
    QCOMPARE(findByName("Corvane.exe"), std::vector<pid_t>());
    QCOMPARE(findByName(""), std::vector<pid_t>());

    // A proc root that does not exist gives empty results and does not fail.
    setProcRoot(tmp.filePath("missing").toStdString());
    QCOMPARE(findByName("Corvane"), std::vector<pid_t>());
    QCOMPARE(processes(), std::vector<pid_t>());
}

void TestProcess::descendantsFromFixture()
{
    // 20 ─ 21 ─ 23 ─ 24, 20 ─ 22; 30 alone; 40 and 41 name each other as parents (a broken table).
    QTemporaryDir tmp;
    auto proc = [&](int pid, int ppid) {
        const QString dir = tmp.filePath(QString::number(pid));
        QDir().mkpath(dir);
        QFile f(dir + "/status");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each fixture status carries only Name, Pid and PPid. parentPid and descendants read PPid
        // from these files.
        f.write(QStringLiteral("Name:\tx\nPid:\t%1\nPPid:\t%2\n").arg(pid).arg(ppid).toUtf8());
    };
    for (auto link : {std::pair<int, int>{20, 1}, {21, 20}, {22, 20}, {23, 21}, {24, 23}, {30, 1}, {40, 41}, {41, 40}})
        proc(link.first, link.second);
    setProcRoot(tmp.path().toStdString());
    QCOMPARE(parentPid(23), pid_t(21));
    // A pid without a folder gives parent 0.
    QCOMPARE(parentPid(99), pid_t(0));
    QCOMPARE(descendants(20), (std::vector<pid_t>{21, 22, 23, 24}));
    QCOMPARE(descendants(23), (std::vector<pid_t>{24}));
    QCOMPARE(descendants(30), std::vector<pid_t>());
    // The 40/41 cycle must still end. 40 gets only 41 and never itself.
    QCOMPARE(descendants(40), (std::vector<pid_t>{41}));
}

void TestProcess::capabilitiesFromFixture()
{
    // CAP_SYS_BOOT (22) and CAP_SYS_TIME (25) held, nothing else.
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("self"));
    QFile f(tmp.filePath("self/status"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // CapEff 0x2400000 is 0x400000 (bit 22) plus 0x2000000 (bit 25). Bits 64 and -1 are outside
    // the 64-bit mask and must read as not held.
    f.write("Name:\tx\nCapInh:\t0000000000000000\nCapEff:\t0000000002400000\n");
    f.close();
    setProcRoot(tmp.path().toStdString());
    QVERIFY(hasCapability(22));
    QVERIFY(hasCapability(25));
    QVERIFY(!hasCapability(21));
    QVERIFY(!hasCapability(64));
    QVERIFY(!hasCapability(-1));
    setProcRoot(tmp.filePath("missing").toStdString());
    // Without self/status under the root, no capability is held.
    QVERIFY(!hasCapability(22));
}

void TestProcess::findByNameOnThisMachine()
{
    QTemporaryDir tmp;
    StubFarm farm;
    // The test's own pid is added to the name so that a concurrent run on the same machine cannot
    // match this stub.
    const QString name = QStringLiteral("TwProbe%1").arg(::getpid());
    const QString stub = tmp.filePath(name);
    QVERIFY(farm.install(stub, true));
    SpawnRequest req;
    req.program = stub.toStdString();
    const pid_t pid = spawn(req);
    QVERIFY(pid > 0);

    // The lowercased name must still find the stub, which shows the search on the live table
    // ignores case.
    const std::vector<pid_t> found = findByName(name.toLower().toStdString());
    QCOMPARE(found, std::vector<pid_t> { pid });

    // Ended but not reaped yet: a zombie runs no more.
    farm.releaseAll();
    TW_TRY_VERIFY(!isAlive(pid), 5000);
    // The unreaped zombie is no longer reported by name, neither before nor after settle.
    QCOMPARE(findByName(name.toStdString()), std::vector<pid_t>());
    QVERIFY(!settle(pid, 5000));
    QCOMPARE(findByName(name.toStdString()), std::vector<pid_t>());
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
