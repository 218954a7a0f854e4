/*
 * Tests the launcher at three levels: rewriteEnvironment on plain lists, resolveTarget against
 * registry keys, and the whole built launcher started as a process. Registry rows are written as
 * "key|name|value" strings, with %T standing for a root folder that each test substitutes. init
 * empties the registry folder before each row, so every row sees only the keys it writes. The
 * end-to-end test installs recording stubs for the program and a decoy, runs the launcher, then
 * reads which stubs were started, with what arguments, working folder and PATH.
 */
#include <QtTest/QtTest>

#include <tw/registry.h>

#include "Gatewick.h"
#include "StringLists.h"
#include "StubRecord.h"
#include <testkit/Waits.h>

using tw::registry::Hive;

namespace {

void writeRegistry(const QStringList &lines, const QString &root)
{
    // The loop variable is a copy, so the replace below leaves the shared row lists unchanged.
    for (QString line : lines) {
        line.replace("%T", root);
        // p[0] is the key, p[1] the value name and p[2] the string stored.
        const QStringList p = line.split('|');
        QVERIFY(tw::registry::writeString(Hive::LocalMachine, p[0].toStdString(), p[1].toStdString(),
                                          p[2].toStdString()));
    }
}

// The registration of program "Board" 2.1 in "<root>/install dir" with runtime 3.0 in "<root>/runtime".
const QStringList kFullRegistration {
    "SOFTWARE\\Veyra\\Board|CurrentVersion|2.1",
    "SOFTWARE\\Veyra\\Board\\2.1|InstallPath|%T/install dir",
    "SOFTWARE\\Veyra\\Board\\2.1|VeskCommon|3.0",
    "SOFTWARE\\Veyra\\VeskCommon\\3.0|InstallPath|%T/runtime",
};

} // namespace

class TestGatewick : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rewriteEnvironment_data();
    void rewriteEnvironment();
    void resolveTarget_data();
    void resolveTarget();
    void startsRegisteredProgram_data();
    void startsRegisteredProgram();
};

void TestGatewick::init()
{
    // Refuses an empty root or the home folder before removing it recursively, then recreates the
    // folder empty.
    QDir registry(qEnvironmentVariable("TARNWELL_REGISTRY_ROOT"));
    QVERIFY(!registry.path().isEmpty() && registry.path() != QDir::homePath());
    registry.removeRecursively();
    QVERIFY(QDir().mkpath(registry.path()));
}

void TestGatewick::rewriteEnvironment_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QStringList>("result");

    QTest::newRow("runtime in front") << QStringList { "A=1", "PATH=/a:/b", "B=2" } << "/rt"
                                      << QStringList { "A=1", "PATH=/rt:/a:/b", "B=2" };
    QTest::newRow("mixed case entry written as PATH") << QStringList { "Path=/a" } << "/rt"
                                                      << QStringList { "PATH=/rt:/a" };
    QTest::newRow("lower case entry") << QStringList { "path=/a" } << "/rt" << QStringList { "PATH=/rt:/a" };
    QTest::newRow("similar names untouched") << QStringList { "PATHEXT=.x", "XPATH=/x", "PAT=/p" } << "/rt"
                                             << QStringList { "PATHEXT=.x", "XPATH=/x", "PAT=/p" };
    // Neither an empty runtime nor an empty PATH leaves a stray empty element: the PATH is kept as
    // it was, or becomes just the runtime.
    QTest::newRow("no runtime: no empty element") << QStringList { "PATH=/a" } << ""
                                                  << QStringList { "PATH=/a" };
    QTest::newRow("empty PATH: no empty element") << QStringList { "PATH=" } << "/rt"
                                                  << QStringList { "PATH=/rt" };
    QTest::newRow("no PATH entry") << QStringList { "A=1" } << "/rt" << QStringList { "A=1" };
    // The exact spelling wins even when it comes after another spelling, and the other spelling is
    // dropped.
    QTest::newRow("exact PATH preferred, other spelling dropped")
        << QStringList { "Path=/w", "A=1", "PATH=/a" } << "/rt" << QStringList { "A=1", "PATH=/rt:/a" };
    // With no exact spelling, the first PATH-like entry is used and "pATH" is dropped.
    QTest::newRow("first spelling when none is exact")
        << QStringList { "Path=/w", "pATH=/v" } << "/rt" << QStringList { "PATH=/rt:/w" };
    QTest::newRow("runtime folder with blanks") << QStringList { "PATH=/a" } << "/opt/my runtime"
                                                << QStringList { "PATH=/opt/my runtime:/a" };
}

void TestGatewick::rewriteEnvironment()
{
    QFETCH(QStringList, env);
    QFETCH(QString, runtime);
    QFETCH(QStringList, result);
    QCOMPARE(toQt(gatewick::rewriteEnvironment(toStd(env), runtime.toStdString())), result);
}

void TestGatewick::resolveTarget_data()
{
    QTest::addColumn<QStringList>("registry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("runtime");

    QTest::newRow("full registration") << kFullRegistration << "Board" << "%T/install dir/Board" << "%T/runtime";
    // The lookup succeeds with the lower-case name, but the program path is built from the name
    // exactly as passed.
    QTest::newRow("name in other letter case") << kFullRegistration << "board" << "%T/install dir/board"
                                               << "%T/runtime";
    QTest::newRow("other program") << kFullRegistration << "Chalk" << "" << "";
    QTest::newRow("no name") << kFullRegistration << "" << "" << "";
    // mid(1) drops the CurrentVersion row, so nothing further can be found.
    QTest::newRow("no current version") << QStringList(kFullRegistration.mid(1)) << "Board" << "" << "";
    // Without InstallPath the program stays empty while the runtime folder is still resolved.
    QTest::newRow("no install path")
        << QStringList { kFullRegistration[0], kFullRegistration[2], kFullRegistration[3] } << "Board" << ""
        << "%T/runtime";
    QTest::newRow("no runtime version") << QStringList { kFullRegistration[0], kFullRegistration[1] }
                                        << "Board" << "%T/install dir/Board" << "";
    // mid(0, 3) keeps the VeskCommon 3.0 reference but not its InstallPath row, so the runtime
    // stays empty.
    QTest::newRow("runtime version not registered") << QStringList(kFullRegistration.mid(0, 3)) << "Board"
                                                    << "%T/install dir/Board" << "";
}

void TestGatewick::resolveTarget()
{
    QFETCH(QStringList, registry);
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(QString, runtime);
    // The root appears only inside key values; nothing is created on disk for it.
    const QString root = "/srv/t";
    writeRegistry(registry, root);
    const gatewick::Target t = gatewick::resolveTarget(name.toStdString());
    QCOMPARE(QString::fromStdString(t.program), program.replace("%T", root));
    QCOMPARE(QString::fromStdString(t.runtimeDir), runtime.replace("%T", root));
}

void TestGatewick::startsRegisteredProgram_data()
{
    QTest::addColumn<QString>("ini");            // "" = no file
    QTest::addColumn<QStringList>("registry");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("pathEntry");  // the caller's PATH-like entries
    QTest::addColumn<QStringList>("childArgs");  // "" = nothing started; "%P" the program
    QTest::addColumn<QString>("childPath");

    const QString ini = "[Program]\nName=Board\n";
    const QString sys = "/usr/bin:/bin";
    // Only the first argument reaches the program, kept whole with its quotes, semicolon and $(x);
    // "dropped" and "too" are discarded.
    QTest::newRow("first argument passed on as one")
        << ini << kFullRegistration << QStringList { "a \"quoted\" b; $(x)", "dropped", "too" }
        << QStringList { "PATH=" + sys } << QStringList { "%P", "a \"quoted\" b; $(x)" } << "%T/runtime:" + sys;
    QTest::newRow("argument already in quotes") << ini << kFullRegistration << QStringList { "\"x y\"" }
                                                << QStringList { "PATH=" + sys } << QStringList { "%P", "\"x y\"" }
                                                << "%T/runtime:" + sys;
    QTest::newRow("no argument") << ini << kFullRegistration << QStringList() << QStringList { "PATH=" + sys }
                                 << QStringList { "%P" } << "%T/runtime:" + sys;
    QTest::newRow("PATH spelt Path") << ini << kFullRegistration << QStringList() << QStringList { "Path=" + sys }
                                     << QStringList { "%P" } << "%T/runtime:" + sys;
    // Without the VeskCommon row there is no runtime folder, so the child's PATH is the caller's
    // unchanged.
    QTest::newRow("no runtime registered") << ini << QStringList(kFullRegistration.mid(0, 2)) << QStringList()
                                           << QStringList { "PATH=" + sys } << QStringList { "%P" } << sys;
    // Expects the ini section and key to be found whatever their letter case.
    QTest::newRow("ini key in other letter case") << "[program]\nname=Board\n" << kFullRegistration
                                                  << QStringList() << QStringList { "PATH=" + sys }
                                                  << QStringList { "%P" } << "%T/runtime:" + sys;
    // In this row and the two below, the launcher starts nothing yet still exits with 0 and writes
    // nothing to stdout.
    QTest::newRow("no ini") << "" << kFullRegistration << QStringList { "x" } << QStringList { "PATH=" + sys }
                            << QStringList() << "";
    QTest::newRow("ini without the name") << "[Program]\nOther=Board\n" << kFullRegistration << QStringList()
                                          << QStringList { "PATH=" + sys } << QStringList() << "";
    QTest::newRow("program not registered") << ini << QStringList() << QStringList()
                                            << QStringList { "PATH=" + sys } << QStringList() << "";
}

void TestGatewick::startsRegisteredProgram()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, registry);
    QFETCH(QStringList, args);
    QFETCH(QStringList, pathEntry);
    QFETCH(QStringList, childArgs);
    QFETCH(QString, childPath);

    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.path();
    // The ini goes beside the launcher, because the launcher reads it from its own executable's
    // folder.
    const QString launcher = root + "/launcher/Gatewick";
    QVERIFY(installProgram(TW_GATEWICK, launcher));
    if (!ini.isEmpty()) {
        QFile f(root + "/launcher/shellConfig.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    writeRegistry(registry, root);
    const QString program = root + "/install dir/Board";
    // Stubs installed by farm record each start, so readStubStarts can report how each was
    // launched.
    QVERIFY(farm.install(program, false));
    // What an unquoted "<root>/install dir/Board" command line would start instead.
    const QString decoy = root + "/install";
    QVERIFY(farm.install(decoy, false));
    QVERIFY(QDir().mkpath(root + "/runtime"));
    const QString callerDir = root + "/caller";
    QVERIFY(QDir().mkpath(callerDir));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the exact PATH is removed; then the row's entries are inserted, so its spelling is the
    // caller's PATH.
    env.remove("PATH");
    for (const QString &e : pathEntry)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    // Runs from callerDir so that the child's working folder can be checked against it.
    const ProgramRun run = runProgram(launcher, args, env, callerDir);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // Every launcher message goes to stderr, so stdout must stay empty in every row.
    QCOMPARE(run.standardOutput, QByteArray());

    // With no start expected, waits 200 ms to give a stray start time to be recorded, then checks
    // that none was.
    if (childArgs.isEmpty()) {
        QTest::qWait(200);
        QCOMPARE(readStubStarts(program).size(), 0);
    } else {
        // The launcher can return before the child runs, so this retries until one start is
        // recorded or 5000 elapses.
        TW_TRY_COMPARE(readStubStarts(program).size(), 1, 5000);
        const StubStart s = readStubStarts(program).first();
        childArgs.replaceInStrings("%P", program);
        QCOMPARE(s.args, childArgs);
        QCOMPARE(s.cwd, callerDir);
        bool found = false;
        QCOMPARE(s.envValue("PATH", &found), childPath.replace("%T", root));
        QVERIFY(found);
        // The caller's "Path=" spelling must not reach the child beside the rewritten PATH.
        QVERIFY(!s.env.join('\n').contains("Path="));
    }
    // The decoy never starts, so the program path with its blank was passed as one argument.
    QCOMPARE(readStubStarts(decoy).size(), 0);
}

QTEST_GUILESS_MAIN(TestGatewick)
#include "tst_gatewick.moc"
