// The UI message as a value: copies are independent, it travels through the meta-type
// system under its name, and the wiring helpers connect by signature text.
#include <QtTest>

#include "KUIInterface.h"
#include "TProtocol.h"
#include <testkit/Waits.h>

namespace {
// Declares the two signals with the exact signatures that the wiring helpers and the string-based
// connect look up.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);
    void sigSendUIMessage(TProtocol protocol);
};

// Appends every delivered message, whichever slot receives it, so tests can count deliveries and
// inspect fields.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<TProtocol> received;
public slots:
    void sltReceiveEvent(TProtocol protocol) { received.append(protocol); }
    void sltReceiveUIMsg(TProtocol protocol) { received.append(protocol); }
};
} // namespace

class TestTProtocol : public QObject
{
    Q_OBJECT
private slots:
    void copiesAreIndependent();
    void registeredUnderItsName();
    void queuedDeliveryKeepsEveryField();
    void wiringHelpers();
};

// Copy construction and assignment must both give a deep, independent value. Changing the string,
// dest, sub or image of either copy must leave the original unchanged, including its blue pixel.
void TestTProtocol::copiesAreIndependent()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    TProtocol original(2, 0, EKAddSticker, QStringLiteral("5,Maths"), picture);
    original.sub = 7;
    original.reserved = 9;

    TProtocol copy(original);
    TProtocol assigned;
    assigned = original;
    for (TProtocol *changed : {&copy, &assigned}) {
        QCOMPARE(changed->source, 2);
        QCOMPARE(changed->dest, 0);
        QCOMPARE(changed->major, int(EKAddSticker));
        QCOMPARE(changed->sub, 7);
        QCOMPARE(changed->reserved, 9);
        QCOMPARE(changed->string, QStringLiteral("5,Maths"));
        QCOMPARE(changed->image, picture);
        changed->string.append(QStringLiteral(",x"));
        changed->dest = 3;
        changed->sub = 1;
        changed->image.fill(Qt::red);
    }
    QCOMPARE(original.string, QStringLiteral("5,Maths"));
    QCOMPARE(original.dest, 0);
    QCOMPARE(original.sub, 7);
    QCOMPARE(original.image.pixelColor(0, 0), QColor(Qt::blue));

    // A default-constructed message has an empty string and a null image.
    const TProtocol empty;
    QVERIFY(empty.string.isEmpty());
    QVERIFY(empty.image.isNull());
}

// Registering twice returns the same id, and the name and the id resolve to each other in both
// directions.
void TestTProtocol::registeredUnderItsName()
{
    const int id = TProtocol::registerMetaType();
    QCOMPARE(TProtocol::registerMetaType(), id);
    QCOMPARE(QMetaType::type("TProtocol"), id);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), QByteArray("TProtocol"));
}

// The queued connection can only copy TProtocol after it is registered by name. Nothing arrives at
// emit time; the message comes once the event loop runs, and the check waits for it with a limit
// of 5000.
void TestTProtocol::queuedDeliveryKeepsEveryField()
{
    TProtocol::registerMetaType();
    Sender sender;
    Receiver receiver;
    QVERIFY(connect(&sender, SIGNAL(sigSendUIMsgToUIDispatcher(TProtocol)), &receiver,
                    SLOT(sltReceiveEvent(TProtocol)), Qt::QueuedConnection));
    TProtocol message(1, 3, EKFileViewerUIShow, QStringLiteral("{\"a\":1}"));
    message.sub = 4;
    emit sender.sigSendUIMsgToUIDispatcher(message);
    QCOMPARE(receiver.received.size(), 0);
    TW_TRY_COMPARE(receiver.received.size(), 1, 5000);
    const TProtocol &got = receiver.received.first();
    QCOMPARE(got.source, 1);
    QCOMPARE(got.dest, 3);
    QCOMPARE(got.major, int(EKFileViewerUIShow));
    QCOMPARE(got.sub, 4);
    QCOMPARE(got.string, message.string);
}

// The plugin's dispatcher signal reaches the dispatcher object, and the helper's sigSendUIMessage
// reaches the plugin's slot. Both connections deliver synchronously.
void TestTProtocol::wiringHelpers()
{
    Sender plugin;
    Sender helper;
    Receiver dispatcher;
    Receiver pluginSlot;
    QObject plain;

    QVERIFY(KUIWiring::connectToDispatcher(&plugin, &dispatcher));
    QVERIFY(KUIWiring::connectFromHelper(&helper, &pluginSlot));
    emit plugin.sigSendUIMsgToUIDispatcher(TProtocol(1, 2, EKScreenshotUIShow));
    emit helper.sigSendUIMessage(TProtocol(0, 2, EKLessonListForScreenshot));
    QCOMPARE(dispatcher.received.size(), 1); // direct: delivered before emit returns
    QCOMPARE(pluginSlot.received.size(), 1);
    QCOMPARE(pluginSlot.received.first().major, int(EKLessonListForScreenshot));

    // Objects without the named signal or slot, or none at all, report failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: No such"));
    // The ignored warning is the one QObject::connect prints when the plain object lacks the
    // requested signature.
    QVERIFY(!KUIWiring::connectToDispatcher(&plain, &dispatcher));
    QVERIFY(!KUIWiring::connectToDispatcher(&plugin, nullptr));
    QVERIFY(!KUIWiring::connectFromHelper(nullptr, &pluginSlot));
}

QTEST_MAIN(TestTProtocol)
#include "tst_tprotocol.moc"
