// The two commands a newcomer runs, before anything is built: the install step against a
// stand-in package manager (dpkg-query, apt-get and sudo as small programs first on PATH, the
// only other programs being bash, env, dirname, id and cat), as root and as an unprivileged user,
// and the arguments answered before the install step; and the end of the test step, with a
// stand-in ctest.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <testkit/Waits.h>

namespace {
const QString kSource = QStringLiteral(TW_SOURCE_DIR);

// code is -1 when the command timed out or did not exit normally; record holds the non-empty lines
// that the fake apt-get, sudo and ctest appended.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
    QStringList record;
};

// Marks the file owner rwx, group and others rx, so the fakes can also run as an unprivileged
// user.
bool writeProgram(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Keeps the source's permissions and adds read and execute for others, for runs as "nobody"; fails
// if the target already exists.
bool copyExecutable(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::permissions(from) | QFile::ReadOther | QFile::ExeOther);
}

// A copy of scripts/ in a folder every user can read, the stand-ins, and a record file
// every user can write.
class Sandbox
{
public:
    // withSudo decides whether a fake sudo exists at all; PATH holds only fake/ and base/, so
    // without it the scripts find no sudo.
    bool setUp(bool withSudo)
    {
        if (!m_dir.isValid())
            return false;
        const QString root = m_dir.path();
        // In QFileDevice's hex layout, 0x7755 gives owner and user rwx and group and others rx;
        // QTemporaryDir creates the folder owner-only, which "nobody" could not enter.
        QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
        for (const char *rel : {"scripts/run", "scripts/test", "scripts/lib/setup.sh", "scripts/lib/leftovers.sh"})
            if (!copyExecutable(kSource + "/" + rel, root + "/tree/" + rel))
                return false;
        QDir().mkpath(root + "/fake");
        QDir().mkpath(root + "/base");
        // Only these real programs are linked into base/, so any other command a script calls ends
        // in "command not found", which installStep rejects.
        for (const char *tool : {"bash", "env", "dirname", "id", "cat"}) {
            const QString real = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            if (real.isEmpty() || !QFile::link(real, root + "/base/" + tool))
                return false;
        }
        QFile record(recordPath());
        if (!record.open(QIODevice::WriteOnly))
            return false;
        record.close();
        // 0x6666 gives read and write to all, so fakes running as "nobody" can append to the
        // record.
        QFile::setPermissions(recordPath(), QFileDevice::Permissions(0x6666));

        // dpkg-query -W -f=FORMAT PACKAGE: unknown packages end with status 1, removed ones
        // (configuration files left) answer "rc", all others "ii".
        bool ok = writeProgram(root + "/fake/dpkg-query", R"(#!/bin/sh
for pkg; do :; done
case " $TW_FAKE_MISSING " in *" $pkg "*) echo "dpkg-query: no packages found matching $pkg" >&2; exit 1 ;; esac
case " $TW_FAKE_REMOVED " in *" $pkg "*) printf 'rc '; exit 0 ;; esac
printf 'ii '
)");
        // Records its arguments and the DEBIAN_FRONTEND it saw, e.g. "apt-get update
        // -qq|frontend=" when unset, and exits 100 when its first argument equals
        // TW_FAKE_APT_FAIL.
        ok = ok && writeProgram(root + "/fake/apt-get", R"(#!/bin/sh
echo "apt-get $*|frontend=${DEBIAN_FRONTEND:-}" >>"$TW_FAKE_RECORD"
if [ "$1" = "$TW_FAKE_APT_FAIL" ]; then echo "E: stand-in failure" >&2; exit 100; fi
exit 0
)");
        // Like the real one it starts the command with a fresh environment.
        if (withSudo)
            ok = ok && writeProgram(root + "/fake/sudo", R"(#!/bin/sh
echo "sudo $*" >>"$TW_FAKE_RECORD"
if [ -n "$TW_FAKE_SUDO_FAIL" ]; then echo "sudo: a password is required" >&2; exit 1; fi
exec /usr/bin/env -i PATH="$PATH" TW_FAKE_RECORD="$TW_FAKE_RECORD" TW_FAKE_APT_FAIL="$TW_FAKE_APT_FAIL" "$@"
)");
        return ok;
    }

    QString recordPath() const { return m_dir.path() + "/record"; }
    QString path() const { return m_dir.path(); }

    // A further real program on the commands' PATH.
    bool addTool(const char *tool)
    {
        // QFile::link refuses to replace an existing entry, so each tool can be added once per
        // sandbox.
        const QString real = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        return !real.isEmpty() && QFile::link(real, m_dir.path() + "/base/" + tool);
    }

    // The test step's stand-ins: a build that does nothing, the wrapper from the real build, and
    // a ctest that ends with $TW_FAKE_CTEST_EXIT and, with $TW_FAKE_LEAVE set, leaves the
    // program there running the way a launcher does (its parent ends at once) and deletes its
    // folder, as a test's temporary folder goes.
    bool setUpTestStep()
    {
        bool ok = true;
        for (const char *tool : {"nproc", "rm"})
            ok = ok && addTool(tool);
        // The real tw-subreaper of this build is linked under the sandbox's build/bin, the folder
        // leftoversEnded names in TW_BUILD.
        ok = ok && QDir().mkpath(m_dir.path() + "/build/bin")
            && QFile::link(QStringLiteral(TW_BIN_DIR "/tw-subreaper"), m_dir.path() + "/build/bin/tw-subreaper");
        // A cmake that succeeds at once, so the build part of the test step passes without
        // building anything.
        ok = ok && writeProgram(m_dir.path() + "/fake/cmake", "#!/bin/sh\nexit 0\n");
        // The waiting loop compares /proc cmdline with its NUL separators gone, so it ends once
        // the copied program runs with argument 300; removing the folder afterwards makes its
        // executable show as deleted.
        ok = ok && writeProgram(m_dir.path() + "/fake/ctest", R"SH(#!/bin/sh
echo "ctest $*" >>"$TW_FAKE_RECORD"
if [ -n "$TW_FAKE_LEAVE" ]; then
  ( TW_TEST_NAME=tst_leaky "$TW_FAKE_LEAVE/Corvane" 300 </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "left $pid" >>"$TW_FAKE_RECORD"
    until [ "$(cat /proc/$pid/cmdline 2>/dev/null)" = "$TW_FAKE_LEAVE/Corvane300" ]; do :; done )
  rm -rf "$TW_FAKE_LEAVE"
fi
exit "${TW_FAKE_CTEST_EXIT:-0}"
)SH");
        return ok;
    }

    // The environment is built from scratch, not inherited: PATH is fake/ then base/, HOME and
    // working folder are the sandbox, and vars may override any entry; after 60 s the command is
    // killed and code stays -1.
    Outcome run(const QString &command, const QStringList &args, bool asUser,
                const QMap<QString, QString> &vars)
    {
        QProcessEnvironment env;
        env.insert("PATH", m_dir.path() + "/fake:" + m_dir.path() + "/base");
        env.insert("HOME", m_dir.path());
        env.insert("LANG", "C.UTF-8");
        env.insert("TW_FAKE_RECORD", recordPath());
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());

        QString program = m_dir.path() + "/tree/scripts/" + command;
        QStringList arguments = args;
        // Under root with asUser, runs the command through setpriv as "nobody" (uid and gid 65534
        // if there is no such entry) with no supplementary groups; otherwise it runs as the
        // current user.
        if (asUser && ::geteuid() == 0) {
            const passwd *pw = ::getpwnam("nobody");
            const QString uid = QString::number(pw ? pw->pw_uid : 65534);
            const QString gid = QString::number(pw ? pw->pw_gid : 65534);
            arguments = QStringList{"--reuid=" + uid, "--regid=" + gid, "--clear-groups", "--", program} + args;
            // setpriv is looked up on the test's own PATH, not the sandbox's.
            program = QStandardPaths::findExecutable("setpriv");
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, arguments);
        Outcome o;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return o;
        }
        // -1 for a crash or signal, so it never matches an expected exit code.
        o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = QString::fromUtf8(p.readAllStandardOutput());
        o.err = QString::fromUtf8(p.readAllStandardError());
        QFile record(recordPath());
        if (record.open(QIODevice::ReadOnly))
            o.record = QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
        return o;
    }

private:
    // Removed with everything in it when the Sandbox is destroyed.
    QTemporaryDir m_dir{QDir::tempPath() + "/tw-install.XXXXXX"};
};

// Collects exit code, both streams and the record lines into one failure message.
QString describe(const Outcome &o)
{
    return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3--- apt record\n%4")
        .arg(QString::number(o.code), o.out, o.err, o.record.join('\n'));
}
} // namespace

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void installStep_data();
    void installStep();
    void arguments_data();
    void arguments();
    void leftoversEnded_data();
    void leftoversEnded();
};

// missing and removed are space-separated package lists for the fake dpkg-query; aptFail names the
// apt-get subcommand that fails; record lists the exact record lines expected, in order.
void TestScripts::installStep_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QString>("sudo"); // "none", "works" or "fails"
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("aptFail");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("said"); // fragments of stdout + stderr

    // update runs with DEBIAN_FRONTEND unset and install with noninteractive, so the "|frontend="
    // suffix tells the calls apart; byHand is the command the user is told to run themselves.
    const QString update = "apt-get update -qq|frontend=";
    const QString install = "apt-get install -y -qq --no-install-recommends %1|frontend=noninteractive";
    const QString byHand = "apt-get install --no-install-recommends xauth trayer";
    // Each row is made for both commands, named like "run: everything installed".
    for (const QString command : {"run", "test"}) {
        const QByteArray c = command.toUtf8() + ": ";
        QTest::newRow(c + "everything installed") << command << false << "none" << "" << "" << "" << 0
                                                  << QStringList() << QStringList();
        QTest::newRow(c + "root installs what is missing")
            << command << false << "none" << "xauth trayer" << "" << "" << 0
            << QStringList{update, install.arg("xauth trayer")}
            << QStringList{"Installing Debian packages: xauth trayer"};
        // A package answering "rc" is reinstalled like an unknown one.
        QTest::newRow(c + "a removed package counts as missing")
            << command << false << "none" << "" << "fontconfig" << "" << 0
            << QStringList{update, install.arg("fontconfig")}
            << QStringList{"Installing Debian packages: fontconfig"};
        QTest::newRow(c + "installation fails") << command << false << "none" << "xauth trayer" << "" << "install" << 1
                                                << QStringList{update, install.arg("xauth trayer")}
                                                << QStringList{"installing the Debian packages failed", byHand};
        // update fails, so install never runs and only the update line is recorded.
        QTest::newRow(c + "package lists cannot be updated")
            << command << false << "none" << "xauth trayer" << "" << "update" << 1 << QStringList{update}
            << QStringList{"installing the Debian packages failed", byHand};
        // Under sudo each call is recorded twice, first by sudo and then by apt-get; the install
        // passes DEBIAN_FRONTEND through env because the fake sudo clears the environment.
        QTest::newRow(c + "user installs through sudo")
            << command << true << "works" << "xauth trayer" << "" << "" << 0
            << QStringList{"sudo apt-get update -qq", update,
                           "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xauth trayer",
                           install.arg("xauth trayer")}
            << QStringList{"Installing Debian packages: xauth trayer"};
        QTest::newRow(c + "user without sudo") << command << true << "none" << "xauth trayer" << "" << "" << 1
                                               << QStringList()
                                               << QStringList{"not root and has no sudo", "xauth trayer", byHand};
        // sudo records itself before refusing, so only the first sudo line appears.
        QTest::newRow(c + "user whose sudo is refused")
            << command << true << "fails" << "xauth trayer" << "" << "" << 1
            << QStringList{"sudo apt-get update -qq"}
            << QStringList{"a password is required", "installing the Debian packages failed", byHand};
    }
}

// Successful cases stop after the install step (TW_INSTALL_ONLY); failing ones run the
// commands as a person does: with no cmake on PATH, going on to the build would show.
void TestScripts::installStep()
{
    QFETCH(QString, command);
    QFETCH(bool, asUser);
    QFETCH(QString, sudo);
    QFETCH(QString, missing);
    QFETCH(QString, removed);
    QFETCH(QString, aptFail);
    QFETCH(int, exitCode);
    QFETCH(QStringList, record);
    QFETCH(QStringList, said);
    // When not root, the user rows still run, as the current user, since run() switches to
    // "nobody" only under root.
    if (!asUser && ::geteuid() != 0)
        QSKIP("the root cases need root");

    Sandbox box;
    QVERIFY(box.setUp(sudo != "none"));
    QMap<QString, QString> vars{{"TW_FAKE_MISSING", missing}, {"TW_FAKE_REMOVED", removed},
                                {"TW_FAKE_APT_FAIL", aptFail}};
    if (sudo == "fails")
        vars.insert("TW_FAKE_SUDO_FAIL", "1");
    // Set only for rows expected to succeed.
    if (exitCode == 0)
        vars.insert("TW_INSTALL_ONLY", "1");
    const Outcome o = box.run(command, {}, asUser, vars);
    const QString all = o.out + o.err;

    QVERIFY2(o.code == exitCode, qPrintable(describe(o)));
    QVERIFY2(o.record == record, qPrintable(describe(o)));
    for (const QString &s : said)
        QVERIFY2(all.contains(s), qPrintable("expected \"" + s + "\"\n" + describe(o)));
    QVERIFY2(!all.contains("command not found"), qPrintable(describe(o)));
    // Every failing run must print an "error:" line on stderr.
    if (exitCode != 0)
        QVERIFY2(o.err.contains("error:"), qPrintable(describe(o)));
    if (missing.isEmpty() && removed.isEmpty())
        QVERIFY2(!all.contains("Installing"), qPrintable(describe(o)));
}

void TestScripts::arguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    QTest::newRow("test --help") << "test" << QStringList{"--help"} << 0 << "scripts/test [--sanitize] [ctest arguments...]";
    QTest::newRow("run --help") << "run" << QStringList{"--help"} << 0 << "scripts/run [--profile DIR]";
    QTest::newRow("run --profile without a folder") << "run" << QStringList{"--profile"} << 2
                                                    << "--profile needs a folder";
    QTest::newRow("run --profile with an empty folder") << "run" << QStringList{"--profile", ""} << 2
                                                        << "--profile needs a folder";
    QTest::newRow("run with an unknown option") << "run" << QStringList{"--colour"} << 2
                                                << "unknown option: --colour";
}

// Answered before the install step: a package reported missing would be installed otherwise.
void TestScripts::arguments()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    Sandbox box;
    QVERIFY(box.setUp(false));
    // cmake is reported missing: if the arguments were checked after the install step, apt-get
    // would appear in the record and "Installing" would be printed.
    const Outcome o = box.run(command, args, false, {{"TW_FAKE_MISSING", "cmake"}, {"TW_INSTALL_ONLY", "1"}});
    QVERIFY2(o.code == exitCode, qPrintable(describe(o)));
    QVERIFY2((o.out + o.err).contains(said), qPrintable(describe(o)));
    QVERIFY2(o.record.isEmpty(), qPrintable(describe(o)));
    QVERIFY2(!o.out.contains("Installing"), qPrintable(describe(o)));
}

void TestScripts::leftoversEnded_data()
{
    QTest::addColumn<bool>("leave");
    QTest::addColumn<int>("ctestExit");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("nothing left") << false << 0 << 0;
    // A program left running turns a passing run into exit 1, while a failing ctest's own code 8
    // is kept.
    QTest::newRow("a test leaves a program running") << true << 0 << 1;
    QTest::newRow("failing tests leave a program running") << true << 8 << 8;
    QTest::newRow("failing tests leave nothing") << false << 8 << 8;
}

// The end of scripts/test: what the tests left running is named, ended and fails the run; a
// process of the same program file started outside the run stays.
void TestScripts::leftoversEnded()
{
    QFETCH(bool, leave);
    QFETCH(int, ctestExit);
    QFETCH(int, exitCode);

    Sandbox box;
    QVERIFY(box.setUp(false));
    QVERIFY(box.setUpTestStep());
    // Two folders with identical copies of sleep named Corvane: one that the fake ctest leaves
    // running, one started by the test outside the run.
    const QString left = box.path() + "/tw-test.leaky";
    const QString outside = box.path() + "/elsewhere";
    for (const QString &dir : {left, outside})
        QVERIFY(QDir().mkpath(dir) && copyExecutable(QStandardPaths::findExecutable("sleep"), dir + "/Corvane"));
    QProcess unrelated;
    unrelated.start(outside + "/Corvane", {"300"});
    QVERIFY(unrelated.waitForStarted());

    // Relative to where the command starts (the sandbox), which it leaves for the build folder.
    QMap<QString, QString> vars{{"TW_BUILD", "build"},
                                {"TW_FAKE_CTEST_EXIT", QString::number(ctestExit)}};
    if (leave)
        vars.insert("TW_FAKE_LEAVE", left);
    const Outcome o = box.run("test", {"-R", "leaky"}, false, vars);

    QVERIFY2(o.code == exitCode, qPrintable(describe(o)));
    // ctest is called with --output-on-failure and a job count, and the caller's arguments come
    // last.
    QVERIFY2(!o.record.isEmpty() && o.record.first().startsWith("ctest --output-on-failure -j "), qPrintable(describe(o)));
    QVERIFY2(o.record.first().endsWith(" -R leaky"), qPrintable(describe(o)));
    if (leave) {
        QCOMPARE(o.record.size(), 2);
        QVERIFY(o.record[1].startsWith("left "));
        // The pid follows the five characters "left ".
        const pid_t pid = pid_t(o.record[1].mid(5).toInt());
        // e.g. pid 4242 expects "4242 <left>/Corvane (deleted) (test tst_leaky): <left>/Corvane
        // 300", with the test name taken from TW_TEST_NAME.
        const QString named = QStringLiteral("%1 %2/Corvane (deleted) (test tst_leaky): %2/Corvane 300").arg(pid).arg(left);
        QVERIFY2(o.err.contains("still ran at its end"), qPrintable(describe(o)));
        QVERIFY2(o.err.contains(named), qPrintable("expected \"" + named + "\"\n" + describe(o)));
        // Signal 0 only tests whether the process exists; the left program must be gone within 5
        // s.
        TW_TRY_VERIFY2(::kill(pid, 0) != 0, "the program left behind still runs", 5000);
    } else {
        QCOMPARE(o.record.size(), 1);
        QVERIFY2(!o.err.contains("still ran"), qPrintable(describe(o)));
    }
    // The same program file started outside the run must still be running.
    QCOMPARE(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
