// Corvane ended by SIGTERM while stickers are in flight: the storage stalled with a burst of
// large pictures from devices waiting in the model's event pool, then the device-management
// server slow, then the statistics endpoint stalled. It ends within seconds with status 0; no
// sticker turns into a failure on the way; every waiting one is stored or answered as refused;
// after a restart with the servers answering, every stored sticker is sent.
#include "Classroom.h"
#include "NotestoreClassroom.h"
#include "StoredStickers.h"

#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

constexpr int kBurst = 12;

// A large one-colour PNG (9 MB once decoded) as a device's "addSticker".
QByteArray pngSticker(const QString &device, int nColour)
{
    QImage picture(1500, 1500, QImage::Format_RGB32);
    picture.fill(qRgb(nColour * 20, 90, 200));
    return QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Action", "addSticker"}, {"SenderID", device},
                                     {"Type", "QImage"},
                                     {"Data", QString::fromLatin1(classroom::encoded(picture, "PNG").toBase64())},
                                     {"Extra", QJsonObject{{"lessonId", 1}, {"lessonName", QStringLiteral("语文")},
                                                           {"stickerData", device + ";x"}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

using classroom::storedStickers;
using classroom::countInState;
using classroom::logText;

class TestModuleShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void waitingStickersStoredOrRefused_data();
    void waitingStickersStoredOrRefused();
    void reportInFlightKeepsState();
    void everyStoredStickerSentAfterRestart();
    void endsWhileStatisticsStall();

private:
    bool startCorvane();
    // SIGTERM; true when Corvane ended normally, with status 0, within limitMs.
    bool terminateCorvane(int limitMs);
    void writeLimits(int nTeardownWaitMs);

    tw::peers::PeersProcess m_peers;
    IotcoredProcess m_iot;
    QProcess m_corvane;
    QString m_strAppDir;
    // Ends Corvane and anything running from its folder, also what a failed check leaves.
    tw::testkit::ProcessOwner m_owner;
};

void TestModuleShutdown::initTestCase()
{
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(classroom::writeJson("buryingpoint.json",
                                 QJsonObject{{"BuryingPoint", QJsonObject{{"url", m_peers.statsUrl() + "/api/useraction/adduseraction"},
                                                                          {"secret", QString::fromLatin1(m_peers.statsSecret())}}}}));
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    classroom::seedDevice("DEV-0001");
    QVERIFY(QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties", classroom::configDir() + "log4j.properties"));

    // Corvane with the IoT bridge and the real model, nothing else.
    m_strAppDir = QDir::current().absoluteFilePath("shutdown-app");
    QVERIFY(classroom::copyCorvaneInto(m_strAppDir, {TW_BIN_DIR "/libNotelink.so", TW_BIN_DIR "/libNotestore.so"}));
    m_owner.own(&m_corvane);
    m_owner.ownProgramsIn(m_strAppDir);
    QVERIFY(m_iot.start());
}

void TestModuleShutdown::cleanupTestCase()
{
    m_owner.endAll(0);
    m_iot.stop();
}

void TestModuleShutdown::writeLimits(int nTeardownWaitMs)
{
    // Two of the large pictures at a time; the others wait in the pool.
    QVERIFY(classroom::writeJson("appConfig.json",
                                 QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0}}},
                                             {"Limits", QJsonObject{{"pictureBudgetBytes", 20000000}, {"eventThreads", 3},
                                                                    {"teardownWaitMs", nTeardownWaitMs}}}}));
}

bool TestModuleShutdown::startCorvane()
{
    m_corvane.setWorkingDirectory(m_strAppDir);
    m_corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_corvane.setStandardOutputFile(QProcess::nullDevice());
    m_corvane.start(m_strAppDir + "/Corvane", QStringList());
    return m_corvane.waitForStarted(5000) && classroom::waitUntilAnswering("probe", 30000);
}

bool TestModuleShutdown::terminateCorvane(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    m_corvane.terminate();
    const bool bEnded = m_corvane.waitForFinished(limitMs);
    qInfo("Corvane ended %lld ms after SIGTERM: %s, status %d", timer.elapsed(), bEnded ? "yes" : "no",
          m_corvane.exitCode());
    if (!bEnded) {
        m_corvane.kill();
        m_corvane.waitForFinished(5000);
    }
    // A child Corvane forked and that never reached its exec (seen in the sanitizer build)
    // would hold the single-instance lock for the next start.
    for (qint64 pid : m_owner.endAll(1000))
        qWarning("process %lld from Corvane's folder was still running after it ended", pid);
    return bEnded && m_corvane.exitStatus() == QProcess::NormalExit && m_corvane.exitCode() == 0;
}

// The storage stalls with two stickers on their way and ten pictures waiting in the pool:
// SIGTERM. The two keep state 0; every waiting sticker is stored (file and row in state 0) or
// answered as refused, and the log counts both.
void TestModuleShutdown::waitingStickersStoredOrRefused_data()
{
    QTest::addColumn<int>("teardownWaitMs");
    QTest::addColumn<bool>("someRefused");
    QTest::newRow("wait long enough") << 6000 << false;
    QTest::newRow("wait too short for most") << 1 << true;
}

void TestModuleShutdown::waitingStickersStoredOrRefused()
{
    QFETCH(int, teardownWaitMs);
    QFETCH(bool, someRefused);
    writeLimits(teardownWaitMs);
    QVERIFY(m_peers.setMode("storage", "stall"));
    QVERIFY(startCorvane());
    const int nRowsBefore = storedStickers().size();
    const int nArrivedBefore = logText().count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\""));
    std::vector<std::unique_ptr<classroom::Peer>> devices;
    for (int i = 0; i < kBurst; ++i) {
        const QString device = QStringLiteral("burst%1-%2").arg(teardownWaitMs).arg(i);
        devices.emplace_back(new classroom::Peer(device, pngSticker(device, i), 1, 25000));
    }
    // Two stickers are stored and hold the budget, one upload stalls, the other waits for it;
    // the rest of the burst has reached the pool.
    QTRY_VERIFY_WITH_TIMEOUT(m_peers.requests("storage").size() >= 1 && storedStickers().size() == nRowsBefore + 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(logText().count(QRegularExpression("OnIOTMsgArrive data: .*\"addSticker\"")) >= nArrivedBefore + kBurst, 30000);
    QVERIFY(terminateCorvane(15000));

    int nRefused = 0;
    for (auto &device : devices) {
        for (const QJsonObject &answer : device->finish()) {
            QCOMPARE(answer.value("Action").toString(), QStringLiteral("addStickerResult"));
            const QJsonObject extra = answer.value("Extra").toObject();
            QCOMPARE(extra.value("resultCode").toInt(), 6);
            ++nRefused;
        }
    }
    const QList<KSticker> rows = storedStickers();
    const int nStored = rows.size() - nRowsBefore;
    qInfo("%d stored, %d refused", nStored, nRefused);
    QCOMPARE(nStored + nRefused, kBurst);
    QCOMPARE(countInState(rows, 3), 0);
    QCOMPARE(countInState(rows, 0), rows.size());
    for (const KSticker &row : rows)
        QVERIFY2(QFile::exists(row.stickerPath()), qPrintable(row.stickerPath()));
    if (someRefused)
        QVERIFY(nRefused > 0);
    // This run's count, the last in the log.
    QRegularExpressionMatch counted;
    auto it = QRegularExpression("Notestore teardown: (\\d+) sticker\\(s\\) stored for the next start, (\\d+) waiting sticker\\(s\\) answered as refused")
                  .globalMatch(logText());
    while (it.hasNext())
        counted = it.next();
    QVERIFY(counted.hasMatch());
    QCOMPARE(counted.captured(2).toInt(), nRefused);
    // The two on their way were stored before. After a wait that short, a handler may still
    // be storing when the count is written (and the process ends).
    if (someRefused)
        QVERIFY(counted.captured(1).toInt() <= nStored - 2);
    else
        QCOMPARE(counted.captured(1).toInt(), nStored - 2);
}

// The device-management server answers slowly: SIGTERM while the reports are in flight. The
// stickers keep state 0, none turns into state 4.
void TestModuleShutdown::reportInFlightKeepsState()
{
    writeLimits(3000);
    QVERIFY(m_peers.setMode("storage", "normal"));
    QVERIFY(m_peers.clear("device"));
    QVERIFY(m_peers.script("reportPicUploadResult", "delay", {}, 60000));
    const QList<KSticker> before = storedStickers();
    QVERIFY(startCorvane());
    // The stickers the first run left are sent again at this start: a report is in flight,
    // and the new sticker is stored behind it. The report would time out after 5 s.
    classroom::Peer device("slow0", classroom::addSticker("slow0", "slow0;x"), 1, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(storedStickers().size() == before.size() + 1 && [this] {
        for (const QJsonValue &r : m_peers.requests("device"))
            if (r.toObject().value("body").toString().contains("reportPicUploadResult"))
                return true;
        return false;
    }(), 30000);
    QVERIFY(terminateCorvane(15000));
    QVERIFY(device.finish().isEmpty());
    const QList<KSticker> rows = storedStickers();
    QCOMPARE(rows.size(), before.size() + 1);
    QCOMPARE(countInState(rows, 4), 0);
    QCOMPARE(countInState(rows, 0), rows.size());
}

// With the servers answering again, every stored sticker is sent after the restart.
void TestModuleShutdown::everyStoredStickerSentAfterRestart()
{
    QVERIFY(m_peers.setMode("storage", "normal"));
    QVERIFY(m_peers.clear("device"));
    const QList<KSticker> before = storedStickers();
    QVERIFY(before.size() > 1);
    QVERIFY(startCorvane());
    QTRY_VERIFY_WITH_TIMEOUT(countInState(storedStickers(), 2) == before.size(), 120000);
    for (const KSticker &row : storedStickers()) {
        QFile object(m_peers.dataDir() + "/" + classroom::Bucket + "/" + row.ossUrl());
        QVERIFY2(object.exists(), qPrintable(object.fileName()));
    }
    QVERIFY(terminateCorvane(15000));
}

// A usage event whose post the statistics endpoint never answers does not hold up the end.
void TestModuleShutdown::endsWhileStatisticsStall()
{
    QVERIFY(m_peers.setMode("stats", "stall"));
    QVERIFY(m_peers.clear("stats"));
    QVERIFY(startCorvane());
    QTRY_VERIFY_WITH_TIMEOUT(m_peers.requests("stats").size() >= 1, 15000);
    QVERIFY(terminateCorvane(10000));
    QVERIFY(m_peers.setMode("stats", "normal"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModuleShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_shutdown.moc"
