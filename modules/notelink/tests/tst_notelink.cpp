// The IoT bridge module against a real iotcored, with a device of our own on the channel and
// the module's events caught on the main thread like the dispatcher does.

#include <QtTest>

#include <testkit/Waits.h>

#include <log4cxx/logmanager.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/propertyconfigurator.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <signal.h>

#include "Beaconlink.h"
#include "IotcoredProcess.h"
#include "Notelink.h"

namespace {
// initTestCase points log4cxx's file appender at this file and logText reads it back. The file
// keeps growing across test functions, so tests record the text size before acting and look only
// at what came after it.
const QString LogFile = QStringLiteral("notelink-test.log");

// Receives the module's events the way Corvane's dispatcher does: queued onto the main thread.
class EventSink : public QObject
{
    Q_OBJECT
public:
    // Filled only through the connection made in startModule; tests wait on its size or its last
    // entry to know the module has handled something.
    QList<QJsonObject> events;
    // Starts true and stays true only while every delivery so far ran on the application's thread;
    // init resets it before each test function.
    bool bOnMainThread = true;
public slots:
    void sltHandleEvent(QJsonObject json)
    {
        // Once false it stays false, so one event delivered on the receive thread is enough to
        // fail the check in requestsFromTheChannel.
        bOnMainThread = bOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        events << json;
    }
};

// A device on the IoT channel: its own address (channel) and what it received there.
class Device
{
public:
    // The subscription is made here, so a Device can receive as soon as it is built. The callback
    // runs on the client's own thread, which is why it takes m_mutex.
    explicit Device(const std::string &address) : m_client(iot::Beaconlink::newInstance())
    {
        // Kept so tests can check that the subscription succeeded before relying on anything
        // arriving at this address.
        m_bSubscribed = m_client->subscribe(address, [this](const std::string &, const std::string &data) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received << QByteArray::fromStdString(data);
        });
    }
    bool subscribed() const { return m_bSubscribed; }
    // By default addresses the module's channel, the way a real device asks the bridge; the result
    // is the client's own success flag.
    bool send(const QByteArray &text, const char *target = Notelink::Channel)
    {
        return m_client->sendMessage(target, text.toStdString());
    }
    // Returns a copy taken under the lock, so the caller can inspect it while the callback keeps
    // appending.
    QList<QByteArray> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    bool m_bSubscribed = false;
    std::mutex m_mutex;
    QList<QByteArray> m_received;
    // Last, so it goes first: its thread, which appends to the list above, ends before they do.
    std::shared_ptr<iot::Beaconlink> m_client;
};

// A null sender leaves SenderID out, while an empty but non-null string writes an empty SenderID.
// The rows "no SenderID" and "empty SenderID" depend on that difference.
QByteArray request(const QString &category, const QString &sender, const QString &action)
{
    QJsonObject o{{"Category", category}, {"Action", action}};
    if (!sender.isNull())
        o.insert("SenderID", sender);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The model's answer to getLesson; handing it to the module should send it to every remembered
// sender.
QJsonObject lessonResult()
{
    return QJsonObject{{"Category", "Sticker"}, {"Action", "getLessonResult"},
                       {"Extra", QJsonObject{{"lessonList", QJsonArray{QJsonObject{{"id", 1}, {"lesson", "语文"}}}}}}};
}

// Targets of the module's sends (procedure 6, not to its own channel) the service saw, in
// order, after the first nSkip lines.
QStringList sentTargets(int nSkip = 0)
{
    // Reads the service's journal from line nSkip. Procedure 6 lines are sends, and those aimed at
    // Notelink::Channel come from the test's own devices, so only the module's sends to devices
    // are kept.
    QStringList out;
    for (const QJsonObject &line : IotcoredProcess::journal().mid(nSkip))
        if (line.value("procedure").toInt() == 6 && line.value("target").toString() != Notelink::Channel)
            out << line.value("target").toString();
    return out;
}

// Sends go out in order on the module's sending thread: once a sticker result to the marker
// address has reached the service, every send queued before it has too. The targets before it.
QStringList targetsBeforeMarker(Notelink *pModule, int nSkip = 0)
{
    // Stamped with the current time so it stands apart from the device addresses the tests use.
    // The module sends the sticker result to the part of stickerData before the ';', which here is
    // the marker itself.
    const QString marker = QStringLiteral("marker-%1").arg(QDateTime::currentMSecsSinceEpoch());
    pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "addStickerResult"},
                                        {"Extra", QJsonObject{{"stickerData", marker + ";x"}}}});
    QStringList targets;
    // Re-reads the journal on every poll, for up to 15 s, until the marker's send shows up.
    const bool sent = tw::testkit::waitFor([&] {
        targets = sentTargets(nSkip);
        return targets.contains(marker);
    }, 15000);
    if (!sent)
        return QStringList{QStringLiteral("(the marker send never came)")};
    // Everything the module sent before the marker. For example, targets ["A", "B", "marker-…"]
    // give ["A", "B"].
    return targets.mid(0, targets.indexOf(marker));
}

QString logText()
{
    // An unreadable log reads as empty text, so the size-based offsets taken in tests fall back to
    // 0.
    QFile f(LogFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Each test function gets a freshly started iotcored and a new module from init, and both are
// released again in cleanup. m_sink lives for the whole run and is only cleared.
class TestNotelink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestsFromTheChannel_data();
    void requestsFromTheChannel();
    void otherChannelIsNeitherLoggedNorHandled();
    void lessonListGoesToEverySenderOnceInOrder();
    void stickerResultGoesToTheAddressInItsData_data();
    void stickerResultGoesToTheAddressInItsData();
    void otherModelEventsAreNotSent();
    void senderListIsSafeWhileBothThreadsUseIt();
    void senderListKeepsTheMostRecentlyHeard();
    void deviceTextsAreCutInTheLog_data();
    void deviceTextsAreCutInTheLog();
    void longAddressesNameNoDevice_data();
    void longAddressesNameNoDevice();
    void repeatedLinesAreCounted_data();
    void repeatedLinesAreCounted();
    void moduleEndsCleanlyWhileMessagesArrive();
    void teardownCountsLastAnswers_data();
    void teardownCountsLastAnswers();

private:
    IotcoredProcess m_service;
    // Held by pointer so a test can release the module partway through, as the teardown tests do;
    // the reset in cleanup then does nothing.
    std::unique_ptr<Notelink> m_pModule;
    EventSink m_sink;
    // Notelink's own trace of the requests it saw, then the deliveries that followed.
    void startModule()
    {
        // The module subscribes to its channel while it is being built, so the service must
        // already be running; init starts the service first for this reason.
        m_pModule = std::make_unique<Notelink>();
        // The module emits from the IoT client's receive thread, so Qt's default connection queues
        // the call onto the sink's thread, the main one.
        connect(m_pModule.get(), &BaseModule::sigDispatcherEvent, &m_sink, &EventSink::sltHandleEvent);
        // No test may send before the module is subscribed; the service logs a subscribe line
        // ending with the channel name.
        QVERIFY(m_service.waitForLine(QStringLiteral("^subscribe .* ") + Notelink::Channel + "$", 3000));
    }
};

void TestNotelink::initTestCase()
{
    log4cxx::helpers::Properties props;
    props.setProperty("log4j.rootLogger", "DEBUG, F");
    props.setProperty("log4j.appender.F", "org.apache.log4j.FileAppender");
    props.setProperty("log4j.appender.F.File", LogFile.toStdString());
    props.setProperty("log4j.appender.F.layout", "org.apache.log4j.PatternLayout");
    // The logger name, level and message. The teardown test's expected line "Notelink INFO …" has
    // exactly this shape.
    props.setProperty("log4j.appender.F.layout.ConversionPattern", "%c %p %m%n");
    log4cxx::PropertyConfigurator::configure(props);
}

void TestNotelink::init()
{
    // With the old journal gone, journal() indexes from this test function's first line, so
    // sentTargets(0) sees only this test's sends.
    QFile::remove(IotcoredProcess::journalPath());
    QVERIFY(m_service.start());
    m_sink.events.clear();
    m_sink.bOnMainThread = true;
    startModule();
}

void TestNotelink::cleanup()
{
    // Released before the service stops, so the module's teardown can still hand its waiting sends
    // to a live service.
    m_pModule.reset();
    m_service.stop();
}

void TestNotelink::requestsFromTheChannel_data()
{
    QTest::addColumn<QByteArray>("text");
    // When empty, the text must cause no event at all.
    QTest::addColumn<QByteArray>("expectedEvent");   // compact JSON; empty: no event
    QTest::addColumn<QStringList>("rememberedSenders");

    // The expected event is this same text re-serialised, so an addSticker request is passed on
    // whole, including SenderID and Extra.
    const QByteArray addSticker = R"({"Action":"addSticker","Category":"Sticker","Data":"/9j/4A==","SenderID":"A","Type":"QImage","Extra":{"lessonId":3,"lessonName":"数学","stickerData":"A;x"}})";
    // A getLesson request becomes an event carrying only Category, Action and an empty Extra; the
    // SenderID is not part of it.
    QTest::newRow("getLesson") << request("Sticker", "A", "getLesson")
                               << QByteArray(R"({"Action":"getLesson","Category":"Sticker","Extra":{}})") << QStringList{"A"};
    QTest::newRow("addSticker passed on as it came") << addSticker
        << QJsonDocument::fromJson(addSticker).toJson(QJsonDocument::Compact) << QStringList{"A"};
    // An unknown action with the right category gives no event, yet its sender is still
    // remembered.
    QTest::newRow("other action: sender only") << request("Sticker", "A", "getSticker") << QByteArray() << QStringList{"A"};
    // A missing SenderID still lets the request through as an event; only the remembering is
    // skipped.
    QTest::newRow("no SenderID: handled, not remembered") << request("Sticker", QString(), "getLesson")
        << QByteArray(R"({"Action":"getLesson","Category":"Sticker","Extra":{}})") << QStringList();
    QTest::newRow("empty SenderID: not remembered") << request("Sticker", "", "getLesson")
        << QByteArray(R"({"Action":"getLesson","Category":"Sticker","Extra":{}})") << QStringList();
    // The category is matched with case: "sticker" gives neither an event nor a remembered sender.
    QTest::newRow("category in lower case") << request("sticker", "A", "getLesson") << QByteArray() << QStringList();
    QTest::newRow("other category") << request("Lesson", "A", "getLesson") << QByteArray() << QStringList();
    // Unlike the category, a wrong-case action still has its sender remembered but gives no event.
    QTest::newRow("action in other case") << request("Sticker", "A", "GetLesson") << QByteArray() << QStringList{"A"};
    // The rows from here on do not parse to a JSON object, so they give neither an event nor a
    // sender.
    QTest::newRow("not JSON") << QByteArray("getLesson please") << QByteArray() << QStringList();
    QTest::newRow("JSON array") << QByteArray(R"([{"Category":"Sticker"}])") << QByteArray() << QStringList();
    QTest::newRow("empty object") << QByteArray("{}") << QByteArray() << QStringList();
    QTest::newRow("empty text") << QByteArray() << QByteArray() << QStringList();
    QTest::newRow("cut-off JSON") << QByteArray(R"({"Category":"Sticker","SenderID":"A")") << QByteArray() << QStringList();
}

void TestNotelink::requestsFromTheChannel()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expectedEvent);
    QFETCH(QStringList, rememberedSenders);

    Device device("A");
    QVERIFY(device.subscribed());
    QVERIFY(device.send(text));
    // A later request from elsewhere, passed on as it came, proves the first one has been handled.
    Device probe("probe");
    // The extra "probe" key survives because addSticker is passed on as it came. Events arrive in
    // order, so once an event with this key is last, the text before it has been handled.
    QVERIFY(probe.send(R"({"Category":"Sticker","Action":"addSticker","SenderID":"probe","probe":1})"));
    TW_TRY_VERIFY(!m_sink.events.isEmpty() && m_sink.events.last().contains("probe"), 5000);
    QVERIFY(m_sink.bOnMainThread);

    // Drops the probe's own event, leaving only what the text under test caused.
    const QList<QJsonObject> events = m_sink.events.mid(0, m_sink.events.size() - 1);
    if (expectedEvent.isEmpty()) {
        QCOMPARE(events.size(), 0);
    } else {
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0], QJsonDocument::fromJson(expectedEvent).object());
    }
    m_pModule->sltHandleEvent(lessonResult());
    // The probe is remembered too, after any sender from the text. For the getLesson row this
    // gives ["A", "probe"].
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), rememberedSenders + QStringList{"probe"});
    // Texts here are under LoggedTextLimit, so they are logged whole. The empty text leaves just
    // the prefix, which still matches.
    QVERIFY(logText().contains("OnIOTMsgArrive data: " + QString::fromUtf8(text)));
}

void TestNotelink::otherChannelIsNeitherLoggedNorHandled()
{
    const QString marker = QStringLiteral("other-channel-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // Called directly with a foreign channel name; no device is involved, so whatever is left in
    // the sink or the journal comes from this call alone.
    m_pModule->OnIOTMsgArrive("KStickerSDKServerOTHER", request("Sticker", marker, "getLesson").toStdString());
    // Gives a wrongly queued event time to reach the sink before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_sink.events.size(), 0);
    QVERIFY(!logText().contains(marker));
    m_pModule->sltHandleEvent(lessonResult());
    // Nothing was remembered, so the lesson list goes nowhere.
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), QStringList());
}

void TestNotelink::lessonListGoesToEverySenderOnceInOrder()
{
    Device a("A"), b("B");
    QVERIFY(a.send(request("Sticker", "A", "getLesson")));
    QVERIFY(a.send(request("Sticker", "A", "getLesson")));
    QVERIFY(b.send(request("Sticker", "B", "getLesson")));
    // A asks twice and B once: three events but only two senders.
    TW_TRY_COMPARE(m_sink.events.size(), 3, 5000);

    for (int round = 0; round < 2; ++round)
        m_pModule->sltHandleEvent(lessonResult());
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), (QStringList{"A", "B", "A", "B"}));
    TW_TRY_COMPARE(a.received().size(), 2, 5000);
    TW_TRY_COMPARE(b.received().size(), 2, 5000);
    // The whole event, as indented JSON.
    QCOMPARE(a.received().first(), QJsonDocument(lessonResult()).toJson(QJsonDocument::Indented));
}

void TestNotelink::stickerResultGoesToTheAddressInItsData_data()
{
    QTest::addColumn<QJsonValue>("stickerData");
    QTest::addColumn<QStringList>("targets");
    // The address is the text before the first ';'. With no ';', or with a value that is not a
    // string, nothing is sent.
    QTest::newRow("A;x") << QJsonValue("A;x") << QStringList{"A"};
    QTest::newRow("A;") << QJsonValue("A;") << QStringList{"A"};
    // An empty address before the ';' is still sent to, as "".
    QTest::newRow(";x") << QJsonValue(";x") << QStringList{""};
    QTest::newRow("A;x;y") << QJsonValue("A;x;y") << QStringList{"A"};
    QTest::newRow("A") << QJsonValue("A") << QStringList();
    QTest::newRow("empty") << QJsonValue("") << QStringList();
    QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << QStringList();
    QTest::newRow("a number") << QJsonValue(7) << QStringList();
}

void TestNotelink::stickerResultGoesToTheAddressInItsData()
{
    QFETCH(QJsonValue, stickerData);
    QFETCH(QStringList, targets);
    Device a("A");
    QJsonObject extra{{"resultCode", 2}, {"stickerName", "S1"}};
    if (!stickerData.isUndefined())
        extra.insert("stickerData", stickerData);
    const QJsonObject result{{"Category", "Sticker"}, {"Action", "addStickerResult"}, {"Extra", extra}};
    m_pModule->sltHandleEvent(result);
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), targets);
    // Only address "A" has a device listening, so receipt is checked for that row alone.
    if (targets == QStringList{"A"}) {
        TW_TRY_COMPARE(a.received().size(), 1, 5000);
        QCOMPARE(a.received().first(), QJsonDocument(result).toJson(QJsonDocument::Indented));
    }
}

void TestNotelink::otherModelEventsAreNotSent()
{
    Device a("A");
    QVERIFY(a.send(request("Sticker", "A", "getLesson")));
    TW_TRY_COMPARE(m_sink.events.size(), 1, 5000);
    // Only the exact-case result actions are forwarded. The lower-case name, the request action
    // getLesson and an empty action all go unsent, even with a valid stickerData.
    for (const char *action : {"getStickerResult", "deleteStickerResult", "getLesson", "getlessonresult", ""})
        m_pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", action}, {"Extra", QJsonObject{{"stickerData", "A;x"}}}});
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), QStringList());
}

void TestNotelink::senderListIsSafeWhileBothThreadsUseIt()
{
    // Many new senders arrive on the receive thread while the main thread sends lesson lists.
    constexpr int Senders = 400;
    Device device("flood");
    // Sends from a second thread through the service, so the module's receive thread writes the
    // sender list while this thread reads it for each lesson list.
    std::thread flood([&device] {
        for (int i = 0; i < Senders; ++i)
            device.send(request("Sticker", QStringLiteral("S%1").arg(i), "getSticker"));
    });
    QElapsedTimer t;
    t.start();
    // Keeps handing out lesson lists until the service has logged Senders lines matching this
    // pattern, or 20 s pass.
    while (m_service.linesMatching(QStringLiteral("^fetch .* 1$")).size() < Senders && t.elapsed() < 20000) {
        m_pModule->sltHandleEvent(lessonResult());
        QTest::qWait(10); // the module's queued sends go out meanwhile
    }
    flood.join();
    TW_TRY_COMPARE(m_service.linesMatching(QStringLiteral("^fetch .* 1$")).size(), Senders, 10000);
    // Every earlier send has gone once the marker has.
    targetsBeforeMarker(m_pModule.get());
    // The next comparison starts from here, so it sees only the one lesson list below.
    const int nBefore = IotcoredProcess::journal().size();
    m_pModule->sltHandleEvent(lessonResult());
    // The most recently heard, in order of arrival.
    QStringList expected;
    // With 400 senders and a limit of 64 this is S336 through S399.
    for (int i = Senders - Notelink::SenderLimit; i < Senders; ++i)
        expected << QStringLiteral("S%1").arg(i);
    QCOMPARE(targetsBeforeMarker(m_pModule.get(), nBefore), expected);
}

void TestNotelink::senderListKeepsTheMostRecentlyHeard()
{
    // S0 .. S63 fill the list; S0 is heard again; S64 then pushes out S1, the one heard least
    // recently, while S0 keeps its place of first arrival.
    Device device("flood");
    QStringList texts;
    for (int i = 0; i < Notelink::SenderLimit; ++i)
        texts << request("Sticker", QStringLiteral("S%1").arg(i), "getSticker");
    texts << request("Sticker", "S0", "getSticker") << request("Sticker", QStringLiteral("S%1").arg(Notelink::SenderLimit), "getLesson");
    for (const QString &text : texts)
        QVERIFY(device.send(text.toUtf8()));
    // Only the final getLesson makes an event, so once it arrives, all 66 texts before it have
    // been handled in order.
    TW_TRY_COMPARE(m_sink.events.size(), 1, 10000);
    QStringList expected{"S0"};
    for (int i = 2; i <= Notelink::SenderLimit; ++i)
        expected << QStringLiteral("S%1").arg(i);
    // S1 is the one heard least recently, so S64 replaces it; S0 was heard again and keeps its
    // first-arrival place, giving S0, S2 … S64 (64 entries).
    QCOMPARE(m_pModule->senders(), expected);
}

void TestNotelink::deviceTextsAreCutInTheLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    const QString head = R"({"Category":"Sticker","Action":"getSticker","SenderID":"A","pad":")";
    // Builds a text of exactly `length` characters: the head, the filler, and the two closing
    // characters `"}`. With ASCII filler that is also `length` bytes.
    auto padded = [&head](int length, QChar c) { return head + QString(length - head.size() - 2, c) + "\"}"; };
    QTest::newRow("at the limit: whole") << padded(Notelink::LoggedTextLimit, 'p') << false;
    QTest::newRow("one byte over: cut") << padded(Notelink::LoggedTextLimit + 1, 'p') << true;
    QTest::newRow("a picture: cut") << padded(300000, 'Q') << true;
    // Three-byte characters: the cut falls inside one and backs off to a whole character.
    QTest::newRow("UTF-8 cut between characters") << padded(400, QChar(0x8BED)) << true;
}

void TestNotelink::deviceTextsAreCutInTheLog()
{
    QFETCH(QString, text);
    QFETCH(bool, cut);
    const QByteArray bytes = text.toUtf8();
    Device device("A");
    const int nLogBefore = logText().size();
    QVERIFY(device.send(bytes));
    const QString line = QStringLiteral("OnIOTMsgArrive data: ");
    QString logged;
    TW_TRY_VERIFY([&] {
        const QString log = logText().mid(nLogBefore);
        // Looks for the prefix followed by the head, so other OnIOTMsgArrive lines in the log do
        // not match.
        const int at = log.indexOf(line + QStringLiteral(R"({"Category":"Sticker","Action":"getSticker","SenderID":"A")"));
        if (at < 0)
            return false;
        // The logged text runs from just after the prefix to the end of that line.
        logged = log.mid(at + line.size(), log.indexOf('\n', at) - at - line.size());
        return true;
    }(), 10000);
    if (!cut) {
        QCOMPARE(logged, text);
        return;
    }
    // The cut text ends with the full UTF-8 size of what arrived.
    const QString tail = QStringLiteral("... (%1 bytes)").arg(bytes.size());
    QVERIFY2(logged.endsWith(tail), qPrintable(logged.right(60)));
    const QByteArray kept = logged.left(logged.size() - tail.size()).toUtf8();
    // Backing off to a character boundary drops at most three bytes, so between 297 and 300 bytes
    // are kept.
    QVERIFY(kept.size() <= Notelink::LoggedTextLimit && kept.size() > Notelink::LoggedTextLimit - 4);
    QVERIFY(bytes.startsWith(kept));
    // Any broken UTF-8 sequence would be decoded to the replacement character.
    QVERIFY(!logged.contains(QChar::ReplacementCharacter));
}

// Addresses are counted in UTF-8 bytes; 语 is three.
void TestNotelink::longAddressesNameNoDevice_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("kept");
    QTest::newRow("256 bytes") << QString(Notelink::AddressLimit, 'a') << true;
    QTest::newRow("257 bytes") << QString(Notelink::AddressLimit + 1, 'a') << false;
    // 85 × 3 + 1 = 256 bytes: exactly at the limit.
    QTest::newRow("85 characters of 3 bytes and one of 1: 256") << QString(85, QChar(0x8BED)) + "a" << true;
    // 86 × 3 = 258 bytes: over the limit.
    QTest::newRow("86 characters of 3 bytes: 258") << QString(86, QChar(0x8BED)) << false;
    // What took Corvane to 2.3 GB: 64 of these, each held and copied for every lesson list.
    QTest::newRow("12 MB") << QString(12 << 20, 'x') << false;
}

void TestNotelink::longAddressesNameNoDevice()
{
    QFETCH(QString, address);
    QFETCH(bool, kept);
    const int nLogBefore = logText().size();
    // A sender: the request is handled as ever, the address remembered only when it fits.
    m_pModule->OnIOTMsgArrive(Notelink::Channel, request("Sticker", address, "getLesson").toStdString());
    TW_TRY_COMPARE(m_sink.events.size(), 1, 5000);
    QCOMPARE(m_sink.events[0].value("Action").toString(), QString("getLesson"));
    QCOMPARE(m_pModule->senders(), kept ? QStringList{address} : QStringList());
    // A sticker result's reply address: sent whole or not at all.
    m_pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "addStickerResult"},
                                          {"Extra", QJsonObject{{"stickerData", address + ";x"}}}});
    m_pModule->sltHandleEvent(lessonResult());
    // When the address fits, it gets the sticker result first and then the lesson list.
    const QStringList expected = kept ? QStringList{address, address} : QStringList();
    QCOMPARE(targetsBeforeMarker(m_pModule.get()), expected);
    if (!kept) {
        const QString log = logText().mid(nLogBefore);
        const QString size = QString::number(address.toUtf8().size());
        // Each refusal is logged once, with its size in bytes.
        QCOMPARE(log.count("SenderID of " + size + " bytes not remembered"), 1);
        QCOMPARE(log.count("sticker result not sent: address of " + size + " bytes"), 1);
        // The log stays small even for the largest address, so the address itself is never written
        // out.
        QVERIFY(log.size() < 8000);
    }
}

// Lines a device can cause over and over: 3,000 of them wrote 25 MB of log and rolled the
// teacher's history out. Now the first is written, then a count once a second or every hundredth.
void TestNotelink::repeatedLinesAreCounted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("not a JSON object") << "garbage" << "OnIOTMsgArrive: not a JSON object, ignored";
    QTest::newRow("sender ids too long") << "sender" << "not remembered";
    QTest::newRow("sticker addresses too long") << "address" << "sticker result not sent";
    QTest::newRow("dropped sends") << "drop" << "oldest waiting send dropped";
}

void TestNotelink::repeatedLinesAreCounted()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    constexpr int Repeats = 3000;
    const int nLogBefore = logText().size();
    QElapsedTimer t;
    t.start();
    if (kind == "drop") {
        // 64 devices and a stalled service: the lesson lists pile up and the oldest go.
        for (int i = 0; i < Notelink::SenderLimit; ++i)
            m_pModule->OnIOTMsgArrive(Notelink::Channel, request("Sticker", QStringLiteral("D%1").arg(i), "getSticker").toStdString());
        QCOMPARE(m_pModule->senders().size(), Notelink::SenderLimit);
        ::kill(pid_t(m_service.process().processId()), SIGSTOP);
        // (3000 / 64 + 256 / 64 + 1) = 51 rounds of 64 sends is 3264. The queue holds 256 of them,
        // which leaves at least 3008 to drop.
        for (int i = 0; i < Repeats / Notelink::SenderLimit + Notelink::SendQueueLimit / Notelink::SenderLimit + 1; ++i)
            m_pModule->sltHandleEvent(lessonResult());
        ::kill(pid_t(m_service.process().processId()), SIGCONT);
    } else {
        for (int i = 0; i < Repeats; ++i) {
            // A pad of AddressLimit bytes plus a number puts every address over the limit, and
            // each one is distinct, so none collapse into one.
            const QString pad(Notelink::AddressLimit, 'p');
            if (kind == "garbage")
                m_pModule->OnIOTMsgArrive(Notelink::Channel, "getLesson please");
            else if (kind == "sender")
                m_pModule->OnIOTMsgArrive(Notelink::Channel, request("Sticker", pad + QString::number(i), "getSticker").toStdString());
            else
                m_pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "addStickerResult"},
                                                      {"Extra", QJsonObject{{"stickerData", pad + QString::number(i) + ";x"}}}});
        }
    }
    // Elapsed seconds rounded up, so a run of 1.4 s counts as 2.
    const qint64 nSeconds = t.elapsed() / 1000 + 1;
    const QStringList lines = logText().mid(nLogBefore).split('\n').filter(line);
    QVERIFY2(!lines.isEmpty(), qPrintable(line));
    // Allows the first line, one per hundred repeats, one per second, and one extra. For 3000
    // repeats in 2 s that is at most 34 lines.
    QVERIFY2(lines.size() <= 1 + Repeats / 100 + nSeconds + 1, qPrintable(QString::number(lines.size())));
    QVERIFY2(lines.first().contains("(1 so far)"), qPrintable(lines.first().right(80)));
}

void TestNotelink::moduleEndsCleanlyWhileMessagesArrive()
{
    std::atomic<bool> bStop{false};
    Device device("flood");
    std::thread flood([&] {
        for (int i = 0; !bStop; ++i)
            device.send(request("Sticker", QStringLiteral("S%1").arg(i), "getLesson"));
    });
    // Waiting for more than 20 events ensures the module is busy receiving when it is released.
    TW_TRY_VERIFY(m_sink.events.size() > 20, 5000);
    QElapsedTimer t;
    t.start();
    m_pModule.reset();
    // Release must finish within a second even while requests keep arriving.
    QVERIFY(t.elapsed() < 1000);
    bStop = true;
    flood.join();
    // The service outlives the module and still answers.
    QVERIFY(device.send("{}"));
}

// Receiving has stopped (the application is about to quit); the model's last answers, five
// refusals and one sticker result, go out when the module is released: all of them while the
// service takes them, none while it is stopped (dropped after the 2 s limit, the send in
// progress when its call gives up). The teardown line counts them either way.
void TestNotelink::teardownCountsLastAnswers_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::newRow("service taking them") << false;
    QTest::newRow("service stopped") << true;
}

void TestNotelink::teardownCountsLastAnswers()
{
    QFETCH(bool, stalled);
    Device device("last");
    QVERIFY(device.subscribed());
    // Ends receiving; the sends below must still go out through the sending client.
    m_pModule->stopReceiving();
    QVERIFY(logText().contains("Notelink: receiving stopped"));
    const int nLogBefore = logText().size();
    const pid_t service = pid_t(m_service.process().processId());
    // A stopped service stalls every send, so only the teardown limit ends them.
    if (stalled)
        ::kill(service, SIGSTOP);
    // Result code 6 marks these five as refusals for the teardown count.
    for (int i = 0; i < 5; ++i)
        m_pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "addStickerResult"},
                                              {"Extra", QJsonObject{{"resultCode", 6}, {"stickerData", "last;x"}}}});
    m_pModule->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "addStickerResult"},
                                          {"Extra", QJsonObject{{"resultCode", 2}, {"stickerData", "last;x"}}}});
    // Teardown waits up to TeardownSendMs for the six queued answers.
    m_pModule.reset();
    // Resumed only after release, so the stall lasted through the whole teardown and the service
    // is not left stopped for cleanup.
    if (stalled)
        ::kill(service, SIGCONT);
    const QString line = logText().mid(nLogBefore).split('\n').filter("Notelink teardown: ").value(0);
    if (stalled) {
        // Nothing went through: all five refusals and the one other answer are counted as dropped.
        QCOMPARE(line, QStringLiteral("Notelink INFO Notelink teardown: 0 refusal(s) handed to the IoT service, "
                                      "5 refusal(s) and 1 other answer(s) dropped after 2000 ms"));
    } else {
        QCOMPARE(line, QStringLiteral("Notelink INFO Notelink teardown: 5 refusal(s) handed to the IoT service, "
                                      "0 refusal(s) and 0 other answer(s) dropped after 2000 ms"));
        // All five refusals and the sticker result reach the device.
        TW_TRY_COMPARE(device.received().size(), 6, 10000);
    }
}

// Provides a QCoreApplication and its event loop, which deliver the sink's queued events while
// tests wait.
QTEST_GUILESS_MAIN(TestNotelink)
#include "tst_notelink.moc"
