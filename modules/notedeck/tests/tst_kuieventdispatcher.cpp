// The UI dispatcher with in-process plug-ins: wiring, routing by dest, order, nesting,
// drops and the debug lines.
#include <QtTest>

#include "KUIEventDispatcher.h"
#include "TestCapture.h"

namespace {
// Each slot writes an entry on entry and an "end" entry on return, so nested deliveries show up
// inside the outer one.
QStringList g_trace; // every delivery, in order, as "<id>:<major>"

// A plug-in whose id is both its uniqueId and, as a number, the source of what it sends; with
// wireable false both wiring calls fail.
class FakePlugin : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_INTERFACES(KUIInterface)
public:
    FakePlugin(const QString &id, bool wireable = true) : m_id(id), m_wireable(wireable) {}
    QWidget *createWidget(QWidget *) override { return nullptr; }
    bool connectToKUIEventDispatcher(QObject *d) override
    {
        // With wireable false the && skips KUIWiring entirely.
        return m_wireable && KUIWiring::connectToDispatcher(this, d);
    }
    bool connectFromKUIEventDispatcherHelper(QObject *h) override
    {
        // The helper's name is stored before the wireable check, so even a failed wiring shows
        // which helper was offered.
        helperName = h->objectName();
        return m_wireable && KUIWiring::connectFromHelper(h, this);
    }
    void Init() override {}
    QString uniqueId() override { return m_id; }

    void send(int dest, int major, const QString &s = QString())
    {
        // toInt turns a non-numeric id into 0.
        emit sigSendUIMsgToUIDispatcher(TProtocol(m_id.toInt(), dest, major, s));
    }

    QList<TProtocol> received;
    QString helperName;
    // When set, a message of this major makes the plug-in send (dest, 8) from inside its slot.
    int relayOnMajor = -1;
    int relayTo = -1;

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol p)
    {
        g_trace << QStringLiteral("%1:%2").arg(m_id).arg(p.major);
        received << p;
        if (p.major == relayOnMajor)
            send(relayTo, EKToolbarUIShow);
        g_trace << QStringLiteral("end %1:%2").arg(m_id).arg(p.major);
    }

private:
    QString m_id;
    bool m_wireable;
};
} // namespace

class TestKUIEventDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void init() { g_trace.clear(); }
    void wiringLines();
    void routesByDest_data();
    void routesByDest();
    void deliversInOrderAndNested();
    void dropsUnknownDestSilently();
    void failedWiringStillGetsRelay();
    void logLineText();
};

void TestKUIEventDispatcher::wiringLines()
{
    FakePlugin toolbar("1"), viewer("3"), manager("0");
    KUIEventDispatcher dispatcher;
    QtMessageCapture capture;
    // The null entries count toward the reported 6 but get no connect line. The manager sits at
    // index 5 yet gets helper "0", so the helper's name follows the plug-in's id, not its place in
    // the list.
    dispatcher.setPluginInterfaces({nullptr, &toolbar, &viewer, nullptr, nullptr, &manager});
    QCOMPARE(capture.lines(), QStringList({"m_lstPluginInterface.count() is: 6", "1 connect result is: 1",
                                           "3 connect result is: 1", "0 connect result is: 1"}));
    QCOMPARE(toolbar.helperName, QStringLiteral("1"));
    QCOMPARE(manager.helperName, QStringLiteral("0"));
}

void TestKUIEventDispatcher::routesByDest_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("receiver"); // index into {manager 0, toolbar 1, screenshot 2, viewer 3}; -1 none
    QTest::newRow("to the manager") << 1 << 0 << 0;
    QTest::newRow("toolbar to viewer") << 1 << 3 << 3;
    QTest::newRow("viewer to toolbar") << 3 << 1 << 1;
    QTest::newRow("to itself") << 2 << 2 << 2;
    QTest::newRow("about page id 4") << 3 << 4 << -1;
    QTest::newRow("unloaded id 5") << 1 << 5 << -1;
    QTest::newRow("negative id") << 1 << -1 << -1;
}

void TestKUIEventDispatcher::routesByDest()
{
    QFETCH(int, source);
    QFETCH(int, dest);
    QFETCH(int, receiver);

    FakePlugin manager("0"), toolbar("1"), screenshot("2"), viewer("3");
    FakePlugin *all[] = {&manager, &toolbar, &screenshot, &viewer};
    KUIEventDispatcher dispatcher;
    // The list order differs from the ids, so delivery must go by uniqueId, not by position.
    dispatcher.setPluginInterfaces({&screenshot, &toolbar, &viewer, nullptr, nullptr, &manager});

    // all[] is ordered by id, so the source index is also the sender's id.
    all[source]->send(dest, EKFileViewerUIShow, QStringLiteral("payload"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(all[i]->received.size(), i == receiver ? 1 : 0);
        if (i == receiver) {
            const TProtocol &got = all[i]->received.first();
            QCOMPARE(got.source, source);
            QCOMPARE(got.dest, dest);
            QCOMPARE(got.major, int(EKFileViewerUIShow));
            QCOMPARE(got.string, QStringLiteral("payload"));
        }
    }
}

void TestKUIEventDispatcher::deliversInOrderAndNested()
{
    FakePlugin manager("0"), toolbar("1"), viewer("3");
    KUIEventDispatcher dispatcher;
    dispatcher.setPluginInterfaces({&toolbar, &viewer, &manager});
    viewer.relayOnMajor = EKFileViewerUIShow;
    viewer.relayTo = 1;

    toolbar.send(3, EKFileViewerUIShow);
    toolbar.send(0, EKFileViewerUIShow);
    // In the trace, EKFileViewerUIShow appears as major 2 and EKFileViewerFold as 7.
    viewer.send(1, EKFileViewerFold);
    // The viewer's nested message reaches the toolbar before the viewer's slot returns,
    // and all of it before the toolbar's send returns.
    QCOMPARE(g_trace, QStringList({"3:2", "1:8", "end 1:8", "end 3:2", "0:2", "end 0:2", "1:7", "end 1:7"}));
}

void TestKUIEventDispatcher::dropsUnknownDestSilently()
{
    FakePlugin manager("0"), toolbar("1");
    KUIEventDispatcher dispatcher;
    dispatcher.setPluginInterfaces({&toolbar, &manager});
    QtMessageCapture qt;
    Log4cxxCapture log("KTerminalUI");

    // Ids 4 and 6 have no plug-in, so the message is dropped with no Qt or log4cxx output.
    toolbar.send(4, EKAboutUIShow, QStringLiteral("x"));
    toolbar.send(6, EKSettingUIShow);
    QVERIFY(qt.lines().isEmpty());
    QVERIFY(log.lines().isEmpty());

    toolbar.send(0, EKFileViewerUIShow);
    toolbar.send(0, EKFileViewerUIQuit);
    // Each delivered message writes one Qt line and one log4cxx line.
    QCOMPARE(qt.lines().size(), 2);
    QCOMPARE(log.lines().size(), 2);
    QVERIFY(log.lines().first().startsWith("DEBUG protocol is: dest: 0"));
}

void TestKUIEventDispatcher::failedWiringStillGetsRelay()
{
    FakePlugin broken("2", false), toolbar("1");
    KUIEventDispatcher dispatcher;
    QtMessageCapture capture;
    dispatcher.setPluginInterfaces({&broken, &toolbar});
    // The connect result prints as 0 or 1, and a failure does not stop wiring the next plug-in.
    QCOMPARE(capture.lines(), QStringList({"m_lstPluginInterface.count() is: 2", "2 connect result is: 0",
                                           "1 connect result is: 1"}));
    QCOMPARE(broken.helperName, QStringLiteral("2"));
    capture.clear();
    toolbar.send(2, EKScreenshotUIShow);
    // The broken plug-in's slot was never connected, so it gets nothing, yet the dispatcher still
    // logs the delivery.
    QCOMPARE(broken.received.size(), 0);
    // The relay exists, so the delivery is still logged.
    QCOMPARE(capture.lines().size(), 1);
}

void TestKUIEventDispatcher::logLineText()
{
    FakePlugin viewer("3"), toolbar("1");
    KUIEventDispatcher dispatcher;
    dispatcher.setPluginInterfaces({&toolbar, &viewer});
    // The capture starts after wiring, so the connect lines are left out.
    QtMessageCapture capture;
    toolbar.send(3, EKFileViewerUIShow);
    toolbar.send(3, EKFileViewerUIQuit, QStringLiteral("{\"a\": 1}"));
    // sub is 0 because FakePlugin never sets one, and an empty string leaves the line ending in
    // "string: ".
    QCOMPARE(capture.lines(), QStringList({"protocol is: dest: 3 --- source 1 --- major: 2 ---sub: 0 ---string: ",
                                           "protocol is: dest: 3 --- source 1 --- major: 3 ---sub: 0 ---string: {\"a\": 1}"}));
}

QTEST_MAIN(TestKUIEventDispatcher)
#include "tst_kuieventdispatcher.moc"
