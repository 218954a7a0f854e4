// hostkit-probe run as a person would on the test's 1920x1080 display: one JSON object on
// standard output holding every figure, the screenshot file, and figures that agree with
// the machine's own readings.
#include <QtTest>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <sys/statvfs.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// exitCode stays -1 when the process does not finish within 60 s or does not exit normally, so any
// comparison with a real code fails.
struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// program defaults to the built hostkit-probe; identityIsTheProcessorsOwn passes "unshare"
// instead, and args then become unshare's command line.
Run probe(const QStringList &args, const QString &program = QStringLiteral(TW_BIN_DIR "/hostkit-probe"))
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestGuiHostkitProbe : public QObject
{
    Q_OBJECT

private:
    Run m_withConnect; // one run with every option but the screenshot, read by each row

private slots:
    void initTestCase();
    void printsEveryFigure_data();
    void printsEveryFigure();
    void figuresAgreeWithTheMachine();
    void badArguments_data();
    void badArguments();
    void identityIsTheProcessorsOwn_data();
    void identityIsTheProcessorsOwn();
};

void TestGuiHostkitProbe::initTestCase()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Listening on port 0 gets a free port from the system, so the probe's --connect has a
    // listening peer on this machine and getNetInfoByConnect appears in the output.
    m_withConnect = probe({"--connect", QString("127.0.0.1:%1").arg(server.serverPort())});
}

void TestGuiHostkitProbe::printsEveryFigure_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type"); // QJsonValue::Type
    // The table fixes the JSON type of each key: getCpuUsage, getResolutionRatio and getScreenSize
    // are expected as strings, and getMemmaryUsedPercent and getDiskFree as numbers.
    for (const char *key : {"getCPUInfo", "getOsVersionInfo", "getDiskDriveSN", "getMainBoardModel", "getCpuUsage",
                            "getMacAddress", "getResolutionRatio", "getScreenSize", "platform", "path"})
        QTest::newRow(key) << key << int(QJsonValue::String);
    for (const char *key : {"getGraphicsCardType", "getIpByMac", "getLocalAddress"})
        QTest::newRow(key) << key << int(QJsonValue::Array);
    for (const char *key : {"getMemmary", "getDisk", "getDiskUsage", "getNetInfoByConnect", "getScreenshot"})
        QTest::newRow(key) << key << int(QJsonValue::Object);
    for (const char *key : {"getMemmaryUsedPercent", "getDiskFree"})
        QTest::newRow(key) << key << int(QJsonValue::Double);
}

void TestGuiHostkitProbe::printsEveryFigure()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    // Every row parses the same output, taken once in initTestCase, and each row checks the exit
    // status again.
    const Run &r = m_withConnect;
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + ": " + r.out.left(200)));
    QVERIFY(doc.isObject());
    // A key missing from the output reads as QJsonValue::Undefined, which matches no row's type,
    // so that row fails.
    QCOMPARE(int(doc.object().value(key).type()), type);
}

void TestGuiHostkitProbe::figuresAgreeWithTheMachine()
{
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.jpg");
    // --path points at the temporary folder so that its file system can be read here with statvfs;
    // --screenshot writes the file checked at the end.
    const Run r = probe({"--path", dir.path(), "--screenshot", shot});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The library's own line about graphics adapters went to standard error.
    QVERIFY(QString::fromUtf8(r.err).contains("块显卡"));

    // These values hold only on the test's X display; the probe keeps its platform because DISPLAY
    // is set.
    QCOMPARE(o.value("platform").toString(), QString("xcb"));
    QCOMPARE(o.value("getResolutionRatio").toString(), QString("1920*1080"));

    QFile meminfo("/proc/meminfo");
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    // The first line of /proc/meminfo is "MemTotal: N kB"; simplified and split on spaces, field 1
    // is N, which must equal the Total field of getMemmary.
    const QByteArray total = meminfo.readLine().simplified().split(' ').value(1);
    QCOMPARE(qint64(o.value("getMemmary").toObject().value("Total").toDouble()), total.toLongLong());

    struct statvfs st {};
    QCOMPARE(statvfs(dir.path().toLocal8Bit().constData(), &st), 0);
    // Total bytes are f_blocks times f_frsize, shifted right by 30 to whole GiB, rounding down:
    // 53687091200 bytes gives 50. getDisk key 0 holds this as a number, and getDiskUsage Total
    // holds it as text.
    QCOMPARE(o.value("getDisk").toObject().value("0").toInt(), int((quint64(st.f_blocks) * st.f_frsize) >> 30));
    QCOMPARE(o.value("getDiskUsage").toObject().value("Total").toString(),
             QString::number((quint64(st.f_blocks) * st.f_frsize) >> 30));

    QImageReader reader(shot);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // The file is 1280x720 although the display is 1920x1080.
    QCOMPARE(reader.size(), QSize(1280, 720));
    // The byte count in the JSON must equal the size of the file written, tying the reported
    // figure to the --screenshot output.
    QCOMPARE(o.value("getScreenshot").toObject().value("bytes").toInt(), int(QFileInfo(shot).size()));
}

void TestGuiHostkitProbe::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // "localhost" lacks a colon and port 0 is out of range, so both end with 2 before any figure;
    // the missing folder makes the open fail, which gives 1.
    QTest::newRow("connect without port") << QStringList{"--connect", "localhost"} << 2;
    QTest::newRow("connect with port 0") << QStringList{"--connect", "localhost:0"} << 2;
    QTest::newRow("screenshot into a missing folder") << QStringList{"--screenshot", "/no/such/folder/x.jpg"} << 1;
}

void TestGuiHostkitProbe::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = probe(args);
    QCOMPARE(r.exitCode, exitCode);
    // Every refusal names the program on standard error with the "hostkit-probe:" prefix.
    QVERIFY(r.err.contains("hostkit-probe:"));
}

void TestGuiHostkitProbe::identityIsTheProcessorsOwn_data()
{
    QTest::addColumn<QString>("hidden"); // a flag left out of the processor list the probe sees
    QTest::newRow("the machine as it is") << QString();
    QTest::newRow("the kernel hides mtrr") << "mtrr";
    QTest::newRow("the kernel hides sep") << "sep";
}

void TestGuiHostkitProbe::identityIsTheProcessorsOwn()
{
#if defined(__x86_64__) || defined(__i386__)
    QFETCH(QString, hidden);
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    QVERIFY(__get_cpuid(1, &eax, &ebx, &ecx, &edx));
    // CPUID leaf 1 gives the version information in EAX and the feature bits in EDX; they are
    // printed as 16 hex digits with EDX first, so EDX 0xBFEBFBFF and EAX 0x000906EA give
    // "BFEBFBFF000906EA".
    const QString own = QString::asprintf("%08X%08X", edx, eax);

    Run r;
    if (hidden.isEmpty()) {
        r = probe({});
    } else {
        // The probe in a mount namespace of its own, where /proc/cpuinfo lacks one flag that
        // the processor reports, as a kernel that hides it shows it.
        QFile real("/proc/cpuinfo");
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(real.readAll());
        // Group 1 is the flags line up to the space before the flag, and group 2 is the space or
        // line end after it, so only a whole flag matches. With hidden "sep", "flags : fpu sep
        // mtrr" becomes "flags : fpu mtrr".
        const QRegularExpression flag("^(flags\\s*:.*) " + hidden + "( |$)", QRegularExpression::MultilineOption);
        if (!text.contains(flag))
            QSKIP("this processor list has no such flag");
        QString edited = text;
        while (edited.contains(flag))
            edited.replace(flag, "\\1\\2");
        QTemporaryDir dir;
        QFile fake(dir.filePath("cpuinfo"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write(edited.toUtf8());
        fake.close();
        // A trial unshare shows whether this user may create a mount namespace; where it cannot,
        // the row is skipped, not failed.
        if (QProcess::execute("unshare", {"-m", "true"}) != 0)
            QSKIP("no mount namespace for this test");
        // Inside the new namespace, sh bind-mounts the edited file over /proc/cpuinfo, where only
        // that namespace sees it, then exec replaces sh with the probe, so its output and status
        // are the ones read. "sh" fills $0, and $1 and $2 are the file and the probe.
        r = probe({"-m", "sh", "-c", "mount --bind \"$1\" /proc/cpuinfo && exec \"$2\"", "sh", fake.fileName(),
                   TW_BIN_DIR "/hostkit-probe"},
                  "unshare");
    }
    QCOMPARE(r.exitCode, 0);
    const QString identity = QJsonDocument::fromJson(r.out).object().value("getDiskDriveSN").toString();
    // The identity must end with the processor's own signature whether or not /proc/cpuinfo lists
    // every flag.
    QVERIFY2(identity.endsWith("$" + own), qPrintable(identity + " vs " + own));
#else
    QSKIP("the processor's own identification is read on x86 only");
#endif
}

QTEST_GUILESS_MAIN(TestGuiHostkitProbe)
#include "tst_gui_hostkit_probe.moc"
