// What one device chooses the size of cannot take Corvane or the IoT service from the others:
// iot-peer devices through a real iotcored to Corvane with the IoT bridge.

#include <QtTest>

#include "Classroom.h"

using namespace classroom;

namespace {
// Resident memory of a process in MB, from /proc.
qint64 residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}
} // namespace

class TestNotelinkBounds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void oversizedSenderIdsLeaveCorvaneAnswering();
    void idleConnectionsOfOneProcessLeaveOthersIn();

private:
    IotcoredProcess m_service;
    Corvane m_corvane;
};

void TestNotelinkBounds::initTestCase()
{
    const QString appDir = prepareAppFolder();
    QVERIFY(!appDir.isEmpty());
    QVERIFY(m_service.start());
    QVERIFY(m_corvane.start(appDir));
    QVERIFY(m_service.waitForLine("^subscribe .* " + Channel + "$", 15000, 1, m_corvane.watch()));
    QVERIFY(waitUntilAnswering("warmup", 15000, m_corvane.watch()));
}

void TestNotelinkBounds::cleanupTestCase()
{
    m_corvane.stop();
    m_service.stop();
}

// 64 senders with 12 MB ids took Corvane from 111 MB to 2.3 GB, and the next "getLesson" was
// not answered within 50 s.
void TestNotelinkBounds::oversizedSenderIdsLeaveCorvaneAnswering()
{
    const QString bridge = m_service.linesMatching("^subscribe .* " + Channel + "$").value(0).section(' ', 1, 1);
    const QString fetched = "^fetch " + QRegularExpression::escape(bridge) + " 1$";
    const int nFetchedBefore = m_service.linesMatching(fetched).size();

    QProcess devices;
    devices.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devices.start(QStringLiteral(TW_BIN_DIR "/iot-peer"), {"--target", Channel, "--stdin", "--retry", "120000"});
    QVERIFY(devices.waitForStarted(5000));
    // One request built once, its two digits set for each sender: building 12 MB of JSON for
    // each of them took the test more time than Corvane spent on them (sanitized build).
    const QByteArray request = getLesson(QStringLiteral("big##-") + QString(12 << 20, QLatin1Char('x'))) + '\n';
    const int nDigits = request.indexOf("big##-") + 3;
    QVERIFY(nDigits >= 3);
    for (int i = 0; i < 64; ++i) {
        QByteArray line = request;
        line.replace(nDigits, 2, QByteArray::number(i).rightJustified(2, '0'));
        devices.write(line);
        while (devices.bytesToWrite() > 0)
            QVERIFY(devices.waitForBytesWritten(120000));
    }
    devices.closeWriteChannel();
    QVERIFY(devices.waitForFinished(180000));
    QCOMPARE(devices.exitCode(), 0);
    // The bridge has fetched every one of them.
    QVERIFY(m_service.waitForLine(fetched, 180000, nFetchedBefore + 64, m_corvane.watch()));

    // Answered within a second when the machine is idle; the wait allows a loaded one. Corvane
    // answers the 64 requests before it (they ask for the lesson list too), which a sanitized
    // build on a busy machine took more than 5 s for: the wait grows with the run's scale.
    QElapsedTimer t;
    t.start();
    Peer normal("normal", getLesson("normal"), 1, tw::testkit::scaledMs(5000));
    const QList<QJsonObject> got = normal.finish();
    qInfo("normal device answered after %lld ms (iot-peer's start included)", t.elapsed());
    // The bridge sends a lesson list to every sender it remembers: the answer to a request just
    // before this one can reach this device too, on a busy machine after it is remembered.
    QVERIFY(!got.isEmpty());
    QCOMPARE(got[0].value("Action").toString(), QString("getLessonResult"));
    const qint64 nMb = residentMb(m_corvane.pid());
    qInfo("Corvane resident: %lld MB", nMb);
    QVERIFY2(nMb > 0 && nMb < 400, qPrintable(QString::number(nMb) + " MB"));
    QVERIFY(m_corvane.running());
}

// 260 idle connections of one process, reopened as they were dropped, kept every other client
// out of the service for 25 s.
void TestNotelinkBounds::idleConnectionsOfOneProcessLeaveOthersIn()
{
    QList<int> held;
    for (int i = 0; i < 260; ++i)
        held << IotcoredProcess::openRaw();
    // Answered well before the service's idle limit (10 s) would free any place.
    Peer other("other", getLesson("other"), 1, 8000);
    const QList<QJsonObject> got = other.finish();
    for (const int fd : held)
        if (fd >= 0)
            ::close(fd);
    QVERIFY(!got.isEmpty());
    QCOMPARE(got[0].value("Action").toString(), QString("getLessonResult"));
}

QTEST_GUILESS_MAIN(TestNotelinkBounds)
#include "tst_notelink_bounds.moc"
