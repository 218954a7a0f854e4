// The real screenshot tool and the real guidance plug-in inside the real Notedeck host on a
// 1920x1080 virtual display: the first capture of a run opens the overlay at the tool's text
// bar, three "next" clicks end it and the tool gets major 22.
#include <QtTest>

#include <QApplication>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QScreen>
#include <QWindow>

#include "BaseModule.h"
#include "TProtocol.h"
#include <testkit/Waits.h>

namespace {

// Loads the named plug-in library from the test executable's folder and returns its root instance,
// or null on failure; QPluginLoader's destructor does not unload, so the instance outlives the
// local loader.
QObject *plugin(const QString &baseName)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + baseName);
    return loader.instance();
}

// Invokes the fixture's "send" method by name with an empty image, so the message leaves as if
// that plug-in had sent it; DirectConnection runs it before returning, so successive calls arrive
// in the order made.
void sendFrom(QObject *fixture, int dest, int major, const QString &text)
{
    QMetaObject::invokeMethod(fixture, "send", Qt::DirectConnection, Q_ARG(int, dest), Q_ARG(int, major),
                              Q_ARG(QString, text), Q_ARG(QImage, QImage()));
}

// Counts only visible top-level widgets of exactly this class, so a hidden overlay no longer
// counts and the test can wait for the list to become empty.
QList<QWidget *> windows(const char *className)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == className)
            out << w;
    return out;
}

// Unpacks the first argument of each recorded emission; the spy can hold TProtocol only after its
// meta type is registered in initTestCase.
QList<TProtocol> messages(const QSignalSpy &spy)
{
    QList<TProtocol> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<TProtocol>();
    return out;
}

} // namespace

// Drives the screenshot tool through the viewer plug-in's send path and spies on what both the
// tool and the guidance plug-in send to the UI dispatcher.
class TestWalkthruSnapgrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captureShowsGuidanceOnceAndToolGetsItsEnd();
    void cleanupTestCase();

private:
    BaseModule *m_module = nullptr;
    QObject *m_walkthru = nullptr;
    QObject *m_snap = nullptr;
    QObject *m_viewer = nullptr;
};

void TestWalkthruSnapgrab::initTestCase()
{
    // The hole rectangles and click offsets below are fixed pixel positions, so the run requires
    // exactly this 1920x1080 primary screen at the origin.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    TProtocol::registerMetaType();
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/Notedeck"));
    m_module = qobject_cast<BaseModule *>(loader.instance());
    QVERIFY2(m_module, qPrintable(loader.errorString()));
    m_walkthru = plugin("Walkthru");
    m_snap = plugin("Snapgrab");
    m_viewer = plugin("Doclens");
    QVERIFY(m_walkthru && m_snap && m_viewer);
    QCOMPARE(QString(m_snap->metaObject()->className()), QString("Snapgrab"));
    // The host is initialised only after all three plug-ins are loaded into the process.
    m_module->init();
}

void TestWalkthruSnapgrab::captureShowsGuidanceOnceAndToolGetsItsEnd()
{
    // Both spies exist before the first message is sent, so no emission from the first capture is
    // missed.
    QSignalSpy fromTool(m_snap, SIGNAL(sigSendUIMsgToUIDispatcher(TProtocol)));
    QSignalSpy fromGuidance(m_walkthru, SIGNAL(sigSendUIMsgToUIDispatcher(TProtocol)));
    const QString lessons = QString::fromUtf8("{\"lessonList\":[{\"id\":1,\"lesson\":\"语文\"},{\"id\":2,\"lesson\":\"数学\"}]}");
    sendFrom(m_viewer, 2, EKScreenshotUIShow, QString());
    sendFrom(m_viewer, 2, EKLessonListForScreenshot, lessons);
    TW_TRY_COMPARE(windows("KGuidanceWidget").size(), 1, 10000);
    QWidget *layer = windows("KGuidanceWidget")[0];
    QVERIFY(QTest::qWaitForWindowExposed(layer, tw::testkit::scaledMs(5000)));

    // The tool's request names its text bar's two ends.
    QJsonObject extra;
    // The last EKGuidanceUIShow addressed to 5 (the address the guidance plug-in later sends from)
    // wins; its "Extra" object carries the text bar's two end points.
    for (const TProtocol &p : messages(fromTool))
        if (p.major == EKGuidanceUIShow && p.dest == 5)
            extra = QJsonDocument::fromJson(p.string.toUtf8()).object().value("Extra").toObject();
    QVERIFY(!extra.isEmpty());
    const QPoint left(extra.value("cutTextBarLeftX").toInt(), extra.value("cutTextBarLeftY").toInt());
    const QPoint right(extra.value("cutTextBarRightX").toInt(), extra.value("cutTextBarRightY").toInt());
    // A missing or non-numeric key reads as 0, so a null point means the request lacked that end.
    QVERIFY(!left.isNull() && !right.isNull());

    QWidget *cue = nullptr;
    for (QWidget *w : layer->findChildren<QWidget *>())
        if (QString(w->metaObject()->className()) == "KCuewordsWidget")
            cue = w;
    QVERIFY(cue);
    // One 110x110 hole per step: first fixed, then around the left end with it 23 px inside the
    // hole's corner, then around the right end 87 px in; e.g. left at (500, 900) gives QRect(477,
    // 877, 110, 110).
    const QList<QRect> holes{QRect(1577, 863, 110, 110), QRect(left - QPoint(23, 23), QSize(110, 110)),
                             QRect(right - QPoint(87, 87), QSize(110, 110))};
    // Position of each step's "next" control, measured from the cue widget's top-left corner.
    const QList<QPoint> nextAreas{QPoint(60, 195), QPoint(180, 157), QPoint(60, 171)};
    // Each step must show its hole while the guidance plug-in has sent nothing yet; only the third
    // click may end the walkthrough.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(layer->property("holeRect").toRect(), holes[i]);
        QVERIFY(messages(fromGuidance).isEmpty());
        QTest::mouseClick(layer->windowHandle(), Qt::LeftButton, Qt::NoModifier, cue->geometry().topLeft() + nextAreas[i]);
    }
    TW_TRY_VERIFY(windows("KGuidanceWidget").isEmpty(), 5000);
    const QList<TProtocol> ended = messages(fromGuidance);
    // Exactly one message, from 5 to 2, with major EKGuidanceFinished.
    QCOMPARE(ended.size(), 1);
    QCOMPARE((QList<int>{ended[0].source, ended[0].dest, ended[0].major}), (QList<int>{5, 2, int(EKGuidanceFinished)}));

    // The next capture of this run asks again, but no overlay opens.
    fromTool.clear();
    sendFrom(m_viewer, 2, EKScreenshotUIShow, QString());
    sendFrom(m_viewer, 2, EKLessonListForScreenshot, lessons);
    TW_TRY_VERIFY(!messages(fromTool).isEmpty() && messages(fromTool).last().major == EKGuidanceUIShow, 10000);
    // Gives an overlay 200 ms to appear before checking that none did; the guidance spy must still
    // hold only the first run's end.
    QTest::qWait(200);
    QVERIFY(windows("KGuidanceWidget").isEmpty());
    QCOMPARE(fromGuidance.size(), 1);
}

void TestWalkthruSnapgrab::cleanupTestCase()
{
    // The screenshot tool still holds its open capture's windows: let it go while the
    // application lives (the loader would free it only after the application has gone).
    delete m_snap;
}

QTEST_MAIN(TestWalkthruSnapgrab)
#include "tst_gui_walkthru_snapgrab.moc"
