// Thousands of malformed and oversized messages on the bridge's channel: Corvane keeps running
// and answers a valid request afterwards.

#include <QRandomGenerator>
#include <QtTest>

#include "Beaconlink.h"
#include "Classroom.h"

using namespace classroom;

class TestNotelinkStress : public QObject
{
    Q_OBJECT
private slots:
    void malformedAndOversizedMessages();
};

void TestNotelinkStress::malformedAndOversizedMessages()
{
    const QString appDir = prepareAppFolder();
    QVERIFY(!appDir.isEmpty());
    // This slot's own service and Corvane, ended when the slot returns.
    IotcoredProcess service;
    QVERIFY(service.start());
    Corvane corvane;
    QVERIFY(corvane.start(appDir));
    QVERIFY(service.waitForLine("^subscribe .* " + Channel + "$", 15000, 1, corvane.watch()));
    QVERIFY(waitUntilAnswering("before", 15000, corvane.watch()));

    auto device = iot::Beaconlink::newInstance();
    // A fixed seed, so the random messages are the same on each run.
    QRandomGenerator random(8218);
    const std::string channel = Channel.toStdString();
    // The service answers false while the bridge's queue is full: such a text goes again.
    auto sendTaken = [&](const std::string &text) {
        QElapsedTimer t;
        t.start();
        while (!device->sendMessage(channel, text)) {
            if (t.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    };
    // Missing Action, wrong member types, invalid base64, a nested SenderID, unterminated JSON,
    // bare scalars, empty containers and invalid UTF-8.
    const QList<QByteArray> shapes = {
        R"({"Category":"Sticker","SenderID":"stress"})",
        R"({"Category":"Sticker","SenderID":"stress","Action":["getLesson"]})",
        R"({"Category":5,"Action":"getLesson"})",
        R"({"Category":"Sticker","SenderID":"stress","Action":"addSticker","Extra":"A;x","Data":12})",
        R"({"Category":"Sticker","SenderID":"stress","Action":"addSticker","Type":"QImage","Data":"!!notbase64!!","Extra":{"stickerData":"stress;x"}})",
        R"({"Category":"Sticker","SenderID":{"nested":true},"Action":"getSticker"})",
        R"({"Category":"Sticker","SenderID":"stress","Action":"getLesson")",
        "null", "true", "\"Sticker\"", "[]", "{}", "{{{{", "\xff\xfe\x00garbage",
    };
    int nSent = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray text = shapes[i % shapes.size()];
        // Every seventh message (i = 0, 7, 14, …) is replaced by 1 to 511 random bytes, since the
        // upper bound of bounded() is excluded.
        if (i % 7 == 0) {   // random bytes
            text.resize(int(random.bounded(1, 512)));
            for (char &c : text)
                c = char(random.bounded(256));
        }
        nSent += sendTaken(text.toStdString()) ? 1 : 0;
    }
    // Every one of the 3000 texts must have been taken within its retry time.
    QCOMPARE(nSent, 3000);
    // Oversized: large but deliverable texts, and texts beyond what the service accepts.
    for (int i = 0; i < 40; ++i) {
        // Sizes cycle through 1 to 8 MB (i = 0 gives 1 MB, i = 7 gives 8 MB, i = 8 gives 1 MB
        // again); odd i send a run of '{', even i an addSticker with 'A' as data.
        const int size = (1 + i % 8) << 20;
        const QByteArray big = (i % 2) ? QByteArray(size, '{')
                                       : R"({"Category":"Sticker","SenderID":"stress","Action":"addSticker","Data":")"
                                             + QByteArray(size, 'A') + "\"}";
        QVERIFY(sendTaken(big.toStdString()));
    }
    // Texts of 17 MB must be refused at once; they are not retried.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!device->sendMessage(channel, std::string(17 << 20, 'x')));

    QVERIFY(corvane.running());
    // Everything drained, and a valid request is answered.
    QVERIFY(waitUntilAnswering("after", 120000, corvane.watch()));
    QVERIFY(corvane.running());
}

QTEST_GUILESS_MAIN(TestNotelinkStress)
#include "tst_notelink_stress.moc"
