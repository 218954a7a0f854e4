// The sticker service against the loopback peers: storing, uploading, reporting, sending again,
// the service configuration, the device check, deletions and teardown.
#include "KDBOperator.h"
#include "KStickerConfig.h"
#include "KStickerService.h"
#include "KStickerUtils.h"
#include "NotestoreClassroom.h"
#include "WriteLock.h"

#include <testkit/Waits.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using classroom::Bucket;

// Runs every service test against loopback peers started once for the whole run; before each test,
// init() rewrites the configuration files, sets every peer back to normal, clears their recorded
// requests and serves a freshly sealed service document, and cleanup() removes the cached
// configuration.
class TestService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholePath();
    void agentMissingAnswersAtOnce();
    void storageDownThenSentAgain();
    void reportFailedThenOnlyTheReportRepeats();
    void unknownNameSentAgain();
    void configurationFetchedCachedApplied();
    void cacheUsedWhenServerDown();
    void corruptDownloadOrCacheKeepsSettings_data();
    void corruptDownloadOrCacheKeepsSettings();
    void garbageDownloadKeepsGoodCache_data();
    void garbageDownloadKeepsGoodCache();
    void checkDeviceExist_data();
    void checkDeviceExist();
    void deletePicsRetried();
    void teardownWithStalledServers();
    void saveToDiskIsAllOrNothing_data();
    void saveToDiskIsAllOrNothing();
    void stickerPicture_data();
    void stickerPicture();
    void leftUnsentSentAtStart();
    void resendOfUnsentUploadsOnce_data();
    void resendOfUnsentUploadsOnce();
    void failedDiskWriteStillUploads_data();
    void failedDiskWriteStillUploads();
    void transferCutOffByTeardownKeepsState_data();
    void transferCutOffByTeardownKeepsState();
    void rowNotWrittenStoresNothing_data();
    void rowNotWrittenStoresNothing();

private:
    // A service whose configuration has been applied from the peers.
    std::unique_ptr<KStickerService> readyService();
    // Returns a default KSticker when nothing arrives in time, so the caller's comparisons of
    // state or name fail instead of hanging.
    KSticker waitForResult(QSignalSpy &spy, int timeoutMs = 15000);
    // Collects the parsed JSON bodies of the device peer's recorded requests whose cmd_op matches.
    QJsonArray deviceRequests(const QString &cmdOp);
    // A sticker of today in state 0 with its file, as a run that ended before the upload left it.
    KSticker storeUnsent(const QImage &picture);
    // Uploads of the sticker that reached the storage peer.
    int uploadsOf(const KSticker &sticker);

    // Holds the peers' modes, scripted answers and recorded requests; every test reads and resets
    // state through it.
    tw::peers::PeersProcess m_peers;
    // Taken once in initTestCase and used to build the expected day folder and object key.
    QString m_strToday;
};

void TestService::initTestCase()
{
    // Set once, before any KStickerService is created in this run.
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    // Later tests read this file to check the logged reason for a failure.
    classroom::logToFile("service.log");
    QVERIFY(m_peers.start());
    m_strToday = QDate::currentDate().toString("yyyy-MM-dd");
}

void TestService::init()
{
    QVERIFY(classroom::writeConfigFiles(m_peers));
    // Most tests run with this device code; tests that need no device code seed an empty one and
    // rely on init() to restore it.
    classroom::seedDevice("DEV-0001");
    for (const char *peer : {"storage", "device", "stats", "config"})
        QVERIFY(m_peers.setMode(peer, "normal"));
    QVERIFY(m_peers.clear());
    // Each test starts with the default sealed document; tests that need another bucket or garbage
    // replace it afterwards.
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
}

void TestService::cleanup()
{
    // Removing the cache stops one test's downloaded configuration from being applied in the next.
    QFile::remove(classroom::configDir() + "tarnwell.dat");
}

std::unique_ptr<KStickerService> TestService::readyService()
{
    auto service = std::make_unique<KStickerService>();
    // Waits until the configuration round has applied and the device check has run; on a time-out
    // the caller gets null and fails at its QVERIFY.
    if (!tw::testkit::waitFor([&] { return service->configLoaded() && service->deviceChecked(); }, 15000))
        return nullptr;
    return service;
}

KSticker TestService::waitForResult(QSignalSpy &spy, int timeoutMs)
{
    // A result that already arrived is taken at once; the time-out is scaled by the test kit
    // before waiting.
    if (spy.isEmpty() && !spy.wait(tw::testkit::scaledMs(timeoutMs)))
        return KSticker();
    // takeFirst removes the emission, so spy.size() afterwards counts only further results.
    return spy.takeFirst().at(0).value<KSticker>();
}

QJsonArray TestService::deviceRequests(const QString &cmdOp)
{
    QJsonArray out;
    for (const QJsonValue &r : m_peers.requests("device")) {
        // The peer records each body as a string, so it is parsed again before cmd_op is read.
        const QJsonObject body = QJsonDocument::fromJson(r.toObject().value("body").toString().toUtf8()).object();
        if (body.value("cmd_op").toString() == cmdOp)
            out.append(body);
    }
    return out;
}

KSticker TestService::storeUnsent(const QImage &picture)
{
    // A new KSticker takes its path and creation date from the current clock; the insert's result
    // is not checked here.
    const KSticker sticker(KLesson(3, "外语", "", ""));
    picture.save(sticker.stickerPath(), "JPG");
    KDBOperator::getInstance()->insertSticker(sticker);
    return sticker;
}

int TestService::uploadsOf(const KSticker &sticker)
{
    int n = 0;
    for (const QJsonValue &r : m_peers.requests("storage")) {
        const QJsonObject request = r.toObject();
        // Only PUT requests whose path holds the sticker name count, so the report and other
        // traffic are ignored.
        if (request.value("method").toString() == "PUT" && request.value("path").toString().contains(sticker.stickerName()))
            ++n;
    }
    return n;
}

void TestService::wholePath()
{
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    QThread *resultThread = nullptr;
    // Records the thread the result was delivered on, for the comparison below.
    connect(service.get(), &KStickerService::sigOutOssServerResult, this,
            [&resultThread] { resultThread = QThread::currentThread(); });

    // add() answers before the upload with state 0; the outcome arrives later through the signal.
    const KSticker stored = service->add(classroom::picture(), KLesson(2, "数学", "", ""), "dev-7;token");
    QCOMPARE(stored.state(), 0);
    const KSticker sent = waitForResult(spy);
    QCOMPARE(sent.state(), 2);
    QCOMPARE(sent.stickerName(), stored.stickerName());
    QCOMPARE(sent.stickerData(), QStringLiteral("dev-7;token"));
    QCOMPARE(resultThread, QCoreApplication::instance()->thread());
    // After the first result was taken, a 200 ms pause with no new emission shows there was a
    // single answer.
    QTest::qWait(200);
    QCOMPARE(spy.size(), 0);   // exactly one answer

    // The file: a JPEG in today's folder, no temporary file beside it.
    const QString path = classroom::storageDir() + m_strToday + "/" + stored.stickerName() + ".jpg";
    QCOMPARE(stored.stickerPath(), path);
    QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
    // Exactly one file in the day folder contains the name, so no temporary file was left beside
    // the JPEG.
    QCOMPARE(QDir(classroom::storageDir() + m_strToday).entryList(QDir::Files).filter(stored.stickerName()).size(), 1);

    // The row, with the object key and the bucket's address.
    const QString key = "storage/pictures/tarnwell/" + m_strToday + "/" + stored.stickerName() + ".jpg";
    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(stored.stickerName(), row));
    QCOMPARE(row.state(), 2);
    QCOMPARE(row.ossUrl(), key);
    // The stored address ends with the bucket and a slash, so ossPoint plus ossUrl is the object's
    // full URL, as picUrl below expects.
    QCOMPARE(row.ossPoint(), m_peers.storageEndpoint() + "/" + Bucket + "/");
    QCOMPARE(row.lessonName(), QStringLiteral("数学"));

    // The object at the storage peer is a whole JPEG of the picture.
    QImage uploaded;
    QVERIFY(uploaded.load(m_peers.dataDir() + "/" + Bucket + "/" + key, "JPG"));
    // 64×48 is the size this check expects of classroom::picture() without arguments.
    QCOMPARE(uploaded.size(), QSize(64, 48));

    // The report, with the specified body.
    const QJsonArray reports = deviceRequests("reportPicUploadResult");
    QCOMPARE(reports.size(), 1);
    const QJsonObject report = reports.at(0).toObject();
    QCOMPARE(report.value("cmd").toString(), QStringLiteral("bbs"));
    QCOMPARE(report.value("schoolCode").toString(), QStringLiteral("SC-0042"));
    QCOMPARE(report.value("deviceCode").toString(), QStringLiteral("DEV-0001"));
    QCOMPARE(report.value("deviceName").toString(), QStringLiteral("Room 101 board"));
    // Six keys: cmd, cmd_op, schoolCode, deviceCode, deviceName and picInfo, so no extra field may
    // appear.
    QCOMPARE(report.size(), 6);
    const QJsonObject picInfo = report.value("picInfo").toObject();
    const QJsonObject expected{{"picClass", ""},
                               {"picType", QStringLiteral("数学")},
                               {"picUuid", stored.stickerName()},
                               {"picName", stored.stickerName() + ".jpg"},
                               {"createTime", stored.createDate()},
                               {"picPath", key},
                               {"picUrl", row.ossPoint() + key}};
    QCOMPARE(picInfo, expected);
}

void TestService::agentMissingAnswersAtOnce()
{
    // An empty device code stands for the missing agent: no upload may start.
    classroom::seedDevice("");
    // Built directly, without waiting for configuration, because the answer must not depend on it.
    KStickerService service;
    QSignalSpy spy(&service, &KStickerService::sigOutOssServerResult);
    // As the module calls it: from an event thread.
    KSticker stored;
    std::thread eventThread([&] { stored = service.add(classroom::picture(), KLesson(1, "语文", "", ""), ""); });
    eventThread.join();
    // State 5 comes back from add() itself, synchronously.
    QCOMPARE(stored.state(), 5);
    QVERIFY(spy.wait(tw::testkit::scaledMs(2000)));
    QTest::qWait(500);
    // The signal still fires, once, carrying the same state 5.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<KSticker>().state(), 5);
    // The picture is still written and its row kept in state 5, but nothing is queued and no PUT
    // reaches storage.
    QVERIFY(QFile::exists(stored.stickerPath()));
    KSticker row;
    KDBOperator::getInstance()->getStickerByName(stored.stickerName(), row);
    QCOMPARE(row.state(), 5);
    QCOMPARE(service.queueSize(), 0);
    for (const QJsonValue &r : m_peers.requests("storage"))
        QVERIFY2(r.toObject().value("method").toString() != "PUT", "no upload without the agent");
}

void TestService::storageDownThenSentAgain()
{
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    // With storage refusing, the upload fails: state 3, no object key or address, and no report
    // sent.
    QVERIFY(m_peers.setMode("storage", "refuse"));
    const KSticker stored = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "");
    const KSticker failed = waitForResult(spy);
    QCOMPARE(failed.state(), 3);
    QVERIFY(failed.ossUrl().isEmpty());
    QVERIFY(failed.ossPoint().isEmpty());
    QCOMPARE(deviceRequests("reportPicUploadResult").size(), 0);

    QVERIFY(m_peers.setMode("storage", "normal"));
    // Sending again by name runs synchronously and returns the final sticker, state 2 with a key.
    const KSticker again = service->add(stored.stickerName());
    QCOMPARE(again.state(), 2);
    QVERIFY(!again.ossUrl().isEmpty());
    QVERIFY(QFile::exists(m_peers.dataDir() + "/" + Bucket + "/" + again.ossUrl()));
    KSticker row;
    KDBOperator::getInstance()->getStickerByName(stored.stickerName(), row);
    QCOMPARE(row.state(), 2);
    // A resend answers only through its return value; the signal stays silent.
    QCOMPARE(spy.size(), 0);   // sending again answers through the caller only
}

void TestService::reportFailedThenOnlyTheReportRepeats()
{
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    // The upload succeeds but the report gets code 1, giving state 4 with the object key already
    // set.
    QVERIFY(m_peers.script("reportPicUploadResult", "code1"));
    const KSticker stored = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "");
    const KSticker failed = waitForResult(spy);
    QCOMPARE(failed.state(), 4);
    QVERIFY(!failed.ossUrl().isEmpty());

    // Clearing the recorded requests lets the counts below cover only the resend.
    QVERIFY(m_peers.clear());
    // From state 4 the resend repeats only the report: the same key, one report, no storage
    // request.
    const KSticker again = service->add(stored.stickerName());
    QCOMPARE(again.state(), 2);
    QCOMPARE(again.ossUrl(), failed.ossUrl());
    QCOMPARE(deviceRequests("reportPicUploadResult").size(), 1);
    QCOMPARE(m_peers.requests("storage").size(), 0);
}

void TestService::unknownNameSentAgain()
{
    auto service = readyService();
    QVERIFY(service);
    // An unknown name gives state 0 and an empty name, so the caller can tell no row matched.
    QCOMPARE(service->add(QStringLiteral("0123456789abcdef0123456789abcdef")).state(), 0);
    QCOMPARE(service->add(QStringLiteral("0123456789abcdef0123456789abcdef")).stickerName(), QString());
    classroom::seedDevice("");
    // With no device code the answer is 5, even for a name that no row has.
    QCOMPARE(service->add(QStringLiteral("0123456789abcdef0123456789abcdef")).state(), 5);
}

void TestService::configurationFetchedCachedApplied()
{
    const QByteArray sealed = classroom::seal(classroom::serviceDocument(m_peers));
    QVERIFY(m_peers.setConfigDocument(sealed));
    auto service = readyService();
    QVERIFY(service);

    QFile cache(classroom::configDir() + "tarnwell.dat");
    QVERIFY(cache.open(QIODevice::ReadOnly));
    // The cache holds the downloaded sealed bytes unchanged.
    QCOMPARE(cache.readAll(), sealed);

    const QJsonObject fileConfig = classroom::readJson("fileConfig.json");
    // The document's settings reach the files: a 30-day retention period, the device address with
    // "/ad", and the terminal flag set by the device check.
    QCOMPARE(fileConfig.value("fileConfig").toObject().value("retentionDays"), QJsonValue(30));
    QCOMPARE(fileConfig.value("network").toObject().value("doRequestURL").toString(), m_peers.deviceUrl() + "/ad");
    QCOMPARE(classroom::readJson("appConfig.json").value("AddSticker").toObject().value("terminalExist"), QJsonValue(1));

    QList<KLesson> lessons;
    QVERIFY(KDBOperator::getInstance()->getLessons(lessons));
    // The lessons table is replaced by the document's six lessons.
    QCOMPARE(lessons.size(), 6);
    QCOMPARE(lessons.at(1), KLesson(2, "数学", "class", "period2", 0));

    const KOssConfig oss = service->ossConfig();
    QCOMPARE(QString::fromStdString(oss.endpoint()), m_peers.storageEndpoint());
    QCOMPARE(oss.bucketName(), std::string(Bucket));
    QCOMPARE(oss.region(), std::string("loopback"));

    // The device check went to the address of the configuration.
    const QJsonArray checks = deviceRequests("checkDeviceExist");
    QCOMPARE(checks.size(), 1);
    // A single device check went out with exactly these six fields.
    QCOMPARE(checks.at(0).toObject(), (QJsonObject{{"cmd", "ad"}, {"cmd_op", "checkDeviceExist"},
                                                   {"schoolCode", "SC-0042"}, {"deviceCode", "DEV-0001"},
                                                   {"deviceName", "Room 101 board"}, {"deviceType", "Classboard"}}));
    // The check's path comes from the configured request address, "/ad".
    QCOMPARE(m_peers.requests("device").last().toObject().value("path").toString(), QStringLiteral("/ad"));
}

void TestService::cacheUsedWhenServerDown()
{
    // A first run caches the configuration of another bucket.
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers, "cached-bucket"))));
    {
        // The first service lives only inside this block, long enough to download and cache the
        // document.
        auto first = readyService();
        QVERIFY(first);
    }
    QVERIFY(m_peers.setMode("config", "refuse"));
    KStickerService service;
    // With the server refusing, the settings can only come from the cache.
    TW_TRY_COMPARE(service.ossConfig().bucketName(), std::string("cached-bucket"), 15000);
    // Settings applied from the cache do not count as loaded.
    QVERIFY(!service.configLoaded());

    // The next upload uses the cached settings.
    QSignalSpy spy(&service, &KStickerService::sigOutOssServerResult);
    service.add(classroom::picture(), KLesson(1, "语文", "", ""), "");
    QCOMPARE(waitForResult(spy).state(), 2);
    // The upload went to the bucket named in the cached document.
    QCOMPARE(QDir(m_peers.dataDir() + "/cached-bucket").exists(), true);
}

void TestService::corruptDownloadOrCacheKeepsSettings_data()
{
    // Empty download means the configuration peer refuses; empty cache means no cache file is
    // written.
    QTest::addColumn<QByteArray>("download");   // empty: server down
    QTest::addColumn<QByteArray>("cache");      // empty: none
    // loaded is true when a round got an answer, usable or not, and false when only the cache
    // could be tried.
    QTest::addColumn<bool>("loaded");
    QTest::newRow("download not hexadecimal") << QByteArray("this is no sealed document") << QByteArray() << true;
    QTest::newRow("download sealed with another key") << QByteArray("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")
                                                     << QByteArray() << true;
    QTest::newRow("download not JSON") << classroom::seal(QByteArray("{\"oss\": broken")) << QByteArray() << true;
    QTest::newRow("download a JSON array") << classroom::seal(QByteArray("[1,2,3]")) << QByteArray() << true;
    QTest::newRow("cache corrupt, server down") << QByteArray() << QByteArray("zz\x01\xff garbage") << false;
    // The first 40 bytes of a good sealed document give a cache that cannot be opened.
    QTest::newRow("cache cut short, server down") << QByteArray() << classroom::seal(classroom::serviceDocument(m_peers)).left(40)
                                                  << false;
}

void TestService::corruptDownloadOrCacheKeepsSettings()
{
    QFETCH(QByteArray, download);
    QFETCH(QByteArray, cache);
    QFETCH(bool, loaded);
    // Earlier settings: the files and the lessons as the last good configuration left them.
    QVERIFY(classroom::writeJson("fileConfig.json", QJsonObject{{"fileConfig", QJsonObject{{"retentionDays", 9}}},
                                                                {"network", QJsonObject{{"doRequestURL", "http://127.0.0.1:9/x"}}}}));
    QVERIFY(KDBOperator::getInstance()->replaceLessons({KLesson(1, "语文", "class", "period1", 0)}));
    QList<KLesson> before;
    KDBOperator::getInstance()->getLessons(before);

    if (download.isEmpty())
        QVERIFY(m_peers.setMode("config", "refuse"));
    else
        QVERIFY(m_peers.setConfigDocument(download));
    if (!cache.isEmpty()) {
        QFile file(classroom::configDir() + "tarnwell.dat");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cache);
    }
    KStickerService service;
    // Waits for at least one finished configuration round before anything is checked.
    TW_TRY_VERIFY(service.configRounds() >= 1, 15000);
    QCOMPARE(service.configLoaded(), loaded);
    // An empty bucket name means no oss settings were applied from either source.
    QCOMPARE(service.ossConfig().bucketName(), std::string());
    QCOMPARE(classroom::readJson("fileConfig.json").value("fileConfig").toObject().value("retentionDays"), QJsonValue(9));
    QList<KLesson> after;
    KDBOperator::getInstance()->getLessons(after);
    // The lessons are compared as a whole, so any replacement from bad data fails here.
    QCOMPARE(after, before);
    if (!download.isEmpty())   // a download that does not open is never cached
        QVERIFY(!QFile::exists(classroom::configDir() + "tarnwell.dat"));
}

void TestService::garbageDownloadKeepsGoodCache_data()
{
    QTest::addColumn<QByteArray>("download");
    QTest::newRow("not hexadecimal") << QByteArray("<html>502 Bad Gateway</html>");
    QTest::newRow("sealed with another key") << QByteArray("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    QTest::newRow("cut short") << classroom::seal(classroom::serviceDocument(m_peers)).left(40);
    QTest::newRow("not JSON") << classroom::seal(QByteArray("{\"oss\": broken"));
    QTest::newRow("a JSON array") << classroom::seal(QByteArray("[1,2,3]"));
}

void TestService::garbageDownloadKeepsGoodCache()
{
    QFETCH(QByteArray, download);
    // A good round caches the configuration of a bucket of its own.
    const QByteArray good = classroom::seal(classroom::serviceDocument(m_peers, "good-bucket"));
    QVERIFY(m_peers.setConfigDocument(good));
    {
        auto first = readyService();
        QVERIFY(first);
    }
    // The server then answers garbage: the round counts as done, the cache stays as it was.
    QVERIFY(m_peers.setConfigDocument(download));
    {
        KStickerService second;
        TW_TRY_VERIFY(second.configRounds() >= 1, 15000);
        // The round counts as done although nothing was applied: loaded, but the bucket stays
        // empty.
        QVERIFY(second.configLoaded());
        QCOMPARE(second.ossConfig().bucketName(), std::string());
    }
    QFile cache(classroom::configDir() + "tarnwell.dat");
    QVERIFY(cache.open(QIODevice::ReadOnly));
    // The unusable download did not overwrite the good cache, byte for byte.
    QCOMPARE(cache.readAll(), good);
    cache.close();

    // The next start without a server applies the cached settings.
    QVERIFY(m_peers.setMode("config", "refuse"));
    KStickerService third;
    // With the server refusing, the next start applies the earlier good cache.
    TW_TRY_COMPARE(third.ossConfig().bucketName(), std::string("good-bucket"), 15000);
    QVERIFY(!third.configLoaded());
}

void TestService::checkDeviceExist_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // The test writes -1 before each call, so -1 afterwards means the flag was left untouched.
    QTest::addColumn<int>("terminalExist");   // -1: not written
    QTest::newRow("known") << "json" << QByteArray("{\"code\":0,\"result\":true}") << true << 1;
    QTest::newRow("unknown") << "json" << QByteArray("{\"code\":0,\"result\":false}") << true << 0;
    // A reply without a code field is read as code 0.
    QTest::newRow("no code reads as 0") << "json" << QByteArray("{\"result\":true}") << true << 1;
    QTest::newRow("code 1") << "code1" << QByteArray() << false << -1;
    QTest::newRow("not json") << "notjson" << QByteArray() << false << -1;
    QTest::newRow("404 with json") << "404" << QByteArray() << false << -1;
}

void TestService::checkDeviceExist()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, terminalExist);
    auto service = readyService();
    QVERIFY(service);
    // Presets the flag after the start-up check wrote it, so only this call's outcome is measured.
    QVERIFY(classroom::writeJson("appConfig.json", QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", -1}}}}));
    QVERIFY(m_peers.script("checkDeviceExist", answer, body));
    // The check is called synchronously and returns whether the reply was usable.
    QCOMPARE(service->requestClassboardInfo(), ok);
    QCOMPARE(classroom::readJson("appConfig.json").value("AddSticker").toObject().value("terminalExist").toInt(), terminalExist);
}

void TestService::deletePicsRetried()
{
    auto service = readyService();
    QVERIFY(service);
    QVERIFY(m_peers.clear("device"));
    // Every deletion reply carries code 1, so every attempt fails.
    QVERIFY(m_peers.script("deletePics", "code1"));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(service->deleteToServer({"aaaa", "bbbb"}), false);
    // Three attempts with the waits between them take at least 1.9 s here.
    QVERIFY(timer.elapsed() >= 1900);
    const QJsonArray deletions = deviceRequests("deletePics");
    QCOMPARE(deletions.size(), 3);
    for (const QJsonValue &d : deletions)
        QCOMPARE(d.toObject(), (QJsonObject{{"cmd", "bbs"}, {"cmd_op", "deletePics"}, {"picUuid", "aaaa,bbbb"}}));

    // A reply that is not JSON ends the attempts as done.
    QVERIFY(m_peers.clear("device"));
    QVERIFY(m_peers.script("deletePics", "notjson"));
    // A reply that is not JSON ends the attempts after one request, and the call reports success.
    QCOMPARE(service->deleteToServer({"cccc"}), true);
    QCOMPARE(deviceRequests("deletePics").size(), 1);
}

void TestService::teardownWithStalledServers()
{
    auto service = readyService();
    QVERIFY(service);
    // Stats is not stalled; each transfer started below hangs at its peer.
    for (const char *peer : {"storage", "device", "config"})
        QVERIFY(m_peers.setMode(peer, "stall"));
    const KSticker cutOff = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "");
    // deleteToServer blocks on the stalled device peer, so it runs on its own thread.
    std::thread deleting([&service] { service->deleteToServer({"dddd"}); });
    // Waits until both the upload and the deletion are in flight before stopping.
    TW_TRY_VERIFY(m_peers.requests("storage").size() >= 1 && m_peers.requests("device").size() >= 1, 5000);
    QElapsedTimer timer;
    timer.start();
    // The stop request must release the blocked deletion so the join returns and the service can
    // be destroyed.
    service->requestStop();
    deleting.join();
    service.reset();
    // The upper bound is scaled the same way as the test kit's waits.
    QVERIFY2(timer.elapsed() < tw::testkit::scaledMs(6000), qPrintable(QString::number(timer.elapsed())));
    // Its cut-off upload left it in state 0: not for the services of the later tests to send.
    QVERIFY(KDBOperator::getInstance()->deleteStickerByName(cutOff.stickerName()));
    QFile::remove(cutOff.stickerPath());

    // Also a service whose configuration download is the transfer in flight.
    const int nConfigRequests = m_peers.requests("config").size();
    // Created with new so its destruction can be timed while its configuration download hangs.
    KStickerService *stalled = new KStickerService;
    TW_TRY_VERIFY(m_peers.requests("config").size() > nConfigRequests, 5000);
    timer.restart();
    delete stalled;
    QVERIFY2(timer.elapsed() < tw::testkit::scaledMs(6000), qPrintable(QString::number(timer.elapsed())));

    // And one whose configuration thread waits for its next round: the stop request holds.
    QVERIFY(m_peers.setMode("config", "refuse"));
    QVERIFY(m_peers.setMode("device", "refuse"));
    KStickerService *waiting = new KStickerService;
    TW_TRY_VERIFY(waiting->configRounds() >= 1, 15000);
    timer.restart();
    delete waiting;
    // A tighter bound than above: a waiting thread must end at once on the stop request.
    QVERIFY2(timer.elapsed() < tw::testkit::scaledMs(2000), qPrintable(QString::number(timer.elapsed())));
}

void TestService::transferCutOffByTeardownKeepsState_data()
{
    // stored is the state written to the row before a resend; -1 means a new sticker sent through
    // the queue.
    QTest::addColumn<int>("stored");   // -1: a new sticker, sent by the upload queue
    QTest::addColumn<QString>("peer");  // the one that stalls
    QTest::newRow("new, upload stalls") << -1 << "storage";
    QTest::newRow("new, report stalls") << -1 << "device";
    QTest::newRow("resend of 3, upload stalls") << 3 << "storage";
    QTest::newRow("resend of 3, report stalls") << 3 << "device";
    QTest::newRow("resend of 4, report stalls") << 4 << "device";
    QTest::newRow("resend of 0, upload stalls") << 0 << "storage";
}

// A transfer that ends because the service is stopping is no failure: the sticker keeps the
// state it had (0 for the next start, or the 3 or 4 a resend started from).
void TestService::transferCutOffByTeardownKeepsState()
{
    QFETCH(int, stored);
    QFETCH(QString, peer);
    auto service = readyService();
    QVERIFY(service);
    QVERIFY(m_peers.clear());
    QVERIFY(m_peers.setMode(peer, "stall"));
    KSticker sticker;
    KSticker returned;
    std::thread resend;
    // A new sticker comes from add(); a resend uses a stored sticker set to the row's state.
    if (stored < 0) {
        sticker = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "");
    } else {
        sticker = storeUnsent(classroom::picture());
        sticker.setState(stored);
        if (stored == 4) {
            // State 4 means the upload was done before, so the row carries a key and an address as
            // if it had been.
            sticker.setOssUrl("storage/pictures/tarnwell/earlier.jpg");
            sticker.setOssPoint(m_peers.storageEndpoint());
        }
        QVERIFY(KDBOperator::getInstance()->updateStickerState(sticker));
        // A resend by name blocks until the transfer ends, so it runs on its own thread.
        resend = std::thread([&] { returned = service->add(sticker.stickerName()); });
    }
    // The transfer is in flight once the stalled peer has recorded a request.
    const auto inFlight = [&] {
        if (peer == "storage")
            return m_peers.requests("storage").size() >= 1;
        return deviceRequests("reportPicUploadResult").size() >= 1;
    };
    TW_TRY_VERIFY(inFlight(), 10000);
    service->requestStop();
    if (resend.joinable()) {
        resend.join();
        QCOMPARE(returned.stickerName(), sticker.stickerName());
        // The resend returns the state it started from, not a failure state.
        QCOMPARE(returned.state(), stored);
    }
    service.reset();
    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(sticker.stickerName(), row));
    // qMax maps the new sticker's -1 to 0, the state it is left in for the next start.
    QCOMPARE(row.state(), qMax(stored, 0));
    if (stored == 4)
        QCOMPARE(row.ossUrl(), sticker.ossUrl());
    // Not left for the next service to send.
    QVERIFY(KDBOperator::getInstance()->deleteStickerByName(sticker.stickerName()));
    QFile::remove(sticker.stickerPath());
}

void TestService::saveToDiskIsAllOrNothing_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("ok");
    QTest::newRow("jpg") << classroom::picture() << "jpg" << true;
    QTest::newRow("format that cannot be written") << classroom::picture() << "nosuchformat" << false;
    QTest::newRow("empty picture") << QImage() << "jpg" << false;
}

void TestService::saveToDiskIsAllOrNothing()
{
    QFETCH(QImage, image);
    QFETCH(QString, format);
    QFETCH(bool, ok);
    // saveToDisk does not need configuration, so the service is not waited for.
    auto service = std::make_unique<KStickerService>();
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.jpg");
    const QString existing = dir.filePath("existing.jpg");
    // An 8×8 picture gives content different from every row's image, so an overwrite is visible.
    const QByteArray before = classroom::encoded(classroom::picture(8, 8));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QCOMPARE(service->saveToDisk(image, fresh, format), ok);
    // A failed save leaves no file at all under the new name.
    QCOMPARE(QFile::exists(fresh), ok);   // never an empty or partial file
    QCOMPARE(service->saveToDisk(image, existing, format), ok);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (ok)
        QCOMPARE(QImage::fromData(file.readAll()).size(), image.size());
    else
        QCOMPARE(file.readAll(), before);   // a failed write leaves the earlier file whole
    // Two files on success (fresh and existing), one on failure; any temporary file would raise
    // the count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), ok ? 2 : 1);   // no temporary file left
}

void TestService::stickerPicture_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    const QImage image = classroom::picture(40, 30);
    QByteArray huge = classroom::encoded(image);
    // Claim 10000 x 10000 in the frame header: a picture of 100 megapixels.
    const int sof = huge.indexOf("\xff\xc0");
    huge[sof + 5] = char(0x27);
    huge[sof + 6] = char(0x10);
    huge[sof + 7] = char(0x27);
    huge[sof + 8] = char(0x10);
    QByteArray bogusTable = classroom::encoded(image);
    const int sos = bogusTable.indexOf("\xff\xda");
    bogusTable[sos + 6] = char(0x33);   // the scan asks for Huffman tables that were never defined
    QTest::newRow("jpeg") << QString::fromLatin1(classroom::encoded(image).toBase64()) << true << QString();
    // Marked bytes in the scan header make the data fail to decode although its header looks
    // valid.
    QTest::newRow("jpeg scan with undefined tables") << QString::fromLatin1(bogusTable.toBase64()) << false
                                                      << "picture does not decode";
    QTest::newRow("png") << QString::fromLatin1(classroom::encoded(image, "PNG").toBase64()) << true << QString();
    QTest::newRow("bmp") << QString::fromLatin1(classroom::encoded(image, "BMP").toBase64()) << false
                         << "picture is neither JPEG nor PNG";
    QTest::newRow("text") << QString::fromLatin1(QByteArray("just some text").toBase64()) << false
                          << "picture is neither JPEG nor PNG";
    // An empty string decodes to no bytes and so matches neither signature.
    QTest::newRow("empty") << QString() << false << "picture is neither JPEG nor PNG";
    QTest::newRow("not base64") << "@@@ not base64 @@@" << false << "picture data is not Base64";
    // The first 20 bytes carry the JPEG signature but not the frame header that gives the size.
    QTest::newRow("jpeg header only") << QString::fromLatin1(classroom::encoded(image).left(20).toBase64()) << false
                                      << "picture size unreadable";
    QTest::newRow("100 megapixels") << QString::fromLatin1(huge.toBase64()) << false << "picture larger than 64 megapixels";
    // 90 MiB of Base64 text would decode to 67.5 MiB, over the 64 MB limit whether it is counted
    // before or after decoding.
    QTest::newRow("over 64 MB") << QString(90 * 1024 * 1024, QLatin1Char('A')) << false << "picture data larger than 64 MB";
}

void TestService::stickerPicture()
{
    QFETCH(QString, base64);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    KStickerPicture picture;
    QString why;
    QCOMPARE(KStickerService::decodeStickerPicture(base64, &picture, &why), ok);
    // On success the reason stays empty.
    QCOMPARE(why, reason);
    if (!ok)
        return;
    // encoded is exactly the bytes that came in, whatever their format.
    QCOMPARE(picture.encoded, QByteArray::fromBase64(base64.toLatin1()));
    // A PNG comes decoded; a JPEG is kept as it came and stored without decoding.
    if (picture.format == "png")
        QCOMPARE(picture.image.size(), QSize(40, 30));
    else
        QVERIFY2(picture.format == "jpeg" && picture.image.isNull(), picture.format.constData());
}

// Stickers an earlier run stored but never sent are sent once the configuration is in, oldest
// first, without a result signal; one without its file stays as it is.
void TestService::leftUnsentSentAtStart()
{
    QList<KSticker> unsent;
    // Widths 64, 65 and 66 give the three stickers different file contents.
    for (int i = 0; i < 3; ++i)
        unsent << storeUnsent(classroom::picture(64 + i, 48));
    KSticker withoutFile(KLesson(3, "外语", "", ""));
    withoutFile.setStickerPath(classroom::storageDir() + m_strToday + "/gone.jpg");
    // This row points to a file that does not exist, so it cannot be uploaded.
    QVERIFY(KDBOperator::getInstance()->insertSticker(withoutFile));

    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    // Only the three with files produce late results; the one without its file is not counted.
    TW_TRY_COMPARE(service->lateResults(), 3, 15000);
    QCOMPARE(service->requeued(), 3);
    QStringList order;
    for (const QJsonValue &r : m_peers.requests("storage"))
        order << r.toObject().value("path").toString().section('/', -1).section('.', 0, 0);
    for (int i = 0; i < 3; ++i) {
        KSticker row;
        QVERIFY(KDBOperator::getInstance()->getStickerByName(unsent[i].stickerName(), row));
        QCOMPARE(row.state(), 2);
        QCOMPARE(uploadsOf(unsent[i]), 1);
        // Created in index order, so the index of each name in the upload order must equal its
        // creation index.
        QCOMPARE(order.indexOf(unsent[i].stickerName()), i);   // oldest first
        // The object is the stored file as it is.
        QFile stored(unsent[i].stickerPath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QFile object(m_peers.dataDir() + "/" + Bucket + "/" + row.ossUrl());
        QVERIFY2(object.open(QIODevice::ReadOnly), qPrintable(object.fileName()));
        // The object matches the file on disk byte for byte, so nothing was encoded again.
        QCOMPARE(object.readAll(), stored.readAll());
    }
    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(withoutFile.stickerName(), row));
    // The sticker without its file stays in state 0, with no upload and no report.
    QCOMPARE(row.state(), 0);
    QCOMPARE(deviceRequests("reportPicUploadResult").size(), 3);

    // A sticker of this run still answers, once; the late ones never did.
    service->add(classroom::picture(), KLesson(3, "外语", "", ""), "d");
    QCOMPARE(waitForResult(spy).state(), 2);
    QTest::qWait(300);
    QCOMPARE(spy.size(), 0);
    // Deleting the leftover row keeps it from the start-up queue of later tests.
    QVERIFY(KDBOperator::getInstance()->deleteStickerByName(withoutFile.stickerName()));
}

void TestService::resendOfUnsentUploadsOnce_data()
{
    QTest::addColumn<bool>("racing");
    QTest::newRow("alone") << false;
    QTest::newRow("racing the start-up queue") << true;
}

void TestService::resendOfUnsentUploadsOnce()
{
    QFETCH(bool, racing);
    KSticker unsent;
    if (racing) {
        // The start-up queue holds the sticker while its report waits at the server.
        unsent = storeUnsent(classroom::picture());
        // The report is held for 1500 ms, so the start-up queue's upload has gone out but its
        // transfer has not finished.
        QVERIFY(m_peers.script("reportPicUploadResult", "delay", {}, 1500));
    }
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    if (racing)
        TW_TRY_VERIFY(deviceRequests("reportPicUploadResult").size() == 1, 15000);
    else
        unsent = storeUnsent(classroom::picture());

    // A resend while the queue still holds the sticker must not upload it a second time.
    const KSticker sent = service->add(unsent.stickerName());
    QCOMPARE(sent.state(), 2);
    QCOMPARE(sent.stickerName(), unsent.stickerName());
    QCOMPARE(uploadsOf(unsent), 1);
    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(unsent.stickerName(), row));
    QCOMPARE(row.state(), 2);
    QVERIFY(!row.ossUrl().isEmpty());
    if (racing)
        TW_TRY_COMPARE(service->lateResults(), 1, 10000);
    QTest::qWait(300);
    // After the pause the count is still one, so nothing uploaded the sticker later.
    QCOMPARE(uploadsOf(unsent), 1);
    QCOMPARE(spy.size(), 0);   // the resend is answered by its caller, nothing else
}

// A picture that cannot be written (here a file-size limit) is logged and still uploaded from
// memory; no partial file is left under its name or a temporary one.
void TestService::failedDiskWriteStillUploads_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg as it came") << QByteArray("JPG");
    QTest::newRow("png encoded") << QByteArray("PNG");
}

void TestService::failedDiskWriteStillUploads()
{
    QFETCH(QByteArray, format);
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    // Noise does not compress: well over the limit as JPEG, whatever came in.
    QImage noise(1600, 1600, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the encoded size, the same on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    KStickerPicture picture;
    QString reason;
    QVERIFY(KStickerService::decodeStickerPicture(QString::fromLatin1(classroom::encoded(noise, format).toBase64()), &picture, &reason));

    // The limit leaves room for the database and its journal, not for the picture.
    QList<QVariantMap> checkpoint;
    // The checkpoint empties the write-ahead log so the database files are as small as they will
    // get.
    QVERIFY(KDBOperator::getInstance()->select("Tarnwell", "PRAGMA wal_checkpoint(TRUNCATE)", {}, checkpoint));
    qint64 dbBytes = 0;
    for (const char *suffix : {"", "-wal", "-shm"})
        dbBytes = qMax(dbBytes, QFileInfo(classroom::configDir() + "Tarnwell.db" + suffix).size());
    struct rlimit before;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    // The limit is the largest database file plus 256 KiB: room for the row's writes, not for the
    // noise picture.
    limited.rlim_cur = rlim_t(dbBytes + 256 * 1024);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const KSticker stored = service->add(picture, KLesson(3, "外语", "", ""), "full;disk");
    // The limit and the old handler are restored as soon as add() returns, before anything else
    // writes.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    QVERIFY2(!QFileInfo::exists(stored.stickerPath()), qPrintable(QString("%1 bytes, limit %2").arg(picture.encoded.size()).arg(limited.rlim_cur)));
    // No file starting with the sticker name is left, temporary ones included.
    QCOMPARE(QDir(QFileInfo(stored.stickerPath()).path()).entryList({stored.stickerName() + "*"}, QDir::Files).size(), 0);
    const KSticker sent = waitForResult(spy);
    QCOMPARE(sent.stickerName(), stored.stickerName());
    QCOMPARE(sent.state(), 2);
    QCOMPARE(sent.stickerData(), QStringLiteral("full;disk"));
    QImage uploaded;
    // The upload still happened, from the picture held in memory.
    QVERIFY(uploaded.load(m_peers.dataDir() + "/" + Bucket + "/" + sent.ossUrl(), "JPG"));
    QCOMPARE(uploaded.size(), noise.size());
    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(stored.stickerName(), row));
    QCOMPARE(row.state(), 2);
    // The log says where and why.
    QFile log("service.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // "File too large" is the system's text for a write past the file-size limit, logged with the
    // path.
    QVERIFY2(text.contains("picture not written to " + stored.stickerPath() + ": File too large"), qPrintable(text.mid(text.indexOf("not written"), 300)));
}

namespace {

// Every file below the storage folder, temporary ones included.
QStringList storageFiles()
{
    QStringList files;
    // Hidden files are included so temporary files starting with a dot also show up.
    QDirIterator it(classroom::storageDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QList<KSticker> allRows()
{
    QList<KSticker> rows;
    KDBOperator::getInstance()->getStickerByDate(QString(), false, 0, rows);
    return rows;
}

} // namespace

// The database cannot take the row: another connection holds its write lock past the busy
// time-out, or the insert itself fails. The sticker is not stored: no row, no picture, no upload,
// no result signal; add() says so and the log names the database's reason. The next sticker on
// the same thread (the same connection) is stored and sent alone: nothing of the first was left
// to be committed with it.
void TestService::rowNotWrittenStoresNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write lock held past the busy time-out") << "lock" << "database is locked";
    QTest::newRow("insert refused by the database") << "trigger" << "no room for the row";
}

void TestService::rowNotWrittenStoresNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    auto service = readyService();
    QVERIFY(service);
    QSignalSpy spy(service.get(), &KStickerService::sigOutOssServerResult);
    const QList<KSticker> rowsBefore = allRows();
    const QStringList filesBefore = storageFiles();
    const int nUploadsBefore = m_peers.requests("storage").size();
    const QString strDb = classroom::configDir() + "Tarnwell.db";

    classroom::WriteLock lock;
    const QString strFault = QStringLiteral("fault-connection");
    {
        // The connection is opened in its own scope, so no QSqlDatabase handle to it is still held
        // when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", strFault);
        db.setDatabaseName(strDb);
        QVERIFY(db.open());
    }
    // Each statement runs on the extra connection, not on the service's.
    const auto faultSql = [&](const QString &statement) {
        QSqlQuery query(QSqlDatabase::database(strFault));
        return query.exec(statement);
    };
    if (fault == "lock")
        QVERIFY2(lock.take(strDb), qPrintable(lock.error()));
    else
        QVERIFY(faultSql("create trigger refuse_row before insert on t_sticker begin "
                         "select raise(abort, 'no room for the row'); end"));
    const KSticker refused = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "dev-9;refused");
    // Released and dropped right after add() returns, so the second sticker meets neither fault.
    lock.release();
    QVERIFY(faultSql("drop trigger if exists refuse_row"));
    QSqlDatabase::removeDatabase(strFault);

    // The refused sticker has no name but keeps the caller's data.
    QCOMPARE(refused.state(), KStickerService::AddNotStored);
    QCOMPARE(refused.stickerName(), QString());
    QCOMPARE(refused.stickerData(), QStringLiteral("dev-9;refused"));
    // No file was left and no row was added: the file list and row count are as before.
    QCOMPARE(storageFiles(), filesBefore);
    QCOMPARE(allRows().size(), rowsBefore.size());
    QFile log("service.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The last occurrence is taken, so an earlier run's message in the same log cannot satisfy the
    // check.
    const int nAt = text.lastIndexOf("not stored, its row could not be written: ");
    QVERIFY2(nAt >= 0 && text.mid(nAt, 200).contains(reason), qPrintable(text.right(1000)));

    // Added from the same thread, and so through the same connection, as the refused sticker.
    const KSticker stored = service->add(classroom::picture(), KLesson(1, "语文", "", ""), "dev-9;stored");
    QCOMPARE(stored.state(), 0);
    const KSticker sent = waitForResult(spy);
    QCOMPARE(sent.stickerName(), stored.stickerName());
    QCOMPARE(sent.state(), 2);
    QCOMPARE(spy.size(), 0);
    const QList<KSticker> rowsAfter = allRows();
    // Exactly one row was added, and it is the second sticker's.
    QCOMPARE(rowsAfter.size(), rowsBefore.size() + 1);
    QCOMPARE(rowsAfter.last().stickerName(), stored.stickerName());
    QCOMPARE(storageFiles().size(), filesBefore.size() + 1);
    QVERIFY(QFileInfo::exists(stored.stickerPath()));
    // Every request the storage peer got since is the stored sticker's one upload.
    QCOMPARE(uploadsOf(stored), 1);
    // The storage peer got one request since the snapshot: the second sticker's upload, nothing of
    // the refused one.
    QCOMPARE(m_peers.requests("storage").size(), nUploadsBefore + 1);
}

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
