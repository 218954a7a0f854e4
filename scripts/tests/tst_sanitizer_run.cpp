// The sanitizer run's options (scripts/test --sanitize), as its programs inherit them: the leak
// check at exit must survive a program whose threads hold dynamic thread-local storage at any
// address, and must still find a real leak. The stand-in program is sanitizer_tls_threads.
#include <testkit/Waits.h>

#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {
const QString kThreads = QStringLiteral(TW_TLS_THREADS);
const QString kBlock = QStringLiteral(TW_TLS_BLOCK);

// The run's options with the reports sent to a folder of this test's own: testenv fails the
// test for any report in its folder, and here the reports are what is looked at.
QProcessEnvironment runEnvironment(const QString &reportDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        const QString options = env.value(QLatin1String(name));
        env.insert(QLatin1String(name), (options.isEmpty() ? QString() : options + QLatin1Char(':'))
                                            + QStringLiteral("log_path=") + reportDir + QStringLiteral("/report"));
    }
    return env;
}

QString reports(const QString &dir)
{
    QString text;
    const QDir d(dir);
    for (const QString &name : d.entryList(QStringList{QStringLiteral("report.*")}, QDir::Files)) {
        QFile f(d.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}
} // namespace

class TestSanitizerRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leakCheckWithDynamicThreadStorage_data();
    void leakCheckWithDynamicThreadStorage();
};

void TestSanitizerRun::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("ASAN_OPTIONS"))
        QFAIL("ASAN_OPTIONS is not set: run through scripts/test --sanitize");
}

void TestSanitizerRun::leakCheckWithDynamicThreadStorage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("leakReported");

    // Every thread keeps a heap block only in its dynamic thread-local storage: that is no leak,
    // and the check must get through all of them to say so.
    QTest::newRow("blocks held in thread storage") << "keep" << false;
    // The same threads, and one block that nothing points at.
    QTest::newRow("a real leak beside them") << "leak" << true;
}

void TestSanitizerRun::leakCheckWithDynamicThreadStorage()
{
    QFETCH(QString, mode);
    QFETCH(bool, leakReported);

    QTemporaryDir reportDir;
    QVERIFY(reportDir.isValid());
    QProcess p;
    p.setProcessEnvironment(runEnvironment(reportDir.path()));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kThreads, QStringList{kBlock, mode});
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    QVERIFY2(p.waitForFinished(tw::testkit::scaledMs(120000)), "the stand-in did not end");
    const QString output = QString::fromUtf8(p.readAll());
    const QString report = reports(reportDir.path());
    const QString what = QStringLiteral("exit %1\n--- output\n%2\n--- reports\n%3")
                             .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                             .arg(output, report);

    QVERIFY2(output.contains(QLatin1String("arranged after")), qPrintable(what));
    QVERIFY2(!report.contains(QLatin1String("Tracer caught signal")), qPrintable(what));
    QVERIFY2(!report.contains(QLatin1String("fatal error")), qPrintable(what));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    if (leakReported) {
        QVERIFY2(report.contains(QLatin1String("detected memory leaks")), qPrintable(what));
        QVERIFY2(report.contains(QLatin1String("48 byte(s) leaked in 1 allocation(s)")), qPrintable(what));
        QVERIFY2(!report.contains(QLatin1String("64 byte(s)")), qPrintable(what));
    } else {
        QVERIFY2(report.isEmpty(), qPrintable(what));
        QCOMPARE(p.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestSanitizerRun)
#include "tst_sanitizer_run.moc"
