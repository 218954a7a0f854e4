/*
 * Qt Test cases, run without a GUI, for log setup, service start, single-instance locks and
 * private folders. Service logic is checked twice: against FakeServiceControl, which records calls
 * and fails on demand, and against the systemd implementation with a shell script named systemctl
 * placed first on PATH. A message handler collects debug output into g_debugLines so that
 * startService's exact messages can be compared. The log cases configure log4cxx from the shipped
 * properties file and check the written files and their modes. initTestCase must run before
 * anything else configures log4cxx.
 */
#include <tw/logsetup.h>
#include <tw/paths.h>
#include <tw/service.h>
#include <tw/singleinstance.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

namespace {

// Filled by captureDebug and cleared before each captured call, so every comparison sees only that
// call's lines.
QStringList g_debugLines;

void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Only debug messages are kept, so warnings from Qt or from the code under test cannot change
    // the compared list.
    if (type == QtDebugMsg)
        g_debugLines << msg;
}

// Scripted service manager: each step succeeds unless given an error.
class FakeServiceControl : public tw::service::ServiceControl
{
public:
    // Zero means success. A nonzero value is both the error handed back and the reason the step
    // returns false.
    int managerError = 0, serviceError = 0, startError = 0;
    // queryOk false makes queryRunning fail, whatever running says.
    bool queryOk = true, running = false;
    // Records each step in order. The service entry includes the name to show it is passed through
    // unchanged.
    QStringList calls;

    bool openManager(int &error) override
    {
        calls << "manager";
        error = managerError;
        return !managerError;
    }
    bool openService(const QString &name, int &error) override
    {
        calls << "service " + name;
        error = serviceError;
        return !serviceError;
    }
    bool queryRunning(const QString &, bool &r) override
    {
        calls << "query";
        r = running;
        return queryOk;
    }
    bool start(const QString &, int &error) override
    {
        calls << "start";
        error = startError;
        return !startError;
    }
};

void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // A failing QVERIFY returns only from this helper. The calling test is already marked failed
    // but goes on running.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The owner execute bit is added so that PATH lookup and the shebang line treat the script as
    // a program.
    QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
}

} // namespace

class TstPlatformSystem : public QObject
{
    Q_OBJECT

private slots:
    // Must run before anything else touches log4cxx in this process.
    void initTestCase()
    {
        // A properties file in the working folder must not be picked up.
        QFile stray(QDir::currentPath() + "/log4j.properties");
        // The file sits in the working folder, where log4cxx would look for a configuration of its
        // own.
        QVERIFY(stray.open(QIODevice::WriteOnly));
        // If this file were read, everything would be logged to implicit.log, so the absence of
        // that file shows it was ignored.
        stray.write("log4j.rootLogger=DEBUG, f\nlog4j.appender.f=org.apache.log4j.FileAppender\n"
                    "log4j.appender.f.File=implicit.log\nlog4j.appender.f.layout=org.apache.log4j.SimpleLayout\n");
        stray.close();
        // installEarlySetup must come before the first logger call below, which would otherwise
        // trigger log4cxx's own configuration lookup.
        tw::log::installEarlySetup();
        LOG4CXX_INFO(log4cxx::Logger::getLogger("early"), "before configuration");
        QVERIFY(!QFile::exists(QDir::currentPath() + "/implicit.log"));
        QFile::remove(stray.fileName());
    }

    void serviceSteps_data()
    {
        QTest::addColumn<int>("managerError");
        QTest::addColumn<int>("serviceError");
        QTest::addColumn<bool>("queryOk");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("startError");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text");
        // The full call order for a run that reaches start.
        const QStringList all{"manager", "service Svc", "query", "start"};
        QTest::newRow("no manager") << 5 << 0 << true << false << 0 << false
                                    << QStringList{"manager"} << "Open SC Manager failed! Error = 5 \n";
        QTest::newRow("no service") << 0 << 1060 << true << false << 0 << false
                                    << QStringList{"manager", "service Svc"} << "OpenService failed!  Error = 1060 \n";
        // When the query reports running, start is never called, so the recorded calls stop after
        // "query".
        QTest::newRow("running") << 0 << 0 << true << true << 0 << true << QStringList(all.mid(0, 3))
                                 << "QueryServiceStatusEx ok! SERVICE_RUNNING\r\n";
        QTest::newRow("started") << 0 << 0 << true << false << 0 << true << all << QString();
        // A failed query ignores running=true, and start is still called.
        QTest::newRow("query fails, started") << 0 << 0 << false << true << 0 << true << all << QString();
        // startService counts this start error as success, as the row name says.
        QTest::newRow("already running") << 0 << 0 << true << false << 1056 << true << all << QString();
        // Any other start error fails and is printed with its code.
        QTest::newRow("cannot start") << 0 << 0 << true << false << 1053 << false << all
                                      << "StartService failure! Error = 1053 \n";
    }
    void serviceSteps()
    {
        QFETCH(int, managerError);
        QFETCH(int, serviceError);
        QFETCH(bool, queryOk);
        QFETCH(bool, running);
        QFETCH(int, startError);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, text);
        auto fake = std::make_shared<FakeServiceControl>();
        fake->managerError = managerError;
        fake->serviceError = serviceError;
        fake->queryOk = queryOk;
        fake->running = running;
        fake->startError = startError;
        // The test keeps its own shared pointer so it can read calls after the control has been
        // uninstalled.
        tw::service::setServiceControl(fake);
        g_debugLines.clear();
        // The handler is swapped in only around the call and the previous one is put back, so
        // QtTest's own output is not captured.
        auto previous = qInstallMessageHandler(captureDebug);
        // Called with one argument, queryFirst takes its declared default. The rows that expect
        // "query" show that this default queries first.
        const bool ok = tw::service::startService("Svc");
        qInstallMessageHandler(previous);
        // nullptr empties the installed control, so later tests get the systemd implementation.
        tw::service::setServiceControl(nullptr);
        QCOMPARE(ok, result);
        QCOMPARE(fake->calls, calls);
        QCOMPARE(g_debugLines, text.isEmpty() ? QStringList() : QStringList{text});
    }

    // The systemd manager, driven through a stand-in systemctl on PATH.
    void systemdManager_data()
    {
        QTest::addColumn<QString>("systemState");
        QTest::addColumn<QString>("show");
        QTest::addColumn<int>("startExit");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        // "offline" fails openManager before any show call is made.
        QTest::newRow("no manager running") << "offline" << "" << 0 << false << "Open SC Manager failed! Error = 1722 \n";
        QTest::newRow("unknown unit") << "running" << "LoadState=not-found\nActiveState=inactive" << 0 << false
                                      << "OpenService failed!  Error = 1060 \n";
        // "degraded" still counts as a running manager. The start exit 9 is never reached, because
        // the unit is already active.
        QTest::newRow("active") << "degraded" << "LoadState=loaded\nActiveState=active" << 9 << true
                                << "QueryServiceStatusEx ok! SERVICE_RUNNING\r\n";
        QTest::newRow("started") << "running" << "LoadState=loaded\nActiveState=inactive" << 0 << true << "";
        // Exit status 4 from start maps to access denied.
        QTest::newRow("not permitted") << "running" << "LoadState=loaded\nActiveState=failed" << 4 << false
                                       << "StartService failure! Error = 5 \n";
        // Any other nonzero exit maps to the timeout error.
        QTest::newRow("fails") << "running" << "LoadState=loaded\nActiveState=inactive" << 1 << false
                               << "StartService failure! Error = 1053 \n";
    }
    void systemdManager()
    {
        QFETCH(QString, systemState);
        QFETCH(QString, show);
        QFETCH(int, startExit);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QTemporaryDir bin;
        const QString log = bin.path() + "/calls";
        // The script appends its arguments to the calls file. It prints the given state for
        // is-system-running (exiting 1 for offline), prints the properties for show, and exits
        // with the given status for start. Any other command exits 1.
        writeExecutable(bin.path() + "/systemctl",
                        QString("#!/bin/sh\necho \"$*\" >> '%1'\ncase \"$1\" in\n"
                                "is-system-running) echo '%2'; [ '%2' = offline ] && exit 1; exit 0;;\n"
                                "show) printf '%3\\n'; exit 0;;\n"
                                "start) exit %4;;\nesac\nexit 1\n")
                            .arg(log, systemState, show).arg(startExit)
                            .toUtf8());
        const QByteArray savedPath = qgetenv("PATH");
        // The temporary folder comes first so its systemctl is found. /usr/bin and /bin stay so
        // that ordinary tools can still be found.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        g_debugLines.clear();
        auto previous = qInstallMessageHandler(captureDebug);
        const bool ok = tw::service::startService("VeskAppLoaderService");
        qInstallMessageHandler(previous);
        qputenv("PATH", savedPath);
        QCOMPARE(ok, result);
        QCOMPARE(g_debugLines, text.isEmpty() ? QStringList() : QStringList{text});
        QFile calls(log);
        QVERIFY(calls.open(QIODevice::ReadOnly));
        const QString recorded = QString::fromUtf8(calls.readAll());
        // Only the "started" row reaches start, so only it checks the command line, including
        // --no-ask-password and the .service suffix.
        if (QTest::currentDataTag() == QLatin1String("started"))
            QVERIFY2(recorded.contains("start --no-ask-password -- VeskAppLoaderService.service"), qPrintable(recorded));
    }

    void systemdMissing()
    {
        QTemporaryDir empty;
        const QByteArray savedPath = qgetenv("PATH");
        // With PATH holding only an empty folder, findExecutable finds no systemctl, and
        // openManager fails with the file-not-found error.
        qputenv("PATH", QFile::encodeName(empty.path()));
        g_debugLines.clear();
        auto previous = qInstallMessageHandler(captureDebug);
        QVERIFY(!tw::service::startService("VeskAppLoaderService"));
        qInstallMessageHandler(previous);
        qputenv("PATH", savedPath);
        QCOMPARE(g_debugLines, QStringList{"Open SC Manager failed! Error = 2 \n"});
    }

    void namedMutexPath_data()
    {
        QTest::addColumn<QByteArray>("runtime");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString rt = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QTest::newRow("runtime folder") << rt.toUtf8() << "a.b.c" << rt + "/a.b.c.lock";
        // Both slash and backslash become underscores, so "Global\x/y" becomes "Global_x_y.lock".
        QTest::newRow("separators") << rt.toUtf8() << "Global\\x/y" << rt + "/Global_x_y.lock";
        QTest::newRow("no runtime folder") << QByteArray() << "n" << "/tmp/n.lock";
        // A set but nonexistent runtime folder also falls back to /tmp.
        QTest::newRow("missing runtime folder") << QByteArray("/nonexistent/rt") << "n" << "/tmp/n.lock";
    }
    void namedMutexPath()
    {
        QFETCH(QByteArray, runtime);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // The empty "no runtime folder" row removes the variable instead of setting it to empty.
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(tw::namedMutexPath(name), expected);
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    void namedMutexIsExclusiveAndWaitsBriefly()
    {
        const QString name = "tst.mutex." + QString::number(QCoreApplication::applicationPid());
        // The descriptor stays open, so the lock is held until the test process ends.
        QVERIFY(tw::acquireNamedMutex(name, 100));
        QElapsedTimer t;
        t.start();
        // Another open of the same lock (as another process would do) waits, then gives up.
        QVERIFY(!tw::acquireNamedMutex(name, 100));
        // The lower bound of 90 ms rather than 100 ms allows for timer granularity.
        QVERIFY(t.elapsed() >= 90);
        QVERIFY(t.elapsed() < 3000);
        // A different name gives a different lock file. With waitMs 0, flock is attempted exactly
        // once.
        QVERIFY(tw::acquireNamedMutex(name + ".other", 0));
    }

    void shippedPropertiesWriteRollingFile()
    {
        // The log folder is filled in without touching the environment, which other threads
        // may be reading; an inherited value does not move the log elsewhere.
        QTemporaryDir elsewhere;
        // Points TARNWELL_LOG_DIR at a temporary folder. The checks after configure show that the
        // variable is left unchanged and that nothing is written there.
        qputenv("TARNWELL_LOG_DIR", QFile::encodeName(elsewhere.path()));
        QVERIFY(tw::log::configure(TW_SOURCE_DIR "/resources/config/log4j.properties"));
        QCOMPARE(qEnvironmentVariable("TARNWELL_LOG_DIR"), elsewhere.path());
        qunsetenv("TARNWELL_LOG_DIR");
        // The message ends in a multibyte UTF-8 sequence, which must reach the file byte for byte.
        LOG4CXX_INFO(log4cxx::Logger::getLogger("Tarnwell"), "first line " << "\xe4\xb8\xad");
        // A debug message below the configured level must not appear in the file.
        LOG4CXX_DEBUG(log4cxx::Logger::getLogger("Tarnwell"), "below the level");
        // The shipped configuration places the log under productDir/log regardless of the
        // inherited variable.
        QFile f(tw::paths::productDir() + "/log/Tarnwell.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains("INFO  Tarnwell - first line \xe4\xb8\xad"), text.constData());
        QVERIFY(!text.contains("below the level"));
        // The log is the owner's only, in a folder of the owner's only.
        QCOMPARE(f.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Neither group nor others may read the log folder.
        QVERIFY(!(QFile::permissions(tw::paths::productDir() + "/log") & (QFile::ReadOther | QFile::ReadGroup)));
        // A missing properties file makes configure return false.
        QVERIFY(!tw::log::configure("/nonexistent/log4j.properties"));
        // Even after two configure calls, the folder named by the inherited variable is still
        // empty.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Every file of the rolling log stays the owner's only after roll-overs, under the usual
    // umask, which is left as it was.
    void rolledLogFilesStayPrivate()
    {
        // umask 022 would normally give files mode 0644. Setting it makes the test independent of
        // the runner's umask.
        const mode_t old = umask(022);
        QFile shipped(TW_SOURCE_DIR "/resources/config/log4j.properties");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray text = shipped.readAll();
        // Confirms the limit text is present, so the replacement below really shrinks the file
        // size.
        QVERIFY(text.contains("MaxFileSize=5MB"));
        // With a 2KB limit, the log rolls over after a couple of dozen lines of over 100 bytes
        // each.
        text.replace("MaxFileSize=5MB", "MaxFileSize=2KB");
        QTemporaryDir dir;
        const QString properties = dir.filePath("log4j.properties");
        QFile small(properties);
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write(text);
        small.close();
        QVERIFY(tw::log::configure(properties));
        const QString log = tw::paths::productDir() + "/log/Tarnwell.log";
        // Logs up to 400 lines and stops as soon as the fifth backup exists.
        for (int i = 0; i < 400 && !QFile::exists(log + ".5"); ++i)
            LOG4CXX_INFO(log4cxx::Logger::getLogger("Tarnwell"), "line " << i << " " << std::string(100, 'x'));
        QVERIFY(QFile::exists(log + ".5"));
        const QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        // Checks the current file and all five rolled backups for mode 0600.
        for (const char *suffix : {"", ".1", ".2", ".3", ".4", ".5"})
            QVERIFY2(QFile::permissions(log + suffix) == privateFile, qPrintable(log + suffix));
        // umask returns the previous mask, which checks that configure left it at 022 before the
        // test's own value is put back.
        QCOMPARE(umask(old), mode_t(022));
    }

    // Folders made inside the product folder are owner-only all the way up to it, under the
    // usual umask; folders elsewhere are made but keep their mode; a private file is 0600.
    void privateFoldersAndFiles()
    {
        const mode_t old = umask(022);
        const QFile::Permissions dirMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
            | QFile::WriteUser | QFile::ExeUser;
        const QString product = tw::paths::productDir();
        // The product folder is created first with the umask mode, so the test shows
        // makePrivateDir also tightens a folder that already exists.
        QDir().mkpath(product);   // made earlier by someone else, readable by all
        // One call must restrict three levels: the product folder, FileStorage, and the new folder
        // below it.
        QVERIFY(tw::paths::makePrivateDir(product + "/FileStorage/2021-03-05"));
        for (const QString &dir : {product, product + "/FileStorage", product + "/FileStorage/2021-03-05"})
            QVERIFY2(QFile::permissions(dir) == dirMode, qPrintable(dir));
        // The walk stops at the product folder, so its parent keeps the execute bit for others.
        QVERIFY(QFile::permissions(QFileInfo(product).path()) & QFile::ExeOther);   // above the product folder

        QTemporaryDir outside;
        QVERIFY(tw::paths::makePrivateDir(outside.path() + "/a/b"));
        // A folder outside the product folder is created with its umask mode unchanged.
        QVERIFY(QFile::permissions(outside.path() + "/a/b") & QFile::ExeOther);

        QFile file(product + "/config/secret.json");
        // The config folder is made private before the file is created inside it.
        QVERIFY(tw::paths::makePrivateDir(product + "/config"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // makePrivateFile sets owner read and write only, so the file ends up 0600 whatever the
        // umask gave it.
        QVERIFY(tw::paths::makePrivateFile(file.fileName()));
        QCOMPARE(QFile::permissions(file.fileName()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Puts back the umask the test started with.
        umask(old);
    }
};

QTEST_GUILESS_MAIN(TstPlatformSystem)
#include "tst_platform_system.moc"
