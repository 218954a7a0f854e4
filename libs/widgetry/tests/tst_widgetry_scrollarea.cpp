// Touch scroll area (drag, momentum, the thin bars' looks and layout) and the grid container
// that lays its items inside it, on the 1920x1080 virtual display (design scale 1).
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScroller>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <testkit/ScreenProbe.h>
#include <widgetry/KGridWidget.h>
#include <widgetry/KScrollArea.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

// Tests KScrollArea's drag and momentum scrolling, its KScrollBar looks and geometry, and
// KGridWidget's placement of items. Each test builds real widgets, feeds them mouse events,
// QScroller input or scroll events, and reads back positions, bar values and style sheets. The
// helpers in the first namespace find the inner scrolled widget and the bars, and split a bar's
// style sheet into selector rules so the "shown" and "faded" looks can be compared by handle
// prefix. The grid helpers read each item's row and column from the QGridLayout inside the child
// named wnd_ItemContainer. The metatype declaration lets QList<QPoint> serve as a test data
// column.
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

// Matches the white background AreaFixture gives its content; a faded vertical bar must show only
// this colour.
const QColor kContent(255, 255, 255);
// Same colour as the background prefix that looksShown requires on both handles.
const QColor kShownHandle(0xB5, 0xB5, 0xB5);
// Same colour as the horizontal handle prefix that looksFaded requires.
const QColor kFadedHorizontalHandle(0x1B, 0x99, 0x48);

// Selector -> declarations of a style sheet written as selector{...}selector{...}.
QMap<QString, QString> rulesOf(const QString &strSheet)
{
    // Scans left to right: the text between the previous '}' and the next '{' is the selector,
    // trimmed; the text inside the braces is its declarations, kept untrimmed. For "A {x}B{y}"
    // this gives A -> "x" and B -> "y". A repeated selector keeps its last declarations, and the
    // loop stops once either brace is missing.
    QMap<QString, QString> rules;
    int nStart = 0;
    while (true) {
        const int nOpen = strSheet.indexOf(QLatin1Char('{'), nStart);
        const int nClose = strSheet.indexOf(QLatin1Char('}'), nOpen);
        if (nOpen < 0 || nClose < 0)
            break;
        // Declarations are not trimmed, so startsWith and endsWith in the checks below compare the
        // exact text next to the braces.
        rules.insert(strSheet.mid(nStart, nOpen - nStart).trimmed(), strSheet.mid(nOpen + 1, nClose - nOpen - 1));
        nStart = nClose + 1;
    }
    return rules;
}

// Returns an empty string when the sheet has no such rule, and then both look checks below are
// false.
QString handleOf(const QWidget *pBar, Qt::Orientation orientation)
{
    return rulesOf(pBar->styleSheet())
        .value(orientation == Qt::Vertical ? QStringLiteral("QScrollBar::handle:vertical")
                                           : QStringLiteral("QScrollBar::handle:horizontal"));
}

// Both handle rules must match, whatever the bar's own orientation: every bar's sheet carries
// rules for both orientations.
bool looksShown(const KScrollBar *pBar)
{
    return handleOf(pBar, Qt::Vertical).startsWith(QStringLiteral("background: #B5B5B5"))
           && handleOf(pBar, Qt::Horizontal).startsWith(QStringLiteral("background: #B5B5B5"));
}

// The two handles fade to different backgrounds, so each orientation is checked against its own
// prefix.
bool looksFaded(const KScrollBar *pBar)
{
    return handleOf(pBar, Qt::Vertical).startsWith(QStringLiteral("background: #0032CC99"))
           && handleOf(pBar, Qt::Horizontal).startsWith(QStringLiteral("background: #1B9948"));
}

// Matches by class-name suffix, so a namespaced class name matches too. The search is recursive
// and takes the first match; it returns nullptr when nothing matches.
QWidget *scrolledPart(KScrollArea &area)
{
    for (QWidget *pChild : area.findChildren<QWidget *>()) {
        if (QLatin1String(pChild->metaObject()->className()).endsWith(QLatin1String("KScrolledWidget")))
            return pChild;
    }
    return nullptr;
}

KScrollBar *bar(KScrollArea &area, Qt::Orientation orientation)
{
    // Only direct children are searched, so a KScrollBar deeper in the tree is never returned. The
    // first bar with the asked orientation wins.
    for (KScrollBar *pBar : area.findChildren<KScrollBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pBar->orientation() == orientation)
            return pBar;
    }
    return nullptr;
}

void sendMove(QWidget *pWidget, QPoint pos)
{
    // Built by hand so that no button changes while the held buttons read LeftButton, as in the
    // middle of a drag. The global position is mapped from the local one so the two agree.
    QMouseEvent move(QEvent::MouseMove, pos, pWidget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &move);
}

// An area of 400x300 without a frame over white content of the given size.
struct AreaFixture
{
    // Declared first, so it exists before the constructor body configures it.
    KScrollArea area;
    // Handed to area.setWidget, so the area owns it and deletes it with itself.
    QWidget *pContent = new QWidget;

    explicit AreaFixture(QSize content, bool bAutoHide = true)
    {
        // No border and no frame, so the viewport covers the full 400x300 and the bar geometries
        // in barLayout start at 0.
        area.setStyleSheet(QStringLiteral("QScrollArea{border:0px;}"));
        area.setFrameShape(QFrame::NoFrame);
        area.setFixedSize(400, 300);
        // Decides whether the bars fade once scrolling ends; barsLookWhileAndAfterScrolling covers
        // both values.
        area.setScrollBarAutoHide(bAutoHide);
        pContent->setFixedSize(content);
        pContent->setStyleSheet(QStringLiteral("background:white;"));
        pContent->setAutoFillBackground(true);
        area.setWidget(pContent);
        area.move(200, 200);
        // Shown at once; each test still waits for the window to be exposed before it sends input.
        area.show();
    }
    // QScroller::scroller returns the scroller attached to the scrolled widget, creating one if
    // there is none.
    QScroller *scroller() { return QScroller::scroller(scrolledPart(area)); }
    // Coloured blocks over the content: a scroll that leaves a band of the view stale shows.
    void addMarks()
    {
        // Rows every 130 px from y=40, each shifted by y%90: row y=40 starts at x=80, y=170 at
        // x=120, y=300 at x=70, so the marks stagger and a stale band stays visible.
        for (int y = 40; y < pContent->height(); y += 130) {
            for (int x = 40 + y % 90; x < pContent->width(); x += 170) {
                // Parented to the content, so the marks move with it.
                auto *pMark = new QLabel(pContent);
                pMark->setGeometry(x, y, 70, 50);
                pMark->setStyleSheet(QStringLiteral("background:#c03020;"));
                pMark->show();
            }
        }
    }
    // The scroller stays inactive until its next input: settle the bars' look first.
    bool waitIdle() { return tw::testkit::waitFor([this] { return scroller()->state() == QScroller::Inactive; }, 15000); }
};

} // namespace

// QtTest runs each private slot as a test function; a slot named with _data supplies the rows for
// the slot of the same name without it.
class TstWidgetryScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void dragMovesContentByDraggedDistance_data();
    void dragMovesContentByDraggedDistance();
    void flickComesToRestInsideBounds_data();
    void flickComesToRestInsideBounds();
    void barsLookWhileAndAfterScrolling_data();
    void barsLookWhileAndAfterScrolling();
    void hoverFreezesLookUntilLeave_data();
    void hoverFreezesLookUntilLeave();
    void initialSheets();
    void barLayout_data();
    void barLayout();
    void hideForeverHidesUntilNextLayout();
    void noContentNoScroll();
    void scrollEventEmitsEvenWithoutChange();
    void gestureSelection_data();
    void gestureSelection();

    // The grid tests run last and build KGridWidget on its own, without AreaFixture.
    void gridPositions_data();
    void gridPositions();
    void gridRemoveAndResize();
    void gridRemoveAllKeepsWidgets();
    void gridForgetsItemsTheCallerDeleted_data();
    void gridForgetsItemsTheCallerDeleted();
    void gridScrollsInsideArea();
};

void TstWidgetryScrollArea::dragMovesContentByDraggedDistance_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QPoint>("expectedValues"); // horizontal, vertical

    // Content moves with the finger: dragging up 200 scrolls the vertical bar to 200, within its
    // 0..1200 range (1500 - 300).
    QTest::newRow("up") << QSize(400, 1500) << QPoint(0, -200) << QPoint(0, 200);
    QTest::newRow("left") << QSize(1200, 300) << QPoint(-150, 0) << QPoint(150, 0);
    QTest::newRow("diagonal") << QSize(1200, 1500) << QPoint(-120, -90) << QPoint(120, 90);
    // Dragging down from the top must not move the content at all: no overshoot shows while
    // dragging.
    QTest::newRow("beyond the top stops at 0") << QSize(400, 1500) << QPoint(0, 120) << QPoint(0, 0);
}

void TstWidgetryScrollArea::dragMovesContentByDraggedDistance()
{
    QFETCH(QSize, content);
    QFETCH(QPoint, drag);
    QFETCH(QPoint, expectedValues);

    // Auto-hide is on; this test does not look at the bars' looks.
    AreaFixture f(content);
    f.addMarks();
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    QWidget *pScrolled = scrolledPart(f.area);
    QVERIFY(pScrolled);

    const QPoint start(200, 150);
    // Press at the middle of the 400x300 view, in the scrolled widget's coordinates.
    QTest::mousePress(pScrolled, Qt::LeftButton, Qt::NoModifier, start);
    const int nSteps = 10;
    // Ten equal steps; step i of the "diagonal" row is (-12 * i, -9 * i), and the last step lands
    // exactly on the drag.
    for (int i = 1; i <= nSteps; ++i)
        sendMove(pScrolled, start + drag * i / nSteps);
    // The content position is the negated bar value: the "up" row leaves the content at y=-200.
    TW_TRY_COMPARE(f.pContent->pos(), -expectedValues, 10000);
    // Still dragging, because the button has not been released yet.
    QCOMPARE(f.scroller()->state(), QScroller::Dragging);
    // The thin bars follow the content.
    QCOMPARE(bar(f.area, Qt::Vertical)->value(), expectedValues.y());
    QCOMPARE(bar(f.area, Qt::Horizontal)->value(), expectedValues.x());
    // Released where the last move ended, so the release itself adds no distance.
    QTest::mouseRelease(pScrolled, Qt::LeftButton, Qt::NoModifier, start + drag);
    QVERIFY(f.waitIdle());
    QVERIFY_REPAINTED(&f.area);
}

void TstWidgetryScrollArea::flickComesToRestInsideBounds_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("flick"); // finger travel, negative = upwards
    QTest::addColumn<int>("restValue");

    // 1500 high content in a 300 high area: values 0 ... 1200.
    QTest::newRow("up into the bottom") << 900 << -150 << 1200;
    // From 300, the finger's 150 px brings the value to 150, and the momentum carries it on to 0.
    QTest::newRow("down into the top") << 300 << 150 << 0;
}

void TstWidgetryScrollArea::flickComesToRestInsideBounds()
{
    QFETCH(int, startValue);
    QFETCH(int, flick);
    QFETCH(int, restValue);

    AreaFixture f(QSize(400, 1500));
    f.addMarks();
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    KScrollBar *pVertical = bar(f.area, Qt::Vertical);
    // Setting the bar moves the content at once, as the next comparison checks without waiting.
    pVertical->setValue(startValue);
    QCOMPARE(f.pContent->y(), -startValue);

    // Input with its own timestamps: a quick flick whatever the machine's load.
    QScroller *pScroller = f.scroller();
    const QPointF start(200, 150);
    // Timestamps start at 1000 and advance 8 ms per step: 150 px in 80 ms, about 1.9 px/ms, fast
    // whatever the real clock does.
    qint64 nTime = 1000;
    pScroller->handleInput(QScroller::InputPress, start, nTime);
    const int nSteps = 10;
    for (int i = 1; i <= nSteps; ++i)
        pScroller->handleInput(QScroller::InputMove, start + QPointF(0, qreal(flick) * i / nSteps), nTime += 8);
    // The scroller moves the content on its own frame timer.
    TW_TRY_COMPARE(f.pContent->y(), -(startValue - flick), 10000);
    // Same 8 ms step, so the release speed comes from the moves above.
    pScroller->handleInput(QScroller::InputRelease, start + QPointF(0, flick), nTime += 8);
    // Scrolling right after the release shows the input was taken as a flick with momentum, not as
    // a drag that stops.
    QCOMPARE(pScroller->state(), QScroller::Scrolling);
    QVERIFY(f.waitIdle());
    // The momentum carried the content on to the end, and no further.
    QCOMPARE(f.pContent->y(), -restValue);
    QCOMPARE(pVertical->value(), restValue);
    QVERIFY_REPAINTED(&f.area);
}

void TstWidgetryScrollArea::barsLookWhileAndAfterScrolling_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("auto-hide") << true;
    QTest::newRow("no auto-hide") << false;
}

void TstWidgetryScrollArea::barsLookWhileAndAfterScrolling()
{
    QFETCH(bool, autoHide);

    // Content larger both ways, so both bars have a range and take part.
    AreaFixture f(QSize(1200, 1500), autoHide);
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    KScrollBar *pVertical = bar(f.area, Qt::Vertical);
    KScrollBar *pHorizontal = bar(f.area, Qt::Horizontal);
    QWidget *pScrolled = scrolledPart(f.area);

    const QPoint start(200, 150);
    QTest::mousePress(pScrolled, Qt::LeftButton, Qt::NoModifier, start);
    // Ten diagonal steps of 10 px, up and left, 100 px in all.
    for (int i = 1; i <= 10; ++i)
        sendMove(pScrolled, start - QPoint(10 * i, 10 * i));
    TW_TRY_COMPARE(f.scroller()->state(), QScroller::Dragging, 10000);
    // While dragging, both bars look shown whether auto-hide is on or off.
    QVERIFY(looksShown(pVertical));
    QVERIFY(looksShown(pHorizontal));
    QVERIFY(pVertical->isEnabled());
    QTest::mouseRelease(pScrolled, Qt::LeftButton, Qt::NoModifier, start - QPoint(100, 100));
    QVERIFY(f.waitIdle());

    // After the scroller goes idle, the bars fade only with auto-hide, and a faded bar is also
    // disabled.
    QCOMPARE(looksFaded(pVertical), autoHide);
    QCOMPARE(looksFaded(pHorizontal), autoHide);
    QCOMPARE(looksShown(pVertical), !autoHide);
    QCOMPARE(pVertical->isEnabled(), !autoHide);

    // On screen: a faded vertical bar is invisible, a faded horizontal bar keeps its handle.
    TW_TRY_VERIFY(!f.area.grab().isNull(), 5000);
    const QImage shot = f.area.grab().toImage();
    // Each bar is a direct child of the area, so its geometry is in the same coordinates as the
    // grab of the area.
    const QRect verticalRect = pVertical->geometry();
    const QRect horizontalRect = pHorizontal->geometry();
    const int nVerticalHandle = tw::testkit::countNear(shot, verticalRect, kShownHandle, 3);
    const int nVerticalContent = tw::testkit::countNear(shot, verticalRect, kContent, 3);
    const int nHorizontalShown = tw::testkit::countNear(shot, horizontalRect, kShownHandle, 3);
    const int nHorizontalGreen = tw::testkit::countNear(shot, horizontalRect, kFadedHorizontalHandle, 3);
    if (autoHide) {
        QCOMPARE(nVerticalHandle, 0);
        // Every pixel of the vertical bar's rectangle must be content colour: with both bars shown
        // it is 8x292, so 2336 pixels.
        QCOMPARE(nVerticalContent, verticalRect.width() * verticalRect.height());
        QCOMPARE(nHorizontalShown, 0);
        QVERIFY2(nHorizontalGreen > 0, "the faded horizontal bar lost its handle");
    } else {
        QVERIFY(nVerticalHandle > 0);
        QVERIFY(nHorizontalShown > 0);
        QCOMPARE(nHorizontalGreen, 0);
    }
    QVERIFY_REPAINTED(&f.area);
}

void TstWidgetryScrollArea::hoverFreezesLookUntilLeave_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::addColumn<bool>("fadedAfterLeave");
    QTest::newRow("auto-hide") << true << true;
    QTest::newRow("no auto-hide") << false << false;
}

void TstWidgetryScrollArea::hoverFreezesLookUntilLeave()
{
    QFETCH(bool, autoHide);
    QFETCH(bool, fadedAfterLeave);

    // A bar on its own, with no area; the scroller's state changes are passed straight to its
    // slot.
    KScrollBar bar(Qt::Vertical);
    bar.setScrollBarAutoHide(autoHide);
    bar.sltScrollerStateChange(QScroller::Dragging);
    QVERIFY(looksShown(&bar));

    QEvent enter(QEvent::Enter);
    // Hovering freezes the bar's current look.
    QApplication::sendEvent(&bar, &enter);
    // Scrolling stops under the pointer: the look stays.
    bar.sltScrollerStateChange(QScroller::Inactive);
    QVERIFY(looksShown(&bar));
    // While hovered, disabling does not take effect: the bar stays shown and enabled.
    bar.setEnabled(false);
    QVERIFY(looksShown(&bar));
    QVERIFY(bar.isEnabled());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    // On leave the frozen state resolves: faded and disabled with auto-hide, still shown and
    // enabled without it.
    QCOMPARE(looksFaded(&bar), fadedAfterLeave);
    QCOMPARE(bar.isEnabled(), !fadedAfterLeave);

    // Entering a faded bar does not show it.
    QApplication::sendEvent(&bar, &enter);
    QCOMPARE(looksFaded(&bar), fadedAfterLeave);
}

void TstWidgetryScrollArea::initialSheets()
{
    // One bar made without an orientation and one made with an orientation; both must start from a
    // complete sheet.
    const KScrollBar plain(nullptr);
    const KScrollBar oriented(Qt::Horizontal, nullptr);
    for (const KScrollBar *pBar : {&plain, &oriented}) {
        const QMap<QString, QString> rules = rulesOf(pBar->styleSheet());
        // Each bar's sheet holds 14 rules, whichever constructor made it.
        QCOMPARE(rules.size(), 14);
        QCOMPARE(rules.value(QStringLiteral("QScrollBar:vertical")),
                 QStringLiteral("border: 0px solid gray; background: #0032CC99; width: 8px; margin: 0px 0 0px 0"));
        // No unfilled %1 placeholder may remain anywhere in the sheet.
        QVERIFY(!pBar->styleSheet().contains(QLatin1String("%1")));
    }
    // Only a bar made without an orientation starts with 20 pixel handles.
    QVERIFY(handleOf(&plain, Qt::Vertical).endsWith(QLatin1String("min-height: 20px")));
    QVERIFY(handleOf(&plain, Qt::Horizontal).endsWith(QLatin1String("min-height: 20px")));
    QVERIFY(handleOf(&oriented, Qt::Vertical).endsWith(QLatin1String("min-height: 0px")));
    // Only the oriented bar is checked for the shown look at start.
    QVERIFY(looksShown(&oriented));
}

void TstWidgetryScrollArea::barLayout_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<bool>("verticalShown");
    QTest::addColumn<bool>("horizontalShown");
    QTest::addColumn<QRect>("verticalGeometry");
    QTest::addColumn<QRect>("horizontalGeometry");
    // -1 skips the maximum check for that row.
    QTest::addColumn<int>("verticalMaximum"); // -1: not looked at
    QTest::addColumn<int>("horizontalMaximum");

    // Area 400x300, bars 8 pixels thick.
    // A hidden bar takes the whole side, a shown one leaves the corner to the other.
    QTest::newRow("smaller both ways") << QSize(300, 200) << false << false << QRect(392, 0, 8, 300)
                                       << QRect(0, 292, 400, 8) << -1 << -1;
    // Content the size of the area gives both bars a maximum of 0, and neither is shown.
    QTest::newRow("same size") << QSize(400, 300) << false << false << QRect(392, 0, 8, 300) << QRect(0, 292, 400, 8)
                               << 0 << 0;
    // 900 - 300 = 600. The horizontal bar stops at x=392, leaving the corner to the shown vertical
    // bar.
    QTest::newRow("taller") << QSize(400, 900) << true << false << QRect(392, 0, 8, 300) << QRect(0, 292, 392, 8)
                            << 600 << 0;
    // 1000 - 400 = 600: the bars overlay the view instead of narrowing it, since the page step
    // stays the full 400.
    QTest::newRow("wider") << QSize(1000, 300) << false << true << QRect(392, 0, 8, 292) << QRect(0, 292, 400, 8)
                           << 0 << 600;
    QTest::newRow("both") << QSize(1000, 900) << true << true << QRect(392, 0, 8, 292) << QRect(0, 292, 392, 8) << 600
                          << 600;
}

void TstWidgetryScrollArea::barLayout()
{
    QFETCH(QSize, content);
    QFETCH(bool, verticalShown);
    QFETCH(bool, horizontalShown);
    QFETCH(QRect, verticalGeometry);
    QFETCH(QRect, horizontalGeometry);
    QFETCH(int, verticalMaximum);
    QFETCH(int, horizontalMaximum);

    AreaFixture f(content);
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    KScrollBar *pVertical = bar(f.area, Qt::Vertical);
    KScrollBar *pHorizontal = bar(f.area, Qt::Horizontal);
    QCOMPARE(pVertical->isVisible(), verticalShown);
    QCOMPARE(pHorizontal->isVisible(), horizontalShown);
    QCOMPARE(pVertical->geometry(), verticalGeometry);
    QCOMPARE(pHorizontal->geometry(), horizontalGeometry);
    // Page steps are the full area size whether or not the other bar is shown.
    QCOMPARE(pVertical->pageStep(), 300);
    QCOMPARE(pHorizontal->pageStep(), 400);
    if (verticalMaximum >= 0)
        QCOMPARE(pVertical->maximum(), verticalMaximum);
    if (horizontalMaximum >= 0)
        QCOMPARE(pHorizontal->maximum(), horizontalMaximum);
}

void TstWidgetryScrollArea::hideForeverHidesUntilNextLayout()
{
    // The same steps run once with hide-forever on and once with it off, each on a fresh fixture.
    for (bool bForever : {true, false}) {
        AreaFixture f(QSize(1000, 900));
        QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
        KScrollBar *pVertical = bar(f.area, Qt::Vertical);
        KScrollBar *pHorizontal = bar(f.area, Qt::Horizontal);
        QVERIFY(pVertical->isVisible() && pHorizontal->isVisible());
        // Both bars disappear at once, with either value.
        f.area.setHideForever(bForever);
        QVERIFY(!pVertical->isVisible());
        QVERIFY(!pHorizontal->isVisible());
        // A new size forces a new layout of the bars.
        f.area.setFixedSize(380, 280);
        TW_TRY_COMPARE(f.area.size(), QSize(380, 280), 5000);
        // Lets the events queued by the resize run, so the layout has happened before the checks.
        QCoreApplication::processEvents();
        // "Forever" keeps them hidden; false lets the next layout bring them back.
        QCOMPARE(pVertical->isVisible(), !bForever);
        QCOMPARE(pHorizontal->isVisible(), !bForever);
    }
}

void TstWidgetryScrollArea::noContentNoScroll()
{
    // No widget is set, so the area has no content.
    KScrollArea area;
    area.setFixedSize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, tw::testkit::scaledMs(5000)));
    // No content: no bars are laid out or shown, and the scroller does not start.
    QVERIFY(!bar(area, Qt::Vertical)->isVisible());
    QVERIFY(!bar(area, Qt::Horizontal)->isVisible());
    QScroller *pScroller = QScroller::scroller(scrolledPart(area));
    // A 100 px drag up within 20 ms; with nothing to scroll, the scroller stays Inactive.
    pScroller->handleInput(QScroller::InputPress, QPointF(200, 150), 1000);
    pScroller->handleInput(QScroller::InputMove, QPointF(200, 50), 1010);
    pScroller->handleInput(QScroller::InputRelease, QPointF(200, 50), 1020);
    QCOMPARE(pScroller->state(), QScroller::Inactive);
}

void TstWidgetryScrollArea::scrollEventEmitsEvenWithoutChange()
{
    AreaFixture f(QSize(400, 900));
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    QWidget *pScrolled = scrolledPart(f.area);
    // String-based signal names let the spies connect through a plain QWidget pointer.
    QSignalSpy vertical(pScrolled, SIGNAL(sigVerticalY(int)));
    QSignalSpy horizontal(pScrolled, SIGNAL(sigHorizontalX(int)));

    // The content position and the overshoot are both zero, so nothing changes.
    QScrollEvent same(QPointF(0, 0), QPointF(0, 0), QScrollEvent::ScrollUpdated);
    QApplication::sendEvent(pScrolled, &same);
    // One emission per direction, even though the position did not change.
    QCOMPARE(vertical.count(), 1);
    QCOMPARE(horizontal.count(), 1);

    // A change comes out once more through the inner bar.
    QScrollEvent changed(QPointF(0, 120), QPointF(0, 0), QScrollEvent::ScrollUpdated);
    QApplication::sendEvent(pScrolled, &changed);
    // One more emission from the event and one from the inner bar: 1 + 2 = 3, both carrying 120.
    QCOMPARE(vertical.count(), 3);
    QCOMPARE(vertical.at(1).at(0).toInt(), 120);
    QCOMPARE(vertical.at(2).at(0).toInt(), 120);
    QCOMPARE(f.pContent->y(), -120);

    // Beyond the end the inner bar clamps.
    QScrollEvent beyond(QPointF(0, 5000), QPointF(0, 0), QScrollEvent::ScrollUpdated);
    QApplication::sendEvent(pScrolled, &beyond);
    // 900 - 300 = 600 is the furthest the content can go, however large the asked position.
    QCOMPARE(f.pContent->y(), -600);
    QCOMPARE(bar(f.area, Qt::Vertical)->value(), 600);
}

void TstWidgetryScrollArea::gestureSelection_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("scrolls");

    // Gesture types are passed as plain ints and cast; the row names give what each value selects.
    QTest::newRow("left mouse, left button") << 2 << int(Qt::LeftButton) << true;
    QTest::newRow("left mouse, right button") << 2 << int(Qt::RightButton) << false;
    QTest::newRow("right mouse, right button") << 3 << int(Qt::RightButton) << true;
    QTest::newRow("right mouse, left button") << 3 << int(Qt::LeftButton) << false;
    QTest::newRow("middle mouse, middle button") << 4 << int(Qt::MiddleButton) << true;
    QTest::newRow("touch, left button") << 1 << int(Qt::LeftButton) << false;
    QTest::newRow("none, left button") << 0 << int(Qt::LeftButton) << false;
    // Values outside the named ones, 9 and -2, must never start a scroll.
    QTest::newRow("unknown value, left button") << 9 << int(Qt::LeftButton) << false;
    QTest::newRow("negative value, left button") << -2 << int(Qt::LeftButton) << false;
}

void TstWidgetryScrollArea::gestureSelection()
{
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(bool, scrolls);

    AreaFixture f(QSize(400, 1500));
    // Set before the window is exposed, so the type is in place before any input arrives.
    f.area.setScrollerGestureType(EScrollerGestureType(type));
    QVERIFY(QTest::qWaitForWindowExposed(&f.area, tw::testkit::scaledMs(5000)));
    QWidget *pScrolled = scrolledPart(f.area);

    const auto mouseButton = Qt::MouseButton(button);
    const QPoint start(200, 200);
    QTest::mousePress(pScrolled, mouseButton, Qt::NoModifier, start);
    for (int i = 1; i <= 10; ++i) {
        const QPoint pos = start - QPoint(0, 10 * i);
        // The held buttons carry the pressed button, so each row tests its own button, not only
        // the left one.
        QMouseEvent move(QEvent::MouseMove, pos, pScrolled->mapToGlobal(pos), Qt::NoButton, mouseButton, Qt::NoModifier);
        QApplication::sendEvent(pScrolled, &move);
    }
    // The recogniser hands the moves to the scroller as they come: a scroller that did not
    // start dragging by now never moves the content.
    QCOMPARE(f.scroller()->state(), scrolls ? QScroller::Dragging : QScroller::Inactive);
    if (scrolls)
        TW_TRY_COMPARE(f.pContent->y(), -100, 10000);
    else
        QCOMPARE(f.pContent->y(), 0);
    QTest::mouseRelease(pScrolled, mouseButton, Qt::NoModifier, start - QPoint(0, 100));
    QVERIFY(f.waitIdle());
}

// ---------------------------------------------------------------------------------------------
// Grid

namespace {

// Items start without a parent; appendItem is expected to move them into the grid's container.
QList<QWidget *> makeItems(QWidget *pParent, int nCount)
{
    QList<QWidget *> lst;
    for (int i = 0; i < nCount; ++i) {
        auto *pItem = new QLabel(QString::number(i), pParent);
        // Gives each label some width even though its text is a single digit.
        pItem->setMinimumWidth(10);
        lst << pItem;
    }
    return lst;
}

// Row and column of each item in the grid layout; (-1, -1) when it is not in the layout.
QList<QPoint> cellsOf(KGridWidget &grid, const QList<QWidget *> &lstItems)
{
    // Finds the container by object name, then its grid layout.
    QGridLayout *pLayout = grid.findChild<QWidget *>(QStringLiteral("wnd_ItemContainer"))->findChild<QGridLayout *>();
    QList<QPoint> lst;
    for (QWidget *pItem : lstItems) {
        // indexOf returns -1 for a widget not in the layout; the row and column then stay -1.
        const int nIndex = pLayout->indexOf(pItem);
        int nRow = -1, nColumn = -1, nRowSpan = 0, nColumnSpan = 0;
        if (nIndex >= 0)
            pLayout->getItemPosition(nIndex, &nRow, &nColumn, &nRowSpan, &nColumnSpan);
        lst << QPoint(nRow, nColumn);
    }
    return lst;
}

// Item i goes to (i / columns, i % columns); with 3 columns, item 7 lands at (2, 1). The point's x
// holds the row, its y the column.
QList<QPoint> rowMajor(int nCount, int nColumns)
{
    QList<QPoint> lst;
    for (int i = 0; i < nCount; ++i)
        lst << QPoint(i / nColumns, i % nColumns);
    return lst;
}

} // namespace

void TstWidgetryScrollArea::gridPositions_data()
{
    QTest::addColumn<int>("count");
    // -1 calls setColumn(0) below, while 0 never calls setColumn at all.
    QTest::addColumn<int>("columns"); // 0: the default two
    QTest::addColumn<QList<QPoint>>("cells");

    QTest::newRow("five, default two columns")
        << 5 << 0 << QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    QTest::newRow("five in three") << 5 << 3 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    QTest::newRow("thirty in three") << 30 << 3 << rowMajor(30, 3);
    QTest::newRow("seven in one") << 7 << 1 << rowMajor(7, 1);
    QTest::newRow("four in four") << 4 << 4 << rowMajor(4, 4);
    QTest::newRow("one in five") << 1 << 5 << QList<QPoint>{{0, 0}};
    // With zero columns no item gets a cell, and none is shown.
    QTest::newRow("three without columns") << 3 << -1 << QList<QPoint>{{-1, -1}, {-1, -1}, {-1, -1}};
}

void TstWidgetryScrollArea::gridPositions()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(QList<QPoint>, cells);

    // Columns set before and after the items must give the same grid.
    for (bool bColumnsFirst : {true, false}) {
        KGridWidget grid;
        grid.setFixedSize(600, 400);
        grid.setItemSize(QSize(40, 30));
        const int nColumns = columns < 0 ? 0 : columns;
        // Tests the raw value: 0 skips the call, and -1 still calls setColumn(0).
        if (bColumnsFirst && columns)
            grid.setColumn(nColumns);
        const QList<QWidget *> lstItems = makeItems(nullptr, count);
        for (QWidget *pItem : lstItems)
            grid.appendItem(pItem);
        if (!bColumnsFirst && columns)
            grid.setColumn(nColumns);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));
        QCOMPARE(cellsOf(grid, lstItems), cells);

        QWidget *pContainer = grid.findChild<QWidget *>(QStringLiteral("wnd_ItemContainer"));
        for (int i = 0; i < count; ++i) {
            QWidget *pItem = lstItems.at(i);
            // Every item lives in the container, never as a window of its own.
            QCOMPARE(pItem->parentWidget(), pContainer);
            QCOMPARE(pItem->isVisible(), columns >= 0);
            if (columns >= 0) {
                QCOMPARE(pItem->size(), QSize(40, 30));
                // The point's x is the row and its y the column: the third item of the default
                // grid, at (1, 0), sits at (0, 30).
                QCOMPARE(pItem->pos(), QPoint(cells.at(i).y() * 40, cells.at(i).x() * 30));
            }
        }
        if (columns < 0) {
            // Columns coming later lay the waiting items out.
            grid.setColumn(2);
            QCOMPARE(cellsOf(grid, lstItems), rowMajor(count, 2));
            for (QWidget *pItem : lstItems)
                QVERIFY(pItem->isVisible());
        }
    }
}

void TstWidgetryScrollArea::gridRemoveAndResize()
{
    KGridWidget grid;
    grid.setFixedSize(600, 400);
    const QList<QWidget *> lstItems = makeItems(nullptr, 5);
    for (QWidget *pItem : lstItems)
        grid.appendItem(pItem);
    // Without setItemSize, appended items get a height of 70.
    for (QWidget *pItem : lstItems)
        QCOMPARE(pItem->height(), 70);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));

    QWidget stranger;
    // A widget that was never appended is ignored.
    grid.removeItem({lstItems.at(1), &stranger});
    QList<QWidget *> lstRest = lstItems;
    lstRest.removeAt(1);
    // The four items left close the gap in the default two columns.
    QCOMPARE(cellsOf(grid, lstRest), (QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    QVERIFY(lstItems.at(1)->isVisible()); // neither hidden nor deleted

    // Spacing and margins reach the positions.
    grid.setGridInfo(6, 4, QStringLiteral("#123456"));
    grid.setGridLayoutMargin(10, 20, 0, 0);
    grid.setItemSize(QSize(200, 100));
    for (QWidget *pItem : lstRest)
        QCOMPARE(pItem->size(), QSize(200, 100));
    // Item 3 sits at cell (1, 1): x = 10 + 200 + 6 = 216 and y = 20 + 100 + 4 = 124, with margin,
    // item size and spacing per axis.
    TW_TRY_COMPARE(lstRest.at(3)->pos(), QPoint(10 + 200 + 6, 20 + 100 + 4), 5000);

    // A width of -1 leaves present items alone; later ones get the new height.
    grid.setItemSize(QSize(-1, 50));
    QCOMPARE(lstRest.at(0)->size(), QSize(200, 100));
    QWidget *pLater = makeItems(nullptr, 1).first();
    grid.appendItem(pLater);
    QCOMPARE(pLater->height(), 50);
    // The fifth item in two columns lands at row 2, column 0.
    QCOMPARE(cellsOf(grid, {pLater}), (QList<QPoint>{{2, 0}}));
}

void TstWidgetryScrollArea::gridRemoveAllKeepsWidgets()
{
    KGridWidget grid;
    grid.setFixedSize(600, 400);
    grid.setItemSize(QSize(40, 30));
    const QList<QWidget *> lstItems = makeItems(nullptr, 3);
    for (QWidget *pItem : lstItems)
        grid.appendItem(pItem);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));
    const QRect lastPlace = lstItems.at(2)->geometry();

    // Takes every item out of the layout without hiding or moving it.
    grid.removeAllItems();
    QCOMPARE(cellsOf(grid, lstItems), (QList<QPoint>{{-1, -1}, {-1, -1}, {-1, -1}}));
    QVERIFY(lstItems.at(2)->isVisible());
    QCOMPARE(lstItems.at(2)->geometry(), lastPlace);

    // Appending starts at the first cell again.
    QWidget *pNew = makeItems(nullptr, 1).first();
    grid.appendItem(pNew);
    // After clearing, the next item starts over at row 0, column 0.
    QCOMPARE(cellsOf(grid, {pNew}), (QList<QPoint>{{0, 0}}));
}

void TstWidgetryScrollArea::gridForgetsItemsTheCallerDeleted_data()
{
    QTest::addColumn<QString>("next"); // what the caller does after deleting the second item
    QTest::newRow("set the column count") << "setColumn";
    QTest::newRow("remove another item") << "removeItem";
    QTest::newRow("set the item size") << "setItemSize";
    QTest::newRow("append an item") << "appendItem";
}

// The grid does not own its items: a caller deletes one and goes on using the grid.
void TstWidgetryScrollArea::gridForgetsItemsTheCallerDeleted()
{
    QFETCH(QString, next);
    KGridWidget grid;
    grid.setFixedSize(600, 400);
    grid.setItemSize(QSize(40, 30));
    QList<QWidget *> lstItems = makeItems(nullptr, 5);
    for (QWidget *pItem : lstItems)
        grid.appendItem(pItem);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));

    // Removes the item from the list and deletes it; the grid still held it.
    delete lstItems.takeAt(1);
    if (next == QLatin1String("setColumn")) {
        grid.setColumn(3);
        // The four items left refill 3 columns; the deleted item takes no cell.
        QCOMPARE(cellsOf(grid, lstItems), (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
    } else if (next == QLatin1String("removeItem")) {
        grid.removeItem({lstItems.at(0)});
        // Only the three items left after both removals are looked up.
        QCOMPARE(cellsOf(grid, lstItems.mid(1)), (QList<QPoint>{{0, 0}, {0, 1}, {1, 0}}));
    } else if (next == QLatin1String("setItemSize")) {
        // The four items left are resized, and the deleted one is skipped.
        grid.setItemSize(QSize(50, 20));
        for (QWidget *pItem : lstItems)
            QCOMPARE(pItem->size(), QSize(50, 20));
        grid.setColumn(2);
        QCOMPARE(cellsOf(grid, lstItems), (QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    } else {
        QWidget *pNew = makeItems(nullptr, 1).first();
        grid.appendItem(pNew);
        // The gap closes at the next layout: the new item follows the four left.
        grid.setColumn(2);
        // The << adds pNew to lstItems before the lookup, so five cells are compared.
        QCOMPARE(cellsOf(grid, lstItems << pNew), (QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    }
}

void TstWidgetryScrollArea::gridScrollsInsideArea()
{
    KGridWidget grid;
    grid.setFixedSize(400, 300);
    // 30 items of 120x90 in 3 columns: 10 rows, so the container is 360x900.
    grid.setColumn(3);
    grid.setItemSize(QSize(120, 90));
    const QList<QWidget *> lstItems = makeItems(nullptr, 30);
    for (QWidget *pItem : lstItems)
        grid.appendItem(pItem);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));

    auto *pArea = grid.findChild<KScrollArea *>();
    QVERIFY(pArea);
    QCOMPARE(pArea->size(), QSize(400, 300));
    QWidget *pContainer = grid.findChild<QWidget *>(QStringLiteral("wnd_ItemContainer"));
    // Ten rows of 90: the container holds them all, the area shows a part and its bar.
    QCOMPARE(pContainer->size(), QSize(360, 900));
    KScrollBar *pVertical = bar(*pArea, Qt::Vertical);
    QVERIFY(pVertical->isVisible());
    // 900 - 300 = 600.
    QCOMPARE(pVertical->maximum(), 600);

    pVertical->setValue(450);
    QCOMPARE(pContainer->y(), -450);
    const QPoint lastOnGrid = lstItems.last()->mapTo(&grid, QPoint(0, 0));
    // The last item, index 29, is at row 9, column 2: x = 2 * 120 = 240 and y = 810 - 450 = 360.
    QCOMPARE(lastOnGrid, QPoint(240, 9 * 90 - 450));
    QVERIFY_REPAINTED(&grid);
}

// QTEST_MAIN builds the QApplication and runs every test slot of the class in order.
QTEST_MAIN(TstWidgetryScrollArea)
#include "tst_widgetry_scrollarea.moc"
