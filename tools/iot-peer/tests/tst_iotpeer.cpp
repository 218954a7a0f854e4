// iot-peer as a person types it: every mistake gets its words and its exit code, and a
// service that cannot be reached is told apart from one that refuses.
#include <QtTest>

#include "IotcoredProcess.h"

class TestIotPeer : public QObject
{
    Q_OBJECT

private slots:
    void mistakesAreNamed_data();
    void mistakesAreNamed();
};

// Each row gives the arguments, whether the IoT core service is started first, the exit code
// expected and text fragments that must all appear in the output. The rows use 2 for usage
// mistakes, 1 for an unknown option, 3 for an unreachable service, 4 for a refusal and 0 for
// success.
void TestIotPeer::mistakesAreNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("serviceRuns");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");

    // The socket path is read once so that the unreachable-service rows can expect the exact path
    // inside the message.
    const QString socket = IotcoredProcess::socketPath();
    QTest::newRow("no arguments") << QStringList() << true << 2
                                  << QStringList{"nothing to do", "Usage: ", "--channel <channel>"};
    QTest::newRow("--count not a number") << QStringList{"--channel", "a", "--count", "two"} << true << 2
                                          << QStringList{"--count needs a whole number from 0 to", "\"two\""};
    QTest::newRow("--count negative") << QStringList{"--channel", "a", "--count", "-1"} << true << 2
                                      << QStringList{"--count needs a whole number", "\"-1\""};
    QTest::newRow("--timeout zero") << QStringList{"--channel", "a", "--timeout", "0"} << true << 2
                                    << QStringList{"--timeout needs a whole number from 1 to", "\"0\""};
    QTest::newRow("--timeout too large") << QStringList{"--channel", "a", "--timeout", "99999999999"} << true << 2
                                         << QStringList{"--timeout needs a whole number", "\"99999999999\""};
    QTest::newRow("--retry not a number") << QStringList{"--target", "t", "--send", "x", "--retry", "soon"} << true << 2
                                          << QStringList{"--retry needs a whole number from 0 to", "\"soon\""};
    QTest::newRow("sending without a target") << QStringList{"--send", "hello"} << true << 2
                                              << QStringList{"sending needs --target"};
    QTest::newRow("unreadable file to send")
        << QStringList{"--target", "t", "--send-file", "/nonexistent/lesson.json"} << true << 2
        << QStringList{"cannot read /nonexistent/lesson.json"};
    // An unknown option ends with exit code 1, unlike the other command-line mistakes, which end
    // with 2.
    QTest::newRow("unknown option") << QStringList{"--chanel", "a"} << true << 1
                                    << QStringList{"Unknown option 'chanel'"};
    QTest::newRow("service not running") << QStringList{"--channel", "a", "--count", "1"} << false << 3
                                         << QStringList{"cannot reach the IoT core service at " + socket};
    QTest::newRow("service not running, sending") << QStringList{"--target", "t", "--send", "x"} << false << 3
                                                  << QStringList{"cannot reach the IoT core service at " + socket};
    // A 5000-character channel name is expected to be refused by the running service, giving exit
    // code 4. The expected text ends after three 'c's, so the check holds whatever follows them.
    QTest::newRow("subscription refused") << QStringList{"--channel", QString(5000, 'c')} << true << 4
                                          << QStringList{"the service refused the subscription to ccc"};
    // Runs without the service; TW_PROJECT_VERSION is joined to "iot-peer " as adjacent string
    // literals at compile time.
    QTest::newRow("--version") << QStringList{"--version"} << false << 0
                               << QStringList{"iot-peer " TW_PROJECT_VERSION};
    // An empty fragment list with exit code 0 means the run must print nothing at all, which the
    // check at the end enforces.
    QTest::newRow("a send that works") << QStringList{"--target", "t", "--send", "x"} << true << 0 << QStringList();
}

void TestIotPeer::mistakesAreNamed()
{
    QFETCH(QStringList, args);
    QFETCH(bool, serviceRuns);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);

    // The object is created even when it is not started; the "not running" rows rely on nothing
    // listening at the socket path.
    IotcoredProcess service;
    if (serviceRuns)
        QVERIFY(service.start());
    QProcess peer;
    peer.start(QStringLiteral(TW_BIN_DIR "/iot-peer"), args);
    // A 20-second ceiling, so a hanging iot-peer fails the row instead of blocking the run.
    QVERIFY(peer.waitForFinished(20000));
    // Standard output and error are joined, so an expected fragment may come from either stream.
    const QString printed = QString::fromUtf8(peer.readAllStandardOutput() + peer.readAllStandardError());
    // On failure the message shows the real exit code followed by everything printed.
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == exitCode,
             qPrintable(QString::number(peer.exitCode()) + ": " + printed));
    for (const QString &s : said)
        QVERIFY2(printed.contains(s), qPrintable("expected \"" + s + "\" in: " + printed));
    // Silence is required only for successful rows that expect no text.
    if (exitCode == 0 && said.isEmpty())
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestIotPeer)
#include "tst_iotpeer.moc"
