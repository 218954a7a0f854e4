// Without a screen to grab (the offscreen platform gives no picture) a capture cannot open:
// the plug-in says so and gives the toolbar back instead of leaving the teacher without it.
#include <QtTest>

#include "KScreenshotViewController.h"
#include "Snapgrab.h"

class Recorder : public QObject
{
    Q_OBJECT
public slots:
    void sltReceiveEvent(TProtocol protocol) { m_lstMessages.append(protocol); }

public:
    QList<TProtocol> m_lstMessages;
};

class Relay : public QObject
{
    Q_OBJECT
signals:
    void sigSendUIMessage(TProtocol protocol);
};

class TestSnapgrabNoGrab : public QObject
{
    Q_OBJECT
private slots:
    void failedGrabShowsToolbar();
};

void TestSnapgrabNoGrab::failedGrabShowsToolbar()
{
    Recorder host;
    Relay relay;
    Snapgrab plugin;
    QVERIFY(plugin.connectToKUIEventDispatcher(&host));
    QVERIFY(plugin.connectFromKUIEventDispatcherHelper(&relay));
    emit relay.sigSendUIMessage(TProtocol(1, 2, EKScreenshotUIShow));
    emit relay.sigSendUIMessage(TProtocol(0, 2, EKLessonListForScreenshot,
                                          QString::fromUtf8(R"({"lessonList":[{"id":1,"lesson":"语文"}]})")));
    QCOMPARE(host.m_lstMessages.size(), 2);
    QCOMPARE(host.m_lstMessages[0].major, int(EKRequestLessonForScreenshot));
    QCOMPARE(host.m_lstMessages[1].dest, 1);
    QCOMPARE(host.m_lstMessages[1].major, int(EKToolbarUIShow));
    QVERIFY(!plugin.viewController()->screenShotAnimation());
    QVERIFY(!plugin.viewController()->screenshotTool());
}

QTEST_MAIN(TestSnapgrabNoGrab)
#include "tst_snapgrab_nograb.moc"
