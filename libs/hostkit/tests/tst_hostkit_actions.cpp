// What the library does to the machine, against recording stand-ins of the machine seams:
// processes ended with their children, files and folders deleted (links never followed), power
// and clock requests, installers and uninstallers started without a shell, cameras, the port
// controller's two commands.
#include "FileFixture.h"
#include "Hostkit.h"
#include "MachineFakes.h"
#include "StubRecord.h"

#include <testkit/Waits.h>

#include <tw/machine.h>
#include <tw/process.h>
#include <tw/registry.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>

#include <csignal>
#include <unistd.h>
#include <memory>

using namespace tw;

namespace {

// Builds one fake process entry under root, shaped like the kernel's process folders: a folder
// named by the pid holding an "exe" link and a "status" file with Name, Pid and PPid lines. For
// pid 100, ppid 1 and "notepad.exe" it writes "<root>/100/status" with
// "Name:\tnotepad.exe\nPid:\t100\nPPid:\t1\n". The link points to a path under /opt/x that need
// not exist, so it may dangle.
void writeProcFixture(const QString &root, int pid, int ppid, const QString &exe)
{
    const QString dir = root + QLatin1Char('/') + QString::number(pid);
    // mkpath also creates root itself, so the first entry written for a new root needs no separate
    // setup.
    QDir().mkpath(dir);
    QFile::link(QStringLiteral("/opt/x/") + exe, dir + QStringLiteral("/exe"));
    QFile f(dir + QStringLiteral("/status"));
    f.open(QIODevice::WriteOnly);
    // Name keeps only the first 15 characters, as the kernel's status file does. "player.exe"
    // stays whole, while a 20-character name would be cut to its first 15.
    f.write(QStringLiteral("Name:\t%1\nPid:\t%2\nPPid:\t%3\n").arg(exe.left(15)).arg(pid).arg(ppid).toUtf8());
}

} // namespace

// Each test runs the library against recording fakes of its machine seams, so a kill, power call,
// clock set or port command shows up in a fake's list instead of happening. TARNWELL_DRY_RUN is
// "1" by default, and the file tests switch it to "0" only to remove their own fixture folders.
class TestHostkitActions : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test and data row of this object, so each test writes
    // below its own subfolder. Data-driven tests name theirs from the data tag or a counter so
    // that rows never share fixtures.
    QTemporaryDir m_dir;
    // The library is a singleton fetched once. init replaces the seams it uses but does not reset
    // any other state it keeps between tests.
    Hostkit *m_pKit = Hostkit::getInstance();
    // The test keeps its own shared reference to each fake so it can read the records after
    // handing the fake to the library. init makes new ones, so every record list starts empty.
    std::shared_ptr<RecordingRunner> m_runner;
    std::shared_ptr<RecordingPower> m_power;
    std::shared_ptr<RecordingClock> m_clock;
    std::shared_ptr<RecordingPort> m_port;
    std::shared_ptr<RecordingService> m_service;

private slots:
    // Qt Test calls init before each test function and each data row, so every run starts with
    // fresh fakes and the dry run on.
    void init()
    {
        // With the dry run on by default, a test that never switches it off can neither remove nor
        // start anything real.
        qputenv("TARNWELL_DRY_RUN", "1");
        m_runner = std::make_shared<RecordingRunner>();
        m_power = std::make_shared<RecordingPower>();
        m_clock = std::make_shared<RecordingClock>();
        m_port = std::make_shared<RecordingPort>();
        m_service = std::make_shared<RecordingService>();
        // Installs the fakes into the library's seams. Passing nullptr later, as the real-child
        // and real-device tests do, puts back the real runner or device.
        machinectl::setCommandRunner(m_runner);
        machinectl::setPowerControl(m_power);
        machinectl::setSystemClock(m_clock);
        machinectl::setPortDevice(m_port);
        service::setServiceControl(m_service);
    }
    // Clears the process and machine roots that tests point at fixture folders, so the next test
    // starts from the default roots.
    void cleanup()
    {
        process::setProcRoot(std::string());
        machine::setRoot(std::string());
        // Several tests set the dry run to "0", so it is turned back on here.
        qputenv("TARNWELL_DRY_RUN", "1");
    }

    // ---- processes ----

    void processQueries_data()
    {
        // Matching is by the whole name and ignores case. The extension is part of the name, and
        // an empty name or one with shell text matches nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("other case") << "NOTEPAD.EXE" << true;
        QTest::newRow("same") << "notepad.exe" << true;
        QTest::newRow("no extension") << "notepad" << false;
        QTest::newRow("part of the name") << "pad.exe" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("shell text") << "notepad.exe; kill -9 1" << false;
    }
    // Both overloads, existProcess taking QString and checkProgressIsExist taking std::string,
    // must give the same answer for every row.
    void processQueries()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        writeProcFixture(m_dir.filePath("proc1"), 100, 1, QStringLiteral("notepad.exe"));
        // Process lookups now read the fixture folder instead of the live process table.
        process::setProcRoot(m_dir.filePath("proc1").toStdString());
        QCOMPARE(m_pKit->existProcess(name), found);
        QCOMPARE(m_pKit->checkProgressIsExist(name.toStdString()), found);
    }

    void killEndsEachMatchAndItsChildren()
    {
        // 100 ─ 101 ─ 103; 102 another match with no children; 200 unrelated.
        const QString root = m_dir.filePath("proc2");
        // "PLAYER.EXE" will match both 100 ("player.exe") and 102 ("Player.exe"), because case is
        // ignored.
        writeProcFixture(root, 100, 1, QStringLiteral("player.exe"));
        writeProcFixture(root, 101, 100, QStringLiteral("helper"));
        writeProcFixture(root, 103, 101, QStringLiteral("helper"));
        writeProcFixture(root, 102, 1, QStringLiteral("Player.exe"));
        writeProcFixture(root, 200, 1, QStringLiteral("other"));
        process::setProcRoot(root.toStdString());

        // The expected order shows the matches taken by ascending pid, each followed by its
        // descendants level by level. That gives 100, 101, 103, then 102. Every signal is SIGKILL,
        // and 200 is left alone.
        QVERIFY(m_pKit->killProcess(std::string("PLAYER.EXE")));
        const QList<QPair<pid_t, int>> expected{{100, SIGKILL}, {101, SIGKILL}, {103, SIGKILL}, {102, SIGKILL}};
        QCOMPARE(m_runner->lstSignals, expected);

        // The list is cleared so that the next call's record is compared on its own.
        m_runner->lstSignals.clear();
        QVERIFY(m_pKit->killProcess(QStringLiteral("player.exe")));
        QCOMPARE(m_runner->lstSignals, expected);

        m_runner->lstSignals.clear();
        // The two overloads differ when nothing matches: the std::string one gives false, while
        // the QString one still gives true.
        QVERIFY2(!m_pKit->killProcess(std::string("missing.exe")), "no match gives false");
        QVERIFY2(m_pKit->killProcess(QStringLiteral("missing.exe")), "always true by name");
        QVERIFY2(m_pKit->killProcess(QStringLiteral("player.exe /T /IM other")), "a name with blanks is one name");
        // None of the three calls in this block recorded a signal.
        QVERIFY(m_runner->lstSignals.isEmpty());
    }

    void killSparesProcessOneAndTheCaller_data()
    {
        // Fixture pids are chosen around the caller's own, so none of them is taken by it.
        const pid_t self = ::getpid();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("signalled");
        QTest::addColumn<QString>("message");
        // When a match is spared, no signal is sent and a debug line gives the pid and the reason.
        // Qt Test fails the row if that line never comes.
        QTest::newRow("process 1") << "systemd" << QList<int>()
                                   << "killProcess: not ending process 1 (systemd): the first process of the system";
        QTest::newRow("the caller") << "tw-self.exe" << QList<int>()
                                    << QStringLiteral("killProcess: not ending process %1 (tw-self.exe): the calling process").arg(self);
        // Only the caller itself is left out of a tree it stands in.
        QTest::newRow("the caller below a match")
            << "tw-shell" << QList<int>{int(self) + 3, int(self) + 4, int(self) + 6} << QString();
    }
    void killSparesProcessOneAndTheCaller()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, signalled);
        QFETCH(QString, message);
        // 1 systemd ─ self+1 ─ self+2, and ─ self+3 tw-shell ─ self (the caller) ─ self+6,
        //                                              and ─ self+4.
        const int self = int(::getpid());
        // The folder is named by the data tag so that rows never share a fixture tree.
        const QString root = m_dir.filePath(QStringLiteral("proc-floor-%1").arg(QTest::currentDataTag()));
        // Process 1 is given parent 0, so it heads the fixture tree as it does on a real system.
        writeProcFixture(root, 1, 0, QStringLiteral("systemd"));
        writeProcFixture(root, self + 1, 1, QStringLiteral("login"));
        writeProcFixture(root, self + 2, self + 1, QStringLiteral("tw-other"));
        writeProcFixture(root, self + 3, 1, QStringLiteral("tw-shell"));
        writeProcFixture(root, self, self + 3, QStringLiteral("tw-self.exe"));
        writeProcFixture(root, self + 6, self, QStringLiteral("tw-child"));
        writeProcFixture(root, self + 4, self + 3, QStringLiteral("tw-sibling"));
        process::setProcRoot(root.toStdString());

        QList<QPair<pid_t, int>> expected;
        for (int pid : signalled)
            expected.append({pid_t(pid), SIGKILL});
        // Both overloads run on the same tree. The record is cleared and the expected message is
        // registered again on each pass, because each call logs it once.
        for (bool byId : {true, false}) {
            m_runner->lstSignals.clear();
            if (!message.isEmpty())
                QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
            // A spared match still counts as a match.
            QVERIFY(byId ? m_pKit->killProcess(name.toStdString()) : m_pKit->killProcess(name));
            QCOMPARE(m_runner->lstSignals, expected);
        }
    }

    void zombieIsNotRunning()
    {
        StubFarm farm;
        // Adding the pid keeps concurrent runs apart and still fits within the 15 characters kept.
        // For pid 12345 the name is "TwZ12345", which is 8 characters.
        const QString name = QStringLiteral("TwZ%1").arg(::getpid()); // short: a zombie keeps only 15 characters
        const QString stub = m_dir.filePath(QStringLiteral("zombie/") + name);
        QVERIFY(farm.install(stub, true));
        process::SpawnRequest request;
        request.program = stub.toStdString();
        // The stub starts as a direct child of this test, which is what lets it stay a zombie
        // until this test waits for it.
        const pid_t pid = process::spawn(request);
        QVERIFY(pid > 0);
        // Waits, up to the 10000 given, until the library sees the stub by name.
        TW_TRY_VERIFY(m_pKit->existProcess(name), 10000);
        QVERIFY(m_pKit->checkProgressIsExist(name.toStdString()));

        // Ended, and not reaped: this test is its parent and does not wait for it yet.
        farm.releaseAll();
        // isAlive counts the unreaped zombie as not alive.
        TW_TRY_VERIFY(!process::isAlive(pid), 10000);
        // Lookups, kill and its signal record all treat the zombie as absent: kill finds no match,
        // so it gives false and sends nothing.
        QVERIFY(!m_pKit->existProcess(name));
        QVERIFY(!m_pKit->checkProgressIsExist(name.toStdString()));
        QVERIFY(!m_pKit->killProcess(name.toStdString()));
        QVERIFY(m_runner->lstSignals.isEmpty());
        QVERIFY(!process::settle(pid, 5000));
    }

    void killReachesRealChildProcesses()
    {
        // A program of a name this test chooses, with a child of its own.
        const QString victim = m_dir.filePath(QStringLiteral("bin/tw-victim-%1").arg(QCoreApplication::applicationPid()));
        // The victim is a copy of timeout under a name unique to this run, so a kill by that name
        // cannot reach any other process.
        QVERIFY(installProgram(QStringLiteral("/usr/bin/timeout"), victim));
        QProcess parent;
        // "60 /bin/sleep 60" makes timeout run sleep as its own child, and both would outlive the
        // test unless killed.
        parent.start(victim, {QStringLiteral("60"), QStringLiteral("/bin/sleep"), QStringLiteral("60")});
        QVERIFY(parent.waitForStarted());
        const pid_t parentPid = static_cast<pid_t>(parent.processId());
        // timeout forks before it runs sleep: until that exec the child still carries the
        // parent's name, and a kill by that name would list it twice.
        const auto runsSleep = [parentPid]() {
            // The check waits until there is exactly one descendant and it already runs as
            // "sleep", so the kill below sees the child under its own name only.
            const std::vector<pid_t> children = process::descendants(parentPid);
            return children.size() == 1 && process::processName(children.front()) == "sleep";
        };
        TW_TRY_VERIFY(runsSleep(), 10000);
        const pid_t childPid = process::descendants(parentPid).front();
        const std::string name = QFileInfo(victim).fileName().toStdString();

        // No fixture root is set in this test, so the lookups see the live processes started
        // above.
        QVERIFY(m_pKit->checkProgressIsExist(name));
        QVERIFY(m_pKit->killProcess(name));
        // The parent is listed before its child, and both are only recorded because the recording
        // runner is still installed.
        const QList<QPair<pid_t, int>> expected{{parentPid, SIGKILL}, {childPid, SIGKILL}};
        QCOMPARE(m_runner->lstSignals, expected);

        // With the real runner (the test's own children only) they end.
        machinectl::setCommandRunner(nullptr);
        // With the dry run off and the real runner installed, the kill sends real signals.
        qputenv("TARNWELL_DRY_RUN", "0");
        QVERIFY(m_pKit->killProcess(name));
        // QProcess reaps the parent. The orphaned sleep is then checked only through isAlive,
        // since this test is not its parent.
        QVERIFY(parent.waitForFinished(10000));
        TW_TRY_VERIFY(!process::isAlive(childPid), 10000);
        QVERIFY(!m_pKit->existProcess(QString::fromStdString(name)));
    }

    // ---- files ----

    void delDirRemovesTreeButNeverFollowsLinks()
    {
        // Dry run off, because the fixture folders must really be removed.
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        const QString root = m_dir.filePath("files1");
        const QString outside = root + "/outside";
        QVERIFY(touch(outside + "/precious.txt"));
        QVERIFY(touch(root + "/a/b/one.txt"));
        QVERIFY(touch(root + "/a/b/c/two.txt"));
        // One link points to a folder outside the tree and one to a file outside it. If either
        // were followed, precious.txt would disappear.
        QVERIFY(QFile::link(outside, root + "/a/b/c/dirlink"));
        QVERIFY(QFile::link(outside + "/precious.txt", root + "/a/b/filelink"));

        QVERIFY(m_pKit->delDir(root + "/a/b"));
        QVERIFY2(!QFileInfo::exists(root + "/a"), "an emptied parent goes too");
        // Only the outside folder and its file remain, so both links were removed as links.
        QCOMPARE(entriesBelow(root), QStringList({"outside", "outside/precious.txt"}));

        // A folder given as a link: the link goes, not the folder it names.
        QVERIFY(QFile::link(outside, root + "/named"));
        QVERIFY(m_pKit->delDir(root + "/named"));
        QCOMPARE(entriesBelow(root), QStringList({"outside", "outside/precious.txt"}));

        // A missing folder counts as already removed and gives true, while an empty path gives
        // false.
        QVERIFY(m_pKit->delDir(root + "/missing"));
        QVERIFY(!m_pKit->delDir(QString()));
    }

    void linkIsRemovedAsALink_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("folder"); // the link names a folder, else a file
        QTest::addColumn<bool>("asDir");  // delDir, else delFile
        for (const char *form : {"", "/", "//"}) {
            QTest::addRow("delDir folder link%s", form) << form << true << true;
            QTest::addRow("delFile folder link%s", form) << form << true << false;
            QTest::addRow("delDir file link%s", form) << form << false << true;
            QTest::addRow("delFile file link%s", form) << form << false << false;
        }
    }
    void linkIsRemovedAsALink()
    {
        QFETCH(QString, form);
        QFETCH(bool, folder);
        QFETCH(bool, asDir);
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        // Tags contain "/", which cannot appear in a folder name, so each "/" becomes "s". "delDir
        // folder link//" gives the folder "links-delDir folder linkss".
        const QString root = m_dir.filePath(QStringLiteral("links-%1").arg(QTest::currentDataTag()).replace('/', 's'));
        const QString target = root + (folder ? "/target/sub/inner.txt" : "/target/file.txt");
        QVERIFY(touch(target));
        QVERIFY(QDir().mkpath(root + "/holder"));
        QVERIFY(QFile::link(folder ? root + "/target" : target, root + "/holder/link"));
        // The path is the link followed by nothing, "/" or "//". Both trailing forms would resolve
        // through the link to its target if the library followed it.
        const QString path = root + "/holder/link" + form;
        // A file link named with a trailing "/" is not a folder: nothing to walk, the link goes.
        QVERIFY(asDir ? m_pKit->delDir(path) : m_pKit->delFile(path));
        // The link itself has to be gone, whichever call and trailing form was used.
        QVERIFY(!QFileInfo(root + "/holder/link").isSymLink());
        QVERIFY2(QFileInfo::exists(target), "what the link names stays");
    }

    void dryRunRemovesNothing_data()
    {
        QTest::addColumn<QString>("call");
        // For "delDir link" the call passes "link/", yet the log names "link" with no trailing
        // slash. For the suffix and keep-list rows, only the old dated log file is named.
        QTest::addColumn<QString>("removed"); // what the log names, below the fixture folder
        QTest::newRow("delDir") << "delDir" << "tree";
        QTest::newRow("delDir of a link") << "delDir link" << "link";
        QTest::newRow("delFile") << "delFile" << "tree/a.txt";
        QTest::newRow("delFile by suffix") << "delFile suffix" << "tree/x_2000-01-01.log";
        QTest::newRow("delFile by keep list") << "delFile keep" << "tree/x_2000-01-01.log";
        QTest::newRow("clearSystem") << "clearSystem" << QString();
    }
    void dryRunRemovesNothing()
    {
        QFETCH(QString, call);
        QFETCH(QString, removed);
        // A static counter gives every row a new folder (dry-1, dry-2, …), because the shared
        // temporary folder is never emptied between rows.
        static int run = 0;
        const QString root = m_dir.filePath(QStringLiteral("dry-%1").arg(++run));
        QVERIFY(touch(root + "/tree/a.txt"));
        QVERIFY(touch(root + "/tree/x_2000-01-01.log"));
        QVERIFY(touch(root + "/tree/sub/b.txt"));
        QVERIFY(QFile::link(root + "/tree", root + "/link"));
        const auto hive = registry::Hive::CurrentUser;
        const char *typed = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
        // A typed URL value and a trash file are set up so the clearSystem row has something it
        // could remove. All rows check that both survive.
        QVERIFY(registry::writeString(hive, typed, "url1", "http://x"));
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
        QVERIFY(touch(trash + "/files/old.txt"));
        // A snapshot of the tree taken before the call. It must be unchanged afterwards.
        const QStringList before = entriesBelow(root);

        qputenv("TARNWELL_DRY_RUN", "1");
        if (call == QLatin1String("clearSystem")) {
            // One info line is expected for the trash and one for the key. The key path appears
            // with each backslash doubled, as quoted log text shows it.
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not emptying \".*/Trash\"$"));
            QTest::ignoreMessage(QtInfoMsg, "dry run: not removing \"HKEY_CURRENT_USER\\\\Software\\\\Microsoft\\\\Internet Explorer\\\\TypedURLs\"");
        } else {
            QTest::ignoreMessage(QtInfoMsg, ("dry run: not removing \"" + root + "/" + removed + "\"").toUtf8().constData());
        }
        bool result = false;
        if (call == QLatin1String("delDir"))
            result = m_pKit->delDir(root + "/tree");
        else if (call == QLatin1String("delDir link"))
            result = m_pKit->delDir(root + "/link/");
        else if (call == QLatin1String("delFile"))
            result = m_pKit->delFile(root + "/tree/a.txt");
        else if (call == QLatin1String("delFile suffix"))
            result = m_pKit->delFile(root + "/tree", QStringLiteral("log"));
        else if (call == QLatin1String("delFile keep"))
            result = m_pKit->delFile(root + "/tree", QList<QString>{"a.txt"});
        else
            result = m_pKit->clearSystem();
        QVERIFY2(result, "the dry run gives the result of a removal that worked");
        // Every file, subfolder and link is still in place after the dry run.
        QCOMPARE(entriesBelow(root), before);
        std::string url;
        QVERIFY(registry::readString(hive, typed, "url1", url));
        QVERIFY(QFileInfo::exists(trash + "/files/old.txt"));
    }

    // Hidden entries are left in place while visible ones still go. The folder then cannot be
    // removed, and delDir reports that failure as false.
    void delDirFailsWhileAHiddenFileStays()
    {
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        const QString root = m_dir.filePath("files2/tree");
        QVERIFY(touch(root + "/.hidden"));
        QVERIFY(touch(root + "/shown"));
        QVERIFY(!m_pKit->delDir(root));
        QCOMPARE(entriesBelow(root), QStringList({".hidden"}));
    }

    void delFileSingle()
    {
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        const QString root = m_dir.filePath("files3");
        QVERIFY(touch(root + "/one.txt"));
        QVERIFY(QDir().mkpath(root + "/folder"));
        QVERIFY(m_pKit->delFile(root + "/one.txt"));
        QVERIFY(!QFileInfo::exists(root + "/one.txt"));
        // A missing file counts as removed and gives true. A folder, or an empty path, gives
        // false.
        QVERIFY(m_pKit->delFile(root + "/missing.txt"));
        QVERIFY(!m_pKit->delFile(root + "/folder"));
        QVERIFY(!m_pKit->delFile(QString()));
    }

    void delFileBySuffixKeepsTheLastTwoDays()
    {
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        const QString root = m_dir.filePath("files4");
        const QDate today = QDate::currentDate();
        auto day = [&](int back) { return today.addDays(-back).toString("yyyy-MM-dd"); };
        // Each entry here stays for its own reason: it is dated one or two days back, carries no
        // date, has ".LOG" (the suffix match is case-sensitive), has another suffix, or sits in a
        // subfolder, which is not walked.
        const QStringList stay{"x_" + day(1) + ".log", "x_" + day(2) + ".log", "x.log",
                               "x_" + day(9) + ".LOG", "x_" + day(9) + ".txt", "sub/x_" + day(9) + ".log"};
        // The entry dated nine days back goes. So does "y_" dated today, so only the dates one and
        // two days back are kept, and today's is not.
        const QStringList gone{"x_" + day(9) + ".log", "y_" + day(0) + ".log"};
        for (const QString &f : stay + gone)
            QVERIFY(touch(root + "/" + f));
        QVERIFY(m_pKit->delFile(root, QStringLiteral("log")));
        for (const QString &f : stay)
            QVERIFY2(QFileInfo::exists(root + "/" + f), qPrintable(f));
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(root + "/" + f), qPrintable(f));
        // A missing folder gives true, and an empty path gives false.
        QVERIFY(m_pKit->delFile(root + "/missing", QStringLiteral("log")));
        QVERIFY(!m_pKit->delFile(QString(), QStringLiteral("log")));
    }

    void delFileKeepList()
    {
        qputenv("TARNWELL_DRY_RUN", "0"); // the test's own fixture folders
        const QString root = m_dir.filePath("files5");
        const QString outside = m_dir.filePath("files5-outside/precious.txt");
        QVERIFY(touch(outside));
        // "KEEP.txt" is there to check that the keep list matches names case-sensitively, and
        // "sub/inner.txt" checks that subfolders are left untouched.
        for (const char *f : {"keep.txt", "KEEP.txt", "other.bin", "sub/inner.txt"})
            QVERIFY(touch(root + "/" + f));
        // A file link inside the folder, pointing outside it, must be removed as a link while the
        // file it names stays.
        QVERIFY(QFile::link(outside, root + "/link.txt"));
        QVERIFY(m_pKit->delFile(root, QList<QString>{QStringLiteral("keep.txt")}));
        // Only the kept file and the subfolder with its content remain. KEEP.txt, other.bin and
        // link.txt are gone.
        QCOMPARE(entriesBelow(root), QStringList({"keep.txt", "sub", "sub/inner.txt"}));
        QVERIFY(QFileInfo::exists(outside));
        // An empty keep list on a missing folder still gives true.
        QVERIFY(m_pKit->delFile(root + "/missing", QList<QString>()));
        QVERIFY(!m_pKit->delFile(QString(), QList<QString>()));
    }

    void clearSystemEmptiesTrashAndTypedHistory()
    {
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
        QVERIFY(touch(trash + "/files/old.txt"));
        QVERIFY(touch(trash + "/info/old.txt.trashinfo"));
        const auto hive = registry::Hive::CurrentUser;
        QVERIFY(registry::writeString(hive, "Software\\Microsoft\\Internet Explorer\\TypedURLs", "url1", "http://x"));
        // A sibling key under the same parent checks that only TypedURLs is removed.
        QVERIFY(registry::writeString(hive, "Software\\Microsoft\\Internet Explorer\\Keep", "v", "1"));

        qputenv("TARNWELL_DRY_RUN", "0");
        QVERIFY(m_pKit->clearSystem());
        QVERIFY(QDir(trash + "/files").isEmpty());
        QVERIFY(QDir(trash + "/info").isEmpty());
        // The parent keeps exactly one subkey, so the whole TypedURLs key is removed and not just
        // its value.
        QVERIFY(registry::subKeys(hive, "Software\\Microsoft\\Internet Explorer") == std::vector<std::string>{"Keep"});
    }

    // ---- power and clock ----

    void powerRequests_data()
    {
        QTest::addColumn<bool>("may");
        // may lets the fake power control permit a request, and refuse makes a permitted request
        // fail. When a request is not allowed, the fake records no call at all.
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("calls");
        QTest::newRow("not allowed") << false << false << false << 0;
        QTest::newRow("done") << true << false << true << 1;
        QTest::newRow("refused") << true << true << false << 1;
    }
    void powerRequests()
    {
        QFETCH(bool, may);
        QFETCH(bool, refuse);
        QFETCH(bool, result);
        QFETCH(int, calls);
        m_power->may = may;
        m_power->refuse = refuse;
        if (refuse)
            QTest::ignoreMessage(QtDebugMsg, "turn of error:1");
        QCOMPARE(m_pKit->shutdown(), result);
        if (refuse)
            QTest::ignoreMessage(QtDebugMsg, "reboot error:1");
        QCOMPARE(m_pKit->reboot(), result);
        // When allowed, shutdown and reboot each make one call, always powerOff before reboot.
        QCOMPARE(m_power->calls.size(), 2 * calls);
        if (calls)
            QCOMPARE(m_power->calls, QStringList({"powerOff", "reboot"}));
    }

    void updateDatetime_data()
    {
        // A "-" leaves that key out of the map, so the library sees a missing field rather than an
        // empty value.
        QTest::addColumn<QStringList>("values");   // Year, Month, Day, Hour, Minute, Second; "-" missing
        QTest::addColumn<QDateTime>("set");        // invalid: nothing set
        QTest::newRow("valid") << QStringList{"2024", "5", "11", "8", "0", "0"}
                               << QDateTime(QDate(2024, 5, 11), QTime(8, 0));
        QTest::newRow("day missing") << QStringList{"2024", "5", "-", "8", "0", "0"} << QDateTime();
        QTest::newRow("not a number") << QStringList{"2024", "May", "11", "8", "0", "0"} << QDateTime();
        QTest::newRow("30 February") << QStringList{"2024", "2", "30", "8", "0", "0"} << QDateTime();
        QTest::newRow("hour 24") << QStringList{"2024", "5", "11", "24", "0", "0"} << QDateTime();
        // A leap day at 0:00 is a possible time and must be set. 30 February and hour 24 are
        // impossible and are refused.
        QTest::newRow("midnight leap day") << QStringList{"2024", "2", "29", "0", "0", "0"}
                                           << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    }
    void updateDatetime()
    {
        QFETCH(QStringList, values);
        QFETCH(QDateTime, set);
        QMap<QString, QString> map;
        const QStringList keys{"Year", "Month", "Day", "Hour", "Minute", "Second"};
        for (int i = 0; i < keys.size(); ++i) {
            if (values.at(i) != QLatin1String("-"))
                map.insert(keys.at(i), values.at(i));
        }
        if (!set.isValid())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^updateDatetime: refused the impossible time"));
        const QString result = m_pKit->updateDatetime(map);
        // The result is an empty but non-null string, both when the time is set and when an
        // impossible time is refused. Only the missing right gives null.
        QVERIFY(!result.isNull());
        QVERIFY(result.isEmpty());
        if (!set.isValid()) {
            QVERIFY(m_clock->sets.isEmpty());
            return;
        }
        QCOMPARE(m_clock->sets.size(), 1);
        // Only the date and whole seconds are compared, so any fraction of a second the library
        // adds has no effect.
        QDateTime got = m_clock->sets.first();
        QCOMPARE(got.date(), set.date());
        QCOMPARE(got.time().hour(), set.time().hour());
        QCOMPARE(got.time().minute(), set.time().minute());
        QCOMPARE(got.time().second(), set.time().second());
    }

    void updateDatetimeWithoutTheRight()
    {
        m_clock->may = false;
        // Without the right to set the clock, the result is null and nothing is set.
        QVERIFY(m_pKit->updateDatetime({{"Year", "2024"}}).isNull());
        QVERIFY(m_clock->sets.isEmpty());
    }

    // ---- software ----

    // An installer runs on its own: started straight from the caller (no fork of it in between)
    // as the leader of a session and process group of its own, so a hang-up or Ctrl+C to the
    // caller's group passes it by, and reaped once it ends. Under the dry run nothing starts.
    void installerStartedWithQuiet()
    {
        StubFarm farm;
        // The folder name contains a blank, which also checks that the path is passed to the
        // installer whole.
        const QString setup = m_dir.filePath("setup folder/app.msi");
        QVERIFY(farm.install(setup, true));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not starting .*setup folder/app\\.msi"));
        // The dry run is still on from init, so this first call only logs and the start count
        // stays at zero.
        m_pKit->installSoftware(setup);
        qputenv("TARNWELL_DRY_RUN", "0");
        m_pKit->installSoftware(setup);
        TW_TRY_COMPARE(readStubStarts(setup).size(), 1, 10000);
        const StubStart start = readStubStarts(setup).first();
        // Skipping argv[0], the installer gets exactly "/quiet" and nothing else.
        QCOMPARE(start.args.mid(1), QStringList({"/quiet"}));
        // Both sides are compared as canonical paths, because the temporary folder may itself lie
        // behind a link.
        QCOMPARE(QDir(start.cwd).canonicalPath(), QDir(m_dir.filePath("setup folder")).canonicalPath());
        QCOMPARE(start.ppid, qint64(::getpid()));
        QCOMPARE(start.sid, start.pid);
        QCOMPARE(start.pgid, start.pid);
        // A session of its own differs from the test's session.
        QVERIFY(start.sid != qint64(::getsid(0)));

        farm.releaseAll();
        TW_TRY_VERIFY(readStubEnds(setup).contains(start.pid), 10000);
        // A child nobody reaps stays in the process table as a zombie.
        TW_TRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(start.pid)), 10000);
        QCOMPARE(readStubStarts(setup).size(), 1); // the dry run started none

        // A missing installer starts nothing. The wait gives a wrong start time to show up before
        // the count is checked.
        m_pKit->installSoftware(m_dir.filePath("setup folder/missing.msi"));
        QTest::qWait(200);
        QCOMPARE(readStubStarts(setup).size(), 1);
    }

    void installerOfATextThatDoesNotEncodeStartsNothing()
    {
        // app.msi exists; a lone surrogate after it would be dropped by encoding, naming it. Under
        // the dry run a start is logged as it is made, so a refusal shows in the lines at once.
        const QString setup = m_dir.filePath("exact/app.msi");
        QVERIFY(touch(setup));
        // The static list lets a captureless lambda, which converts to a plain message handler,
        // collect the lines.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
        m_pKit->installSoftware(setup + QChar(0xD800));
        // A NUL character cannot appear in a file name, so this call must be refused as well.
        m_pKit->installSoftware(setup + QChar(0));
        qInstallMessageHandler(previous);
        // Exactly two lines, both refusals. A start would have added a dry-run line, so no start
        // was even attempted.
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith("installSoftware: refusing ") && line.endsWith("not a name a file can have"),
                     qPrintable(line));
    }

    void uninstallerChosenAndStartedWithoutShell()
    {
        StubFarm farm;
        const QString tool = m_dir.filePath("uninst/uninstall tool");
        const QString msi = m_dir.filePath("uninst/MsiExec.exe");
        const QString decoy = m_dir.filePath("uninst/decoy");
        QVERIFY(farm.install(tool, false));
        QVERIFY(farm.install(msi, false));
        QVERIFY(farm.install(decoy, false));
        const char *key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
        auto entry = [&](const char *sub, const QString &display, const QString &uninstall) {
            const std::string k = std::string(key) + "\\" + sub;
            registry::writeString(registry::Hive::LocalMachine, k, "DisplayName", display.toStdString());
            registry::writeString(registry::Hive::LocalMachine, k, "UninstallString", uninstall.toStdString());
        };
        // "Microsoft Classroom Board" is not contained in "Classroom Board 2024" and does not
        // contain it, so the decoy entry is never chosen.
        entry("A1", "Microsoft Classroom Board", decoy);
        entry("A2", "Classroom Board", tool);
        entry("A3", "Board Tools", msi + " /X{1234-ABCD}");
        // This entry has a quote, a semicolon, a command and a "#". Only a shell would act on
        // them, so nothing may run and no "pwned" file may appear.
        entry("A4", "Evil", decoy + "\"; touch " + m_dir.filePath("pwned") + " #");
        qputenv("TARNWELL_DRY_RUN", "0");

        m_pKit->oneKeyUninstall(QStringLiteral("Classroom Board 2024"));   // contains a display name
        TW_TRY_COMPARE(readStubStarts(tool).size(), 1, 10000);
        // The path with a blank is taken whole as the program. The stub records its own path twice
        // here.
        QCOMPARE(readStubStarts(tool).first().args, QStringList({tool, tool}));
        QCOMPARE(readStubStarts(tool).first().sid, readStubStarts(tool).first().pid);

        m_pKit->oneKeyUninstall(QStringLiteral("Tools"));                  // part of a display name
        TW_TRY_COMPARE(readStubStarts(msi).size(), 1, 10000);
        // Here the command splits at the blank into the program and its one argument,
        // "/X{1234-ABCD}".
        QCOMPARE(readStubStarts(msi).first().args, QStringList({msi, "/X{1234-ABCD}"}));
        QCOMPARE(readStubStarts(msi).first().sid, readStubStarts(msi).first().pid);

        m_pKit->oneKeyUninstall(QStringLiteral("Evil"));
        QTest::ignoreMessage(QtDebugMsg, "oneKeyUninstall: no installed program matches; there is no program list to open here");
        m_pKit->oneKeyUninstall(QStringLiteral("Nothing like it"));
        QTest::ignoreMessage(QtDebugMsg, "oneKeyUninstall: no program name given");
        m_pKit->oneKeyUninstall(QString());
        // Waits so that any start made by the three calls above has time to be recorded.
        QTest::qWait(300);
        QVERIFY2(readStubStarts(decoy).isEmpty(), "neither the skipped entry nor the hostile text ran");
        QVERIFY(!QFileInfo::exists(m_dir.filePath("pwned")));
        // The tool was started by the first call only, so the later calls started nothing more.
        QCOMPARE(readStubStarts(tool).size(), 1);
    }

    // ---- cameras ----

    void cameraList()
    {
        const QString root = m_dir.filePath("sys");
        for (auto device : {QPair<QString, QByteArray>{"video0", "Webcam\n"}, {"video1", "Document Camera\n"}}) {
            QVERIFY(touch(root + "/class/video4linux/" + device.first + "/name"));
            QFile f(root + "/class/video4linux/" + device.first + "/name");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(device.second);
        }
        machine::setRoot(m_dir.path().toStdString());
        const QHash<QString, QString> cameras = m_pKit->getCameraInfo();
        QCOMPARE(cameras.size(), 2);
        // Each device is reported as "/dev/<folder>" with its name, and the trailing newline is
        // removed.
        QCOMPARE(cameras.value("/dev/video0"), QStringLiteral("Webcam"));
        QCOMPARE(cameras.value("/dev/video1"), QStringLiteral("Document Camera"));

        // No camera: one line in the library's log, and an empty list.
        const QString logPath = m_dir.filePath("camera.log");
        // The file appender uses the pattern "%c %p %m%n": logger name, level, then message. Its
        // last argument, false, truncates the file instead of appending.
        auto appender = std::make_shared<log4cxx::FileAppender>(
            std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%c %p %m%n")), logPath.toStdString(), false);
        const auto logger = log4cxx::Logger::getLogger("KDeviceControlManager");
        logger->addAppender(appender);
        // This root has no sys tree, so no camera is found.
        machine::setRoot(m_dir.filePath("nothing").toStdString());
        QVERIFY(m_pKit->getCameraInfo().isEmpty());
        // The appender is removed and closed before the file is read, so its line is written out
        // and no later log reaches it.
        logger->removeAppender(appender);
        appender->close();
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Exactly one line is written for the missing cameras.
        QCOMPARE(log.readAll(), QByteArray("KDeviceControlManager INFO GetCameraName ********EnumerateDevices error$*********\n"));
    }

    // ---- port controller ----

    void portCommands_data()
    {
        // openErrors gives the error for each open attempt in turn, with an empty list meaning
        // every open succeeds. refuseStep names the I/O-control step that fails, with 0 meaning
        // none. mayRestart allows the reboot.
        QTest::addColumn<QList<int>>("openErrors");
        QTest::addColumn<int>("serviceError");
        QTest::addColumn<int>("startError");
        QTest::addColumn<int>("refuseStep");
        QTest::addColumn<bool>("mayRestart");
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QString>("message");
        QTest::newRow("device present") << QList<int>{} << 0 << 0 << 0 << true << 2 << 1 << true << QString();
        QTest::newRow("device refused") << QList<int>{13} << 0 << 0 << 0 << true << 0 << 1 << false
                                        << "CreateFile(\\\\.\\KPortController error! code is 13";
        QTest::newRow("missing, no service") << QList<int>{2} << 1060 << 0 << 0 << true << 0 << 1 << false
                                             << "OpenService failed!  Error = 1060 \n";
        // After the first open fails with 2, the service is started. A start error of 1056 counts
        // as success, so the device is opened a second time and both steps run.
        QTest::newRow("missing, service already running") << QList<int>{2} << 0 << 1056 << 0 << true << 2 << 2 << true << QString();
        // A second failed open is reported with the prefix "2.".
        QTest::newRow("missing after the start") << QList<int>{2, 2} << 0 << 0 << 0 << true << 0 << 2 << false
                                                 << "2.CreateFile(\\\\.\\KPortController error! code is 2";
        QTest::newRow("service fails") << QList<int>{2} << 0 << 1053 << 0 << true << 0 << 1 << false
                                       << "StartService failure! Error = 1053 \n";
        // A refused step ends the command with that step counted. The first step refused leaves 1
        // control, and the second refused leaves 2.
        QTest::newRow("step 1 refused") << QList<int>{} << 0 << 0 << 1 << true << 1 << 1 << false
                                        << "1.DeviceIoControl error! code is  31";
        QTest::newRow("step 2 refused") << QList<int>{} << 0 << 0 << 2 << true << 2 << 1 << false
                                        << "2.DeviceIoControl error! code is  31";
        // Both steps succeed, but without the right to restart the result is false and no reboot
        // is recorded.
        QTest::newRow("no right to restart") << QList<int>{} << 0 << 0 << 0 << false << 2 << 1 << false << QString();
    }
    void portCommands()
    {
        QFETCH(QList<int>, openErrors);
        QFETCH(int, serviceError);
        QFETCH(int, startError);
        QFETCH(int, refuseStep);
        QFETCH(bool, mayRestart);
        QFETCH(int, controls);
        QFETCH(int, opens);
        QFETCH(bool, restarted);
        QFETCH(QString, message);
        for (bool backup : {true, false}) {
            // init is called again so that the second pass, restore after backup, starts with
            // fresh fakes and empty records.
            init();
            m_port->openErrors = openErrors;
            m_port->refuseStep = refuseStep;
            m_service->serviceError = serviceError;
            m_service->startError = startError;
            m_power->may = mayRestart;
            if (!message.isEmpty())
                QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
            const bool result = backup ? m_pKit->doSystemBackup() : m_pKit->doSystemRestore();
            QCOMPARE(result, restarted);
            QCOMPARE(m_port->controls.size(), controls);
            QCOMPARE(m_port->opened.size(), opens);
            QCOMPARE(m_power->calls, restarted ? QStringList{"reboot"} : QStringList());
            // The second step ends in one byte, and that byte is the only difference between
            // backup and restore.
            const QByteArray value(1, backup ? char(0x5A) : char(0xA5));
            const QList<QByteArray> steps{QByteArray::fromHex("0000007051"), QByteArray::fromHex("00000071") + value};
            // The controls made are the leading steps of the list: with controls 1 only the first,
            // with 2 both.
            QCOMPARE(m_port->controls, steps.mid(0, controls));
            for (unsigned long code : m_port->codes)
                QCOMPARE(code, 0x9C402400UL);
            // Failed opens need no close. In "missing, service already running", opens is 2 and
            // one open failed, so there is one close.
            QCOMPARE(m_port->closes, opens - openErrors.size()); // every opened device is closed
            // When the device was opened again after a successful service open, exactly one
            // service start must be recorded.
            if (opens > 1 && serviceError == 0)
                QCOMPARE(m_service->started, QStringList({"KPortCtrl"}));
        }
    }

    void realPortDeviceOnAFile()
    {
        // The real device seam on a plain file: it opens, but a file takes no I/O control.
        machinectl::setPortDevice(nullptr);
        QVERIFY(touch(m_dir.filePath("not-a-device")));
        // TARNWELL_PORT_DEVICE names the path the real seam opens in place of the device.
        qputenv("TARNWELL_PORT_DEVICE", m_dir.filePath("not-a-device").toUtf8());
        qputenv("TARNWELL_DRY_RUN", "0");
        // The plain file opens, but the first control fails, so there is no reboot and the result
        // is false.
        QTest::ignoreMessage(QtDebugMsg, "1.DeviceIoControl error! code is  25");
        QVERIFY(!m_pKit->doSystemBackup());
        QVERIFY(m_power->calls.isEmpty());
        qputenv("TARNWELL_DRY_RUN", "1");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not opening \".*not-a-device\"$"));
        // Under the dry run the real seam does not open the file and reports an open error
        // instead, so the command stops before any control.
        QTest::ignoreMessage(QtDebugMsg, "CreateFile(\\\\.\\KPortController error! code is 50");
        QVERIFY(!m_pKit->doSystemRestore());
        // Unset so that later tests use the default device path.
        qunsetenv("TARNWELL_PORT_DEVICE");
    }

    void portDevicePathIsTheSetting()
    {
        // The setting's path is opened exactly as given. The command's result is not what this
        // test checks.
        qputenv("TARNWELL_PORT_DEVICE", m_dir.filePath("port").toUtf8());
        m_pKit->doSystemBackup();
        QCOMPARE(m_port->opened, QStringList({m_dir.filePath("port")}));
        qunsetenv("TARNWELL_PORT_DEVICE");
    }
};

// Generates main with a QCoreApplication and no GUI, then runs every private slot in declaration
// order.
QTEST_GUILESS_MAIN(TestHostkitActions)
#include "tst_hostkit_actions.moc"
