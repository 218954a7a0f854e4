// The IoT bridge inside Corvane, end to end: iot-peer devices talk through a real iotcored to
// Corvane, which routes their requests to the model module and the answers back.

#include <QtTest>

#include <QDirIterator>

#include "Classroom.h"
#include <testkit/Waits.h>

using namespace classroom;

// Shares one iotcored and one Corvane across all slots, which QtTest runs in declaration order;
// the last two slots stop and restart these processes, so they stay at the end.
class TestNotelinkCorvane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lessonListGoesToEveryRememberedSenderInOrder();
    void stickerResultGoesToTheAddressInStickerData_data();
    void stickerResultGoesToTheAddressInStickerData();
    void foreignMessagesAreIgnored_data();
    void foreignMessagesAreIgnored();
    void serviceRestartedWhileCorvaneRuns();
    void serviceStartedAfterCorvane();

private:
    // Kept so that serviceStartedAfterCorvane can start Corvane again on the same app folder.
    QString m_strAppDir;
    IotcoredProcess m_service;
    Corvane m_corvane;
};

void TestNotelinkCorvane::initTestCase()
{
    m_strAppDir = prepareAppFolder();
    QVERIFY(!m_strAppDir.isEmpty());
    QVERIFY(m_service.start());
    QVERIFY(m_corvane.start(m_strAppDir));
    // Waits for one "subscribe <client> <Channel>" line in the service's output, then for an
    // answer to a "warmup" device, before any test sends a request.
    QVERIFY(m_service.waitForLine("^subscribe .* " + Channel + "$", 15000, 1, m_corvane.watch()));
    QVERIFY(waitUntilAnswering("warmup", 15000, m_corvane.watch()));
}

void TestNotelinkCorvane::cleanupTestCase()
{
    // The client is the second space-separated word of the subscribe line, read before the service
    // is stopped.
    QString client = m_service.linesMatching("^subscribe .* " + Channel + "$").value(0).section(' ', 1, 1);
    m_corvane.stop();
    m_service.stop();
    // The bridge's client ended with Corvane; the service removed what it left behind.
    QVERIFY(!client.isEmpty());
    // The semaphore file takes the client name with each backslash turned into an underscore, so a
    // client "a\b" gives "/dev/shm/sem.a_b"; its absence shows the service cleaned up after the
    // ended client.
    QVERIFY(!QFile::exists("/dev/shm/sem." + client.replace('\\', '_')));
}

void TestNotelinkCorvane::lessonListGoesToEveryRememberedSenderInOrder()
{
    Peer a("A", getLesson("A"), 1);
    const QList<QJsonObject> gotA = a.finish();
    QCOMPARE(gotA.size(), 1);
    QCOMPARE(gotA[0].value("Action").toString(), QString("getLessonResult"));
    QVERIFY(gotA[0].value("Extra").toObject().value("lessonList").isArray());
#ifndef TW_REAL_MODEL
    const QJsonArray lessons = gotA[0].value("Extra").toObject().value("lessonList").toArray();
    // Without TW_REAL_MODEL the model answers with a fixed list of two lessons, the first of them
    // "语文".
    QCOMPARE(lessons.size(), 2);
    QCOMPARE(lessons.first().toObject().value("lesson").toString(), QStringLiteral("语文"));
#endif

    // A listens on; B asks twice: both get each answer, A first, each once.
    Peer listener("A", QByteArray(), 2);
    QTest::qWait(300);   // subscribed before the answers leave
    // Taken before B's requests so that sends(nBefore) covers only the answers that follow.
    const int nBefore = IotcoredProcess::journal().size();
    Peer b("B", getLesson("B"), 1);
    QCOMPARE(b.finish().size(), 1);
    Peer b2("B", getLesson("B"), 1);
    QCOMPARE(b2.finish().size(), 1);
    QCOMPARE(listener.finish().size(), 2);
    // Each getLessonResult goes to every sender seen so far, in the order first seen (warmup, A,
    // B), once per request; B's two requests therefore give that sequence twice.
    QCOMPARE(targetsOf(sends(nBefore), "getLessonResult"),
             (QStringList{"warmup", "A", "B", "warmup", "A", "B"}));
}

void TestNotelinkCorvane::stickerResultGoesToTheAddressInStickerData_data()
{
    QTest::addColumn<QJsonValue>("stickerData");
    QTest::addColumn<QString>("target");   // null: not sent anywhere
    // The target is the part of "stickerData" before ';': "A;" still goes to "A", ";x" goes to the
    // empty address (an empty, non-null string), and a value without ';' or no value at all goes
    // nowhere.
    QTest::newRow("A;x") << QJsonValue("A;x") << QString("A");
    QTest::newRow("A;") << QJsonValue("A;") << QString("A");
    QTest::newRow(";x") << QJsonValue(";x") << QString("");
    QTest::newRow("A") << QJsonValue("A") << QString();
    QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << QString();
}

void TestNotelinkCorvane::stickerResultGoesToTheAddressInStickerData()
{
    QFETCH(QJsonValue, stickerData);
    QFETCH(QString, target);
    const int nBefore = IotcoredProcess::journal().size();
    // Ten seconds when an answer is expected; otherwise 1.5 s, since only waiting out the time
    // shows that none came.
    Peer device("A", addSticker("A", stickerData), 1, target == "A" ? 10000 : 1500);
    const QList<QJsonObject> got = device.finish();
    if (target == "A") {
        QCOMPARE(got.size(), 1);
        const QJsonObject extra = got[0].value("Extra").toObject();
        QCOMPARE(got[0].value("Action").toString(), QString("addStickerResult"));
        QCOMPARE(extra.value("stickerData").toString(), stickerData.toString());
        QVERIFY(extra.contains("resultCode"));
#ifndef TW_REAL_MODEL
        // The test model reports 2 for the JPEG it read.
        QCOMPARE(extra.value("resultCode").toInt(), 2);   // the test model read the JPEG
#else
        // The model stored the picture under the name it reported.
        const QString name = extra.value("stickerName").toString();
        // Searches every file under the storage folder for one whose base name equals the reported
        // sticker name.
        QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage", QDir::Files,
                        QDirIterator::Subdirectories);
        bool bStored = false;
        while (it.hasNext()) {
            if (QFileInfo(it.next()).completeBaseName() == name)
                bStored = true;
        }
        QVERIFY2(bStored, qPrintable(name));
#endif
        QVERIFY(!extra.value("stickerName").toString().isEmpty());
    } else {
        QCOMPARE(got.size(), 0);
    }
    // A null target means no addStickerResult was sent at all; TW_TRY_COMPARE retries for up to 5
    // s because the send can be logged after the device has finished.
    if (target.isNull()) {
        QCOMPARE(targetsOf(sends(nBefore), "addStickerResult"), QStringList());
    } else {
        TW_TRY_COMPARE(targetsOf(sends(nBefore), "addStickerResult"), QStringList{target}, 5000);
    }
}

void TestNotelinkCorvane::foreignMessagesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("target");
    // Wrong channel, a lower-case or other category, non-JSON text and a JSON array; every sender
    // id starts with "X" so that the check below can spot it.
    QTest::newRow("other channel") << getLesson("X1") << QString("KStickerSDKServerOTHER");
    QTest::newRow("category in lower case") << getLesson("X2", "sticker") << Channel;
    QTest::newRow("other category") << getLesson("X3", "Lesson") << Channel;
    QTest::newRow("not JSON") << QByteArray("getLesson X4") << Channel;
    QTest::newRow("JSON array") << QByteArray("[1,2]") << Channel;
}

void TestNotelinkCorvane::foreignMessagesAreIgnored()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, target);
    const int nBefore = IotcoredProcess::journal().size();
    // Expects no answer within 1 s, and sends to the given target instead of the bridge's channel.
    Peer sender("X", text, 0, 1000, target);
    sender.finish();
    // A valid request afterwards is answered, and nothing went to the foreign sender.
    QVERIFY(waitUntilAnswering("warmup", 15000, m_corvane.watch()));
    QVERIFY(m_corvane.running());
    // No send since nBefore may be addressed to any sender whose name starts with "X".
    for (const auto &s : sends(nBefore))
        QVERIFY2(!s.first.startsWith("X"), qPrintable(s.first));
}

void TestNotelinkCorvane::serviceRestartedWhileCorvaneRuns()
{
    m_service.stop();
    QVERIFY(m_service.start());
    // The new service wakes the bridge's client, which subscribes again.
    QVERIFY(m_service.waitForLine("^subscribe .* " + Channel + "$", 5000, 1, m_corvane.watch()));
    QVERIFY(waitUntilAnswering("after-restart", 5000, m_corvane.watch()));
}

void TestNotelinkCorvane::serviceStartedAfterCorvane()
{
    m_corvane.stop();
    m_service.stop();
    QVERIFY(m_corvane.start(m_strAppDir));
    // Corvane starts while no service runs; the wait lets its first subscription fail, so the test
    // covers the bridge subscribing once the service appears.
    QTest::qWait(1000);   // the bridge has subscribed in vain by now
    QVERIFY(m_service.start());
    QVERIFY(m_service.waitForLine("^subscribe .* " + Channel + "$", 10000, 1, m_corvane.watch()));
    QVERIFY(waitUntilAnswering("late", 5000, m_corvane.watch()));
}

QTEST_GUILESS_MAIN(TestNotelinkCorvane)
#include "tst_notelink_corvane.moc"
