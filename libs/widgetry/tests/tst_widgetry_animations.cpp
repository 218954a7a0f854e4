// Animated widgets on the 1920x1080 virtual display (design scale 1). Every timer is given an
// interval no test outlives and is fired by hand, so each frame is checked at the tick chosen;
// the energy rod's slide runs on a hand-driven animation clock; random choices come from the
// library's generator with a fixed seed.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <memory>

#include <testkit/AnimationClock.h>
#include <testkit/RepaintCheck.h>
#include <testkit/WidgetPixels.h>
#include <widgetry/KAnimationRandom.h>
#include <widgetry/KDrumChangePicWidget.h>
#include <widgetry/KEnergyRodProgressBar.h>
#include <widgetry/KLightWidget.h>
#include <widgetry/KLineWaitWidget.h>
#include <widgetry/KSearchlightWidget.h>
#include <widgetry/KSplashScreen.h>
#include <widgetry/KTeacherSelectWidget.h>
#include <widgetry/KTickWidget.h>
#include <widgetry/Screenmetrics.h>

#include "WidgetryHelpers_p.h"
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;
using tw::testkit::near;
using tw::testkit::rendered;

namespace {
// At 100,000,000 ms, a little under 28 hours, no widget timer reaches a timeout during a run. Each
// frame therefore happens only at a fire() call, and its state can be checked straight after.
const int kNever = 100000000; // an interval no test outlives: only the test fires the timers

// The fixture pictures' flat colours. Each differs from the others, so labelShowing can find a
// label by the colour of its pixmap's corner, and a rendered pixel can be matched to the picture
// that painted it.
const QColor kDrum(Qt::darkGreen);
const QColor kFirstStick(Qt::red);
const QColor kSecondStick(Qt::blue);
const QColor kShortLight(Qt::yellow);
const QColor kLongLight(Qt::magenta);
const QColor kDistrict(Qt::cyan);
const QColor kRod(Qt::darkBlue);

// Fires the timer once per call as if its interval had passed.
void fire(QTimer *pTimer, int nTimes = 1)
{
    // Emitting timeout through the meta-object calls the connected slots at once, because the
    // timers live on the test's thread. The widget has taken its step before the call returns.
    // invokeMethod gives false when the signal cannot be found.
    QVERIFY(pTimer);
    for (int i = 0; i < nTimes; ++i)
        QVERIFY(QMetaObject::invokeMethod(pTimer, "timeout"));
}

// Searches the whole tree under pRoot by object name and gives null when no timer has that name.
// The callers' QVERIFYs or dereferences then meet the null.
QTimer *timerOf(const QObject *pRoot, const char *name)
{
    return pRoot->findChild<QTimer *>(QString::fromLatin1(name));
}

// Reads the top-left pixel of the label's pixmap. A label with no pixmap gives an invalid QColor,
// which equals none of the fixture colours.
QColor colourOf(const QLabel *pLabel)
{
    const QPixmap pixmap = pLabel->pixmap(Qt::ReturnByValue);
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

// Returns the first label in findChildren order whose pixmap corner equals the colour exactly, or
// null when none does.
QLabel *labelShowing(QWidget &root, QColor colour)
{
    for (QLabel *pLabel : root.findChildren<QLabel *>()) {
        if (colourOf(pLabel) == colour)
            return pLabel;
    }
    return nullptr;
}

// The teacher's private record is a widget of its own without parent.
QObject *teacherRecord()
{
    // QT_STRINGIFY expands the namespace macro before quoting it, so the class compared is the
    // fully qualified private class. Only parentless widgets are searched, and topLevelWidgets
    // includes hidden ones, so the record is found before the teacher is shown.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->inherits(QT_STRINGIFY(WIDGETRY_NAMESPACE) "::KTeacherSelectWidgetPrivate"))
            return pWidget;
    }
    return nullptr;
}

// When the file cannot be read the image is null and the colour comes back invalid. teacherSelect
// checks for that before relying on the colours.
QColor pixelOf(const QString &strPicture)
{
    return QImage(strPicture).pixelColor(0, 0);
}
} // namespace

// Runs each animated widget of the library with its timers fired by hand and checks geometry,
// visibility, signals and rendered pixels frame by frame. Qt Test calls the private slots in the
// order they are declared.
class TestAnimations : public QObject
{
    Q_OBJECT
private:
    // Holds the fixture pictures written in initTestCase, plus scaled.png from picturesForScreen.
    // The folder goes away with the test object.
    QTemporaryDir m_dir;
    // Created in initTestCase and deleted in cleanupTestCase. The rod tests move it on with
    // run(ms), so the slide advances only when told.
    tw::testkit::ManualAnimationClock *m_pClock = nullptr;

    // A path in the fixture folder. The file exists only for the names written in initTestCase;
    // missing.png is asked for on purpose.
    QString picture(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    void writePicture(const char *name, QSize size, QColor colour);
    // The fixture's pictures, and timers that fire only when the test fires them.
    void dress(KDrumChangePicWidget &drum) const;
    void dress(KLightWidget &light) const;
    void dress(KEnergyRodProgressBar &rod) const;

    // The result of buildAnimated. pWidget belongs to the host passed in, and lstTimers holds the
    // timers a test fires to move the widget one frame.
    struct Built {
        QWidget *pWidget;
        QList<QTimer *> lstTimers; // the timers that drive it
    };
    // Each animated widget built and started: the widget and its timers.
    Built buildAnimated(const QString &strKind, QWidget *pHost) const;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void picturesForScreen_data();
    void picturesForScreen();

    void drumSticksAlternate();
    void drumStickPlacement();

    void lightTwinkles_data();
    void lightTwinkles();
    void lightPicturesAndVisibility();

    void lineWaitRows_data();
    void lineWaitRows();
    void lineWaitDots_data();
    void lineWaitDots();

    void splashTexts();
    void splashWithoutAnimation();
    void splashSizeAndClose_data();
    void splashSizeAndClose();

    void rodSlideAndGlows();
    void rodStopAndWidth();

    void searchlightStaysInside_data();
    void searchlightStaysInside();
    void searchlightComesToRest();
    void searchlightBeamsAndShade();
    void searchlightTooSmall_data();
    void searchlightTooSmall();

    void shadowBorder_data();
    void shadowBorder();

    void teacherSway();
    void teacherSelect();
    void teacherIntervals_data();
    void teacherIntervals();
    void teacherTraceTexts();

    void tickRing_data();
    void tickRing();
    void tickRestartAfterFinish();

    void repaintsWhole_data();
    void repaintsWhole();
    void noTimerAfterDelete_data();
    void noTimerAfterDelete();
};

// ARGB32 keeps an alpha channel in the saved file. A save that fails is reported as a test failure
// rather than passing silently.
void TestAnimations::writePicture(const char *name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(picture(name)));
}

// Points the drum at the fixture pictures, which are 100x80 for the drum and 40x20 for each stick.
// The pause is stretched to kNever, so the beat timer moves only through fire().
void TestAnimations::dress(KDrumChangePicWidget &drum) const
{
    drum.setDrumPicPath(picture("drum.png"));
    drum.setDrumstickPicPath(picture("stick1.png"), picture("stick2.png"));
    drum.setDrumPauseInterval(kNever);
}

// Uses the 30x30 short and 50x50 long light pictures. The twinkle timer is stretched to kNever.
void TestAnimations::dress(KLightWidget &light) const
{
    light.setShortLightPath(picture("short.png"));
    light.setLongLightPath(picture("long.png"));
    light.setChangeLightPauseInterval(kNever);
}

// The rod picture is 400x20, and its size becomes the track's size in rodSlideAndGlows. The glow
// pictures are the same as the light's.
void TestAnimations::dress(KEnergyRodProgressBar &rod) const
{
    rod.setAdvanceRodPath(picture("rod.png"));
    rod.setShortLightPath(picture("short.png"));
    rod.setLongLightPath(picture("long.png"));
    rod.setChangeLightPauseInterval(kNever);
}

// A screen of 1080 lines means design scale 1, so the widgets use the pixel sizes asserted below
// without scaling.
void TestAnimations::initTestCase()
{
    QCOMPARE(Screenmetrics::getScreenHeight(), 1080);
    QVERIFY(m_dir.isValid());
    writePicture("drum.png", QSize(100, 80), kDrum);
    writePicture("stick1.png", QSize(40, 20), kFirstStick);
    writePicture("stick2.png", QSize(40, 20), kSecondStick);
    writePicture("short.png", QSize(30, 30), kShortLight);
    writePicture("long.png", QSize(50, 50), kLongLight);
    writePicture("rod.png", QSize(400, 20), kRod);
    writePicture("splash.png", QSize(600, 400), Qt::darkGray);
    // Waits up to 5000 ms for the clock to report running before any slide test depends on it.
    m_pClock = new tw::testkit::ManualAnimationClock;
    TW_TRY_VERIFY(m_pClock->isRunning(), 5000);
}

void TestAnimations::cleanupTestCase()
{
    delete m_pClock;
}

// Pictures drawn for the 3840x2160 design shrink by half the screen's ratios above 1080 lines.
void TestAnimations::picturesForScreen_data()
{
    // Each row gives a screen size, a source picture size and the size pictureForScreen should
    // produce.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    // 1920 and 3840 wide keep the picture, since 3840/1920 = 2 halves to 1. For 2560/1920 = 4/3,
    // halved to 2/3, 100x80 becomes 66x53 with fractions dropped, and 400x200 becomes 266x133. A
    // screen of 768 lines is at or below 1080 and is left alone.
    QTest::newRow("1920x1080 keeps it") << QSize(1920, 1080) << QSize(100, 80) << QSize(100, 80);
    QTest::newRow("3840x2160 keeps it") << QSize(3840, 2160) << QSize(100, 80) << QSize(100, 80);
    QTest::newRow("2560x1440 two thirds") << QSize(2560, 1440) << QSize(100, 80) << QSize(66, 53);
    QTest::newRow("light at 2560x1440") << QSize(2560, 1440) << QSize(400, 200) << QSize(266, 133);
    QTest::newRow("1366x768 keeps it") << QSize(1366, 768) << QSize(400, 200) << QSize(400, 200);
}

void TestAnimations::picturesForScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    // One red source file per row, saved under the same name each time, so every row reads back
    // its own size.
    QImage image(picture, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString strPath = m_dir.filePath(QStringLiteral("scaled.png"));
    QVERIFY(image.save(strPath));
    // The ratios come from Screenmetrics for the row's screen size rather than the machine's
    // screen, so every row is checked on the same test display.
    const QPixmap pixmap = pictureForScreen(strPath, screen.height(), Screenmetrics::getXRatioFor(screen),
                                            Screenmetrics::getYRatioFor(screen));
    QCOMPARE(pixmap.size(), expected);
    // A path that does not exist gives a null pixmap, even with ratios of 2.
    QVERIFY(pictureForScreen(m_dir.filePath(QStringLiteral("missing.png")), screen.height(), 2, 2).isNull());
}

void TestAnimations::drumSticksAlternate()
{
    KDrumChangePicWidget drum;
    drum.resize(300, 200);
    dress(drum);
    drum.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drum, tw::testkit::scaledMs(5000)));
    // Before startDrum only the first stick shows, and the beat timer stays idle even though the
    // widget is on screen.
    QLabel *pFirst = labelShowing(drum, kFirstStick);
    QLabel *pSecond = labelShowing(drum, kSecondStick);
    QVERIFY(pFirst && pSecond);
    QVERIFY(pFirst->isVisible());
    QVERIFY(!pSecond->isVisible());

    QTimer *pBeat = timerOf(&drum, "tmr_drumBeat");
    QVERIFY(pBeat && !pBeat->isActive());
    drum.startDrum(true);
    QVERIFY(pBeat->isActive());
    // The first beat keeps the first stick; then they alternate beat by beat.
    const bool firstShows[] = {true, false, true, false, true};
    for (bool bFirst : firstShows) {
        fire(pBeat);
        QCOMPARE(pFirst->isVisible(), bFirst);
        QCOMPARE(pSecond->isVisible(), !bFirst);
        // Both stick labels sit at the same place, as drumStickPlacement shows, so the pixel 5,5
        // into the first label is painted by whichever stick is visible.
        const QImage image = rendered(drum);
        const QPoint ptStick = pFirst->mapTo(&drum, QPoint(5, 5));
        QVERIFY(near(image.pixelColor(ptStick), bFirst ? kFirstStick : kSecondStick));
    }

    // Stopping freezes the stick showing; a new start goes on with the alternation.
    drum.stopDrum();
    // After five beats the last pattern entry was true, so the first stick stays up. The first
    // beat after restarting then shows the second stick, and the alternation carries on instead of
    // starting over.
    QVERIFY(!pBeat->isActive());
    QVERIFY(pFirst->isVisible());
    drum.startDrum(true);
    fire(pBeat);
    QVERIFY(!pFirst->isVisible());
    QVERIFY(pSecond->isVisible());
}

void TestAnimations::drumStickPlacement()
{
    KDrumChangePicWidget drum;
    drum.resize(300, 200);
    dress(drum);
    drum.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drum, tw::testkit::scaledMs(5000)));
    // The card is found by object name. Its size follows the widget's, here 300x200.
    QWidget *pCard = drum.findChild<QWidget *>(QStringLiteral("wnd_drum_container"));
    QVERIFY(pCard);
    QCOMPARE(pCard->size(), QSize(300, 200));
    QLabel *pDrum = labelShowing(drum, kDrum);
    QLabel *pFirst = labelShowing(drum, kFirstStick);
    QLabel *pSecond = labelShowing(drum, kSecondStick);
    QVERIFY(pDrum && pFirst && pSecond);
    QCOMPARE(pDrum->size(), QSize(100, 80));

    // The offset is measured from the drum label's position, so both sticks land 10 right and 5
    // down from the drum's corner.
    drum.setDrumstickPosToDrum(10, 5);
    QCOMPARE(pFirst->pos(), pDrum->pos() + QPoint(10, 5));
    QCOMPARE(pSecond->pos(), pDrum->pos() + QPoint(10, 5));

    // A fit places them from the card's corner; the card follows the widget's size.
    drum.resize(320, 220);
    // After the resize the sticks are placed from the card's corner, not from the drum, which is
    // why they sit at exactly 10,5.
    QCOMPARE(pCard->size(), QSize(320, 220));
    QCOMPARE(pFirst->pos(), QPoint(10, 5));
    QCOMPARE(pSecond->pos(), QPoint(10, 5));

    // A transparent card lets what lies behind it through.
    drum.setwndBGStyle(QStringLiteral("{background-color:#00000000;border:0px;}"));
    const QImage image = rendered(drum);
    QCOMPARE(image.pixelColor(319, 219).alpha(), 0);
}

void TestAnimations::lightTwinkles_data()
{
    QTest::addColumn<int>("nTimes");
    QTest::addColumn<int>("nFinishTick"); // 0: runs on
    QTest::addColumn<bool>("bShortAtEnd");
    // With n twinkles the finish signal comes on tick 2n, and with 0 on the first tick. A negative
    // count never finishes, so 12 ticks are run and the timer must still be active. bShortAtEnd is
    // checked only on the finishing rows.
    QTest::newRow("two twinkles") << 2 << 4 << false;
    QTest::newRow("none: the first tick ends it") << 0 << 1 << true;
    QTest::newRow("one twinkle") << 1 << 2 << false;
    QTest::newRow("negative runs on") << -1 << 0 << false;
}

void TestAnimations::lightTwinkles()
{
    QFETCH(int, nTimes);
    QFETCH(int, nFinishTick);
    QFETCH(bool, bShortAtEnd);
    KLightWidget light;
    dress(light);
    light.setTwinklingTimes(nTimes);
    light.show();
    QVERIFY(QTest::qWaitForWindowExposed(&light, tw::testkit::scaledMs(5000)));
    QLabel *pShort = labelShowing(light, kShortLight);
    QLabel *pLong = labelShowing(light, kLongLight);
    QVERIFY(pShort && pLong);
    // Both lights stay hidden until start, even once the widget is exposed.
    QVERIFY(!pShort->isVisible() && !pLong->isVisible());
    QSignalSpy finished(&light, &KLightWidget::sigAnimationFinished);
    QTimer *pTimer = timerOf(&light, "tmr_light");

    light.start();
    // start shows the short light at once, before any tick.
    QVERIFY(pShort->isVisible());
    QVERIFY(pTimer->isActive());
    // Twelve ticks stand in for "runs on" when no finishing tick is given.
    const int nTicks = nFinishTick > 0 ? nFinishTick : 12;
    for (int nTick = 1; nTick <= nTicks; ++nTick) {
        fire(pTimer);
        // Short on odd ticks, long on even ones, each over the picture.
        const bool bShort = nTick % 2 == 1;
        QCOMPARE(pShort->isVisible(), bShort);
        QCOMPARE(pLong->isVisible(), !bShort);
        // The pixel at 2,2 lies under the light label, so its colour names the light on top.
        QVERIFY(near(rendered(light).pixelColor(2, 2), bShort ? kShortLight : kLongLight));
        // The spy must read 0 before the finishing tick and exactly 1 on it. An early or doubled
        // emission fails.
        QCOMPARE(finished.size(), nTick == nFinishTick ? 1 : 0);
    }
    // The timer stops itself at the finish and stays active only on the row that runs on.
    QCOMPARE(pTimer->isActive(), nFinishTick == 0);
    if (nFinishTick > 0)
        QCOMPARE(pShort->isVisible(), bShortAtEnd);
    // stop halts the timer whether or not the twinkling had finished.
    light.stop();
    QVERIFY(!pTimer->isActive());
}

void TestAnimations::lightPicturesAndVisibility()
{
    // A 233x233 cyan picture. 36+116 is its centre inside the 36 px margin.
    QImage district(233, 233, QImage::Format_RGB32);
    district.fill(kDistrict);
    KLightWidget light;
    dress(light);
    light.setDistrictImage(district);
    light.show();
    QVERIFY(QTest::qWaitForWindowExposed(&light, tw::testkit::scaledMs(5000)));
    // The height never goes below the long light's.
    QCOMPARE(light.minimumHeight(), 50);

    // The picture fills its rounded box (inside the margins of 36 and the frame), not only the
    // size the box had before it was sized.
    QImage image = rendered(light);
    // The samples are the centre, a point 200 in on both axes and one 30 across and 200 down. All
    // lie inside the box but away from its rounded corners, so a picture drawn at a stale smaller
    // size would miss the latter two.
    for (const QPoint &pt : {QPoint(36 + 116, 36 + 116), QPoint(36 + 200, 36 + 200), QPoint(36 + 30, 36 + 200)})
        QVERIFY2(near(image.pixelColor(pt), kDistrict), qPrintable(QStringLiteral("at %1,%2").arg(pt.x()).arg(pt.y())));
    // Hiding the picture turns the centre away from cyan on the next render.
    light.setImageVisible(false);
    light.update();
    image = rendered(light);
    QVERIFY(!near(image.pixelColor(36 + 116, 36 + 116), kDistrict));

    QLabel *pShort = labelShowing(light, kShortLight);
    QLabel *pLong = labelShowing(light, kLongLight);
    light.start();
    // setLightVisible(false) hides both labels while the timer keeps running.
    light.setLightVisible(false);
    QVERIFY(!pShort->isVisible() && !pLong->isVisible());
    // The next tick flips them on again.
    fire(timerOf(&light, "tmr_light"));
    QVERIFY(pShort->isVisible());
    QVERIFY(!pLong->isVisible());
    // pause() leaves the timer alone.
    light.pause();
    QVERIFY(timerOf(&light, "tmr_light")->isActive());
}

void TestAnimations::lineWaitRows_data()
{
    QTest::addColumn<int>("nMin");
    QTest::addColumn<int>("nMax");
    QTest::addColumn<int>("nLowest");  // the range the widths are drawn from
    QTest::addColumn<int>("nHighest"); // exclusive; equal to nLowest: every row is empty
    // Widths are drawn from the half-open range 20 to 200 in the 300-wide widget.
    QTest::newRow("inside the widget") << 20 << 200 << 20 << 200;
    // The bounds are clamped to 0 and to the widget width of 300.
    QTest::newRow("clamped to the widget") << -10 << 5000 << 0 << 300;
    // Maximum below minimum leaves both at 100, an empty range, so every width is 0.
    QTest::newRow("maximum below minimum") << 200 << 100 << 100 << 100;
}

void TestAnimations::lineWaitRows()
{
    QFETCH(int, nMin);
    QFETCH(int, nMax);
    QFETCH(int, nLowest);
    QFETCH(int, nHighest);
    // Row i's middle lies at y = 1 + 10i + 3, giving 4, 14, 24 and 34 for four rows 6 high with 4
    // between them, all inside the 60-high widget.
    const int nRows = 4;
    const int nLineHeight = 6;
    const int nVSpace = 4;
    QWidget host;
    host.resize(320, 80);
    KLineWaitWidget wait(&host);
    wait.setGeometry(0, 0, 300, 60);
    wait.setTickInterval(kNever);
    wait.setWidthRange(nMin, nMax);
    wait.setRowCount(nRows);
    wait.setLineHeight(nLineHeight);
    wait.setVSpace(nVSpace);
    wait.setLineColor(Qt::red);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QTimer *pTimer = timerOf(&wait, "tmr_lineWait");
    // The timer is already running after show, without any start call.
    QVERIFY(pTimer && pTimer->isActive());
    // Nothing is drawn before the first tick.
    QCOMPARE(rendered(wait), [&] {
        QImage empty(wait.size(), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }());

    for (int nRound = 0; nRound < 3; ++nRound) {
        // The expected widths are drawn first with a seed, then the seed is set again, so the
        // widget's tick draws the same sequence. For example, in the 20 to 200 range a draw of
        // 1000 gives 20 + 1000 % 180 = 120.
        KAnimationRandom::setSeed(quint32(11 + nRound));
        QList<int> lstExpected;
        for (int i = 0; i < nRows; ++i)
            lstExpected << (nLowest < nHighest ? nLowest + KAnimationRandom::next() % (nHighest - nLowest) : 0);
        KAnimationRandom::setSeed(quint32(11 + nRound));
        fire(pTimer);
        const QImage image = rendered(wait);
        for (int i = 0; i < nRows; ++i) {
            const int y = 1 + i * (nLineHeight + nVSpace) + nLineHeight / 2;
            const int nWidth = lstExpected.at(i);
            const QString where = QStringLiteral("row %1, width %2").arg(i).arg(nWidth);
            // Only rows wider than 6 are sampled at their middle, keeping the sample clear of the
            // row's ends.
            if (nWidth > 6)
                QVERIFY2(near(image.pixelColor(nWidth / 2, y), Qt::red), qPrintable(where));
            // Three pixels past a row's end must be clear, unless that point falls at or beyond
            // the right edge, as widths near 300 do in the clamped row.
            QVERIFY2(image.pixelColor(qMin(nWidth + 3, wait.width() - 1), y).alpha() == 0 || nWidth + 3 >= wait.width(),
                     qPrintable(where));
            // The space between rows stays clear.
            QCOMPARE(image.pixelColor(qMax(1, nWidth / 2), y + nLineHeight / 2 + 2).alpha(), 0);
        }
    }
    // stopAni stops the timer that started on show.
    wait.stopAni();
    QVERIFY(!pTimer->isActive());
}

void TestAnimations::lineWaitDots_data()
{
    QTest::addColumn<int>("nLineHeight");
    QTest::addColumn<int>("nHSpace");
    QTest::addColumn<int>("nDots");
    // Each row is 100 wide. Dot 3 plus space 3 is a period of 6, and 100 / 6 gives 16 whole dots;
    // 5 plus 5 gives 10.
    QTest::newRow("3 and 3 on 100") << 3 << 3 << 16;
    QTest::newRow("5 and 5 on 100") << 5 << 5 << 10;
    // Dots and spaces of no width: no dots rather than a division by zero.
    QTest::newRow("no dot size") << 0 << 0 << 0;
}

void TestAnimations::lineWaitDots()
{
    QFETCH(int, nLineHeight);
    QFETCH(int, nHSpace);
    QFETCH(int, nDots);
    QWidget host;
    host.resize(320, 80);
    KLineWaitWidget wait(&host);
    wait.setGeometry(0, 0, 300, 60);
    wait.setTickInterval(kNever);
    // The upper bound is exclusive, so the range holds only 100 and every row is exactly that
    // wide.
    wait.setWidthRange(100, 101); // every row exactly 100 wide
    wait.setRowCount(1);
    wait.setLineStyle(KEWWLS_Dot);
    wait.setLineHeight(nLineHeight);
    wait.setHSpace(nHSpace);
    wait.setLineColor(Qt::red);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    fire(timerOf(&wait, "tmr_lineWait"));
    const QImage image = rendered(wait);
    // Count the runs of drawn pixels along the middle of the row.
    const int y = 1 + qMax(0, nLineHeight / 2);
    int nRuns = 0;
    bool bInRun = false;
    for (int x = 0; x < wait.width(); ++x) {
        // Only pixels with alpha above 100 count, so faint edge pixels neither split a dot nor add
        // one.
        const bool bDrawn = image.pixelColor(x, y).alpha() > 100;
        if (bDrawn && !bInRun)
            ++nRuns;
        bInRun = bDrawn;
    }
    QCOMPARE(nRuns, nDots);
}

void TestAnimations::splashTexts()
{
    // The second argument turns the text animation on. Before any tick the label holds the base
    // text with no dots.
    KSplashScreen splash(picture("splash.png"), true);
    splash.setTickInterval(kNever);
    QLabel *pLabel = splash.findChild<QLabel *>(QStringLiteral("lbl_SplashText"));
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), QStringLiteral("启动中"));
    QTimer *pTimer = timerOf(&splash, "tmr_splashText");
    // The timer stays idle until the window is shown.
    QVERIFY(pTimer && !pTimer->isActive());
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash, tw::testkit::scaledMs(5000)));
    QVERIFY(pTimer->isActive());
    // The label shows while the flag is set, at the bottom of the window.
    QVERIFY(pLabel->isVisible());
    QVERIFY(pLabel->geometry().bottom() > splash.height() / 2);

    // The base text gains one, two, then three dots, drops back to none, and the cycle of four
    // starts again.
    const QStringList lstExpected{QStringLiteral("启动中."), QStringLiteral("启动中.."), QStringLiteral("启动中..."),
                                  QStringLiteral("启动中"), QStringLiteral("启动中.")};
    for (const QString &strText : lstExpected) {
        fire(pTimer);
        QCOMPARE(pLabel->text(), strText);
    }
    // Hidden, the text stands still; shown again, it goes on from where it was.
    splash.hide();
    // Hiding stops the timer and showing restarts it. The last text had one dot, so the next tick
    // gives two rather than starting over.
    QVERIFY(!pTimer->isActive());
    splash.show();
    QVERIFY(pTimer->isActive());
    fire(pTimer);
    QCOMPARE(pLabel->text(), QStringLiteral("启动中.."));
}

void TestAnimations::splashWithoutAnimation()
{
    // With the animation off, the label stays hidden and the timer idle even after show, and the
    // text never changes.
    KSplashScreen splash(picture("splash.png"), false);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash, tw::testkit::scaledMs(5000)));
    QLabel *pLabel = splash.findChild<QLabel *>(QStringLiteral("lbl_SplashText"));
    QVERIFY(!pLabel->isVisible());
    QVERIFY(!timerOf(&splash, "tmr_splashText")->isActive());
    QCOMPARE(pLabel->text(), QStringLiteral("启动中"));
}

void TestAnimations::splashSizeAndClose_data()
{
    QTest::addColumn<QString>("strPicture");
    QTest::addColumn<QSize>("size");
    // The window takes the picture's size, and a missing picture gives 0x0. The empty row only
    // checks size and flags, without showing.
    QTest::newRow("picture size") << QStringLiteral("splash.png") << QSize(600, 400);
    QTest::newRow("missing picture") << QStringLiteral("missing.png") << QSize(0, 0);
}

void TestAnimations::splashSizeAndClose()
{
    QFETCH(QString, strPicture);
    QFETCH(QSize, size);
    KSplashScreen splash(m_dir.filePath(strPicture), true);
    QCOMPARE(splash.size(), size);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    if (size.isEmpty())
        return;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash, tw::testkit::scaledMs(5000)));
    // close() returns false and the splash stays visible: it refuses to close this way.
    QVERIFY(!splash.close());
    QVERIFY(splash.isVisible());
    // The picture covers the window.
    QVERIFY(near(rendered(splash).pixelColor(5, 5), Qt::darkGray));
}

void TestAnimations::rodSlideAndGlows()
{
    QWidget host;
    host.resize(600, 120);
    KEnergyRodProgressBar rod(&host);
    dress(rod);
    // A 1000 ms slide. It takes effect only after the resize below.
    rod.setAnimationTime(1000);
    rod.setGeometry(0, 0, 500, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    rod.resize(501, 100); // the slide time reaches the animation at a resize
    QWidget *pTrack = rod.findChild<QWidget *>(QStringLiteral("wnd_progressBarBottomBar"));
    QLabel *pRod = labelShowing(rod, kRod);
    QLabel *pShort = labelShowing(rod, kShortLight);
    QLabel *pLong = labelShowing(rod, kLongLight);
    QVERIFY(pTrack && pRod && pShort && pLong);
    // The track takes the rod picture's 400x20 size.
    QCOMPARE(pTrack->size(), QSize(400, 20));
    QVERIFY(!pRod->isVisible() && !pShort->isVisible() && !pLong->isVisible());
    QSignalSpy finished(&rod, &KEnergyRodProgressBar::sigAnimationFinished);
    QTimer *pGlow = timerOf(&rod, "tmr_rodLight");

    rod.start();
    QVERIFY(pRod->isVisible() && pShort->isVisible());
    QVERIFY(pGlow->isActive());
    // The rod fills the track from the left; the glows ride on its front end.
    for (int nMs : {0, 250, 250, 250}) {
        m_pClock->run(nMs);
        const QPoint ptFront = pTrack->mapTo(&rod, pRod->pos()) + QPoint(pRod->width(), 0);
        QVERIFY2(qAbs(ptFront.x() - pTrack->x() - 400 * (pRod->x() + 400) / 400) <= 1, "front end");
        for (QLabel *pLight : {pShort, pLong}) {
            // The glows are centred on the front end across, and 10 below the rod's top down,
            // which is half the track's 20 px height.
            QCOMPARE(pLight->x() + pLight->width() / 2, ptFront.x());
            QCOMPARE(pLight->y() + pLight->height() / 2, pTrack->y() + pRod->y() + 10);
        }
    }
    QVERIFY(qAbs(pRod->x() - (-100)) <= 2);
    QCOMPARE(finished.size(), 0);

    // The glows blink in turn, short first.
    for (bool bShort : {true, false, true}) {
        fire(pGlow);
        QCOMPARE(pShort->isVisible(), bShort);
        QCOMPARE(pLong->isVisible(), !bShort);
    }

    // 300 ms more makes 1050 ms, past the 1000 ms slide. Finished fires once, the rod rests at
    // 0,0, and the glows are hidden with their timer stopped.
    m_pClock->run(300);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(pRod->pos(), QPoint(0, 0));
    QVERIFY(pRod->isVisible());
    QVERIFY(!pShort->isVisible() && !pLong->isVisible());
    QVERIFY(!pGlow->isActive());
    // The rod covers the whole track.
    const QImage image = rendered(rod);
    // Sampled at the track's centre and 3 px in from its right end, 10 px down: both points show
    // the rod colour, so it covers the whole length.
    QVERIFY(near(image.pixelColor(pTrack->geometry().center()), kRod));
    QVERIFY(near(image.pixelColor(pTrack->geometry().topRight() + QPoint(-3, 10)), kRod));
}

void TestAnimations::rodStopAndWidth()
{
    QWidget host;
    host.resize(600, 120);
    KEnergyRodProgressBar rod(&host);
    dress(rod);
    rod.setGeometry(0, 0, 500, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QLabel *pRod = labelShowing(rod, kRod);
    QSignalSpy finished(&rod, &KEnergyRodProgressBar::sigAnimationFinished);

    // A slide time set after the last resize waits for the next one: the default 8 s holds.
    rod.setAnimationTime(100);
    rod.start();
    m_pClock->run(0);
    // With the default 8000 ms, 200 ms moves the rod about 400 × 200 / 8000 = 10 px, to about
    // -390. A 100 ms slide would already have finished.
    m_pClock->run(200);
    QCOMPARE(finished.size(), 0);
    QVERIFY(pRod->x() < -380);

    // After stop, another 1000 ms of the clock leaves the rod where it was.
    rod.stop();
    const QPoint ptStopped = pRod->pos();
    m_pClock->run(1000);
    QCOMPARE(pRod->pos(), ptStopped);
    // Only the slide stops: the glows go on blinking.
    QVERIFY(timerOf(&rod, "tmr_rodLight")->isActive());
    QCOMPARE(finished.size(), 0);

    QWidget *pTrack = rod.findChild<QWidget *>(QStringLiteral("wnd_progressBarBottomBar"));
    // The value passed ends up as the track's width, while its height stays at the picture's 20.
    rod.setRodBgHeight(300);
    QCOMPARE(pTrack->width(), 300);
    QCOMPARE(pTrack->height(), 20);
}

void TestAnimations::searchlightStaysInside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<quint32>("nSeed");
    // Each row has its own seed. 201x201 leaves the 200 px spot one pixel of room, and 210x900
    // gives room almost only vertically.
    QTest::newRow("800x600") << QSize(800, 600) << 1u;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 2u;
    QTest::newRow("just larger than the spot") << QSize(201, 201) << 3u;
    QTest::newRow("tall and narrow") << QSize(210, 900) << 4u;
}

void TestAnimations::searchlightStaysInside()
{
    QFETCH(QSize, size);
    QFETCH(quint32, nSeed);
    // Seeded before construction, so every random choice of the walk repeats from run to run.
    KAnimationRandom::setSeed(nSeed);
    KSearchlightWidget light;
    light.setTickInterval(kNever);
    light.resize(size);
    light.show();
    QVERIFY(QTest::qWaitForWindowExposed(&light, tw::testkit::scaledMs(5000)));
    // The 200x200 spot starts centred, at 300,200 for 800x600.
    QCOMPARE(light.spotRect(), QRect(size.width() / 2 - 100, size.height() / 2 - 100, 200, 200));
    // The walk is what is checked here, so the window goes once it has its size: shown, every
    // tick's repaint sends the whole translucent window to the X server, which on a busy machine
    // took minutes for the 12,000 ticks. Every 20th place is still painted, off the screen.
    light.hide();
    // Every 20th place is rendered into this canvas, so the paint path still runs while the window
    // is hidden.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    light.startMove();
    QTimer *pTimer = timerOf(&light, "tmr_searchlightMove");
    QVERIFY(pTimer->isActive());
    const QRect rcInside(QPoint(0, 0), size);
    QSet<QPair<int, int>> setSeen;
    // 3000 ticks per row. Each spot must stay wholly inside the widget.
    for (int i = 0; i < 3000; ++i) {
        fire(pTimer);
        const QRect rcSpot = light.spotRect();
        QVERIFY2(rcInside.contains(rcSpot),
                 qPrintable(QStringLiteral("tick %1: spot at %2,%3").arg(i).arg(rcSpot.x()).arg(rcSpot.y())));
        // Distinct top-left corners are collected to check that the spot wanders.
        setSeen.insert(qMakePair(rcSpot.x(), rcSpot.y()));
        if (i % 20 == 0)
            light.render(&canvas);
    }
    // It wanders rather than standing still.
    QVERIFY(setSeen.size() > 100 || size.width() < 250);
}

void TestAnimations::searchlightComesToRest()
{
    KAnimationRandom::setSeed(5);
    KSearchlightWidget light;
    light.setTickInterval(kNever);
    light.resize(800, 600);
    light.show(); // a hidden widget hears of its size only when shown
    QVERIFY(QTest::qWaitForWindowExposed(&light, tw::testkit::scaledMs(5000)));
    QTimer *pTimer = timerOf(&light, "tmr_searchlightMove");
    // Asked to stop while standing still: it only records the point.
    light.stopMove(120, 300, 1);
    QCOMPARE(light.spotRect().topLeft(), QPoint(300, 200));
    QVERIFY(!pTimer->isActive());

    light.startMove();
    int nTicks = 0;
    // Fires until the spot stops itself. The 5000-tick cap turns a walk that never ends into a
    // failure instead of a hang.
    while (pTimer->isActive() && nTicks < 5000) {
        fire(pTimer);
        ++nTicks;
    }
    QVERIFY(!pTimer->isActive());
    // The top-left arrives at the recorded 120,300: exact in x, within 1 px in y.
    QCOMPARE(light.spotRect().x(), 120);
    QVERIFY2(qAbs(light.spotRect().y() - 300) <= 1, qPrintable(QString::number(light.spotRect().y())));

    // After a completed stop the next start heads for the top-left corner first.
    light.startMove();
    // From x = 120 the spot moves 4 left each tick and stops at 1: 120, 116 and so on down to 4,
    // then 1. That is thirty ticks, well under the cap of 100.
    for (nTicks = 0; light.spotRect().x() != 1 && nTicks < 100; ++nTicks) {
        const int x = light.spotRect().x();
        fire(pTimer);
        QCOMPARE(light.spotRect().x(), qMax(1, x - 4));
    }
    QVERIFY2(qAbs(light.spotRect().y() - 1) <= 1, qPrintable(QString::number(light.spotRect().y())));
}

void TestAnimations::searchlightBeamsAndShade()
{
    KAnimationRandom::setSeed(9);
    KSearchlightWidget light;
    light.setTickInterval(kNever);
    light.resize(800, 600);
    light.show();
    QVERIFY(QTest::qWaitForWindowExposed(&light, tw::testkit::scaledMs(5000)));
    const QImage image = rendered(light);
    // The spot, centred: clear; beams from both top corners: yellow; the rest: the veil.
    QCOMPARE(image.pixelColor(400, 300).alpha(), 0);
    QVERIFY(near(image.pixelColor(200, 120), Qt::yellow));
    QVERIFY(near(image.pixelColor(600, 120), Qt::yellow));
    QVERIFY(near(image.pixelColor(400, 580), QColor(0, 0, 0, 230)));
    QVERIFY(near(image.pixelColor(20, 500), QColor(0, 0, 0, 230)));
    // setMoveStep and the pause interval are undone by a resize; the tick interval stays.
    light.setMoveStep(50);
    light.setMovePauseInterval(1);
    light.resize(801, 600);
    QCOMPARE(timerOf(&light, "tmr_searchlightMove")->interval(), kNever);
    light.startMove();
    const int x = light.spotRect().x();
    fire(timerOf(&light, "tmr_searchlightMove"));
    // After the resize one tick still moves x by 4, not by the 50 set before it.
    QCOMPARE(qAbs(light.spotRect().x() - x), 4);
}

void TestAnimations::searchlightTooSmall_data()
{
    QTest::addColumn<QSize>("size");
    // Sizes with no room to wander: exactly the spot, narrower or lower than it, smaller than it,
    // and empty.
    QTest::newRow("exactly the spot") << QSize(200, 200);
    QTest::newRow("narrow") << QSize(150, 600);
    QTest::newRow("low") << QSize(600, 150);
    QTest::newRow("inside the spot") << QSize(100, 100);
    QTest::newRow("nothing") << QSize(0, 0);
}

// Without room to wander the spot stays centred, and no beam angle turns into a non-number.
void TestAnimations::searchlightTooSmall()
{
    QFETCH(QSize, size);
    KAnimationRandom::setSeed(3);
    KSearchlightWidget light;
    light.setTickInterval(kNever);
    light.resize(size);
    light.show();
    // Events are processed instead of waiting for exposure, since a 0x0 window may never be
    // exposed.
    QCoreApplication::processEvents();
    light.startMove();
    const QPoint ptCentre = light.spotRect().center();
    // On an axis of 200 or less, the centre must sit within 1 px of the widget's middle. A longer
    // axis has room and is not checked.
    QVERIFY(qAbs(ptCentre.x() - size.width() / 2) <= 1 || size.width() > 200);
    QVERIFY(qAbs(ptCentre.y() - size.height() / 2) <= 1 || size.height() > 200);
    const QRect rcWidget(QPoint(0, 0), size);
    for (int i = 0; i < 200; ++i) {
        fire(timerOf(&light, "tmr_searchlightMove"));
        // With width 200 or less, the centre's x never changes over 200 ticks. On a non-empty
        // widget the centre always stays inside it.
        if (size.width() <= 200)
            QCOMPARE(light.spotRect().center().x(), ptCentre.x());
        QVERIFY(size.isEmpty() || rcWidget.contains(light.spotRect().center()));
    }
    // An empty widget has no pixels to check.
    if (size.isEmpty())
        return;
    const QImage image = rendered(light);
    // The beams end at the spot: nothing yellow lies inside it, and the centre is clear.
    QCOMPARE(image.pixelColor(light.spotRect().center()).alpha(), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint pt(x, y);
            const QPoint ptOff = pt - light.spotRect().center();
            // Every pixel within 95 px of the spot's centre, just inside its 100 px radius, must
            // be fully clear, so no beam is drawn into the spot.
            if (ptOff.x() * ptOff.x() + ptOff.y() * ptOff.y() < 95 * 95)
                QVERIFY2(image.pixelColor(pt).alpha() == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestAnimations::shadowBorder_data()
{
    QTest::addColumn<bool>("bLeft");
    QTest::addColumn<bool>("bTop");
    QTest::addColumn<bool>("bRight");
    QTest::addColumn<bool>("bBottom");
    QTest::newRow("all edges") << true << true << true << true;
    QTest::newRow("top and bottom") << false << true << false << true;
    QTest::newRow("left only") << true << false << false << false;
    QTest::newRow("none") << false << false << false << false;
}

// The shadow lies within 10 px of each chosen edge, darkest inside, fading outwards.
void TestAnimations::shadowBorder()
{
    QFETCH(bool, bLeft);
    QFETCH(bool, bTop);
    QFETCH(bool, bRight);
    QFETCH(bool, bBottom);
    KShadowBorderWidget shadow;
    // A 200x160 widget, rendered without being shown.
    shadow.resize(200, 160);
    shadow.setBorderShadowVisible(bLeft, bTop, bRight, bBottom);
    const QImage image = rendered(shadow);
    // Depth into the widget from each edge, sampled along the middle of that edge.
    auto alphaAt = [&image](int nEdge, int nDepth) {
        const int w = image.width(), h = image.height();
        switch (nEdge) {
        case 0: return image.pixelColor(nDepth, h / 2).alpha();
        case 1: return image.pixelColor(w / 2, nDepth).alpha();
        case 2: return image.pixelColor(w - 1 - nDepth, h / 2).alpha();
        default: return image.pixelColor(w / 2, h - 1 - nDepth).alpha();
        }
    };
    const bool edges[] = {bLeft, bTop, bRight, bBottom};
    for (int nEdge = 0; nEdge < 4; ++nEdge) {
        const QString where = QStringLiteral("edge %1").arg(nEdge);
        // Nothing beyond the shadow's depth.
        for (int nDepth = 12; nDepth < 40; ++nDepth)
            QVERIFY2(alphaAt(nEdge, nDepth) == 0, qPrintable(where));
        if (!edges[nEdge]) {
            // An edge that was not chosen is clear all the way out to its border.
            for (int nDepth = 0; nDepth < 12; ++nDepth)
                QVERIFY2(alphaAt(nEdge, nDepth) == 0, qPrintable(where));
            continue;
        }
        // Alpha over 100 at depth 9 or 10, lower but above 0 at depth 5, and lower still at depth
        // 0: darkest inside, fading toward the border.
        const int nInner = qMax(alphaAt(nEdge, 9), alphaAt(nEdge, 10));
        QVERIFY2(nInner > 100, qPrintable(where + QStringLiteral(": inner %1").arg(nInner)));
        QVERIFY2(alphaAt(nEdge, 5) < nInner && alphaAt(nEdge, 5) > 0, qPrintable(where));
        QVERIFY2(alphaAt(nEdge, 0) < alphaAt(nEdge, 5), qPrintable(where));
    }
}

void TestAnimations::teacherSway()
{
    KTeacherSelectWidget teacher;
    // The default size is 280x300, without any resize.
    QCOMPARE(teacher.size(), QSize(280, 300));
    teacher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&teacher, tw::testkit::scaledMs(5000)));
    // The timers are children of the private record, so they are looked up there rather than on
    // the widget.
    QObject *pRecord = teacherRecord();
    QVERIFY(pRecord);
    QTimer *pSway = timerOf(pRecord, "tmr_teacherSway");
    // The running timer and the widget's sway time are both set to kNever, so no tick happens on
    // its own.
    pSway->setInterval(kNever);
    teacher.setSwaySingleTime(kNever);
    const QImage still = rendered(teacher);

    teacher.setTeacherAction(KETeacherActionSway);
    QVERIFY(pSway->isActive());
    // One degree a tick: up to 20, back down to 0 and up again.
    QList<QImage> lstFrames{rendered(teacher)};
    for (int nTick = 1; nTick <= 50; ++nTick) {
        fire(pSway);
        lstFrames << rendered(teacher);
    }
    QCOMPARE(lstFrames.at(0), still);
    QCOMPARE(lstFrames.at(40), still);
    QVERIFY(lstFrames.at(20) != still);
    QCOMPARE(lstFrames.at(10), lstFrames.at(30)); // 10 degrees on the way up and down
    QCOMPARE(lstFrames.at(50), lstFrames.at(10));
    // Frames 19 and 21 are both at 19 degrees and so are identical, while frame 20 differs from
    // them.
    QVERIFY(lstFrames.at(19) != lstFrames.at(20));
    QCOMPARE(lstFrames.at(19), lstFrames.at(21));

    // Back to none: the sway goes on turning one way, without turning back at 20.
    teacher.setTeacherAction(KETeacherActionNone);
    QVERIFY(pSway->isActive());
    fire(pSway, 30); // from 10 up to 40 degrees
    const QImage image40 = rendered(teacher);
    QVERIFY(image40 != lstFrames.at(20));
    QVERIFY(image40 != lstFrames.at(0));
}

void TestAnimations::teacherSelect()
{
    // Resource pictures from the library's own folder. The open-eyed and closed-eyed heads must
    // differ at their top-left pixel for the eye checks to mean anything.
    const QString strFolder = Screenmetrics::getResourcePath() + QStringLiteral("KTeacherSelectWidget/");
    const QColor open = pixelOf(strFolder + QStringLiteral("hid_teacher_head_with_eye_open.png"));
    const QColor closed = pixelOf(strFolder + QStringLiteral("hid_teacher_head_with_eye_closed.png"));
    const QImage body(strFolder + QStringLiteral("hid_teacher_body.png"));
    QVERIFY(open.isValid() && closed.isValid() && open != closed);
    KTeacherSelectWidget teacher;
    teacher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&teacher, tw::testkit::scaledMs(5000)));
    QObject *pRecord = teacherRecord();
    QTimer *pArm = timerOf(pRecord, "tmr_teacherArm");
    QTimer *pHead = timerOf(pRecord, "tmr_teacherHead");
    QTimer *pSway = timerOf(pRecord, "tmr_teacherSway");
    teacher.setSelectAnimationInterval(kNever);
    teacher.setSwaySingleTime(kNever);
    QSignalSpy swung(&teacher, &KTeacherSelectWidget::sigSwingFinished);
    // Just above the head's pivot, where the head stands upright.
    const QPoint ptBody(280 - body.width(), 300 - body.height() - 20);
    const QPoint ptAboveNeck = ptBody + QPoint(69, 5 - 20);
    QVERIFY(near(rendered(teacher).pixelColor(ptAboveNeck), open));

    // Sway a little first: the select starts the arm from there.
    teacher.setTeacherAction(KETeacherActionSway);
    fire(pSway, 5);
    // Select stops the sway, starts the arm and head timers, and closes the eyes at once.
    teacher.setTeacherAction(KETeacherActionSelect);
    QVERIFY(!pSway->isActive());
    QVERIFY(pArm->isActive() && pHead->isActive());
    QVERIFY(near(rendered(teacher).pixelColor(ptAboveNeck), closed));
    // The head finishes after 14 ticks. The arm takes 85: still active with no signal after 84, it
    // emits sigSwingFinished once and stops on the 85th.
    fire(pHead, 14);
    QVERIFY(!pHead->isActive());
    const QImage headDone = rendered(teacher);
    fire(pArm, 84);
    QCOMPARE(swung.size(), 0);
    QVERIFY(pArm->isActive());
    fire(pArm);
    QCOMPARE(swung.size(), 1);
    QVERIFY(!pArm->isActive());
    // The arm has risen; the head stayed tilted with closed eyes.
    const QImage armDone = rendered(teacher);
    // Only the arm moved between the two frames; the head pixel still shows closed eyes.
    QVERIFY(armDone != headDone);
    QVERIFY(near(armDone.pixelColor(ptAboveNeck), closed));
}

void TestAnimations::teacherIntervals_data()
{
    QTest::addColumn<int>("nSwaySingle");
    QTest::addColumn<int>("nSelect");
    QTest::addColumn<int>("nSwayInterval");
    QTest::addColumn<int>("nArmInterval");
    QTest::addColumn<int>("nHeadInterval");
    // -1 means the setter is not called. The expected intervals fit the sway time divided by 20,
    // and the select time divided by 90 for the arm and by 14 for the head, with fractions
    // dropped. For example, 1000 ms gives 50, 11 and 71, and the default select time of 200 gives
    // 2 and 14.
    QTest::newRow("defaults") << -1 << -1 << 25 << 2 << 14;
    QTest::newRow("short sway is 0 ms") << 10 << 1800 << 0 << 20 << 128;
    // A sway time of 0 is counted as 1, and 1 / 20 gives 0.
    QTest::newRow("no sway time counts as 1") << 0 << 90 << 0 << 1 << 6;
    QTest::newRow("one second") << 1000 << 1000 << 50 << 11 << 71;
}

void TestAnimations::teacherIntervals()
{
    QFETCH(int, nSwaySingle);
    QFETCH(int, nSelect);
    QFETCH(int, nSwayInterval);
    QFETCH(int, nArmInterval);
    QFETCH(int, nHeadInterval);
    KTeacherSelectWidget teacher;
    if (nSwaySingle >= 0)
        teacher.setSwaySingleTime(nSwaySingle);
    if (nSelect >= 0)
        teacher.setSelectAnimationInterval(nSelect);
    QObject *pRecord = teacherRecord();
    QCOMPARE(timerOf(pRecord, "tmr_teacherSway")->interval(), nSwayInterval);
    QCOMPARE(timerOf(pRecord, "tmr_teacherArm")->interval(), nArmInterval);
    QCOMPARE(timerOf(pRecord, "tmr_teacherHead")->interval(), nHeadInterval);
    QCOMPARE(teacher.getSelectAnimationInterval(), nSelect >= 0 ? nSelect : 200);
}

// The trace lines of the library's log name the methods as the system's texts do.
void TestAnimations::teacherTraceTexts()
{
    QTemporaryDir dir;
    const QString strLog = dir.filePath(QStringLiteral("teacher.log"));
    // The pattern writes each bare message on a line of its own. The false argument starts the
    // file empty instead of appending.
    auto appender = std::make_shared<log4cxx::FileAppender>(
        std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n")), strLog.toStdString(), false);
    // getLogger returns the same logger for the same name, so the appender receives the library's
    // lines.
    const auto logger = log4cxx::Logger::getLogger(Screenmetrics::getInstance()->getLogName().toStdString());
    logger->addAppender(appender);
    {
        KTeacherSelectWidget teacher;
        teacher.setSwayRange(7);
    }
    // Removing and closing the appender writes everything out before the file is read.
    logger->removeAppender(appender);
    appender->close();
    QFile log(strLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the last newline.
    const QStringList lstLines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Constructor, setter and destructor each log an in and out pair, with the setter's value
    // logged between its pair.
    QCOMPARE(lstLines, (QStringList{
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::KTeacherSelectWidget in ******"),
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::KTeacherSelectWidget out ******"),
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::setSwayRange in ******"),
                           QStringLiteral("SwayRange is: 7"),
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::setSwayRange out ******"),
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::~KTeacherSelectWidget in ******"),
                           QStringLiteral("******WIDGETRY_NAMESPACE::KTeacherSelectWidget::~KTeacherSelectWidget out ******"),
                       }));
}

void TestAnimations::tickRing_data()
{
    QTest::addColumn<bool>("bPicture");
    QTest::newRow("with a centre picture") << true;
    QTest::newRow("without a centre picture") << false;
}

void TestAnimations::tickRing()
{
    QFETCH(bool, bPicture);
    QWidget host;
    host.resize(200, 200);
    KTickWidget tick(&host);
    // 100x100, so the centre is 50,50 and the ring lies along the 50 px radius.
    tick.setGeometry(0, 0, 100, 100);
    tick.setPauseInterval(kNever);
    tick.setCircleRingColor(Qt::blue);
    tick.setCircleCenterColor(Qt::green);
    tick.setExpandStep(10); // no effect: 2 a tick
    if (bPicture)
        tick.setCircleCenterPixmap(QPixmap(picture("long.png")));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy finished(&tick, &KTickWidget::sigAniFinished);
    QTimer *pTimer = timerOf(&tick, "tmr_tick");
    QVERIFY(!pTimer->isActive());
    tick.start();

    // The ring: along the widget's edge.
    QVERIFY(near(rendered(tick).pixelColor(50, 1), Qt::blue, 60));
    // The disc grows by 2 a tick until it reaches the ring (50 - 2 - 2 = 46 after 23 ticks).
    for (int nTick = 1; nTick < 23; ++nTick) {
        fire(pTimer);
        const int nRadius = 2 * nTick;
        const QImage image = rendered(tick);
        QVERIFY(near(image.pixelColor(50, 50), Qt::green));
        if (nRadius > 4)
            QVERIFY(near(image.pixelColor(50 + nRadius - 3, 50), Qt::green));
        if (nRadius + 4 < 46) // short of the ring
            QCOMPARE(image.pixelColor(50 + nRadius + 4, 50).alpha(), 0);
        QCOMPARE(finished.size(), 0);
    }
    // The 23rd tick brings the disc to 46. The signal fires, the timer stops, and the centre shows
    // the long-light picture or nothing.
    fire(pTimer);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!pTimer->isActive());
    const QImage image = rendered(tick);
    if (bPicture)
        QVERIFY(near(image.pixelColor(50, 50), kLongLight));
    else
        QCOMPARE(image.pixelColor(50, 50).alpha(), 0);
}

void TestAnimations::tickRestartAfterFinish()
{
    // 40x40 gives a limit of 20 - 2 - 2 = 16, which is 8 ticks of 2.
    KTickWidget tick;
    tick.resize(40, 40);
    tick.setExpandPauseInterval(kNever);
    QSignalSpy finished(&tick, &KTickWidget::sigAniFinished);
    tick.start();
    QTimer *pTimer = timerOf(&tick, "tmr_tick");
    fire(pTimer, 8); // 16 = 20 - 2 - 2
    QCOMPARE(finished.size(), 1);
    // start after the finish restarts the timer, and a single tick finishes again, so the disc
    // keeps its full size across the restart.
    tick.start();
    QVERIFY(pTimer->isActive());
    fire(pTimer);
    QCOMPARE(finished.size(), 2);
    QVERIFY(!pTimer->isActive());
}

void TestAnimations::repaintsWhole_data()
{
    QTest::addColumn<QString>("strKind");
    for (const char *kind : {"drum", "light", "lines", "rod", "searchlight", "teacher", "tick"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

TestAnimations::Built TestAnimations::buildAnimated(const QString &strKind, QWidget *pHost) const
{
    // An unknown kind returns a null widget and no timers, which the callers' QVERIFY catches.
    Built built{nullptr, {}};
    if (strKind == QLatin1String("drum")) {
        auto *pDrum = new KDrumChangePicWidget(pHost);
        pDrum->setFixedSize(300, 200);
        dress(*pDrum);
        pDrum->startDrum(true);
        built = {pDrum, {timerOf(pDrum, "tmr_drumBeat")}};
    } else if (strKind == QLatin1String("light")) {
        auto *pLight = new KLightWidget(pHost);
        dress(*pLight);
        pLight->setTwinklingTimes(-1);
        pLight->start();
        built = {pLight, {timerOf(pLight, "tmr_light")}};
    } else if (strKind == QLatin1String("lines")) {
        // No start call here: this widget's timer starts on show.
        auto *pWait = new KLineWaitWidget(pHost);
        pWait->setFixedSize(300, 60);
        pWait->setWidthRange(20, 280);
        pWait->setTickInterval(kNever);
        built = {pWait, {timerOf(pWait, "tmr_lineWait")}};
    } else if (strKind == QLatin1String("rod")) {
        auto *pRod = new KEnergyRodProgressBar(pHost);
        pRod->setFixedSize(500, 100);
        dress(*pRod);
        pRod->start();
        built = {pRod, {timerOf(pRod, "tmr_rodLight")}};
    } else if (strKind == QLatin1String("searchlight")) {
        auto *pLight = new KSearchlightWidget(pHost);
        pLight->setFixedSize(600, 400);
        pLight->setTickInterval(kNever);
        pLight->startMove();
        built = {pLight, {timerOf(pLight, "tmr_searchlightMove")}};
    } else if (strKind == QLatin1String("teacher")) {
        auto *pTeacher = new KTeacherSelectWidget(pHost);
        pTeacher->setSwaySingleTime(kNever);
        pTeacher->setSelectAnimationInterval(kNever);
        pTeacher->setTeacherAction(KETeacherActionSway);
        // The sway timer is found on the separate record, not on the widget.
        QObject *pRecord = teacherRecord();
        built = {pTeacher, {timerOf(pRecord, "tmr_teacherSway")}};
    } else if (strKind == QLatin1String("tick")) {
        auto *pTick = new KTickWidget(pHost);
        pTick->setFixedSize(100, 100);
        pTick->setPauseInterval(kNever);
        pTick->start();
        built = {pTick, {timerOf(pTick, "tmr_tick")}};
    }
    return built;
}

// After frames driven by hand the window shows what it paints whole: no stale part.
void TestAnimations::repaintsWhole()
{
    QFETCH(QString, strKind);
    // A fixed seed repeats the lines' widths and the searchlight's walk.
    KAnimationRandom::setSeed(21);
    QWidget host;
    // A coloured host background, so any area the widget fails to repaint differs from what it
    // paints.
    host.setStyleSheet(QStringLiteral("background-color:#2b4d6e;"));
    host.resize(700, 500);
    auto *pLayout = new QVBoxLayout(&host);
    const Built built = buildAnimated(strKind, &host);
    QVERIFY(built.pWidget);
    pLayout->addWidget(built.pWidget, 0, Qt::AlignCenter);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Seven frames. Events are processed after each one, so queued updates are painted before the
    // next tick.
    for (int i = 0; i < 7; ++i) {
        for (QTimer *pTimer : built.lstTimers)
            fire(pTimer);
        QCoreApplication::processEvents();
    }
    // The testkit macro checks the host window as a whole.
    QVERIFY_REPAINTED(&host);
}

void TestAnimations::noTimerAfterDelete_data()
{
    // Same kinds as repaintsWhole.
    repaintsWhole_data();
}

// Deleted in the middle of its animation, with its timers running fast: nothing fires into it.
void TestAnimations::noTimerAfterDelete()
{
    QFETCH(QString, strKind);
    QWidget host;
    host.resize(700, 500);
    const Built built = buildAnimated(strKind, &host);
    QVERIFY(built.pWidget);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QList<QPointer<QTimer>> lstTimers;
    for (QTimer *pTimer : built.lstTimers) {
        // 1 ms intervals and the 30 ms wait let the timers fire for real through the event loop.
        pTimer->setInterval(1);
        lstTimers << pTimer;
    }
    QTest::qWait(30);
    // Each QPointer turning null shows that its timer was destroyed along with the widget or its
    // record.
    delete built.pWidget;
    for (const QPointer<QTimer> &pTimer : lstTimers)
        QVERIFY(pTimer.isNull());
    // The teacher's record is a separate top-level widget and must be gone too.
    if (strKind == QLatin1String("teacher"))
        QVERIFY(!teacherRecord());
    // 50 ms more of event loop: any timer event still due would arrive during this wait.
    QTest::qWait(50);
}

// Builds the application object and runs every private slot in declaration order.
QTEST_MAIN(TestAnimations)
#include "tst_widgetry_animations.moc"
