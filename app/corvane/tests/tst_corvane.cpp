// Corvane as a real process: a copy of the program in a folder of its own, with the test module
// plug-ins (or broken ones) beside it, in its own data, runtime and registry folders.
#include "StubRecord.h"

#include <testkit/ProcessOwner.h>
#include <testkit/Waits.h>

#include <tw/registry.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kFixtures = QStringLiteral(TW_CORVANE_FIXTURES);

// One installation of Corvane and its environment.
class Installation
{
public:
    explicit Installation(const QStringList &modules = {"Notestore", "Notedeck", "Notelink"})
    {
        m_strApp = m_tmp.path() + "/app";
        m_strData = m_tmp.path() + "/data";
        m_strRuntime = m_tmp.path() + "/runtime";
        QDir().mkpath(m_strData);
        QDir().mkpath(m_tmp.path() + "/work");
        QDir().mkpath(m_tmp.path() + "/registry");
        QDir().mkdir(m_strRuntime);
        QFile::setPermissions(m_strRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_bOk = installProgram(TW_BIN_DIR "/Corvane", m_strApp + "/Corvane");
        for (const QString &m : modules)
            m_bOk = m_bOk && addModule(m);
        // The product's default logging, as the install step seeds it.
        QDir().mkpath(configDir());
        m_bOk = m_bOk && QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties",
                                     configDir() + "/log4j.properties");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_DATA_HOME", m_strData);
        m_env.insert("XDG_RUNTIME_DIR", m_strRuntime);
        m_env.insert("TARNWELL_REGISTRY_ROOT", m_tmp.path() + "/registry");
        m_env.insert("TW_FIXTURE_JOURNAL", journalPath());
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        // No service manager unless a test brings one.
        m_env.insert("PATH", "/nonexistent");
    }

    // Every Corvane it started, and what they started, however the test ended.
    ~Installation() { m_owner.endAll(0); }

    bool ok() const { return m_bOk && m_tmp.isValid(); }
    QString appDir() const { return m_strApp; }
    QString configDir() const { return m_strData + "/Veyra/Tarnwell/config"; }
    QString logFile() const { return m_strData + "/Veyra/Tarnwell/log/Tarnwell.log"; }
    QString journalPath() const { return m_tmp.path() + "/journal"; }
    QString workDir() const { return m_tmp.path() + "/work"; }
    QString path() const { return m_tmp.path(); }
    QProcessEnvironment &env() { return m_env; }

    // Copies a test plug-in into the program folder under the name of a module.
    bool addModule(const QString &module, const QString &fixture = QString())
    {
        const QString from = kFixtures + "/lib" + (fixture.isEmpty() ? module : fixture) + ".so";
        return QFile::copy(from, m_strApp + "/lib" + module + ".so");
    }

    QProcess *start()
    {
        QProcess *p = m_owner.process();
        p->setProgram(m_strApp + "/Corvane");
        p->setProcessEnvironment(m_env);
        p->setWorkingDirectory(workDir());
        p->start();
        p->waitForStarted(tw::testkit::scaledMs(5000));
        m_pLast = p;
        return p;
    }

    QStringList journal() const
    {
        QFile f(journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QStringList logLines() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The waits below watch the Corvane started last: they fail at once when it ended.
    bool waitForJournal(const QString &line, int ms = 10000) const
    {
        return waitWatching([&] { return journal().contains(line); }, ms, "journal line \"" + line + "\"");
    }

    bool waitForStartupLine(int ms = 10000) const
    {
        return waitWatching([&] {
            return !logLines().filter("Tarnwell.exe  startup.").isEmpty();
        }, ms, QStringLiteral("startup line"));
    }

private:
    bool waitWatching(const std::function<bool()> &done, int ms, const QString &what) const
    {
        tw::testkit::Watch corvane;
        if (m_pLast)
            corvane.add(*m_pLast, QStringLiteral("Corvane"));
        QString why;
        if (tw::testkit::waitFor(done, ms, corvane, &why))
            return true;
        qWarning("no %s: %s", qPrintable(what), qPrintable(why));
        return false;
    }

private:
    QTemporaryDir m_tmp;
    QString m_strApp, m_strData, m_strRuntime;
    QProcessEnvironment m_env;
    tw::testkit::ProcessOwner m_owner;
    QPointer<QProcess> m_pLast;
    bool m_bOk = false;
};

// The lines of the journal that start with prefix.
QStringList linesOf(const QStringList &journal, const QString &prefix)
{
    QStringList out;
    for (const QString &l : journal)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

// Leads a process group of its own, as a program started from a shell's command line does.
class GroupLeaderProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

QString signalName(int nSignal)
{
    return nSignal == SIGTERM ? "SIGTERM" : nSignal == SIGHUP ? "SIGHUP" : "SIGINT";
}

void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
}

} // namespace

class TstCorvane : public QObject
{
    Q_OBJECT

private:
    // One full start with all three modules, shared by the checks of a normal start.
    std::unique_ptr<Installation> m_full;
    QProcess *m_pFull = nullptr;
    QByteArray m_fullStderr;

private slots:
    void initTestCase()
    {
        m_full = std::make_unique<Installation>();
        QVERIFY(m_full->ok());
        m_full->env().insert("TW_FIXTURE_WINDOW", "1");
        // A properties file in the working folder must be ignored.
        QFile stray(m_full->workDir() + "/log4j.properties");
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write("log4j.rootLogger=DEBUG, f\nlog4j.appender.f=org.apache.log4j.FileAppender\n"
                    "log4j.appender.f.File=implicit.log\nlog4j.appender.f.layout=org.apache.log4j.SimpleLayout\n");
        stray.close();
        m_pFull = m_full->start();
        QVERIFY(m_full->waitForJournal("Notestore loop"));
        QVERIFY(m_full->waitForJournal("Notedeck alive after close"));
        TW_TRY_COMPARE(linesOf(m_full->journal(), "Notedeck got {\"from\":\"worker\"").size(), 1, 5000);
        QCOMPARE(m_pFull->state(), QProcess::Running);
        m_fullStderr = m_pFull->readAllStandardError();
    }

    void modulesLoadAndInitInOrder()
    {
        const QStringList inits = linesOf(m_full->journal(), "Note").filter(" init ");
        QCOMPARE(inits.size(), 3);
        QVERIFY(inits[0].startsWith("Notestore init main=1"));
        QVERIFY(inits[1].startsWith("Notedeck init main=1"));
        QVERIFY(inits[2].startsWith("Notelink init main=1"));
        for (const char *m : {"Notestore", "Notedeck", "Notelink"}) {
            const QString text = QString("load %1/%2 ok").arg(m_full->appDir(), m);
            QVERIFY2(m_fullStderr.contains(text.toUtf8()), m_fullStderr.constData());
        }
    }

    void routesServeNewestFirstOnceEach()
    {
        const QStringList j = m_full->journal();
        const QStringList got = linesOf(j, "Notelink got") + linesOf(j, "Notedeck got") + linesOf(j, "Notestore got");
        // An event of Notestore: Notelink first, then Notedeck, one copy each, unchanged.
        const QString e1 = "{\"from\":\"Notestore\",\"n\":1} main=1";
        const int link1 = j.indexOf("Notelink got " + e1);
        const int deck1 = j.indexOf("Notedeck got " + e1);
        QVERIFY2(link1 >= 0 && deck1 == link1 + 1, qPrintable(j.join('\n')));
        QCOMPARE(got.filter("\"n\":1").size(), 2);
        // Notedeck and Notelink are heard by Notestore only.
        QCOMPARE(got.filter("\"from\":\"Notedeck\""), QStringList{"Notestore got {\"from\":\"Notedeck\"} main=1"});
        QCOMPARE(got.filter("\"from\":\"Notelink\""), QStringList{"Notestore got {\"from\":\"Notelink\"} main=1"});
        QVERIFY(got.filter("touchedBy").isEmpty());
    }

    void workerThreadEventIsHandledOnMainThread()
    {
        const QStringList j = m_full->journal();
        const QString e2 = "{\"from\":\"worker\",\"n\":2} main=1";
        const int link2 = j.indexOf("Notelink got " + e2);
        QVERIFY2(link2 >= 0 && j.value(link2 + 1) == "Notedeck got " + e2, qPrintable(j.join('\n')));
        QCOMPARE(j.filter("\"n\":2").size(), 2);
    }

    void loggingIsSetUpBeforeModulesLoad()
    {
        // The modules' threads log from the moment they start, so the log file is set up
        // before the first module loads; the start-up line still comes once they are up.
        const QStringList inits = linesOf(m_full->journal(), "Note").filter(" init ");
        QCOMPARE(inits.size(), 3);
        for (const QString &line : inits)
            QVERIFY2(!line.endsWith("logsize=-1"), qPrintable(line));
        const QStringList lines = m_full->logLines();
        const int nStartup = lines.indexOf(QRegularExpression(".*INFO  Tarnwell - Tarnwell\\.exe  startup\\.$"));
        QVERIFY2(nStartup >= 0, qPrintable(lines.join('\n')));
        for (const char *module : {"Notestore", "Notedeck", "Notelink"}) {
            const int nInit = lines.indexOf(QRegularExpression(".*fixture init of " + QString(module) + "$"));
            QVERIFY2(nInit >= 0 && nInit < nStartup, qPrintable(lines.join('\n')));
        }
        QCOMPARE(lines.filter("Tarnwell.exe  startup.").size(), 1);
        QVERIFY(!QFile::exists(m_full->workDir() + "/implicit.log"));
    }

    void closingLastWindowKeepsRunning()
    {
        const QStringList j = m_full->journal();
        QVERIFY(j.indexOf("Notedeck window closed") < j.indexOf("Notedeck alive after close"));
        QCOMPARE(m_pFull->state(), QProcess::Running);
    }

    void faultyPluginsAreSkipped_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing Notedeck") << "Notedeck" << "missing" << "ERROR main - The shared library was not found. (%1)";
        QTest::newRow("broken Notedeck") << "Notedeck" << "broken" << "ERROR main - '%1' is not an ELF object";
        QTest::newRow("other interface as Notelink") << "Notelink" << "wrong" << "ERROR main - load %1 error";
        QTest::newRow("missing Notestore") << "Notestore" << "missing" << "ERROR main - The shared library was not found. (%1)";
    }
    void faultyPluginsAreSkipped()
    {
        QFETCH(QString, module);
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        QStringList modules{"Notestore", "Notedeck", "Notelink"};
        modules.removeAll(module);
        Installation inst(modules);
        QVERIFY(inst.ok());
        const QString lib = inst.appDir() + "/lib" + module + ".so";
        if (kind == "broken") {
            QFile f(lib);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x7f" "ELF but not really a library");
        } else if (kind == "wrong") {
            QVERIFY(inst.addModule(module, "WrongModule"));
        }
        inst.env().insert("TW_FIXTURE_EXIT", "0");
        QProcess *p = inst.start();
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(15000)));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QByteArray err = p->readAllStandardError();
        const QString path = inst.appDir() + "/" + module;
        QVERIFY2(err.contains(logged.arg(kind == "broken" ? lib : path).toUtf8()), err.constData());
        const QStringList j = inst.journal();
        // Nothing is called on the skipped module; the others load, route and reach the loop.
        QVERIFY(linesOf(j, module).isEmpty());
        QCOMPARE(j.contains("WrongModule deleted"), kind == "wrong");
        QCOMPARE(inst.logLines().filter("Tarnwell.exe  startup.").size(), 1);
        for (const QString &m : modules) {
            QVERIFY(!linesOf(j, m + " init").isEmpty());
            QVERIFY(err.contains(QString("load %1/%2 ok").arg(inst.appDir(), m).toUtf8()));
        }
        if (module != "Notestore") {
            QVERIFY(j.contains("Notestore loop"));
            const QString other = module == "Notedeck" ? "Notelink" : "Notedeck";
            QCOMPARE(linesOf(j, other + " got {\"from\":\"Notestore\"").size(), 1);
        }
    }

    void runsWithoutModules()
    {
        Installation inst(QStringList{});
        QVERIFY(inst.ok());
        QProcess *p = inst.start();
        QVERIFY(inst.waitForStartupLine());
        QTest::qWait(200);
        QCOMPARE(p->state(), QProcess::Running);
    }

    void pluginEndsTheLoopWithItsCode()
    {
        Installation inst({"Notestore"});
        QVERIFY(inst.ok());
        inst.env().insert("TW_FIXTURE_EXIT", "7");
        QProcess *p = inst.start();
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(15000)));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 7);
    }

    // However the loop ends, the modules are deleted, the last loaded first, while their log
    // lines still reach the log file, and the process ends normally with the loop's code.
    void modulesAreReleasedLastFirstAtExit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code");
        QTest::newRow("loop ends with 0") << "exit" << 0;
        QTest::newRow("loop ends with 7") << "exit" << 7;
        QTest::newRow("SIGTERM") << "term" << 0;
        QTest::newRow("SIGINT") << "int" << 0;
        QTest::newRow("SIGHUP (a session's end)") << "hup" << 0;
    }
    void modulesAreReleasedLastFirstAtExit()
    {
        QFETCH(QString, how);
        QFETCH(int, code);
        Installation inst;
        QVERIFY(inst.ok());
        if (how == "exit")
            inst.env().insert("TW_FIXTURE_EXIT", QString::number(code));
        QProcess *p = inst.start();
        if (how != "exit") {
            QVERIFY(inst.waitForJournal("Notestore loop"));
            QVERIFY(inst.waitForStartupLine());
            ::kill(pid_t(p->processId()), how == "term" ? SIGTERM : how == "hup" ? SIGHUP : SIGINT);
        }
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(15000)));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), code);
        QCOMPARE(inst.journal().filter(" deleted"),
                 (QStringList{"Notestore deleted", "Notedeck deleted", "Notelink deleted"}));
        const QStringList teardown = inst.logLines().filter("fixture teardown of ");
        QCOMPARE(teardown.size(), 3);
        // In load order: the model first, while the modules its last answers go to are there.
        QVERIFY2(teardown[0].endsWith("Notestore") && teardown[1].endsWith("Notedeck") && teardown[2].endsWith("Notelink"),
                 qPrintable(teardown.join('\n')));
    }

    // A session's end sends SIGTERM and then SIGHUP at once; an impatient user presses Ctrl+C
    // twice. A signal that comes while Corvane quits is logged and the teardown goes on to its
    // end: every module is released, in order, and the process ends with 0.
    void laterSignalsKeepTheTeardown_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("SIGTERM then SIGHUP at once") << int(SIGTERM) << int(SIGHUP) << 0;
        QTest::newRow("two SIGTERMs 50 ms apart") << int(SIGTERM) << int(SIGTERM) << 50;
        QTest::newRow("two SIGINTs 50 ms apart") << int(SIGINT) << int(SIGINT) << 50;
    }
    void laterSignalsKeepTheTeardown()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, gapMs);
        Installation inst;
        QVERIFY(inst.ok());
        inst.env().insert("TW_FIXTURE_TEARDOWN_MS", "1500");
        QProcess *p = inst.start();
        QVERIFY(inst.waitForJournal("Notestore loop"));
        QVERIFY(inst.waitForStartupLine());
        const pid_t pid = pid_t(p->processId());
        QCOMPARE(::kill(pid, first), 0);
        // The gap is the case itself, not a wait for something.
        if (gapMs > 0)
            QThread::msleep(static_cast<unsigned long>(gapMs));
        QCOMPARE(::kill(pid, second), 0);
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(15000)));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(inst.journal().filter(" deleted"),
                 (QStringList{"Notestore deleted", "Notedeck deleted", "Notelink deleted"}));
        const QStringList log = inst.logLines();
        QCOMPARE(log.filter("fixture teardown of ").size(), 3);
        QCOMPARE(log.filter(QString("%1: quitting").arg(signalName(first))).size(), 1);
        QCOMPARE(log.filter(QString("%1 while quitting: the teardown goes on").arg(signalName(second))).size(), 1);
    }

    // A teardown that overruns its bound (the model's teardown wait, here 1 ms, + the bridge's
    // 2 s + an IoT call on each of its three threads + the margin) is ended by Corvane's own
    // watchdog: by the signal that started it, or with the status of the exit() that did.
    void watchdogEndsAnOverrunTeardown_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("exit(1) inside the run") << "exit(1)";
    }
    void watchdogEndsAnOverrunTeardown()
    {
        QFETCH(QString, cause);
        Installation inst;
        QVERIFY(inst.ok());
        QFile config(inst.configDir() + "/appConfig.json");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{"Limits", QJsonObject{{"teardownWaitMs", 1}}}}).toJson());
        config.close();
        inst.env().insert("TW_FIXTURE_TEARDOWN_MS", "600000");
        const bool bSignal = cause == "SIGTERM";
        if (!bSignal)
            inst.env().insert("TW_FIXTURE_LIBEXIT", "loop:1");
        // Before the bound starts: from the signal, or from the start for the exit().
        QElapsedTimer sinceCause;
        sinceCause.start();
        QProcess *p = inst.start();
        QVERIFY(inst.waitForJournal("Notestore loop"));
        QVERIFY(inst.waitForStartupLine());
        if (bSignal) {
            sinceCause.start();
            QCOMPARE(::kill(pid_t(p->processId()), SIGTERM), 0);
        }
        QVERIFY(inst.waitForJournal("Notestore teardown for 600000 ms"));
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(25001 + 15000)));
        if (bSignal) {
            QCOMPARE(p->exitStatus(), QProcess::CrashExit);
            QCOMPARE(p->exitCode(), int(SIGTERM));
        } else {
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 1);
        }
        // Never before its bound.
        QVERIFY2(sinceCause.elapsed() >= 25001, qPrintable(QString::number(sinceCause.elapsed())));
        QVERIFY(inst.journal().filter(" deleted").isEmpty());
        QCOMPARE(inst.logLines().filter("teardown still running 25001 ms after " + cause + ": the process ends now").size(), 1);
    }

    // A library ends the process with exit() while Corvane runs: Qt's X11 platform does so from
    // the event loop when its display has gone. From the event loop, the modules are torn down
    // first, in order, as after a quit; on another thread, or once the teardown runs, the process
    // ends at once. Either way it ends with that status, its log lines written, and never
    // destroys its static objects under the modules (a preloaded hook would see it).
    void exitInsideTheRun_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("deleted");
        const QStringList all{"Notestore deleted", "Notedeck deleted", "Notelink deleted"};
        QTest::newRow("event loop") << "loop" << 1
                                    << "exit(1) called inside the run (Qt's X11 platform does so when its display has gone): "
                                       "the modules are torn down first" << all;
        QTest::newRow("another thread") << "thread" << 3
                                        << "exit(3) called on a thread other than the main thread: the process ends now"
                                        << QStringList{};
        QTest::newRow("teardown") << "teardown" << 4 << "exit(4) called during the teardown: the process ends now"
                                  << QStringList{};
    }
    void exitInsideTheRun()
    {
        QFETCH(QString, where);
        QFETCH(int, status);
        QFETCH(QString, logged);
        QFETCH(QStringList, deleted);
        Installation inst;
        QVERIFY(inst.ok());
        inst.env().insert("TW_FIXTURE_LIBEXIT", where + ":" + QString::number(status));
        const QString staticsGone = inst.path() + "/statics-destroyed";
        inst.env().insert("LD_PRELOAD", TW_EXITHOLD);
        inst.env().insert("ASAN_OPTIONS", inst.env().value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        inst.env().insert("TW_EXITHOLD_FILE", staticsGone);
        QProcess *p = inst.start();
        if (where == "teardown") {
            QVERIFY(inst.waitForJournal("Notestore loop"));
            QVERIFY(inst.waitForStartupLine());
            QCOMPARE(::kill(pid_t(p->processId()), SIGTERM), 0);
        }
        QVERIFY(p->waitForFinished(tw::testkit::scaledMs(15000)));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), status);
        QVERIFY(!QFile::exists(staticsGone));
        QCOMPARE(inst.journal().filter(" deleted"), deleted);
        const QStringList log = inst.logLines();
        QCOMPARE(log.filter(logged).size(), 1);
        if (where == "loop") {
            // Each module's teardown reached the log, in load order, after the exit() was logged.
            const QStringList teardown = log.filter(QRegularExpression("fixture teardown of |" + QRegularExpression::escape(logged)));
            QCOMPARE(teardown.size(), 4);
            QVERIFY2(teardown[1].endsWith("Notestore") && teardown[2].endsWith("Notedeck") && teardown[3].endsWith("Notelink"),
                     qPrintable(teardown.join('\n')));
        }
        if (where == "teardown")
            QVERIFY(inst.journal().contains("Notestore calls exit(4)"));
    }

    void updaterGetsOneBase64Argument_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("installed version") << "1.2.3.4";
        QTest::newRow("no registry value") << "";
    }
    void updaterGetsOneBase64Argument()
    {
        QFETCH(QString, version);
        Installation inst(QStringList{});
        QVERIFY(inst.ok());
        if (!version.isEmpty()) {
            qputenv("TARNWELL_REGISTRY_ROOT", QFile::encodeName(inst.path() + "/registry"));
            QVERIFY(tw::registry::writeString(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell",
                                              "CurrentVersion", version.toStdString()));
        }
        StubFarm farm;
        const QString updater = inst.appDir() + "/VeskSoftwareUpdate";
        QVERIFY(farm.install(updater, false));
        QProcess *p = inst.start();
        TW_TRY_COMPARE(readStubStarts(updater).size(), 1, 10000);
        const QStringList args = readStubStarts(updater).first().args;
        QCOMPARE(args.size(), 2);  // the program and one argument
        const QString arg = args[1];
        QVERIFY(QRegularExpression("^[A-Za-z0-9+/]+={0,2}$").match(arg).hasMatch());
        const QByteArray text = QByteArray::fromBase64(arg.toLatin1());

        const QString dir = inst.appDir();
        const QJsonObject property{{"versionInfoFilePath", dir + "/version.ini"}, {"appname", "Tarnwell"},
                                   {"apppath", dir}, {"regeditversion", version}, {"autoupdate", false},
                                   {"style", "3"}, {"colorType", "2"}, {"defaultColor", "#36c681"},
                                   {"hoverColor", "#36c681"}, {"disableColor", "#36c681"},
                                   {"btnDefaultColor", "#36c681"}, {"btnHoverColor", "#36c681"},
                                   {"btnDisableColor", "#36c681"}, {"backPicPath", dir + "/update_back_pic.png"}};
        const QJsonObject command{{"scenario", "ID_SCENARIO_UNKNOW"}, {"from", "ID_PC_VESKENTRANCE"},
                                  {"eventid", "ID_VESKENTRANCE_UPDATE_CMD"}, {"property", property}};
        QCOMPARE(text, QJsonDocument(command).toJson(QJsonDocument::Indented));
        QVERIFY(text.contains("\n    \"property\": {\n        \"appname\": \"Tarnwell\",\n"));
        QVERIFY(text.contains("\"autoupdate\": false,"));
        QCOMPARE(p->state(), QProcess::Running);
    }

    // The updater runs on its own: it leads a session of its own, so a Ctrl+C, a hang-up or a
    // kill of Corvane's process group ends Corvane and leaves an update in progress running.
    void updaterOutlivesSignalToCorvanesGroup_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("hang-up") << int(SIGHUP);
        QTest::newRow("kill -- -pgid") << int(SIGTERM);
    }
    void updaterOutlivesSignalToCorvanesGroup()
    {
        QFETCH(int, signal);
        Installation inst(QStringList{});
        QVERIFY(inst.ok());
        StubFarm farm;
        const QString updater = inst.appDir() + "/VeskSoftwareUpdate";
        QVERIFY(farm.install(updater, true));
        GroupLeaderProcess corvane;
        tw::testkit::ProcessOwner owner;
        owner.own(&corvane);
        owner.ownProgramsIn(inst.appDir());
        corvane.setProgram(inst.appDir() + "/Corvane");
        corvane.setProcessEnvironment(inst.env());
        corvane.setWorkingDirectory(inst.workDir());
        corvane.start();
        QVERIFY(corvane.waitForStarted(tw::testkit::scaledMs(5000)));
        const pid_t corvanePid = pid_t(corvane.processId());
        QCOMPARE(::getpgid(corvanePid), corvanePid);
        const pid_t corvaneSid = ::getsid(corvanePid);
        TW_TRY_COMPARE(readStubStarts(updater).size(), 1, 10000);
        const StubStart start = readStubStarts(updater).first();
        QCOMPARE(start.ppid, qint64(corvanePid));

        QCOMPARE(::kill(-corvanePid, signal), 0);
        QVERIFY(corvane.waitForFinished(tw::testkit::scaledMs(10000)));
        // One that the signal reached has ended by it, and never ends on its own.
        farm.releaseAll();
        TW_TRY_VERIFY(readStubEnds(updater).contains(start.pid), 10000);
        QCOMPARE(start.sid, start.pid);
        QCOMPARE(start.pgid, start.pid);
        QVERIFY(start.sid != qint64(corvaneSid));
    }

    void secondInstanceEndsAndAbandonedMutexIsTaken()
    {
        Installation inst({"Notestore"});
        QVERIFY(inst.ok());
        // An updater that stays must not keep the instance lock alive.
        StubFarm farm;
        QVERIFY(farm.install(inst.appDir() + "/VeskSoftwareUpdate", true));
        QProcess *first = inst.start();
        QVERIFY(inst.waitForJournal("Notestore loop"));

        QElapsedTimer t;
        t.start();
        QProcess *second = inst.start();
        QVERIFY(second->waitForFinished(tw::testkit::scaledMs(10000)));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 1);
        QVERIFY2(t.elapsed() < tw::testkit::scaledMs(5000), "the second instance must not block");
        QCOMPARE(inst.journal().filter("Notestore init").size(), 1);
        QCOMPARE(first->state(), QProcess::Running);

        first->kill();  // SIGKILL: the lock is abandoned
        QVERIFY(first->waitForFinished(tw::testkit::scaledMs(5000)));
        QFile::remove(inst.journalPath());
        QProcess *third = inst.start();
        QVERIFY(inst.waitForJournal("Notestore loop"));
        QTest::qWait(150);
        QCOMPARE(third->state(), QProcess::Running);
        farm.releaseAll();
    }

    void serviceStatesAllReachTheLoop_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        const QString head = "#!/bin/sh\necho \"$*\" >> \"$0.calls\"\ncase \"$1\" in\nis-system-running) echo running;;\n";
        QTest::newRow("running") << head + "show) printf 'LoadState=loaded\\nActiveState=active\\n';;\nstart) exit 1;;\nesac\n"
                                 << "QueryServiceStatusEx ok! SERVICE_RUNNING";
        QTest::newRow("started") << head + "show) printf 'LoadState=loaded\\nActiveState=inactive\\n';;\nstart) exit 0;;\nesac\n"
                                 << "";
        QTest::newRow("cannot start") << head + "show) printf 'LoadState=loaded\\nActiveState=inactive\\n';;\nstart) exit 1;;\nesac\n"
                                      << "StartService failure! Error = 1053 ";
        QTest::newRow("unknown service") << head + "show) printf 'LoadState=not-found\\n';;\nesac\n"
                                         << "OpenService failed!  Error = 1060 ";
        QTest::newRow("no manager") << QString() << "Open SC Manager failed! Error = 2 ";
    }
    void serviceStatesAllReachTheLoop()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        Installation inst({"Notestore"});
        QVERIFY(inst.ok());
        if (!script.isEmpty()) {
            QDir().mkpath(inst.path() + "/sbin");
            writeExecutable(inst.path() + "/sbin/systemctl", script.toUtf8());
            inst.env().insert("PATH", inst.path() + "/sbin:/usr/bin:/bin");
        }
        QProcess *p = inst.start();
        QVERIFY(inst.waitForJournal("Notestore loop"));
        QCOMPARE(p->state(), QProcess::Running);
        p->kill();
        p->waitForFinished(tw::testkit::scaledMs(3000));
        const QByteArray err = p->readAllStandardError();
        if (!text.isEmpty())
            QVERIFY2(err.contains(text.toUtf8()), err.constData());
        if (QTest::currentDataTag() == QLatin1String("started")) {
            QFile calls(inst.path() + "/sbin/systemctl.calls");
            QVERIFY(calls.open(QIODevice::ReadOnly));
            QVERIFY(calls.readAll().contains("start --no-ask-password -- VeskAppLoaderService.service"));
        }
    }
};

QTEST_GUILESS_MAIN(TstCorvane)
#include "tst_corvane.moc"
