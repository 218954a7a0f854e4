// Numbered circle button, point indicator row, paged swipe view and minus-plus counter on the
// 1920x1080 virtual display (design scale 1). The view reads the pointer from the cursor seam;
// its glides run on a hand-driven animation clock, so durations are checked to the millisecond
// without waiting.
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <testkit/AnimationClock.h>
#include <testkit/RepaintCheck.h>
#include <testkit/ScreenProbe.h>
#include <testkit/WidgetPixels.h>
#include <tw/seams.h>
#include <widgetry/KNumChangeWidget.h>
#include <widgetry/KNumWidget.h>
#include <widgetry/KPageView.h>
#include <widgetry/KPointIndicatorWidget.h>
#include <widgetry/Screenmetrics.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

using tw::testkit::flat;
using tw::testkit::near;
using tw::testkit::rendered;

namespace {

// Renders the widget off screen and samples its exact middle pixel; for a 60 x 60 circle that is
// (30, 30), and for a 40 x 40 button picture it is (20, 20).
QColor centreOf(QWidget &widget)
{
    return rendered(widget).pixelColor(widget.width() / 2, widget.height() / 2);
}

// Inside a point's circle, left of its text.
QColor fillOf(QWidget &point)
{
    // For a 30 x 30 point the sample lands at (6, 15). Going one fifth across keeps the centred
    // digit's pixels out of the sample.
    return rendered(point).pixelColor(point.width() / 5, point.height() / 2);
}

// Pure, distinct colours, so any sampled pixel can be traced back to the single setting that
// produced it. The ring and fill of the normal state differ from those of the checked state.
const QColor kNormalRing(Qt::red);
const QColor kNormalFill(Qt::green);
const QColor kCheckedRing(Qt::blue);
const QColor kCheckedFill(Qt::yellow);
const QColor kFinished(Qt::magenta);
const QColor kBackground(Qt::cyan);

// A 60 x 60 circle with a 6-pixel ring, so (30, 5) lies inside the ring's top and (30, 30) lies in
// the fill. The text is black when normal and white when checked. The finished state shows a flat
// magenta picture.
void colourCircle(KNumWidget &circle)
{
    circle.setFixedSize(60, 60);
    circle.setCircleRingWidth(6);
    circle.setNormalColorInfo(kNormalRing, Qt::black, kNormalFill);
    circle.setCheckedColorInfo(kCheckedRing, Qt::white, kCheckedFill);
    circle.setFinishedOKBGPath(flat(QSize(10, 10), kFinished));
}

// Takes the view's first direct child widget as the strip that holds the pages side by side.
// value(0) yields null if the view has no children.
QWidget *stripOf(KPageView &view)
{
    return view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).value(0);
}

// 400 x 300, one numbered label per page. The view leaves its content widgets to their owner:
// here they go when the view does.
void fillPager(KPageView &view, int nPages)
{
    // With a width of 400, page n sits at x = 400 * n on the strip, and showing it moves the strip
    // to x = -400 * n.
    view.resize(400, 300);
    for (int i = 0; i < nPages; ++i) {
        auto *pLabel = new QLabel(QString::number(i + 1));
        // The QPointer turns null if something else has already deleted the label, so the lambda
        // then deletes a null pointer and does nothing.
        QObject::connect(&view, &QObject::destroyed, [pLabel = QPointer<QLabel>(pLabel)] { delete pLabel.data(); });
        view.addContentWidget(pLabel);
    }
}

// A recursive search in creation order. The tests read index i of this list as point i of the row.
QList<KNumWidget *> pointsOf(KPointIndicatorWidget &row)
{
    return row.findChildren<KNumWidget *>();
}

// A 40 x 40 picture in one colour. QImage::save picks the format from the file suffix. A failed
// QVERIFY here returns only from this helper, so the calling test goes on.
void writePicture(const QString &strPath, QColor colour)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(strPath));
}
} // namespace

class TestPaging : public QObject
{
    Q_OBJECT
private:
    // The global pointer position handed out through the seam. Every synthetic press, move or
    // release has to move it to the same spot, in global coordinates.
    QPoint m_ptCursor;
    // Created in initTestCase and deleted in cleanupTestCase, so every test shares one clock.
    tw::testkit::ManualAnimationClock *m_pClock = nullptr;

    // Advances every running glide by nMs milliseconds at once.
    void runClock(qint64 nMs);
    // Drives a full press, move and release gesture, keeping m_ptCursor in step with each event.
    void drag(KPageView &view, QPoint ptDistance);

private slots:
    void initTestCase();
    void cleanupTestCase();

    void circleLooks_data();
    void circleLooks();
    void circleRepaintsAtOnce();
    void circleColoursWaitForStateChange();
    void circleFinishedFromOriginal();

    void indicatorPointCount_data();
    void indicatorPointCount();
    void indicatorTexts_data();
    void indicatorTexts();
    void indicatorFollowsPages();

    void pagerDrag_data();
    void pagerDrag();
    void pagerProgramChange();
    void pagerPagesAndContent();

    void counterRange_data();
    void counterRange();
    void counterSteps();
    void counterBeforeRange();
    void counterTextsAndPictures();
    void counterFonts();
};

void TestPaging::initTestCase()
{
    // Checks the design scale of 1: a ratio other than identity would shift every pixel size and
    // position asserted below.
    QCOMPARE(Screenmetrics::getRatioValue(100), 100);
    // Installed before any widget exists, so every widget in every test reads m_ptCursor. The
    // lambda captures this.
    tw::setCursorPosSource([this]() { return m_ptCursor; });
    m_pClock = new tw::testkit::ManualAnimationClock;
    // Waits up to 5 s until the manual clock is the one driving animations. Without it the
    // runClock steps would not move anything.
    TW_TRY_VERIFY(m_pClock->isRunning(), 5000);
}

void TestPaging::cleanupTestCase()
{
    // Cleared before the clock goes, so no later reader calls a lambda whose captured object is
    // gone.
    tw::setCursorPosSource(nullptr);
    delete m_pClock;
}

void TestPaging::runClock(qint64 nMs)
{
    // If the clock had stopped, the positions checked after this step would come from the real
    // timer rather than from nMs.
    QVERIFY(m_pClock->isRunning());
    m_pClock->run(nMs);
}

// Press in the middle of the view, move in two steps, release: window-level events, so the
// pages and their content see them first, as under a finger.
void TestPaging::drag(KPageView &view, QPoint ptDistance)
{
    // Sent to the window, not the view, so the events reach whatever child lies under the point
    // first.
    QWindow *pWindow = view.window()->windowHandle();
    // The middle of the view in window coordinates. For a top-level 400 x 300 view, QRect::center
    // gives (199, 149).
    const QPoint ptStart = view.mapTo(view.window(), view.rect().center());
    m_ptCursor = view.window()->mapToGlobal(ptStart);
    QTest::mousePress(pWindow, Qt::LeftButton, {}, ptStart);
    // Integer division truncates toward zero: (-20, 0) moves (-10, 0) first, while (-1, 0) moves
    // (0, 0) first.
    const QPoint ptHalf(ptDistance.x() / 2, ptDistance.y() / 2);
    m_ptCursor += ptHalf;
    QTest::mouseMove(pWindow, ptStart + ptHalf);
    // The remainder makes the two steps add up to exactly ptDistance, even for odd distances.
    m_ptCursor += ptDistance - ptHalf;
    QTest::mouseMove(pWindow, ptStart + ptDistance);
    QTest::mouseRelease(pWindow, Qt::LeftButton, {}, ptStart + ptDistance);
}

void TestPaging::circleLooks_data()
{
    // One row per look: the state, whether a normal background picture is set, and the expected
    // colour at three sample points.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("ring");   // just inside the top of the ring
    QTest::addColumn<QColor>("corner"); // outside the circle
    const QColor none(Qt::transparent);
    // Outside the ring nothing is painted, so the corner stays transparent.
    QTest::newRow("normal") << int(KENWS_NORMAL) << false << kNormalFill << kNormalRing << none;
    QTest::newRow("selected") << int(KENWS_CHECKED) << false << kCheckedFill << kCheckedRing << none;
    // The finished picture covers the whole square, corner included, in place of the ring and
    // fill.
    QTest::newRow("finished") << int(KENWS_FINISHED) << false << kFinished << kFinished << kFinished;
    // In the normal state a background picture replaces the ring and the fill everywhere, and
    // fills the corner as well.
    QTest::newRow("normal on a background") << int(KENWS_NORMAL) << true << kBackground << kBackground << kBackground;
    // The finished picture wins over the normal background picture.
    QTest::newRow("finished ignores the background") << int(KENWS_FINISHED) << true << kFinished << kFinished << kFinished;
}

void TestPaging::circleLooks()
{
    QFETCH(int, state);
    QFETCH(bool, background);
    QFETCH(QColor, centre);
    QFETCH(QColor, ring);
    QFETCH(QColor, corner);

    KNumWidget circle;
    colourCircle(circle);
    if (background)
        circle.setNormalBGPixmap(flat(QSize(8, 8), kBackground));
    // The state is set last, after all colours and pictures, since the look is taken from them on
    // a state change.
    circle.setCurrentState(KENunWidgetState(state));
    const QImage image = rendered(circle);
    // near() tolerates antialiasing. On failure the message prints the sampled pixel as #AARRGGBB.
    QVERIFY2(near(image.pixelColor(30, 30), centre), qPrintable(image.pixelColor(30, 30).name(QColor::HexArgb)));
    QVERIFY2(near(image.pixelColor(30, 5), ring), qPrintable(image.pixelColor(30, 5).name(QColor::HexArgb)));
    QVERIFY2(near(image.pixelColor(1, 1), corner), qPrintable(image.pixelColor(1, 1).name(QColor::HexArgb)));
}

void TestPaging::circleRepaintsAtOnce()
{
    // A host window so the circle can be checked on the real screen rather than only in an
    // off-screen render.
    QWidget host;
    host.setFixedSize(200, 200);
    KNumWidget circle(&host);
    colourCircle(circle);
    circle.move(70, 70);
    circle.setCurrentState(KENWS_NORMAL);
    host.show();
    // scaledMs stretches the timeout by the testkit's scale factor.
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // The circle sits at (70, 70) and is 60 wide, so its centre is (100, 100). The 20 x 20 box
    // from (90, 90) holds 400 pixels, all of them fill.
    const QRect area(host.mapToGlobal(QPoint(90, 90)), QSize(20, 20));
    // Retries for up to 5 s until all 400 pixels on screen show the normal fill.
    TW_TRY_COMPARE(tw::testkit::countNear(tw::testkit::screenshot(), area, kNormalFill), 400, 5000);

    // No event processing in between: the new look is on screen already.
    circle.setCurrentState(KENWS_CHECKED);
    // The screenshot is taken straight after the state change, so the checked fill must already be
    // on screen.
    QCOMPARE(tw::testkit::countNear(tw::testkit::screenshot(), area, kCheckedFill), 400);
}

void TestPaging::circleColoursWaitForStateChange()
{
    KNumWidget circle;
    colourCircle(circle);
    circle.setCurrentState(KENWS_NORMAL);
    // New normal colours are stored, but the circle is already normal, so the centre keeps the old
    // fill.
    circle.setNormalColorInfo(Qt::darkRed, Qt::black, Qt::darkGreen);
    // A background picture is stored the same way and is not shown yet.
    circle.setNormalBGPixmap(flat(QSize(4, 4), kBackground));
    QVERIFY(near(centreOf(circle), kNormalFill));
    // Finished and back: the stored sets are read again.
    circle.setCurrentState(KENWS_FINISHED);
    // The checked colours were set before, in colourCircle.
    circle.setCurrentState(KENWS_CHECKED);
    QVERIFY(near(centreOf(circle), kCheckedFill));
    // An empty picture clears the background, so the next normal state falls back to the stored
    // colours.
    circle.setNormalBGPixmap(QPixmap());
    circle.setCurrentState(KENWS_NORMAL);
    QVERIFY(near(centreOf(circle), QColor(Qt::darkGreen)));

    // The text in its colour, centred; "" draws nothing.
    circle.setText(QStringLiteral("8"));
    QCOMPARE(circle.getText(), QStringLiteral("8"));
    // A 20 x 20 box at the centre of the 60 x 60 circle. A tolerance of 40 lets the antialiased
    // glyph pixels count, and more than 10 dark pixels shows that the digit was drawn.
    const QRect middle(20, 20, 20, 20);
    QVERIFY(tw::testkit::countNear(rendered(circle), middle, Qt::black, 40) > 10);
    circle.setText(QString());
    QCOMPARE(tw::testkit::countNear(rendered(circle), middle, Qt::black, 40), 0);
}

void TestPaging::circleFinishedFromOriginal()
{
    // One-pixel stripes: any copy scaled down and up again loses them.
    QImage stripes(200, 200, QImage::Format_ARGB32);
    // Even columns are black and odd columns white, so column 10 is black and column 11 is white.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y)
            stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    KNumWidget circle;
    circle.setFinishedOKBGPath(QPixmap::fromImage(stripes));
    circle.setCurrentState(KENWS_FINISHED);
    // Rendering at 20 x 20 first makes the widget draw the picture small once. The 200 x 200
    // render that follows must still show the one-pixel stripes.
    circle.resize(20, 20);
    rendered(circle);
    circle.resize(200, 200);
    const QImage image = rendered(circle);
    QCOMPARE(image.pixelColor(10, 100), QColor(Qt::black));
    QCOMPARE(image.pixelColor(11, 100), QColor(Qt::white));
}

void TestPaging::indicatorPointCount_data()
{
    // The requested point count and the number of points expected to result.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("points");
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("none") << 0 << 0;
    // A negative count leaves the row empty, the same as zero.
    QTest::newRow("negative") << -3 << 0;
}

void TestPaging::indicatorPointCount()
{
    QFETCH(int, count);
    QFETCH(int, points);

    KPointIndicatorWidget row;
    row.resize(300, 50);
    row.setPointSize(QSize(30, 30));
    // Six points are made first so the test can prove they are thrown away.
    row.setPointCount(6);
    // Each QPointer turns null once its point is deleted.
    QList<QPointer<KNumWidget>> old;
    for (KNumWidget *pPoint : pointsOf(row))
        old << pPoint;
    QCOMPARE(old.size(), 6);
    row.setPointCount(count);
    // Flushes deferred deletes. Every old pointer must then be null, so setPointCount replaces
    // every point and reuses none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &pOld : old)
        QVERIFY(!pOld);
    QCOMPARE(pointsOf(row).size(), points);
    // The points between two stretches.
    QCOMPARE(row.layout()->count(), points + 2);
    QVERIFY(row.layout()->itemAt(0)->spacerItem());
    QVERIFY(row.layout()->itemAt(points + 1)->spacerItem());

    // Checked colours set after the first point was already selected are not applied to it.
    row.setCheckedColorInfo(kCheckedRing, Qt::white, kCheckedFill);
    // Both an index past the last point and -1 are ignored, and the first point stays selected.
    row.setCurrentIndex(points); // no such point
    row.setCurrentIndex(-1);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row, tw::testkit::scaledMs(5000)));
    // The first point is selected; its colours were the defaults when it was selected.
    for (int i = 0; i < points; ++i) {
        KNumWidget *pPoint = pointsOf(row).at(i);
        QVERIFY(pPoint->isVisible());
        QCOMPARE(pPoint->size(), QSize(30, 30));
        // The selected point shows the default checked fill, and the rest show the default normal
        // fill.
        QCOMPARE(fillOf(*pPoint), QColor(i == 0 ? QStringLiteral("#015a9e") : QStringLiteral("#FAF5ED")));
    }
}

void TestPaging::indicatorTexts_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QStringList>("shown");
    // A list shorter than the row fills the remaining points with its last text. A longer list is
    // cut off. An empty list falls back to the single text.
    QTest::newRow("short list repeats its last") << QStringList{"1", "2"} << "x" << QStringList{"1", "2", "2", "2"};
    QTest::newRow("full list") << QStringList{"a", "b", "c", "d", "e"} << "x" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("no list: the single text") << QStringList{} << "x" << QStringList{"x", "x", "x", "x"};
}

void TestPaging::indicatorTexts()
{
    QFETCH(QStringList, list);
    QFETCH(QString, single);
    QFETCH(QStringList, shown);

    KPointIndicatorWidget row;
    row.setPointSize(QSize(30, 30));
    // The single text is set before the list, and the list still wins when it is not empty.
    row.setText(single);
    row.setText(list);
    // Texts are handed to the points when they are created, after both setters have run.
    row.setPointCount(4);
    QStringList texts;
    for (KNumWidget *pPoint : pointsOf(row))
        texts << pPoint->getText();
    QCOMPARE(texts, shown);

    // A click reports the point's text and moves nothing.
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row, tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(&row, &KPointIndicatorWidget::sigItemClicked);
    // A click on the fourth point.
    QTest::mouseClick(pointsOf(row).at(3), Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // The signal's first argument is the clicked point's text.
    QCOMPARE(clicked.at(0).at(0).toString(), shown.at(3));
    // The clicked point keeps the normal fill: clicking does not select it.
    QCOMPARE(fillOf(*pointsOf(row).at(3)), QColor(QStringLiteral("#FAF5ED")));
}

void TestPaging::indicatorFollowsPages()
{
    QWidget host;
    // Both the view and the row are children of host and are deleted with it.
    auto *pView = new KPageView(&host);
    fillPager(*pView, 5);
    auto *pRow = new KPointIndicatorWidget(&host);
    // The row sits just under the 400 x 300 view.
    pRow->setGeometry(0, 300, 400, 50);
    pRow->setPointSize(QSize(30, 30));
    pRow->setPointCount(5);
    // The only link between the two widgets: the row follows the view's page signal.
    connect(pView, &KPageView::sigCurrentPageChanged, pRow, &KPointIndicatorWidget::sltChangeCurrentIndex);
    host.resize(400, 350);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));

    // Returns the indices of the points that show the default checked fill, so exactly one index
    // is expected each time.
    const auto selected = [pRow]() {
        QList<int> lst;
        const QList<KNumWidget *> points = pointsOf(*pRow);
        for (int i = 0; i < points.size(); ++i) {
            if (fillOf(*points.at(i)) == QColor(QStringLiteral("#015a9e")))
                lst << i;
        }
        return lst;
    };
    QCOMPARE(selected(), QList<int>{0});
    // A 20-pixel drag to the left turns to the next page.
    drag(*pView, QPoint(-20, 0));
    QCOMPARE(selected(), QList<int>{1});
    pView->setCurrentIndex(3);
    // The selection moves as soon as setCurrentIndex returns, before the glide has run.
    QCOMPARE(selected(), QList<int>{3});
    // Lets the 200 ms glide finish. The host must then have repainted.
    runClock(200);
    QVERIFY_REPAINTED(&host);
    // No point for the index: the selection stays.
    pView->setCurrentIndex(8);
    QCOMPARE(selected(), QList<int>{3});
    // Runs out the glide that index 8 started.
    runClock(200);
}

void TestPaging::pagerDrag_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("distance");
    QTest::addColumn<QList<int>>("reported");
    // Any horizontal movement turns exactly one page, whatever its length. Movement that is only
    // vertical, or no movement at all, turns none.
    QTest::newRow("one pixel left turns the page") << 0 << QPoint(-1, 0) << QList<int>{1};
    QTest::newRow("one pixel right turns back") << 2 << QPoint(1, 0) << QList<int>{1};
    QTest::newRow("long drag still one page") << 1 << QPoint(-350, 0) << QList<int>{2};
    QTest::newRow("press and release only") << 1 << QPoint(0, 0) << QList<int>{};
    QTest::newRow("vertical movement only") << 1 << QPoint(0, 60) << QList<int>{};
    // Dragging past either end still emits, reporting the page that stays current.
    QTest::newRow("past the first page") << 0 << QPoint(60, 0) << QList<int>{0};
    QTest::newRow("past the last page") << 4 << QPoint(-60, 0) << QList<int>{4};
}

void TestPaging::pagerDrag()
{
    QFETCH(int, from);
    QFETCH(QPoint, distance);
    QFETCH(QList<int>, reported);

    KPageView view;
    fillPager(view, 5);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, tw::testkit::scaledMs(5000)));
    QWidget *pStrip = stripOf(view);
    // Five pages of 400 make a strip 2000 wide.
    QCOMPARE(pStrip->size(), QSize(2000, 300));
    // The change before this test's drag, which runClock(200) lets finish.
    view.setCurrentIndex(from);
    runClock(200);
    QCOMPARE(pStrip->pos(), QPoint(-400 * from, 0));

    // The spy is made after setCurrentIndex, so only the signals of the drag are counted.
    QSignalSpy changed(&view, &KPageView::sigCurrentPageChanged);
    QList<QPoint> during;
    QWindow *pWindow = view.windowHandle();
    // A single move, unlike in drag(), so the strip's position after that move can be checked.
    const QPoint ptStart = view.rect().center();
    m_ptCursor = view.mapToGlobal(ptStart);
    QTest::mousePress(pWindow, Qt::LeftButton, {}, ptStart);
    m_ptCursor += distance;
    QTest::mouseMove(pWindow, ptStart + distance);
    // The strip follows the finger sideways only.
    QCOMPARE(pStrip->pos(), QPoint(-400 * from + distance.x(), 0));
    QTest::mouseRelease(pWindow, Qt::LeftButton, {}, ptStart + distance);

    QList<int> signalled;
    for (const auto &args : qAsConst(changed))
        signalled << args.at(0).toInt();
    QCOMPARE(signalled, reported);
    // The page expected to be current: the last one reported, or the starting page.
    const int nPage = reported.isEmpty() ? from : reported.last();
    QCOMPARE(view.getCurrentIndex(), nPage);
    // With no signal there is no glide: the strip stays where it was let go.
    if (reported.isEmpty()) {
        QCOMPARE(pStrip->pos(), QPoint(-400 * from + distance.x(), 0));
        return;
    }
    // A glide of 100 ms from where the strip was let go (the easing dips 0.1% before its start,
    // which may round a pixel away).
    QVERIFY(qAbs(pStrip->x() - (-400 * from + distance.x())) <= 1);
    // After 99 ms the strip must not have reached the page yet; after 100 ms it must be exactly
    // there.
    runClock(99);
    QVERIFY(pStrip->x() != -400 * nPage);
    runClock(1);
    QCOMPARE(pStrip->pos(), QPoint(-400 * nPage, 0));
    QVERIFY_REPAINTED(&view);
}

void TestPaging::pagerProgramChange()
{
    KPageView view;
    fillPager(view, 5);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, tw::testkit::scaledMs(5000)));
    QWidget *pStrip = stripOf(view);
    QSignalSpy changed(&view, &KPageView::sigCurrentPageChanged);

    // Before any drag: 200 ms from the current page.
    view.setCurrentIndex(2);
    // The signal arrives at once, not at the end of the glide.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    runClock(150);
    // The strip moves left from 0 toward -800 and is not there yet after 150 ms.
    QVERIFY(pStrip->x() > -800);
    runClock(50);
    QCOMPARE(pStrip->pos(), QPoint(-800, 0));

    // After a drag every change starts where the strip was let go, even when it has moved on
    // since, and takes 100 ms.
    drag(view, QPoint(-30, 0));
    runClock(100);
    QCOMPARE(view.getCurrentIndex(), 3);
    QCOMPARE(pStrip->pos(), QPoint(-1200, 0));
    view.setCurrentIndex(0);
    // The glide back to page 0 starts at -830, the let-go point, not at -1200 where the strip
    // stood.
    QCOMPARE(pStrip->pos(), QPoint(-830, 0));
    runClock(99);
    QVERIFY(pStrip->x() != 0);
    runClock(1);
    QCOMPARE(pStrip->pos(), QPoint(0, 0));

    // Any index is taken: one without a page shows the empty strip beyond.
    view.setCurrentIndex(7);
    QCOMPARE(view.getCurrentIndex(), 7);
    QCOMPARE(changed.last().at(0).toInt(), 7);
    runClock(100);
    QCOMPARE(pStrip->pos(), QPoint(-2800, 0));
}

void TestPaging::pagerPagesAndContent()
{
    KPageView view;
    view.resize(400, 300);
    QList<QPointer<QLabel>> contents;
    for (int i = 0; i < 3; ++i) {
        contents << new QLabel(QString::number(i + 1));
        view.addContentWidget(contents.last());
    }
    // Alignment set after three pages applies only to pages added later. Margins apply to the
    // existing pages as well.
    view.setAlign(Qt::AlignLeft);
    view.setContentMargins(1, 2, 3, 4);
    contents << new QLabel(QStringLiteral("4"));
    view.addContentWidget(contents.last());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, tw::testkit::scaledMs(5000)));
    QCOMPARE(view.getPageCount(), 4);

    // Pages as large as the view, the margins on all, the alignment on the later one only.
    QWidget *pFirstPage = contents.at(0)->parentWidget();
    QWidget *pLastPage = contents.at(3)->parentWidget();
    QCOMPARE(pFirstPage->objectName(), QStringLiteral("wnd_content_container"));
    QCOMPARE(pFirstPage->size(), QSize(400, 300));
    QCOMPARE(pFirstPage->layout()->contentsMargins(), QMargins(1, 2, 3, 4));
    QCOMPARE(pFirstPage->layout()->alignment(), Qt::AlignCenter);
    QCOMPARE(pLastPage->layout()->alignment(), Qt::AlignLeft);

    // A resize resizes the pages and leaves the strip where it was.
    view.setCurrentIndex(1);
    // Shows page 1 with the strip at -400.
    runClock(200);
    // The strip becomes 4 * 500 = 2000 wide but keeps x = -400 rather than moving to -500.
    view.resize(500, 300);
    QCOMPARE(pFirstPage->size(), QSize(500, 300));
    QCOMPARE(stripOf(view)->size(), QSize(2000, 300));
    QCOMPARE(stripOf(view)->pos(), QPoint(-400, 0));

    QSignalSpy changed(&view, &KPageView::sigCurrentPageChanged);
    // The page is found through its content widget.
    view.setCurrentWidget(contents.at(2));
    QCOMPARE(view.getCurrentIndex(), 2);
    QLabel stranger;
    // A widget that is not in the view changes nothing and emits nothing, so the spy holds one
    // signal.
    view.setCurrentWidget(&stranger);
    QCOMPARE(view.getCurrentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    runClock(200);

    // Emptied: the content goes back to the caller, the index stays.
    QPointer<QWidget> pPage = pFirstPage;
    // After clearContent the page count drops to 0 while the index stays at 2.
    view.clearContent();
    QCOMPARE(view.getPageCount(), 0);
    QCOMPARE(view.getCurrentIndex(), 2);
    // The page containers go through deferred deletion, so posted deletes are flushed before
    // checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pPage);
    for (const auto &pContent : contents) {
        // The contents survive the clear with no parent.
        QVERIFY(pContent);
        QVERIFY(!pContent->parent());
    }
    // The caller owns them now, so the test deletes them.
    qDeleteAll(contents);
}

void TestPaging::counterRange_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("plus");
    // The current value is clamped into the range. Minus is off at the minimum, and plus is off at
    // the maximum.
    QTest::newRow("at the minimum") << 1 << 10 << 1 << 1 << false << true;
    QTest::newRow("at the maximum") << 1 << 10 << 10 << 10 << true << false;
    QTest::newRow("inside") << 0 << 10 << 4 << 4 << true << true;
    QTest::newRow("below is the minimum") << 1 << 10 << -5 << 1 << false << true;
    QTest::newRow("above is the maximum") << 1 << 10 << 11 << 10 << true << false;
    // When the maximum is below the minimum, the minimum is shown and both buttons are off.
    QTest::newRow("maximum below minimum") << 5 << 2 << 9 << 5 << false << false;
    QTest::newRow("one-number range") << 3 << 3 << 3 << 3 << false << false;
}

void TestPaging::counterRange()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, current);
    QFETCH(int, shown);
    QFETCH(bool, minus);
    QFETCH(bool, plus);

    KNumChangeWidget counter;
    // setNumRange must not emit the plus signal.
    QSignalSpy plusSpy(&counter, SIGNAL(sigPlusBtnClicked()));
    counter.setNumRange(min, max, current);
    QCOMPARE(counter.getCurrentNum(), shown);
    // The child widgets are found by the names the counter reports for them.
    auto *pNum = counter.findChild<QLabel *>(counter.getNumLabelObjName());
    QCOMPARE(pNum->text(), QString::number(shown));
    auto *pMinus = counter.findChild<QPushButton *>(counter.getMinusPushButtonObjName());
    auto *pPlus = counter.findChild<QPushButton *>(counter.getPlusPushButtonObjName());
    QCOMPARE(pMinus->isEnabled(), minus);
    QCOMPARE(pPlus->isEnabled(), plus);
    QCOMPARE(plusSpy.size(), 0);
}

void TestPaging::counterSteps()
{
    KNumChangeWidget counter;
    counter.setNumRange(1, 10, 1);
    counter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counter, tw::testkit::scaledMs(5000)));
    // The object names as literals; counterTextsAndPictures checks that they match the getters.
    auto *pMinus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_Minus"));
    auto *pPlus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_plus"));

    QStringList events;
    // Each click emits both overloads, the one without arguments first, then the one with the new
    // number.
    connect(&counter, qOverload<>(&KNumChangeWidget::sigPlusBtnClicked), this, [&events]() { events << "+"; });
    connect(&counter, qOverload<int>(&KNumChangeWidget::sigPlusBtnClicked), this,
            [&events](int n) { events << QStringLiteral("+%1").arg(n); });
    connect(&counter, qOverload<>(&KNumChangeWidget::sigMinusBtnClicked), this, [&events]() { events << "-"; });
    connect(&counter, qOverload<int>(&KNumChangeWidget::sigMinusBtnClicked), this,
            [&events](int n) { events << QStringLiteral("-%1").arg(n); });

    QStringList expected;
    // Nine clicks count from 1 up to 10.
    for (int n = 2; n <= 10; ++n) {
        QTest::mouseClick(pPlus, Qt::LeftButton);
        expected << "+" << QStringLiteral("+%1").arg(n);
    }
    QCOMPARE(events, expected);
    QCOMPARE(counter.getCurrentNum(), 10);
    QVERIFY(!pPlus->isEnabled());
    QVERIFY(pMinus->isEnabled());
    // Plus is now disabled, so this click adds no events.
    QTest::mouseClick(pPlus, Qt::LeftButton);
    QCOMPARE(events.size(), expected.size());

    events.clear();
    QTest::mouseClick(pMinus, Qt::LeftButton);
    QCOMPARE(events, QStringList({"-", "-9"}));
    QVERIFY(pPlus->isEnabled());
    // Eight more clicks count from 9 down to 1.
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(pMinus, Qt::LeftButton);
    QCOMPARE(counter.getCurrentNum(), 1);
    QVERIFY(!pMinus->isEnabled());
}

void TestPaging::counterBeforeRange()
{
    // No range is set before showing.
    KNumChangeWidget counter;
    counter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counter, tw::testkit::scaledMs(5000)));
    auto *pMinus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_Minus"));
    auto *pPlus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_plus"));
    // 3 within 0 to 0, both buttons on until something is computed.
    QCOMPARE(counter.getCurrentNum(), 3);
    QVERIFY(pMinus->isEnabled() && pPlus->isEnabled());
    QSignalSpy plusSpy(&counter, SIGNAL(sigPlusBtnClicked(int)));
    QSignalSpy minusSpy(&counter, SIGNAL(sigMinusBtnClicked(int)));
    // Plus emits nothing and leaves 3. Minus emits 2, after which plus is off and minus stays on.
    QTest::mouseClick(pPlus, Qt::LeftButton);
    QCOMPARE(plusSpy.size(), 0);
    QCOMPARE(counter.getCurrentNum(), 3);
    QTest::mouseClick(pMinus, Qt::LeftButton);
    QCOMPARE(minusSpy.size(), 1);
    QCOMPARE(minusSpy.at(0).at(0).toInt(), 2);
    QVERIFY(!pPlus->isEnabled());
    QVERIFY(pMinus->isEnabled());

    // A number label that does not hold a number reads as 0.
    counter.findChild<QLabel *>(QStringLiteral("QLabel_result_num"))->setText(QStringLiteral("abc"));
    QCOMPARE(counter.getCurrentNum(), 0);
}

void TestPaging::counterTextsAndPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The picture files live in a temporary directory that is removed when dir goes.
    const QString strNormal = dir.filePath(QStringLiteral("plus.png"));
    const QString strDisabled = dir.filePath(QStringLiteral("plus_dis.png"));
    writePicture(strNormal, Qt::red);
    writePicture(strDisabled, Qt::blue);

    KNumChangeWidget counter;
    QCOMPARE(counter.getTitleLabelObjName(), QStringLiteral("QLabel_title"));
    QCOMPARE(counter.getNumLabelObjName(), QStringLiteral("QLabel_result_num"));
    QCOMPARE(counter.getPlusPushButtonObjName(), QStringLiteral("QPushButton_plus"));
    QCOMPARE(counter.getMinusPushButtonObjName(), QStringLiteral("QPushButton_Minus"));
    auto *pTitle = counter.findChild<QLabel *>(QStringLiteral("QLabel_title"));
    // The default title text before setTitle.
    QCOMPARE(pTitle->text(), QStringLiteral("设置人数"));
    counter.setTitle(QStringLiteral("设置组数"));
    QCOMPARE(pTitle->text(), QStringLiteral("设置组数"));

    auto *pMinus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_Minus"));
    auto *pPlus = counter.findChild<QPushButton *>(QStringLiteral("QPushButton_plus"));
    const QString strMinusStyle = pMinus->styleSheet();
    // The plus button gets its normal, pressed and disabled pictures, and the minus button's style
    // sheet must stay the same.
    counter.setPlusBtnBGInfo(strNormal, strNormal, strDisabled);
    QCOMPARE(pMinus->styleSheet(), strMinusStyle);
    // Starting at 4 of 0 to 5, so one plus click reaches the end.
    counter.setNumRange(0, 5, 4);
    counter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counter, tw::testkit::scaledMs(5000)));
    QVERIFY(pTitle->isVisible());
    QVERIFY(near(centreOf(*pPlus), Qt::red));
    // At the end of the range the plus button greys out with its own picture.
    QTest::mouseClick(pPlus, Qt::LeftButton);
    QVERIFY(!pPlus->isEnabled());
    QVERIFY(near(centreOf(*pPlus), Qt::blue));
    QVERIFY_REPAINTED(&counter);

    // Hiding the title applies straight away, with no event processing.
    counter.setTitleVisible(false);
    QVERIFY(!pTitle->isVisible());
}

void TestPaging::counterFonts()
{
    // The build supplies the two font files the counter names; the Chinese one has the title's
    // characters.
    const QString strChinese = Screenmetrics::getFontFamily(KEUIFT_Chinese);
    const QString strEnglish = Screenmetrics::getFontFamily(KEUIFT_EnglishRegular);
    QVERIFY(!strChinese.isEmpty());
    QVERIFY(!strEnglish.isEmpty());
    QVERIFY(QFontDatabase().writingSystems(strChinese).contains(QFontDatabase::SimplifiedChinese));

    KNumChangeWidget counter;
    counter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counter, tw::testkit::scaledMs(5000)));
    auto *pTitle = counter.findChild<QLabel *>(QStringLiteral("QLabel_title"));
    auto *pNum = counter.findChild<QLabel *>(QStringLiteral("QLabel_result_num"));
    // At design scale 1 the title uses the Chinese family at 17 pixels and the number uses the
    // English family at 25 pixels.
    QCOMPARE(pTitle->font().family(), strChinese);
    QCOMPARE(pTitle->font().pixelSize(), 17);
    QCOMPARE(pNum->font().family(), strEnglish);
    QCOMPARE(pNum->font().pixelSize(), 25);
}

QTEST_MAIN(TestPaging)
#include "tst_widgetry_paging.moc"
