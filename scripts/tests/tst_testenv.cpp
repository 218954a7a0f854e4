// scripts/lib/testenv, which every test runs through: whatever a test program leaves running is
// ended once the program has ended, however it ended, so ctest, reading the test's output through
// a pipe until its end, never waits on a leftover; each is named and fails the test. The stand-in
// test program is testenv_leaver.
#include <testkit/Waits.h>
#include <tw/process.h>

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <signal.h>

namespace {
const QString kTestenv = QStringLiteral(TW_SOURCE_DIR "/scripts/lib/testenv");
const QString kLeaver = QStringLiteral(TW_LEAVER);

struct Outcome {
    bool ended = false;
    int code = -1;
    QString output; // standard output and error, as ctest reads them
    pid_t left = 0;
};

// Runs testenv the way ctest does: its output read through a pipe until every writer has closed
// it, so the run ends only once nothing holds the test's output any more. A run that does not end
// within the bound is ended here, the process it left included.
Outcome runTestenv(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{"-c", R"("$@" 2>&1 | cat; exit "${PIPESTATUS[0]}")", "bash",
                                                kTestenv} + args.mid(0, 1) + QStringList{program} + args.mid(1));
    Outcome o;
    o.ended = p.waitForStarted() && p.waitForFinished(tw::testkit::scaledMs(60000));
    o.output = QString::fromUtf8(p.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^left (\\d+)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(o.output);
    if (m.hasMatch())
        o.left = pid_t(m.captured(1).toInt());
    if (!o.ended) {
        if (o.left > 0)
            ::kill(o.left, SIGKILL);
        p.kill();
        p.waitForFinished();
        return o;
    }
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return o;
}

QString describe(const Outcome &o)
{
    return QStringLiteral("ended %1, exit %2\n--- output\n%3").arg(o.ended).arg(o.code).arg(o.output);
}
} // namespace

class TestTestenv : public QObject
{
    Q_OBJECT

private slots:
    void leftoversEnded_data();
    void leftoversEnded();
    void reaperMissing();
};

void TestTestenv::leftoversEnded_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("exitCode"); // -1: any but 0 (a sanitized program's abort ends with 1)

    QTest::newRow("aborts, a child holds its output") << "plain" << "abort" << "child" << -1;
    QTest::newRow("passes, a child of its own session ignores SIGTERM") << "plain" << "pass" << "session" << 1;
    QTest::newRow("fails, a daemon left") << "plain" << "fail" << "daemon" << 3;
    QTest::newRow("killed, a child left") << "plain" << "killed" << "child" << 128 + SIGKILL;
    QTest::newRow("passes, nothing left") << "plain" << "pass" << "nothing" << 0;
    QTest::newRow("fails, nothing left") << "plain" << "fail" << "nothing" << 3;
    // The virtual display is testenv's own, not the test's.
    QTest::newRow("gui: passes, nothing left") << "gui" << "pass" << "nothing" << 0;
    QTest::newRow("gui: aborts, a child holds its output") << "gui" << "abort" << "child" << -1;
}

void TestTestenv::leftoversEnded()
{
    QFETCH(QString, mode);
    QFETCH(QString, end);
    QFETCH(QString, leave);
    QFETCH(int, exitCode);

    const Outcome o = runTestenv(kLeaver, {mode, end, leave});
    QVERIFY2(o.ended, qPrintable("testenv did not end: its output is still held\n" + describe(o)));
    if (exitCode < 0)
        QVERIFY2(o.code > 0, qPrintable(describe(o)));
    else
        QVERIFY2(o.code == exitCode, qPrintable(describe(o)));
    if (leave == "nothing") {
        QVERIFY2(!o.output.contains("still ran"), qPrintable(describe(o)));
        return;
    }
    QVERIFY2(o.left > 0, qPrintable(describe(o)));
    const QString named = QStringLiteral("%1 %2 (test testenv_leaver): %2 hold ").arg(o.left).arg(kLeaver);
    QVERIFY2(o.output.contains("1 process(es) started by this test still ran at its end"), qPrintable(describe(o)));
    QVERIFY2(o.output.contains(named), qPrintable("expected \"" + named + "\"\n" + describe(o)));
    QVERIFY2(!tw::process::isAlive(o.left), qPrintable(describe(o)));
}

// Without the build's tw-subreaper the test does not run unguarded: testenv says what is missing.
void TestTestenv::reaperMissing()
{
    QTemporaryDir dir(QDir::tempPath() + "/tw-testenv.XXXXXX");
    QVERIFY(dir.isValid());
    const QString copy = dir.path() + "/testenv_leaver";
    QVERIFY(QFile::copy(kLeaver, copy));
    const Outcome o = runTestenv(copy, {"plain", "pass", "child"});
    QVERIFY2(o.ended, qPrintable(describe(o)));
    QVERIFY2(o.code == 1, qPrintable(describe(o)));
    QVERIFY2(o.output.contains("testenv: no bin/tw-subreaper in any folder above " + copy), qPrintable(describe(o)));
    QVERIFY2(o.left == 0, qPrintable(describe(o)));
}

QTEST_GUILESS_MAIN(TestTestenv)
#include "tst_testenv.moc"
