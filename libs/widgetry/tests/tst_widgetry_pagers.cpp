// Rolling picture label (its ring of three page labels, drags, taps, wrap-around, broken and
// missing pictures) and the multi-position container's states, on the 1920x1080 virtual
// display (design scale 1).
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "WidgetryTestPictures.h"

#include <testkit/RepaintCheck.h>
#include <tw/seams.h>
#include <widgetry/KMultipositionContainerWidget.h>
#include <widgetry/KPageRing.h>
#include <widgetry/KRollingBaseLabel.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// Every page has this size, and the three pages rest at x = -W, 0 and W, so W must equal the page
// width for pageAt to find them.
const QSize kPage(200, 120);
const int W = 200;

// Five pictures of distinct colours, smaller than the page, and a default one.
struct PictureFolder
{
    // The folder and its files are removed when it is destroyed, so each fixture starts from fresh
    // pictures.
    QTemporaryDir dir;
    QStringList lstPaths;
    QList<QColor> lstColours;
    QString strDefault;
    QColor defaultColour = QColor(20, 200, 20);

    PictureFolder()
    {
        for (int i = 0; i < 5; ++i) {
            // Hues 0 to 240 in steps of 60 keep the five colours apart; toRgb makes them compare
            // equal to the RGB colours that pixelColor returns, since QColor equality also checks
            // the colour spec.
            const QColor colour = QColor::fromHsv(i * 60, 255, 200).toRgb();
            lstColours << colour;
            // At 100x60 each picture is smaller than the 200x120 page, so it is shown at its own
            // size.
            lstPaths << save(QStringLiteral("p%1.png").arg(i), QSize(100, 60), colour);
        }
        strDefault = save(QStringLiteral("default.png"), QSize(80, 40), defaultColour);
    }
    QString save(const QString &strName, QSize size, const QColor &colour)
    {
        return saveFlatPicture(dir, strName, size, colour);
    }
};

QList<QLabel *> pagesOf(KRollingBaseLabel &label)
{
    // Only direct children are taken: each page holds an inner QLabel with the pixmap, which must
    // not be counted as a page.
    return label.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

QLabel *pageAt(KRollingBaseLabel &label, int x)
{
    // Pages are told apart by position; in mid-slide, no page may sit exactly at x, and the result
    // is then null.
    for (QLabel *pPage : pagesOf(label)) {
        if (pPage->x() == x)
            return pPage;
    }
    return nullptr;
}

// The first child label of a page carries the pixmap, and its centre pixel gives the colour. An
// invalid QColor stands for a missing page or an empty pixmap, and it matches no picture colour.
QColor shownColour(QLabel *pPage)
{
    if (!pPage)
        return QColor();
    const QPixmap pixmap = pPage->findChild<QLabel *>()->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return QColor();
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// At rest, with the pictures before, at and after nIndex on the left, middle and right page.
bool restsAt(KRollingBaseLabel &label, const PictureFolder &pictures, int nIndex)
{
    const int n = pictures.lstColours.size();
    // Adding n before the modulo keeps the left index non-negative: at nIndex 0 with 5 pictures,
    // the left page must show picture 4.
    return shownColour(pageAt(label, -W)) == pictures.lstColours.at((nIndex + n - 1) % n)
           && shownColour(pageAt(label, 0)) == pictures.lstColours.at(nIndex)
           && shownColour(pageAt(label, W)) == pictures.lstColours.at((nIndex + 1) % n);
}

void sendMouse(QWidget *pWidget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A release reports no buttons held, and a move reports no changing button. sendEvent delivers
    // at once, so the label has reacted when this returns.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, pWidget->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

// Hands setTickCountSource a function returning nNow, which moves only when a test adds to it, so
// dragRelease can set the held time exactly. The destructor hands it an empty function before the
// object the lambda points at goes away.
struct TickClock
{
    qint64 nNow = 100000;
    TickClock() { tw::setTickCountSource([this] { return nNow; }); }
    ~TickClock() { tw::setTickCountSource({}); }
};

// The five pictures in a shown label, starting at nCurrent, on a clock of the test's.
struct LabelFixture
{
    // Declared before the label, so the clock is set up before the label exists and removed only
    // after the label is destroyed; members are destroyed in reverse order.
    TickClock clock;
    // Also declared before the label, whose constructor reads lstPaths and strDefault from it.
    PictureFolder pictures;
    KRollingBaseLabel label;

    explicit LabelFixture(int nCurrent)
        : label(nullptr, kPage, pictures.lstPaths, nCurrent, pictures.strDefault)
    {
        label.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&label, tw::testkit::scaledMs(5000)); }
};

} // namespace

class TstWidgetryPagers : public QObject
{
    Q_OBJECT

private slots:
    void changePageTurnsRing_data();
    void changePageTurnsRing();
    void onlyWrappedPageIsReloaded();
    void dragRelease_data();
    void dragRelease();
    void inputDuringSlideIsIgnored();
    void singlePictureNeverDrags();
    void brokenPictures();
    void picturesFittedIntoPage_data();
    void picturesFittedIntoPage();
    void emptyStates_data();
    void emptyStates();
    void refreshWithEmptyListEmptiesPages();
    void ringDurations_data();
    void ringDurations();

    void containerSteps_data();
    void containerSteps();
    void containerInitialState_data();
    void containerInitialState();
    void containerSingleAndNoState();
    void containerChildrenOutsideStates();
};

// Each step turns the ring once, and changes lists the index reported after each step, wrapping
// over the five pictures: 4 goes to 0 forward and 0 goes to 4 back.
void TstWidgetryPagers::changePageTurnsRing_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("steps"); // n next, p previous
    QTest::addColumn<QList<int>>("changes");

    QTest::newRow("next") << 0 << "n" << QList<int>{1};
    QTest::newRow("wrap forward") << 4 << "n" << QList<int>{0};
    QTest::newRow("wrap back") << 0 << "p" << QList<int>{4};
    QTest::newRow("full turn forward") << 2 << "nnnnn" << QList<int>{3, 4, 0, 1, 2};
    QTest::newRow("back twice, then forward") << 1 << "ppn" << QList<int>{0, 4, 0};
    QTest::newRow("full turn back") << 3 << "ppppp" << QList<int>{2, 1, 0, 4, 3};
}

void TstWidgetryPagers::changePageTurnsRing()
{
    QFETCH(int, start);
    QFETCH(QString, steps);
    QFETCH(QList<int>, changes);

    LabelFixture f(start);
    KRollingBaseLabel &label = f.label;
    const PictureFolder &pictures = f.pictures;
    QVERIFY(f.exposed());
    QCOMPARE(label.size(), kPage);
    QVERIFY(restsAt(label, pictures, start));

    QSignalSpy changed(&label, &KRollingBaseLabel::sigChangeCurrentPage);
    QSignalSpy animation(&label, &KRollingBaseLabel::sigAnimationRun);
    for (int i = 0; i < steps.size(); ++i) {
        label.changePage(steps.at(i) == QLatin1Char('n'));
        // The change is reported as soon as changePage is called, before the slide ends, so the
        // count is checked at once while the rest position is awaited with a timeout.
        QCOMPARE(changed.count(), i + 1);
        TW_TRY_VERIFY(restsAt(label, pictures, changes.at(i)), 10000);
    }
    QList<int> lstSeen;
    for (const QList<QVariant> &args : changed)
        lstSeen << args.at(0).toInt();
    QCOMPARE(lstSeen, changes);
    // There is one animation per step, and the first one reports true with two empty strings.
    QCOMPARE(animation.count(), steps.size());
    QCOMPARE(animation.first(), (QList<QVariant>{true, QString(), QString()}));

    // On screen too: the middle of the label shows the current picture.
    QCOMPARE(label.grab().toImage().pixelColor(W / 2, kPage.height() / 2), pictures.lstColours.at(changes.last()));
    QVERIFY_REPAINTED(&label);
}

void TstWidgetryPagers::onlyWrappedPageIsReloaded()
{
    LabelFixture f(0);
    KRollingBaseLabel &label = f.label;
    QVERIFY(f.exposed());
    // cacheKey changes when a label gets a new pixmap, so an unchanged key means the page kept its
    // picture.
    auto keyOf = [](QLabel *pPage) { return pPage->findChild<QLabel *>()->pixmap(Qt::ReturnByValue).cacheKey(); };
    QLabel *pMiddle = pageAt(label, 0);
    QLabel *pRight = pageAt(label, W);
    QLabel *pLeft = pageAt(label, -W);
    const qint64 nMiddle = keyOf(pMiddle);
    const qint64 nRight = keyOf(pRight);
    const qint64 nLeft = keyOf(pLeft);

    label.changePage(true);
    TW_TRY_VERIFY(restsAt(label, f.pictures, 1), 10000);
    // The old middle went left, the old right came to the middle, the old left went round.
    QCOMPARE(pageAt(label, -W), pMiddle);
    QCOMPARE(pageAt(label, 0), pRight);
    QCOMPARE(pageAt(label, W), pLeft);
    QCOMPARE(keyOf(pMiddle), nMiddle);
    QCOMPARE(keyOf(pRight), nRight);
    // Only the page that moved from left to right has loaded a new picture, index 2.
    QVERIFY(keyOf(pLeft) != nLeft);
}

// Worked through the rows: a quick drag slides when it goes further than 20, so -20 stays on 0 and
// -21 moves on; a slow drag needs half the width, so -100 slides and 99 does not. Dragging left
// shows the next picture (1), dragging right the previous one (4, wrapped). middleDuringDrag is
// where the middle page sits before release, with -450 held at -200.
void TstWidgetryPagers::dragRelease_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<int>("shownAfter"); // index at rest after the release
    QTest::addColumn<int>("middleDuringDrag");

    // Page 200 wide, minimum slide distance 20, quick flicks up to 300 ms.
    QTest::newRow("quick flick left") << -30 << 100 << 1 << -30;
    QTest::newRow("quick flick right") << 30 << 100 << 4 << 30;
    QTest::newRow("quick, exactly the minimum") << -20 << 100 << 0 << -20;
    QTest::newRow("quick, one beyond the minimum") << -21 << 100 << 1 << -21;
    QTest::newRow("slow, short") << -30 << 500 << 0 << -30;
    QTest::newRow("at 300 ms still quick") << -30 << 300 << 1 << -30;
    QTest::newRow("slow, half the width") << -100 << 500 << 1 << -100;
    QTest::newRow("slow, just under half") << 99 << 500 << 0 << 99;
    QTest::newRow("beyond the page is clamped") << -450 << 500 << 1 << -200;
}

void TstWidgetryPagers::dragRelease()
{
    QFETCH(int, dx);
    QFETCH(int, heldMs);
    QFETCH(int, shownAfter);
    QFETCH(int, middleDuringDrag);

    LabelFixture f(0);
    KRollingBaseLabel &label = f.label;
    QVERIFY(f.exposed());
    QSignalSpy clicked(&label, &KRollingBaseLabel::sigClicked);
    QSignalSpy animation(&label, &KRollingBaseLabel::sigAnimationRun);
    QLabel *pMiddle = pageAt(label, 0);

    // The centre of the page; the small vertical moves check that only x follows the pointer.
    const QPoint start(100, 60);
    sendMouse(&label, QEvent::MouseButtonPress, start);
    sendMouse(&label, QEvent::MouseMove, start + QPoint(dx / 2, 3));
    sendMouse(&label, QEvent::MouseMove, start + QPoint(dx, 5));
    QCOMPARE(pMiddle->pos(), QPoint(middleDuringDrag, 0));
    // The clock stands still from press to last move, so heldMs is the whole time between press
    // and release.
    f.clock.nNow += heldMs;
    sendMouse(&label, QEvent::MouseButtonRelease, start + QPoint(dx, 5));

    // Counted right at release, before the slide or snap-back ends.
    QCOMPARE(animation.count(), 1); // a slide or a snap-back
    TW_TRY_VERIFY(restsAt(label, f.pictures, shownAfter), 10000);
    // A drag, however it ends, is no tap.
    QCOMPARE(clicked.count(), 0);
    QVERIFY_REPAINTED(&label);
    // Settled: a tap now reports the picture shown.
    sendMouse(&label, QEvent::MouseButtonPress, start);
    sendMouse(&label, QEvent::MouseButtonRelease, start);
    TW_TRY_COMPARE(clicked.count(), 1, 5000);
    QCOMPARE(clicked.first().first().toInt(), shownAfter);
}

void TstWidgetryPagers::inputDuringSlideIsIgnored()
{
    LabelFixture f(0);
    KRollingBaseLabel &label = f.label;
    QVERIFY(f.exposed());
    QSignalSpy changed(&label, &KRollingBaseLabel::sigChangeCurrentPage);
    QSignalSpy clicked(&label, &KRollingBaseLabel::sigClicked);

    // Three calls in a row: only the first starts a slide, the other two land while it runs and
    // are dropped, so the label ends on 1, not 2.
    label.changePage(true);
    label.changePage(true);
    label.changePage(false);
    // A press and release while sliding: no tap, no drag.
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(100, 60));
    sendMouse(&label, QEvent::MouseMove, QPoint(20, 60));
    sendMouse(&label, QEvent::MouseButtonRelease, QPoint(20, 60));
    QCOMPARE(changed.count(), 1);
    TW_TRY_VERIFY(restsAt(label, f.pictures, 1), 10000);
    QCOMPARE(clicked.count(), 0);

    // Other buttons than the left one neither drag nor tap.
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(100, 60), Qt::RightButton);
    sendMouse(&label, QEvent::MouseButtonRelease, QPoint(100, 60), Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
}

void TstWidgetryPagers::singlePictureNeverDrags()
{
    TickClock clock;
    PictureFolder pictures;
    KRollingBaseLabel label(nullptr, kPage, {pictures.lstPaths.at(2)}, 0, pictures.strDefault);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label, tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(&label, &KRollingBaseLabel::sigClicked);
    QSignalSpy changed(&label, &KRollingBaseLabel::sigChangeCurrentPage);
    QCOMPARE(shownColour(pageAt(label, 0)), pictures.lstColours.at(2));

    // A drag does not move the pages and is no tap; a tap with any button is.
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(150, 60));
    sendMouse(&label, QEvent::MouseMove, QPoint(20, 60));
    // The middle page is still at x 0 in mid-drag, so the pages did not follow the pointer.
    QVERIFY(pageAt(label, 0));
    sendMouse(&label, QEvent::MouseButtonRelease, QPoint(20, 60));
    QCOMPARE(clicked.count(), 0);
    // Unlike with several pictures, the right button counts as a tap here.
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(150, 60), Qt::RightButton);
    sendMouse(&label, QEvent::MouseButtonRelease, QPoint(150, 60), Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 0);
    QCOMPARE(changed.count(), 0);

    // Three pictures later: dragging stays off, taps and changePage work.
    label.refreshImage(pictures.lstPaths.mid(0, 3), 1);
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(150, 60));
    sendMouse(&label, QEvent::MouseMove, QPoint(20, 60));
    sendMouse(&label, QEvent::MouseButtonRelease, QPoint(20, 60));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(shownColour(pageAt(label, 0)), pictures.lstColours.at(1));
    label.changePage(true);
    TW_TRY_COMPARE(shownColour(pageAt(label, 0)), pictures.lstColours.at(2), 10000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
}

void TstWidgetryPagers::brokenPictures()
{
    PictureFolder pictures;
    const QString strMissing = pictures.dir.filePath(QStringLiteral("missing.png"));
    QStringList lstPaths = pictures.lstPaths.mid(0, 3);
    // Index 1 points at a file that was never saved in the folder.
    lstPaths[1] = strMissing;
    {
        // The default picture stands in for the missing one, also after a turn round.
        KRollingBaseLabel label(nullptr, kPage, lstPaths, 0, pictures.strDefault);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label, tw::testkit::scaledMs(5000)));
        // From index 0 the right page holds index 1, the missing file, so it shows the default
        // colour.
        QCOMPARE(shownColour(pageAt(label, W)), pictures.defaultColour);
        label.changePage(true);
        TW_TRY_COMPARE(shownColour(pageAt(label, W)), pictures.lstColours.at(2), 10000);
        // After the turn, index 1 is in the middle and still shows the default.
        QCOMPARE(shownColour(pageAt(label, 0)), pictures.defaultColour);
    }
    {
        // Without a default picture that loads, the page stays empty.
        KRollingBaseLabel label(nullptr, kPage, lstPaths, 1, strMissing);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label, tw::testkit::scaledMs(5000)));
        // An invalid colour means the middle page has no pixmap at all, while its neighbour still
        // loads normally.
        QCOMPARE(shownColour(pageAt(label, 0)), QColor());
        QCOMPARE(shownColour(pageAt(label, W)), pictures.lstColours.at(2));
    }
}

// A picture larger than the page is scaled by the smaller of 200/width and 120/height, then
// centred. For example, 300x600 takes 0.2 and becomes 60x120 at x = (200 - 60) / 2 = 70; 1000x100
// also takes 0.2 and becomes 200x20 at y = 50.
void TstWidgetryPagers::picturesFittedIntoPage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown"); // inside the 200x120 page

    QTest::newRow("smaller keeps its size") << QSize(100, 60) << QRect(50, 30, 100, 60);
    QTest::newRow("exactly the page") << QSize(200, 120) << QRect(0, 0, 200, 120);
    QTest::newRow("taller: to the height") << QSize(300, 600) << QRect(70, 0, 60, 120);
    QTest::newRow("wider: to the width") << QSize(1000, 100) << QRect(0, 50, 200, 20);
    QTest::newRow("larger, same shape") << QSize(400, 240) << QRect(0, 0, 200, 120);
}

void TstWidgetryPagers::picturesFittedIntoPage()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);

    PictureFolder pictures;
    const QString strPath = pictures.save(QStringLiteral("big.png"), picture, Qt::blue);
    // With two pictures the big one sits in the middle page; the label is never shown, so the
    // fitting happens without a show.
    KRollingBaseLabel label(nullptr, kPage, {strPath, pictures.lstPaths.at(0)}, 0, pictures.strDefault);
    QLabel *pPicture = pageAt(label, 0)->findChild<QLabel *>();
    QCOMPARE(pPicture->geometry(), shown);
    // The pixmap itself is scaled to the shown size; the label is not merely stretched.
    QCOMPARE(pPicture->pixmap(Qt::ReturnByValue).size(), shown.size());
}

// The rows expect out-of-range indexes to act as 0: with three pictures, index 7 or -1 turns next
// to 1, and a tap then reports 1. With zero width the ring still turns from 1 to 2. Without
// pictures nothing is reported at all.
void TstWidgetryPagers::emptyStates_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("pictureCount");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("changeAfterNext"); // -1: no change reported
    QTest::addColumn<int>("tapReports");      // -1: no tap reported

    QTest::newRow("no pictures") << kPage << 0 << 0 << -1 << -1;
    QTest::newRow("no pictures, index 3") << kPage << 0 << 3 << -1 << -1;
    QTest::newRow("index past the end") << kPage << 3 << 7 << 1 << 1;
    QTest::newRow("negative index") << kPage << 3 << -1 << 1 << 1;
    QTest::newRow("zero width") << QSize(0, 120) << 3 << 1 << 2 << 2;
    QTest::newRow("zero size, no pictures") << QSize(0, 0) << 0 << 0 << -1 << -1;
}

void TstWidgetryPagers::emptyStates()
{
    QFETCH(QSize, page);
    QFETCH(int, pictureCount);
    QFETCH(int, current);
    QFETCH(int, changeAfterNext);
    QFETCH(int, tapReports);

    TickClock clock;
    PictureFolder pictures;
    QWidget host;
    host.resize(300, 200);
    // The label sits inside a host window, which stays a showable 300x200 even when the page size
    // is 0x0.
    KRollingBaseLabel label(&host, page, pictures.lstPaths.mid(0, pictureCount), current, pictures.strDefault);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy changed(&label, &KRollingBaseLabel::sigChangeCurrentPage);
    QSignalSpy clicked(&label, &KRollingBaseLabel::sigClicked);

    label.changePage(true);
    if (changeAfterNext < 0) {
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), changeAfterNext);
    }
    // Whatever happened has finished: a tap is taken (or, without pictures, ignored).
    TW_TRY_VERIFY(
        [&] {
            sendMouse(&label, QEvent::MouseButtonPress, QPoint(0, 0));
            sendMouse(&label, QEvent::MouseButtonRelease, QPoint(0, 0));
            return tapReports < 0 || !clicked.isEmpty();
        }(),
        10000);
    if (tapReports < 0)
        QCOMPARE(clicked.count(), 0);
    else
        QCOMPARE(clicked.first().first().toInt(), tapReports);
}

// A caller that has no pictures any more hands an empty list: the old pictures go.
void TstWidgetryPagers::refreshWithEmptyListEmptiesPages()
{
    LabelFixture f(2);
    QVERIFY(f.exposed());
    QVERIFY(restsAt(f.label, f.pictures, 2));

    // An empty list at index 0 clears all three pages at once, with no slide to wait for.
    f.label.refreshImage({}, 0);
    for (int x : {-W, 0, W})
        QCOMPARE(shownColour(pageAt(f.label, x)), QColor());
    const QImage shown = f.label.grab().toImage();
    // The rendered label no longer shows the old middle picture either.
    QVERIFY(shown.pixelColor(W / 2, kPage.height() / 2) != f.pictures.lstColours.at(2));

    // Nothing to page through; a new list shows again.
    QSignalSpy changed(&f.label, &KRollingBaseLabel::sigChangeCurrentPage);
    f.label.changePage(true);
    QCOMPARE(changed.count(), 0);
    f.label.refreshImage(f.pictures.lstPaths, 1);
    // A new list takes effect straight away: the pages rest at index 1 with no wait.
    QVERIFY(restsAt(f.label, f.pictures, 1));
}

// The remaining time is the full time scaled by the share of the page still to cover: dragged 50
// of 200 leaves 150/200 × 200 = 150, and dragged 150 leaves 50. A drag of a whole page expects the
// full duration again, and a zero width expects 0.
void TstWidgetryPagers::ringDurations_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("full");
    QTest::addColumn<int>("duration");

    QTest::newRow("at rest: a whole slide") << 0 << 200 << 300 << 300;
    QTest::newRow("dragged 50 of 200") << -50 << 200 << 200 << 150;
    QTest::newRow("dragged 150 of 200") << 150 << 200 << 200 << 50;
    QTest::newRow("dragged a whole page") << -200 << 200 << 200 << 200;
    QTest::newRow("no width") << 10 << 0 << 300 << 0;
}

void TstWidgetryPagers::ringDurations()
{
    QFETCH(int, x);
    QFETCH(int, width);
    QFETCH(int, full);
    QFETCH(int, duration);
    QCOMPARE(KPageRing::remainingDuration(x, width, full), duration);
}

// ---------------------------------------------------------------------------------------------
// Multi-position container

namespace {

// Three children are appended to a 600x400 container, along with nStates states that each place
// every child; the expected rectangles are kept in lstStates to compare with the children's
// geometries.
struct ContainerFixture
{
    KMultipositionContainerWidget container;
    QList<QWidget *> lstChildren;
    QList<QList<QRect>> lstStates;

    explicit ContainerFixture(int nStates)
    {
        container.setFixedSize(600, 400);
        for (int i = 0; i < 3; ++i) {
            // Owned by the container once appended, since the single-widget form reparents it.
            auto *pChild = new QWidget;
            // Each child in a colour of its own, so where it was and is shows on screen.
            QPalette palette = pChild->palette();
            palette.setColor(QPalette::Window, QColor::fromHsv(i * 120, 200, 200));
            pChild->setPalette(palette);
            pChild->setAutoFillBackground(true);
            container.appendSubWidget(pChild);
            lstChildren << pChild;
        }
        for (int s = 0; s < nStates; ++s) {
            QList<QRect> lstRects;
            QList<KTMultipositionItemState> lstItems;
            for (int i = 0; i < 3; ++i) {
                // The column (i + s) % 3 rotates the children between states, and y, width and
                // height change with s and i, so no two states agree: child 0 is (10, 20, 100, 50)
                // in state 0 and (160, 50, 120, 50) in state 1.
                const QRect rect(10 + 150 * ((i + s) % 3), 20 + 30 * s, 100 + 20 * s, 50 + 10 * i);
                lstRects << rect;
                lstItems << KTMultipositionItemState{lstChildren.at(i), QRectF(rect)};
            }
            lstStates << lstRects;
            container.addState(lstItems);
        }
    }
    QList<QRect> geometries() const
    {
        QList<QRect> lst;
        for (QWidget *pChild : lstChildren)
            lst << pChild->geometry();
        return lst;
    }
};

} // namespace

// Steps stop at the ends instead of wrapping: next from the last state and previous from the first
// leave it in place.
void TstWidgetryPagers::containerSteps_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("states"); // the state after each step

    QTest::newRow("forward to the end and beyond") << 0 << "nnn" << QList<int>{1, 2, 2};
    QTest::newRow("three forward, one back") << 0 << "nnnp" << QList<int>{1, 2, 2, 1};
    QTest::newRow("back from the first does nothing") << 0 << "pn" << QList<int>{0, 1};
    QTest::newRow("from the middle") << 1 << "ppnn" << QList<int>{0, 0, 1, 2};
    QTest::newRow("from the last") << 2 << "npp" << QList<int>{2, 1, 0};
}

void TstWidgetryPagers::containerSteps()
{
    QFETCH(int, initial);
    QFETCH(QString, steps);
    QFETCH(QList<int>, states);

    ContainerFixture f(3);
    // setInitialState places the children at once, before finishSetting is called and before the
    // container is shown.
    QVERIFY(f.container.setInitialState(initial));
    QCOMPARE(f.geometries(), f.lstStates.at(initial));
    // Called after the initial state is set and before any step, as in every test here.
    f.container.finishSetting();
    f.container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.container, tw::testkit::scaledMs(5000)));

    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i) == QLatin1Char('n'))
            f.container.sltToNextState();
        else
            f.container.sltToPreState();
        // Checked with a timeout, so the move need not have finished when the slot returns.
        TW_TRY_COMPARE(f.geometries(), f.lstStates.at(states.at(i)), 10000);
    }
    QVERIFY_REPAINTED(&f.container);
}

// An index outside 0 to 2 places the children in state 0, and setInitialState still reports
// success.
void TstWidgetryPagers::containerInitialState_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("placed");
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("past the end") << 5 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TstWidgetryPagers::containerInitialState()
{
    QFETCH(int, requested);
    QFETCH(int, placed);

    ContainerFixture f(3);
    QVERIFY(f.container.setInitialState(requested));
    QCOMPARE(f.geometries(), f.lstStates.at(placed));
    f.container.finishSetting();
    // The machine starts from the event loop; steps before that go unheard.
    QCoreApplication::processEvents();
    // It starts where the children were placed: one step on is the next state.
    f.container.sltToNextState();
    // qMin keeps the expected state at 2 when the children were already placed in the last state.
    TW_TRY_COMPARE(f.geometries(), f.lstStates.at(qMin(placed + 1, 2)), 10000);
}

void TstWidgetryPagers::containerSingleAndNoState()
{
    {
        // With one state, both steps leave the children where that state put them.
        ContainerFixture f(1);
        QVERIFY(f.container.setInitialState(0));
        f.container.finishSetting();
        QCoreApplication::processEvents();
        f.container.sltToNextState();
        f.container.sltToPreState();
        QCoreApplication::processEvents();
        QCOMPARE(f.geometries(), f.lstStates.at(0));
    }
    {
        // No positions at all: defined, nothing placed, nothing run.
        ContainerFixture f(0);
        const QList<QRect> lstBefore = f.geometries();
        // With no states, setInitialState fails for any index and leaves the children untouched.
        QVERIFY(!f.container.setInitialState(0));
        QVERIFY(!f.container.setInitialState(3));
        f.container.finishSetting();
        f.container.sltToNextState();
        f.container.sltToPreState();
        QCoreApplication::processEvents();
        QCOMPARE(f.geometries(), lstBefore);
    }
}

void TstWidgetryPagers::containerChildrenOutsideStates()
{
    QWidget otherParent;
    auto *pForeign = new QWidget(&otherParent);
    pForeign->setGeometry(1, 2, 3, 4);
    auto *pUnplaced = new QWidget;
    ContainerFixture f(2);
    f.container.appendSubWidget(QList<QWidget *>{pForeign});
    f.container.appendSubWidget(pUnplaced);
    // The geometry is set after appending, so the later check sees this rectangle and not anything
    // appending may have set.
    pUnplaced->setGeometry(5, 6, 7, 8);
    // The list form keeps the parent.
    QCOMPARE(pForeign->parentWidget(), &otherParent);
    QCOMPARE(pUnplaced->parentWidget(), &f.container);

    f.container.setInitialState(0);
    f.container.finishSetting();
    QCoreApplication::processEvents();
    f.container.sltToNextState();
    TW_TRY_COMPARE(f.geometries(), f.lstStates.at(1), 10000);
    // Children that no state places keep their geometry.
    QCOMPARE(pForeign->geometry(), QRect(1, 2, 3, 4));
    QCOMPARE(pUnplaced->geometry(), QRect(5, 6, 7, 8));
}

QTEST_MAIN(TstWidgetryPagers)
#include "tst_widgetry_pagers.moc"
