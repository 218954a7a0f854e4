/*
 * Runs the built Tarnwell inside a temporary installation, with StubFarm stubs standing in for
 * Corvane and Spawnward and recording each start they get. The data-driven test crosses four
 * states of Corvane with three of the loader and checks the exit code, which program was started,
 * and its arguments, folder and environment. The trace test makes Corvane an empty file that
 * exists but cannot be started, with no loader, and compares standard error byte for byte.
 */
#include <QtTest/QtTest>

#include "StubRecord.h"
#include <testkit/Waits.h>

// Layout of an installation: <root>/Spawnward and <root>/Tarnwell_V1.0.0.1/{Tarnwell,Corvane}.
class TestTarnwell : public QObject
{
    Q_OBJECT

private slots:
    void startsAppOrHandsOverToLoader_data();
    void startsAppOrHandsOverToLoader();
    void traceLinesOnStandardError();
};

void TestTarnwell::startsAppOrHandsOverToLoader_data()
{
    // "stays" and "ends" both install a recording stub, passing true or false to farm.install;
    // "broken" writes a non-program file; "missing" leaves the path empty.
    QTest::addColumn<QString>("app");    // "stays", "ends", "broken" (not startable), "missing"
    QTest::addColumn<QString>("loader"); // "stays", "broken", "missing"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("loaderStarted");

    QTest::newRow("app stays alive") << "stays" << "stays" << 0 << false;
    QTest::newRow("app stays alive, no loader") << "stays" << "missing" << 0 << false;
    // Corvane ending inside the settle time counts as not started, so Tarnwell hands over to the
    // loader.
    QTest::newRow("app ends at once") << "ends" << "stays" << 0 << true;
    QTest::newRow("app not startable") << "broken" << "stays" << 0 << true;
    QTest::newRow("app missing") << "missing" << "stays" << 0 << true;
    // The loader is spawned and never checked, so Tarnwell still exits 0; a file that is not a
    // program records no start.
    QTest::newRow("loader there but not startable") << "missing" << "broken" << 0 << false;
    // Exit 1 only when Corvane did not stay up and there is no Spawnward file at all.
    QTest::newRow("app ends, no loader") << "ends" << "missing" << 1 << false;
    QTest::newRow("app not startable, no loader") << "broken" << "missing" << 1 << false;
    QTest::newRow("neither") << "missing" << "missing" << 1 << false;
}

void TestTarnwell::startsAppOrHandsOverToLoader()
{
    QFETCH(QString, app);
    QFETCH(QString, loader);
    QFETCH(int, exitCode);
    QFETCH(bool, loaderStarted);

    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.filePath("install root");
    const QString versionDir = root + "/Tarnwell_V1.0.0.1";
    const QString tarnwell = versionDir + "/Tarnwell";
    const QString corvane = versionDir + "/Corvane";
    const QString spawnward = root + "/Spawnward";
    const QString callerDir = tmp.filePath("caller");
    QVERIFY(QDir().mkpath(callerDir));
    QVERIFY(installProgram(TW_TARNWELL, tarnwell));
    if (app == "stays" || app == "ends")
        QVERIFY(farm.install(corvane, app == "stays"));
    // Each broken path is a file that passes Tarnwell's exists() check but cannot be started;
    // empty entries are skipped.
    for (const QString &broken : { app == "broken" ? corvane : QString(), loader == "broken" ? spawnward : QString() }) {
        if (broken.isEmpty())
            continue;
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a program");
    }
    if (loader == "stays")
        QVERIFY(farm.install(spawnward, true));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The settle time is set short for the run; TW_FROM_CALLER marks the caller's environment, so
    // the checks below can see that Corvane inherited it.
    env.insert("TARNWELL_SETTLE_MS", "1000");
    env.insert("TW_FROM_CALLER", "1");
    // The arguments are dropped, because main takes none; runProgram's last argument is the
    // caller's folder.
    const ProgramRun run = runProgram(tarnwell, { "--ignored", "arguments" }, env, callerDir);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);

    // Corvane: started with an empty command line, in the caller's folder and environment.
    const QList<StubStart> apps = readStubStarts(corvane);
    QCOMPARE(apps.size(), (app == "stays" || app == "ends") ? 1 : 0);
    if (!apps.isEmpty()) {
        // Only its own path is passed: none of the arguments Tarnwell was given reach Corvane.
        QCOMPARE(apps[0].args, QStringList { corvane });
        // startProcess sets no work folder, so Corvane inherits the caller's folder, unlike the
        // loader below.
        QCOMPARE(apps[0].cwd, callerDir);
        QCOMPARE(apps[0].envValue("TW_FROM_CALLER"), QString("1"));
    }

    if (loaderStarted) {
        // The loader is spawned and not waited for, so its record may appear after Tarnwell has
        // exited; this polls for up to 5000 ms.
        TW_TRY_COMPARE(readStubStarts(spawnward).size(), 1, 5000);
        const StubStart s = readStubStarts(spawnward).first();
        QCOMPARE(s.args, (QStringList { spawnward, "--appName=Corvane", "--prefix=Tarnwell_V" }));
        // The work folder is the parent of the version folder, the same folder that Spawnward is
        // looked up in.
        QCOMPARE(s.cwd, root);
    } else {
        // A short pause, so that a late loader start would still be counted.
        QTest::qWait(100);
        QCOMPARE(readStubStarts(spawnward).size(), 0);
    }
}

void TestTarnwell::traceLinesOnStandardError()
{
    QTemporaryDir tmp;
    // The version folder sits directly in tmp, so the loader path is tmp/Spawnward, which does not
    // exist.
    const QString dir = tmp.filePath("Tarnwell_V1.0.0.1");
    QVERIFY(installProgram(TW_TARNWELL, dir + "/Tarnwell"));
    QFile f(dir + "/Corvane");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    const ProgramRun run = runProgram(dir + "/Tarnwell", {}, QProcessEnvironment::systemEnvironment(),
                                      tmp.path());
    QVERIFY(run.finished);
    // Corvane fails to start and there is no loader, so the exit code is 1.
    QCOMPARE(run.exitCode, 1);
    // All of the trace goes to standard error; standard output stays empty.
    QCOMPARE(run.standardOutput, QByteArray());
    // The three path lines come first, then the two failure lines; "cmdline" is followed directly
    // by the empty command line.
    const QByteArray expected = (dir + " strAppDir \r\n" + dir + "/Corvane appexe.wstring()\r\n"
                                 + tmp.path() + "/Spawnward shellexe.wstring()\r\n" + "cmdline false \r\n"
                                 + "CreateProcess(" + dir + "/Corvane) false \r\n")
                                    .toUtf8();
    QCOMPARE(run.standardError, expected);
}

QTEST_GUILESS_MAIN(TestTarnwell)
#include "tst_tarnwell.moc"
