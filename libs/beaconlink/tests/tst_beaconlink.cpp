// The IoT client against a real iotcored on the test's own socket.

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

#include "Beaconlink.h"
#include "IotcoredProcess.h"

#include <testkit/Waits.h>

namespace {
// Collects what a callback receives, from whatever thread.
struct Inbox
{
    struct Message
    {
        std::string channel;
        std::string data;
        // Lets a test check that delivery happened on the client's thread and not on the test's
        // own thread.
        std::thread::id thread;
    };
    // The lambda captures this, so each test declares its Inbox before the client; the client is
    // destroyed first and its thread stops before the Inbox goes.
    iot::MessageCallback callback()
    {
        return [this](const std::string &channel, const std::string &data) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back({channel, data, std::this_thread::get_id()});
        };
    }
    int size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(messages.size());
    }
    Message at(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.at(size_t(i));
    }
    std::mutex mutex;
    std::vector<Message> messages;
};

// The doubled escape gives the regex a literal backslash, followed by 48 lowercase hex digits.
const QString NamePattern = QStringLiteral("Global\\\\[0-9a-f]{48}");
} // namespace

class TestBeaconlink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void clientNamesAreDistinctAndWellFormed();
    void withoutServiceCallsFailAndClientEndsPromptly();
    void deliversOnTheClientsOwnThread_data();
    void deliversOnTheClientsOwnThread();
    void secondSubscribeReplacesTheCallback();
    void unknownClientCodeResubscribesEveryChannelOnce();
    void serviceStartedLaterIsFoundAgain();
    void basicInformationIsMergedAndSent_data();
    void basicInformationIsMergedAndSent();
    void secondInterfaceForwardsToOneClient();
    void normalExitRemovesWhatAClientLeft();
};

void TestBeaconlink::init()
{
    // Removes the files left by a previous test, so each test starts with no basic information
    // file unless it writes one.
    QFile::remove(IotcoredProcess::journalPath());
    QFile::remove(IotcoredProcess::basicInfoPath());
}

void TestBeaconlink::clientNamesAreDistinctAndWellFormed()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    auto first = iot::Beaconlink::newInstance();
    auto second = iot::Beaconlink::newInstance();
    QVERIFY(first->subscribe("one", {}));
    QVERIFY(second->subscribe("two", {}));
    QVERIFY(service.waitForLine("^subscribe ", 3000, 2));
    const QStringList lines = service.linesMatching("^subscribe ");
    QCOMPARE(lines.size(), 2);
    const QRegularExpression re("^subscribe (" + NamePattern + ") (one|two)$");
    QStringList names;
    for (const QString &line : lines) {
        const auto m = re.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        // 7 characters for the prefix plus 48 hex digits.
        QCOMPARE(m.captured(1).size(), 55);
        names << m.captured(1);
        // The service reaches the client's semaphore under the mapped name.
        QString posix = m.captured(1);
        // Backslashes become underscores in the name of the semaphore file.
        posix.replace('\\', '_');
        QVERIFY(QFile::exists("/dev/shm/sem." + posix));
    }
    QVERIFY(names[0] != names[1]);
}

void TestBeaconlink::withoutServiceCallsFailAndClientEndsPromptly()
{
    auto client = iot::Beaconlink::newInstance();
    // No service is running, so every call fails.
    QVERIFY(!client->subscribe("room", {}));
    QVERIFY(!client->sendMessage("room", "x"));
    QVERIFY(!client->sendEvent("room", "x"));
    QVERIFY(!client->getBasicInfo("t", "e", "{\"a\":1}"));
    QElapsedTimer timer;
    timer.start();
    client.reset();
    // The pump polls only every 60 s, so this time limit depends on the destructor waking it.
    QVERIFY2(timer.elapsed() < tw::testkit::scaledMs(1000), qPrintable(QString::number(timer.elapsed())));
    // Nothing of the client is left behind.
    QVERIFY(QDir(IotcoredProcess::socketPath() + ".clients").entryList(QDir::Files).isEmpty());
}

void TestBeaconlink::deliversOnTheClientsOwnThread_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("json") << QByteArray(R"({"Category":"Sticker"})");
    QTest::newRow("utf-8") << QString("语文 数学").toUtf8();
    // An empty data text still arrives as one message.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one megabyte") << QByteArray(1 << 20, 'z');
}

void TestBeaconlink::deliversOnTheClientsOwnThread()
{
    QFETCH(QByteArray, data);
    IotcoredProcess service;
    QVERIFY(service.start());
    Inbox inbox;
    auto receiver = iot::Beaconlink::newInstance();
    auto sender = iot::Beaconlink::newInstance();
    QVERIFY(receiver->subscribe("board", inbox.callback()));
    QVERIFY(sender->sendMessage("board", data.toStdString()));
    TW_TRY_COMPARE(inbox.size(), 1, 5000);
    QCOMPARE(inbox.at(0).channel, std::string("board"));
    QCOMPARE(inbox.at(0).data, data.toStdString());
    // The callback runs on the receiving client's pump thread.
    QVERIFY(inbox.at(0).thread != std::this_thread::get_id());
    QVERIFY(sender->sendEvent("board", "event"));
    TW_TRY_COMPARE(inbox.size(), 2, 5000);
    QCOMPARE(inbox.at(1).data, std::string("event"));
}

void TestBeaconlink::secondSubscribeReplacesTheCallback()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    Inbox first, second;
    auto client = iot::Beaconlink::newInstance();
    QVERIFY(client->subscribe("a", first.callback()));
    // The second callback replaces the first for every channel, so the message to "a" also reaches
    // second.
    QVERIFY(client->subscribe("b", second.callback()));
    QVERIFY(client->sendMessage("a", "to a"));
    QVERIFY(client->sendMessage("b", "to b"));
    TW_TRY_COMPARE(second.size(), 2, 5000);
    QCOMPARE(second.at(0).data, std::string("to a"));
    QCOMPARE(first.size(), 0);
}

void TestBeaconlink::unknownClientCodeResubscribesEveryChannelOnce()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    Inbox inbox;
    auto client = iot::Beaconlink::newInstance();
    // "a" is subscribed twice: the service sees four subscribe lines, but the client keeps three
    // channels.
    for (const char *channel : {"c", "a", "b", "a"})
        QVERIFY(client->subscribe(channel, inbox.callback()));
    QVERIFY(service.waitForLine("^subscribe ", 3000, 4));
    const QString name = service.linesMatching("^subscribe ").first().section(' ', 1, 1);

    // A restarted service knows nobody; it wakes the live clients, whose fetch gets 90.
    service.stop();
    QVERIFY(service.start());
    QVERIFY(service.waitForLine("^subscribe .* c$", 5000));
    QTest::qWait(200);
    QCOMPARE(service.linesMatching("^fetch ").first(), "fetch " + name + " 90");
    // One line per channel, in sorted order rather than the order of the calls.
    QCOMPARE(service.linesMatching("^subscribe "),
             (QStringList{"subscribe " + name + " a", "subscribe " + name + " b", "subscribe " + name + " c"}));
    // The unknown-client reply carries no message, so the callback is not called.
    QCOMPARE(inbox.size(), 0);

    // Subscribed again: messages flow.
    auto sender = iot::Beaconlink::newInstance();
    QVERIFY(sender->sendMessage("b", "again"));
    TW_TRY_COMPARE(inbox.size(), 1, 5000);
    QCOMPARE(inbox.at(0).channel, std::string("b"));
}

void TestBeaconlink::serviceStartedLaterIsFoundAgain()
{
    Inbox inbox;
    auto client = iot::Beaconlink::newInstance();
    // Fails without a service, but the channel is remembered and is subscribed once the service
    // wakes the client.
    QVERIFY(!client->subscribe("late", inbox.callback()));
    IotcoredProcess service;
    QVERIFY(service.start());
    QVERIFY(service.waitForLine("^subscribe .* late$", 5000));
    auto sender = iot::Beaconlink::newInstance();
    QVERIFY(sender->sendMessage("late", "hello"));
    TW_TRY_COMPARE(inbox.size(), 1, 5000);
}

void TestBeaconlink::basicInformationIsMergedAndSent_data()
{
    QTest::addColumn<QByteArray>("infoFile");
    QTest::addColumn<QString>("jsonData");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("expectedSchool");

    const QByteArray good = R"({"target":"hub","basicInfo":{"schoolCode":"S1","deviceCode":"D9"}})";
    // The schoolCode in jsonData loses to the one in the basic information.
    QTest::newRow("merged, basic information wins") << good << R"({"schoolCode":"mine","x":1})" << true << "S1";
    QTest::newRow("no basic information file") << QByteArray() << R"({"x":1})" << false << "";
    // An empty basicInfo object fails the check in getBasicInfo before anything is sent.
    QTest::newRow("basic information empty") << QByteArray(R"({"target":"hub","basicInfo":{}})") << R"({"x":1})" << false << "";
    QTest::newRow("data not JSON") << good << "not json" << false << "";
    QTest::newRow("data an empty object") << good << "{}" << false << "";
}

void TestBeaconlink::basicInformationIsMergedAndSent()
{
    QFETCH(QByteArray, infoFile);
    QFETCH(QString, jsonData);
    QFETCH(bool, sent);
    QFETCH(QString, expectedSchool);
    if (!infoFile.isEmpty()) {
        QFile f(IotcoredProcess::basicInfoPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(infoFile);
    }
    IotcoredProcess service;
    QVERIFY(service.start());
    Inbox hub;
    auto listener = iot::Beaconlink::newInstance();
    // Listens on "hub", the target that the information file names.
    QVERIFY(listener->subscribe("hub", hub.callback()));
    auto client = iot::Beaconlink::newInstance();
    QCOMPARE(client->getBasicInfo("report", "open", jsonData.toStdString()), sent);
    if (!sent) {
        QTest::qWait(100);
        QCOMPARE(hub.size(), 0);
        return;
    }
    TW_TRY_COMPARE(hub.size(), 1, 5000);
    const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(hub.at(0).data)).object();
    QCOMPARE(message.value("type").toString(), QString("report"));
    const QJsonObject value = message.value("value").toObject();
    QCOMPARE(value.value("eventType").toString(), QString("open"));
    const QString context = value.value("eventContext").toString();
    // Indented JSON text contains line breaks, which shows eventContext was sent as text.
    QVERIFY(context.contains('\n'));   // indented text
    const QJsonObject merged = QJsonDocument::fromJson(context.toUtf8()).object();
    QCOMPARE(merged.value("schoolCode").toString(), expectedSchool);
    QCOMPARE(merged.value("deviceCode").toString(), QString("D9"));
    QCOMPARE(merged.value("x").toInt(), 1);
    // The last journaled call is procedure 3, the send that getBasicInfo ends with.
    QCOMPARE(IotcoredProcess::journal().last().value("procedure").toInt(), 3);
}

void TestBeaconlink::secondInterfaceForwardsToOneClient()
{
    auto two = iot::Beaconlink2::newInstance();
    // The same client binds once the service is up, so the second check succeeds.
    QVERIFY(!two->isConnected());
    IotcoredProcess service;
    QVERIFY(service.start());
    QVERIFY(two->isConnected());
    Inbox inbox;
    QVERIFY(two->subscribe("mine", inbox.callback()));
    QVERIFY(two->sendEvent("mine", "one"));
    QVERIFY(two->sendEvent(std::string("mine").c_str(), "two"));
    QVERIFY(!two->sendEvent(nullptr, "three"));
    QVERIFY(two->sendMessage("mine", "four"));
    // Three arrive: "three" was refused for its null target and never sent.
    TW_TRY_COMPARE(inbox.size(), 3, 5000);

    QFile f(IotcoredProcess::basicInfoPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"target":"mine","basicInfo":{"k":"v"}})");
    f.close();
    // "five" goes out unchanged to "mine", the target in the file; nothing is merged into it.
    QVERIFY(two->queryBasicInfo("five"));
    TW_TRY_COMPARE(inbox.size(), 4, 5000);
    QCOMPARE(inbox.at(3).data, std::string("five"));
}

void TestBeaconlink::normalExitRemovesWhatAClientLeft()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    QProcess helper;
    // The helper exits normally while its client is still alive.
    helper.start(QStringLiteral(TW_TEST_BIN_DIR "/beaconlink_exit_helper"), QStringList());
    QVERIFY(helper.waitForFinished(tw::testkit::scaledMs(5000)));
    QCOMPARE(helper.readAllStandardOutput().trimmed(), QByteArray("subscribed"));
    QVERIFY(service.waitForLine("^subscribe .* leak$", 3000));
    QString name = service.linesMatching("^subscribe .* leak$").first().section(' ', 1, 1);
    // Once the helper has exited, its semaphore file is gone and no client entry is left behind.
    QVERIFY(!QFile::exists("/dev/shm/sem." + name.replace('\\', '_')));
    QVERIFY(QDir(IotcoredProcess::socketPath() + ".clients").entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestBeaconlink)
#include "tst_beaconlink.moc"
