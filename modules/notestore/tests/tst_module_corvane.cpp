// The model module loaded by Corvane, driven through the dispatcher by a test module under the
// UI host's name, against the loopback peers.
#include "CorvaneRun.h"
#include "KDBOperator.h"
#include "NotestoreClassroom.h"

#include <QImageReader>
#include <QtTest>
#include <testkit/Waits.h>

namespace {

// The dispatcher routes on this shape: Category and Action select the handler, and Extra carries
// its parameters. Category defaults to Sticker, and ignoredEventsGetNoAnswer varies its case.
QJsonObject moduleEvent(const QString &action, const QJsonObject &extra = {}, const QString &category = "Sticker")
{
    return QJsonObject{{"Category", category}, {"Action", action}, {"Extra", extra}};
}

// The picture travels base64-encoded in Data with Type QImage. stickerData, when given, is
// expected back unchanged in the result.
QJsonObject addStickerEvent(const QByteArray &picture, int lessonId, const QString &lessonName, const QString &data = {})
{
    QJsonObject extra{{"lessonId", lessonId}, {"lessonName", lessonName}};
    // A null QString, the default, leaves the key out entirely.
    if (!data.isNull())
        extra.insert("stickerData", data);
    QJsonObject e = moduleEvent("addSticker", extra);
    e.insert("Type", "QImage");
    e.insert("Data", QString::fromLatin1(picture.toBase64()));
    return e;
}

} // namespace

using classroom::logText;

// init creates a fresh CorvaneRun for each test and cleanup destroys it. The peers process and the
// configuration directory last for the whole run, and so does the sticker database, which all
// tests share.
class TestModuleCorvane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholePath();
    void agentMissing();
    void sendAgainAfterFailures();
    void queriesAndDeletions();
    void ignoredEventsGetNoAnswer();
    void longEventsLoggedCut();
    void usageEvents();
    void environmentUnchangedOnceThreadsRun();
    void teardownWaitReadAlike_data();
    void teardownWaitReadAlike();
    void countsBeyondAnIntKeepTheirDefaults();
    void heldHandlerNeverRunsPastMain();

private:
    bool startReady();
    bool runWithLimits(const QJsonObject &limits, QString *log);
    QString addAndWait(int lessonId, int expectedCode);

    tw::peers::PeersProcess m_peers;
    std::unique_ptr<CorvaneRun> m_pCorvane;
    QString m_strToday;
};

void TestModuleCorvane::initTestCase()
{
    // The key is set in this process's environment, which processes started later inherit.
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    m_strToday = QDate::currentDate().toString("yyyy-MM-dd");
    QDir().mkpath(classroom::configDir());
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(classroom::configDir() + "log4j.properties");
    QVERIFY(QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties", classroom::configDir() + "log4j.properties"));
}

void TestModuleCorvane::init()
{
    // The configuration files are rewritten before every test, which undoes any Limits or device
    // changes made by the previous one.
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(classroom::writeJson("buryingpoint.json",
                                 QJsonObject{{"BuryingPoint", QJsonObject{{"url", m_peers.statsUrl() + "/api/useraction/adduseraction"},
                                                                          {"secret", QString::fromLatin1(m_peers.statsSecret())}}}}));
    // The device is seeded as DEV-0001; agentMissing seeds an empty one instead.
    classroom::seedDevice("DEV-0001");
    for (const char *peer : {"storage", "device", "stats", "config"})
        QVERIFY(m_peers.setMode(peer, "normal"));
    // Peer modes are reset before the clear, so each test starts with normal peers and empty
    // request logs.
    QVERIFY(m_peers.clear());
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    // The process is created here but not started. Each test starts it, some after changing its
    // environment.
    m_pCorvane = std::make_unique<CorvaneRun>();
}

void TestModuleCorvane::cleanup()
{
    m_pCorvane.reset();
}

// Corvane running with the service configuration applied and the device checked.
bool TestModuleCorvane::startReady()
{
    // start() returning is not enough. The process counts as ready only once the device peer has
    // received a checkDeviceExist request, within 15 s.
    if (!m_pCorvane->start())
        return false;
    return tw::testkit::waitFor([this] {
        for (const QJsonValue &r : m_peers.requests("device"))
            if (r.toObject().value("body").toString().contains("checkDeviceExist"))
                return true;
        return false;
    }, 15000);
}

// Corvane started with these limits in appConfig.json, then stopped by SIGTERM; *log is what the
// log gained meanwhile.
bool TestModuleCorvane::runWithLimits(const QJsonObject &limits, QString *log)
{
    // The rest of appConfig.json is kept; only its Limits object is replaced.
    QJsonObject app = classroom::readJson("appConfig.json");
    app.insert("Limits", limits);
    if (!classroom::writeJson("appConfig.json", app))
        return false;
    // The log size is noted before start, so only this run's lines are returned, teardown lines
    // included, since the log is read after stop().
    const int nFrom = logText().size();
    if (!startReady())
        return false;
    m_pCorvane->stop();
    *log = logText().mid(nFrom);
    return true;
}

QString TestModuleCorvane::addAndWait(int lessonId, int expectedCode)
{
    // This sends one addSticker and waits for its result. It returns the sticker name only when
    // resultCode matches expectedCode and an empty string otherwise, so callers check isEmpty.
    m_pCorvane->send(addStickerEvent(classroom::encoded(classroom::picture()), lessonId, "外语"));
    const CorvaneRun::Answer a = m_pCorvane->take("addStickerResult");
    const QJsonObject extra = a.json.value("Extra").toObject();
    // A missing resultCode reads as -1.
    if (extra.value("resultCode").toInt(-1) != expectedCode)
        return QString();
    return extra.value("stickerName").toString();
}

void TestModuleCorvane::wholePath()
{
    QVERIFY(startReady());
    QImage image = classroom::picture(320, 240);
    // The stickerData value is expected back unchanged in the result.
    m_pCorvane->send(addStickerEvent(classroom::encoded(image), 3, "外语", "peer-9;abc"));
    const CorvaneRun::Answer a = m_pCorvane->take("addStickerResult");
    QVERIFY2(!a.json.isEmpty(), "no addStickerResult");
    QVERIFY(a.bMain);
    const QJsonObject extra = a.json.value("Extra").toObject();
    // Code 2 means stored, uploaded and reported. sendAgainAfterFailures shows 3 after a failed
    // upload and 4 after a failed report.
    QCOMPARE(extra.value("resultCode").toInt(), 2);
    QCOMPARE(extra.value("stickerData").toString(), QStringLiteral("peer-9;abc"));
    const QString name = extra.value("stickerName").toString();
    // The name is 32 lowercase hexadecimal digits.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(name).hasMatch());
    QCOMPARE(a.json.value("Category").toString(), QStringLiteral("Sticker"));
    // rest(500) collects any answers arriving within 500 ms; none may follow the first.
    QCOMPARE(m_pCorvane->rest(500).size(), 0);   // one answer only

    // The picture is stored under a per-day folder of the storage directory as a .jpg, which must
    // read as JPEG at the size that was sent.
    const QString path = classroom::storageDir() + m_strToday + "/" + name + ".jpg";
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(320, 240));

    KSticker row;
    QVERIFY(KDBOperator::getInstance()->getStickerByName(name, row));
    // The row's state of 2 matches the success result code.
    QCOMPARE(row.state(), 2);
    QCOMPARE(row.lessonId(), 3);
    QCOMPARE(row.stickerPath(), path);
    // The object key repeats the day/name.jpg path under a fixed prefix, and the object must exist
    // in the bucket folder of the storage peer's data directory.
    const QString key = "storage/pictures/tarnwell/" + m_strToday + "/" + name + ".jpg";
    QCOMPARE(row.ossUrl(), key);
    QVERIFY(QFile::exists(m_peers.dataDir() + "/" + classroom::Bucket + "/" + key));

    bool reported = false;
    // Every device request is scanned for the upload report. Its picUrl is the row's ossPoint
    // followed by the key, and its picType is the lesson name that was sent.
    for (const QJsonValue &r : m_peers.requests("device")) {
        const QJsonObject body = QJsonDocument::fromJson(r.toObject().value("body").toString().toUtf8()).object();
        if (body.value("cmd_op") == "reportPicUploadResult") {
            QCOMPARE(body.value("picInfo").toObject().value("picUuid").toString(), name);
            QCOMPARE(body.value("picInfo").toObject().value("picUrl").toString(), row.ossPoint() + key);
            QCOMPARE(body.value("picInfo").toObject().value("picType").toString(), QStringLiteral("外语"));
            reported = true;
        }
    }
    QVERIFY(reported);
}

void TestModuleCorvane::agentMissing()
{
    // With an empty device id, the picture is answered with result 5, its stickerData is echoed
    // back, and no PUT reaches storage. Readiness is not awaited here.
    classroom::seedDevice("");
    QVERIFY(m_pCorvane->start());
    m_pCorvane->send(addStickerEvent(classroom::encoded(classroom::picture()), 1, "语文", "x;y"));
    // The wait for the answer is a shorter 3 s.
    const CorvaneRun::Answer a = m_pCorvane->take("addStickerResult", 3000);
    QCOMPARE(a.json.value("Extra").toObject().value("resultCode").toInt(), 5);
    QCOMPARE(a.json.value("Extra").toObject().value("stickerData").toString(), QStringLiteral("x;y"));
    QCOMPARE(m_pCorvane->rest(1000).size(), 0);
    for (const QJsonValue &r : m_peers.requests("storage"))
        QVERIFY(r.toObject().value("method").toString() != "PUT");
}

void TestModuleCorvane::sendAgainAfterFailures()
{
    QVERIFY(startReady());
    // Storage answering 500 makes the upload fail with result 3, yet the sticker can still be sent
    // again by its name.
    QVERIFY(m_peers.setMode("storage", "500"));
    const QString failedUpload = addAndWait(1, 3);
    QVERIFY(!failedUpload.isEmpty());
    QVERIFY(m_peers.setMode("storage", "normal"));
    // reAddSticker answers with an addStickerResult that holds only the code and the name.
    m_pCorvane->send(moduleEvent("reAddSticker", {{"stickerName", failedUpload}}));
    CorvaneRun::Answer a = m_pCorvane->take("addStickerResult");
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"resultCode", 2}, {"stickerName", failedUpload}}));

    // The device peer answers the report with code 1, so the upload succeeds but the report fails,
    // giving result 4.
    QVERIFY(m_peers.script("reportPicUploadResult", "code1"));
    const QString failedReport = addAndWait(1, 4);
    QVERIFY(!failedReport.isEmpty());
    // After the clear, the resend succeeds with one device request and no storage request: only
    // the report is repeated, not the upload.
    QVERIFY(m_peers.clear());
    m_pCorvane->send(moduleEvent("reAddSticker", {{"stickerName", failedReport}}));
    a = m_pCorvane->take("addStickerResult");
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"resultCode", 2}, {"stickerName", failedReport}}));
    QCOMPARE(m_peers.requests("storage").size(), 0);
    QCOMPARE(m_peers.requests("device").size(), 1);

    // An unknown name gets result 0 and an empty name.
    m_pCorvane->send(moduleEvent("reAddSticker", {{"stickerName", "ffffffffffffffffffffffffffffffff"}}));
    a = m_pCorvane->take("addStickerResult");
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"resultCode", 0}, {"stickerName", ""}}));
}

void TestModuleCorvane::queriesAndDeletions()
{
    QVERIFY(startReady());
    m_pCorvane->send(moduleEvent("getLesson"));
    CorvaneRun::Answer a = m_pCorvane->take("getLessonResult");
    // The expected list maps each subject's id, picTypeName as lesson and picClass as period, with
    // type class and state 0.
    QJsonArray lessons;
    const QJsonArray subjects = classroom::sixSubjects();
    for (const QJsonValue &s : subjects) {
        const QJsonObject o = s.toObject();
        lessons.append(QJsonObject{{"id", o.value("id")}, {"lesson", o.value("picTypeName")}, {"type", "class"},
                                   {"period", o.value("picClass")}, {"state", 0}});
    }
    QCOMPARE(a.json, (QJsonObject{{"Category", "Sticker"}, {"Action", "getLessonResult"}, {"Extra", QJsonObject{{"lessonList", lessons}}}}));

    // A random lesson id from 40 to 1039 keeps rows from other runs in the shared database out of
    // these counts.
    const int lesson = 40 + QRandomGenerator::global()->bounded(1000);
    const QString first = addAndWait(lesson, 2);
    const QString second = addAndWait(lesson, 2);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    m_pCorvane->send(moduleEvent("getSticker", {{"lessonId", lesson}}));
    a = m_pCorvane->take("getStickerResult");
    KSticker row1, row2;
    KDBOperator::getInstance()->getStickerByName(first, row1);
    KDBOperator::getInstance()->getStickerByName(second, row2);
    // The rows come back in insertion order, each in KSticker::toJson form.
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"stickerList", QJsonArray{row1.toJson(), row2.toJson()}}}));
    // Each row carries 11 fields.
    QCOMPARE(row1.toJson().size(), 11);

    m_pCorvane->send(moduleEvent("getStickerCount", {{"lessonId", lesson}}));
    a = m_pCorvane->take("getStickerCountResult");
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"lessonId", lesson}, {"stickerCount", 2}}));
    // An unknown lesson still gets an answer, with a count of 0.
    m_pCorvane->send(moduleEvent("getStickerCount", {{"lessonId", 999999}}));
    a = m_pCorvane->take("getStickerCountResult");
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"lessonId", 999999}, {"stickerCount", 0}}));

    // Only the device log is cleared, so the two deletion reports can be counted.
    QVERIFY(m_peers.clear("device"));
    m_pCorvane->send(moduleEvent("deleteSticker", {{"stickerName", first}}));
    a = m_pCorvane->take("deleteStickerResult");
    // A successful deletion answers 1 and removes both the file and the row.
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"resultCode", 1}, {"stickerName", first}}));
    QVERIFY(!QFile::exists(row1.stickerPath()));
    KSticker gone;
    KDBOperator::getInstance()->getStickerByName(first, gone);
    QVERIFY(gone.stickerName().isEmpty());

    m_pCorvane->send(moduleEvent("deleteSticker", {{"stickerName", "0000000000000000000000000000dead"}}));
    a = m_pCorvane->take("deleteStickerResult");
    // An unknown name answers 2.
    QCOMPARE(a.json.value("Extra").toObject(), (QJsonObject{{"resultCode", 2}, {"stickerName", "0000000000000000000000000000dead"}}));

    // Both deletions are reported to the server, the unknown one too.
    TW_TRY_COMPARE(m_peers.requests("device").size(), 2, 10000);
    QStringList reported;
    for (const QJsonValue &r : m_peers.requests("device"))
        reported << QJsonDocument::fromJson(r.toObject().value("body").toString().toUtf8()).object().value("picUuid").toString();
    // The list is sorted because the two reports may arrive in either order.
    reported.sort();
    QCOMPARE(reported, (QStringList{"0000000000000000000000000000dead", first}));
}

void TestModuleCorvane::ignoredEventsGetNoAnswer()
{
    QVERIFY(m_pCorvane->start());
    // Counts of files and rows are taken before the events, to show that nothing is stored by the
    // ignored ones.
    const int filesBefore = QDir(classroom::storageDir() + m_strToday).entryList(QDir::Files).size();
    QList<KSticker> rowsBefore;
    KDBOperator::getInstance()->getStickerByDate(QString(), false, 0, rowsBefore);

    QImage image = classroom::picture();
    const QByteArray bmp = classroom::encoded(image, "BMP");
    // Category matching is case-sensitive, so the lower-case and upper-case variants are ignored.
    m_pCorvane->send(moduleEvent("getLesson", {}, "sticker"));
    m_pCorvane->send(moduleEvent("getLesson", {}, "STICKER"));
    m_pCorvane->send(moduleEvent("getSticker"));   // empty Extra
    m_pCorvane->send(moduleEvent("noSuchAction", {{"lessonId", 1}}));
    m_pCorvane->send(QJsonObject());
    // A BMP picture and a payload that is not a picture at all are both refused without an answer.
    m_pCorvane->send(addStickerEvent(bmp, 1, "语文", "a;b"));
    m_pCorvane->send(addStickerEvent("not a picture at all", 1, "语文", "a;b"));
    // This allows one second for all the ignored events to be handled before the control event is
    // sent.
    QTest::qWait(1000);
    // A getLesson afterwards shows the module still answers, and its answer must be the only one
    // that arrives.
    m_pCorvane->send(moduleEvent("getLesson"));
    QVERIFY(!m_pCorvane->take("getLessonResult").json.isEmpty());
    QCOMPARE(m_pCorvane->rest(1000).size(), 0);

    QCOMPARE(QDir(classroom::storageDir() + m_strToday).entryList(QDir::Files).size(), filesBefore);
    QList<KSticker> rowsAfter;
    KDBOperator::getInstance()->getStickerByDate(QString(), false, 0, rowsAfter);
    QCOMPARE(rowsAfter.size(), rowsBefore.size());
    const QString log = logText();
    // Refusals of one kind are written once, then counted: whichever of the two the workers
    // took first is written.
    const QString refused = QStringLiteral("addSticker refused: picture is neither JPEG nor PNG, data length %1 (1 so far)");
    QVERIFY2(log.contains(refused.arg(bmp.toBase64().size()))
                 || log.contains(refused.arg(QByteArray("not a picture at all").toBase64().size())),
             qPrintable(log.right(3000)));
}

void TestModuleCorvane::longEventsLoggedCut()
{
    QVERIFY(m_pCorvane->start());
    // An event whose compact text has exactly 2000 characters, and one of 5000.
    auto padded = [](int length) {
        QJsonObject e = moduleEvent("noSuchAction", {{"pad", ""}});
        const int base = QJsonDocument(e).toJson(QJsonDocument::Compact).size();
        e = moduleEvent("noSuchAction", {{"pad", QString(length - base, QLatin1Char('p'))}});
        return e;
    };
    const QJsonObject exact = padded(2000);
    const QJsonObject large = padded(5000);
    const QString exactText = QString::fromUtf8(QJsonDocument(exact).toJson(QJsonDocument::Compact));
    const QString largeText = QString::fromUtf8(QJsonDocument(large).toJson(QJsonDocument::Compact));
    QCOMPARE(exactText.size(), 2000);
    QCOMPARE(largeText.size(), 5000);
    m_pCorvane->send(exact);
    m_pCorvane->send(large);
    // Cut as every text from outside: its start and the length of what the line held.
    TW_TRY_VERIFY(logText().contains(QRegularExpression(QRegularExpression::escape("model handle event: " + largeText.left(2000))
                                                        + "\\.\\.\\. \\(\\d+ bytes\\)\n")),
                  10000);
    // An event of exactly 2000 characters is logged whole, so the cut is inclusive.
    QVERIFY(logText().contains("model handle event: " + exactText + "\n"));
    // Not even the 2001st character of the large event appears.
    QVERIFY(!logText().contains(largeText.left(2001)));
}

void TestModuleCorvane::usageEvents()
{
    QVERIFY(m_pCorvane->start());
    // Start alone reports app_launch, before any event is sent.
    TW_TRY_VERIFY(m_peers.statsEvents().size() >= 1, 10000);
    QJsonObject first = m_peers.statsEvents().at(0).toObject();
    QCOMPARE(first.value("useraction").toObject().value("eventid").toString(), QStringLiteral("app_launch"));
    QCOMPARE(first.value("appname").toString(), QStringLiteral("Tarnwell"));
    QVERIFY(first.value("valid").toBool());

    struct Row
    {
        const char *type;
        const char *value;
        const char *id;   // nullptr: nothing reported
    };
    // Rows with an id must produce one report with that eventid. Rows with nullptr, such as the
    // differently cased ViewSubject, must produce none.
    const Row rows[] = {
        {"BuryingPoint", "tarnwell_openpanel", "tarnwell_openpanel"},
        {"BuryingPoint", "", ""},
        {"viewsubject", "高一数学", "tarnwell_viewMath"},
        {"viewsubject", "语文数学", "tarnwell_viewChinese"},
        {"selectsubject", "值日表", "tarnwell_selectduty"},
        {"selectsubject", "通知", "tarnwell_selectnotify"},
        {"viewsubject", "体育", nullptr},
        {"ViewSubject", "数学", nullptr},
        {"selectsubject", "外语", "tarnwell_selectEnglish"},
    };
    // The count starts at 1 for app_launch.
    int expected = 1;
    for (const Row &row : rows) {
        m_pCorvane->send(moduleEvent("buryingpoints", {{"type", row.type}, {"value", QString::fromUtf8(row.value)}}));
        if (row.id) {
            ++expected;
            TW_TRY_COMPARE(m_peers.statsEvents().size(), expected, 10000);
            const QJsonObject e = m_peers.statsEvents().last().toObject();
            QCOMPARE(e.value("useraction").toObject().value("eventid").toString(), QString::fromLatin1(row.id));
            QVERIFY(e.value("valid").toBool());
        } else {
            // For rows that report nothing, after 400 ms the count must not have grown.
            QTest::qWait(400);
            QCOMPARE(m_peers.statsEvents().size(), expected);
        }
    }
    QCOMPARE(m_pCorvane->rest(200).size(), 0);   // usage events get no answer
}

// The generated main needs only the class declaration, so the member definitions that follow it
// still compile.
QTEST_GUILESS_MAIN(TestModuleCorvane)
// The model's threads start as it loads and read the environment at once (the object-storage
// client's set-up among them): a program that changes its environment then can crash them. A
// preloaded guard aborts Corvane at any change of its environment while a second thread runs.
void TestModuleCorvane::environmentUnchangedOnceThreadsRun()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LD_PRELOAD loads the library named by TW_ENVGUARD into the started process.
    env.insert("LD_PRELOAD", TW_ENVGUARD);
    // The sanitizer runtime would refuse a library preloaded before it.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    m_pCorvane->process().setProcessEnvironment(env);
    QFile err(m_pCorvane->dir() + "/stderr.txt");
    // Only stderr written after this point is read; nFrom skips the output of earlier runs in the
    // same directory.
    const qint64 nFrom = err.exists() ? err.size() : 0;
    auto written = [&] {
        // The file is reopened on every read, so text the process wrote since the last read is
        // seen.
        if (!err.open(QIODevice::ReadOnly))
            return QByteArray();
        err.seek(nFrom);
        const QByteArray text = err.readAll();
        err.close();
        return text;
    };
    QVERIFY2(startReady(), written().constData());
    const tw::testkit::Watch corvane(m_pCorvane->process(), QStringLiteral("Corvane"));
    // The startup line in stderr shows the process got past loading with the guard in place.
    TW_TRY_VERIFY_WATCHING(written().contains("Tarnwell.exe  startup."), corvane, 15000);
    m_pCorvane->stop();
    // A normal exit with status 0 and no envguard: line in stderr means the environment did not
    // change while a second thread ran.
    QCOMPARE(m_pCorvane->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pCorvane->process().exitCode(), 0);
    QVERIFY2(!written().contains("envguard:"), written().constData());
}

void TestModuleCorvane::teardownWaitReadAlike_data()
{
    QTest::addColumn<QJsonValue>("setting");
    QTest::addColumn<int>("waitMs");   // the model's wait; Corvane's bound is 25 s more
    // 300 is taken as given. A value beyond an int, a string and a negative number all fall back
    // to 6000 ms.
    QTest::newRow("300 ms") << QJsonValue(300) << 300;
    QTest::newRow("beyond an int") << QJsonValue(3e9) << 6000;
    QTest::newRow("not a number") << QJsonValue("300") << 6000;
    QTest::newRow("negative") << QJsonValue(-5) << 6000;
}

// The model's teardown and Corvane's watchdog read the wait from one file and by one rule, so the
// watchdog's bound always covers the wait the model takes.
void TestModuleCorvane::teardownWaitReadAlike()
{
    QFETCH(QJsonValue, setting);
    QFETCH(int, waitMs);
    QString log;
    QVERIFY(runWithLimits(QJsonObject{{"teardownWaitMs", setting}}, &log));
    QCOMPARE(m_pCorvane->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pCorvane->process().exitCode(), 0);
    // The watchdog bound is the wait plus 25000: 300 gives 25300 and the fallback gives 31000.
    QVERIFY2(log.contains(QStringLiteral("SIGTERM: quitting (teardown bound %1 ms)").arg(waitMs + 25000)), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("up to %1 ms for them and the waiting events").arg(waitMs)), qPrintable(log));
}

// A thread count or queue length too large for an int is no setting, not a wrapped one (one
// thread, no queue).
void TestModuleCorvane::countsBeyondAnIntKeepTheirDefaults()
{
    QString log;
    QVERIFY(runWithLimits(QJsonObject{{"eventThreads", 3e9}, {"eventQueue", 3e9}}, &log));
    // The default is twice the ideal thread count, kept within 4 to 16: 4 cores give 8, 12 cores
    // give 24, capped at 16.
    const int nThreads = qBound(4, 2 * QThread::idealThreadCount(), 16);
    // The log line must show that default thread count and a queue of 64.
    QVERIFY2(QRegularExpression(QStringLiteral("Notestore: %1 event threads, picture budget \\d+ bytes, queue 64\n").arg(nThreads))
                 .match(log).hasMatch(),
             qPrintable(log));
}

// A handler that outlives the model's teardown wait is held until the process has left main and
// destroyed its static objects: a preloaded hook runs after the last of them, creates a file and
// holds the process; the driver lets the handler go once that file exists. Corvane must end
// before that, with status 0 and its teardown lines, so that the handler never runs among the
// remains of the logging system and the libraries.
void TestModuleCorvane::heldHandlerNeverRunsPastMain()
{
    QJsonObject app = classroom::readJson("appConfig.json");
    // A 300 ms teardown wait, which the held handler will outlast.
    app.insert("Limits", QJsonObject{{"teardownWaitMs", 300}});
    QVERIFY(classroom::writeJson("appConfig.json", app));
    const QString staticsGone = m_pCorvane->dir() + "/statics-destroyed";
    // The marker file is removed first, so its existence afterwards can only come from this run.
    QFile::remove(staticsGone);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", TW_EXITHOLD);
    // The sanitizer runtime would refuse a library preloaded before it.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    // TW_EXITHOLD_MS bounds the hook's hold at a scaled 10 s. The same file name tells the driver
    // when to let the usage handler go.
    env.insert("TW_EXITHOLD_FILE", staticsGone);
    env.insert("TW_EXITHOLD_MS", QString::number(tw::testkit::scaledMs(10000)));
    env.insert("TW_DRIVER_HOLD_USAGE", staticsGone);
    m_pCorvane->process().setProcessEnvironment(env);
    const int nFrom = logText().size();
    QVERIFY(startReady());
    // A usage event gives the driver a handler to hold. Its log line confirms the hold before
    // SIGTERM is sent.
    m_pCorvane->send(moduleEvent("buryingpoints", {{"type", "BuryingPoint"}, {"value", "tarnwell_openpanel"}}));
    QVERIFY(m_pCorvane->waitForLine("DRIVER holding a usage event"));

    QProcess &corvane = m_pCorvane->process();
    // SIGTERM starts teardown while the handler is held.
    corvane.terminate();
    QVERIFY2(corvane.waitForFinished(tw::testkit::scaledMs(30000)), "Corvane still running 30 s after SIGTERM");
    const QString log = logText().mid(nFrom);
    // CrashExit means a signal ended the process. The failure message says whether the number
    // shown is a signal or a status.
    const bool bSignal = corvane.exitStatus() == QProcess::CrashExit;
    QVERIFY2(!bSignal && corvane.exitCode() == 0,
             qPrintable(QStringLiteral("Corvane ended by %1 %2").arg(bSignal ? "signal" : "status").arg(corvane.exitCode())));
    // The missing file shows the process ended before its static objects were destroyed under the
    // held handler.
    QVERIFY2(!QFile::exists(staticsGone), "Corvane destroyed its static objects under the held handler");
    // Three teardown lines must appear: no sticker left pending, one handler still running after
    // 300 ms, and one thread still running at the end with status 0.
    for (const char *line : {"Notestore teardown: 0 sticker(s) stored for the next start",
                             "Notestore: 1 event handler(s) still running after 300 ms at teardown",
                             "1 thread(s) of the modules still running at the end: the process ends now, with status 0"})
        QVERIFY2(log.contains(QLatin1String(line)), qPrintable(log.right(3000)));
}

#include "tst_module_corvane.moc"
