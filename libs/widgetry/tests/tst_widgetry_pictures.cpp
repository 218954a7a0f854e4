// Double-layer picture, gradient cell grid and rotating picture on the 1920x1080 virtual
// display (design scale 1). Clicks read the pointer from the cursor seam; the rotation's ticks
// are driven by hand, so angles are checked tick by tick without waiting.
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>
#include <QtTest>


#include <testkit/RepaintCheck.h>
#include <testkit/WidgetPixels.h>
#include <testkit/ScreenProbe.h>
#include <tw/seams.h>
#include <widgetry/KDoubleLayerImageWidget.h>
#include <widgetry/KGraduallyChangingColorWidget.h>
#include <widgetry/KImageRotateWidget.h>
#include <widgetry/Screenmetrics.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

// Registers the direction enum with the meta-type system, so gridColours_data can store it in a
// QTest data column and gridColours can read it back with QFETCH.
Q_DECLARE_METATYPE(KEGraduallyChangingDirection)

namespace {
// The lower layer is flat red and the upper is flat blue, so each pixel and each reported picture
// can be traced to the layer it came from.
const QColor kLower(Qt::red);
const QColor kUpper(Qt::blue);

using tw::testkit::flat;
using tw::testkit::near;
using tw::testkit::rendered;

// Gives colours as hex with alpha, so a failed check shows transparency as well as the channels.
QString describe(QColor c)
{
    return c.name(QColor::HexArgb);
}

// Lower layer: a circle over the whole base (centre (100, 100), radius 100) from a picture of
// that size. Upper layer: 60 x 60 at (140, 140) with corners of radius 10, from a 30 x 30
// picture; its right and bottom parts lie outside the lower circle. Base size 200 x 200.
void buildLayers(KDoubleLayerImageWidget &widget)
{
    // The 200 x 200 picture is given the size (-1, -1), and the layer still draws as a circle with
    // radius 100 over the whole 200 x 200 base.
    widget.setLowerPixmap(flat(QSize(200, 200), kLower), QSize(-1, -1));
    widget.setLowerRadius(-1);
    widget.setLowerPos(QPoint(0, 0));
    // The 30 x 30 picture is shown at 60 x 60, so it covers 140..199 on both axes. The click test
    // later checks that the signal still reports the unscaled 30 x 30 picture.
    widget.setUpperPixmap(flat(QSize(30, 30), kUpper), QSize(60, 60));
    widget.setUpperRadius(10);
    widget.setUpperPos(QPoint(140, 140));
}

// Hidden widgets get their resize events only when shown: a widget that is "shown" without
// reaching the screen gets them at once.
void offScreen(QWidget &widget)
{
    // With this attribute, show() sends the pending resize events without putting a window on the
    // display, so resize() changes the cell layout at once and rendered() sees it.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
}

// The marker of the turning picture: a red dot 24 pixels above the centre of a 64 x 64 picture.
QPixmap markedPicture()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    // The disk has radius 4 around (32, 8), so it covers roughly x 28..36 and y 4..12. That is 24
    // pixels above the centre (32, 32), which is the pivot the rotation tests use.
    painter.drawEllipse(QPointF(32, 8), 4, 4);
    return pixmap;
}

// Centre of the red pixels; (-1, -1) when there are none.
QPointF markerAt(const QImage &image)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only strongly red pixels count. The thresholds leave out the white background and
            // most blended edge pixels, so the mean stays close to the true centre of the disk.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // The mean of the pixel coordinates. A picture with no red pixel gives (-1, -1), which is far
    // from any expected marker and fails the distance checks.
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Colour of the gradient from `start` to `final` (red to blue) at a point.
QColor gradientAt(QPointF pt, QPointF start, QPointF final)
{
    const QPointF line = final - start;
    const QPointF rel = pt - start;
    // Projects the point onto the start-to-final line and clamps the fraction to 0..1. For
    // example, top to bottom over (0, 0)-(0, 600): the point (95, 300) gives t = 300 * 600 /
    // 360000 = 0.5.
    const double t = qBound(0.0, (rel.x() * line.x() + rel.y() * line.y()) / (line.x() * line.x() + line.y() * line.y()), 1.0);
    // Linear red to blue with rounding. At t = 0.5 this gives int(127.5 + 0.5) = 128 for red and
    // for blue, so (128, 0, 128).
    return QColor(int(255 * (1 - t) + 0.5), 0, int(255 * t + 0.5));
}
} // namespace

// Holds the tests for the three picture widgets. The helpers send real window mouse events and
// keep m_ptCursor equal to the global point of each event.
class TestPictures : public QObject
{
    Q_OBJECT
private:
    // The global position the cursor seam reports. Each mouse helper sets it before it sends its
    // event, so a widget that asks the seam for the cursor sees the pixel of that event.
    QPoint m_ptCursor;

    // Each helper maps a widget-local point both to window coordinates, for the event, and to
    // global coordinates, for the seam.
    void pressAt(QWidget &widget, QPoint pos);
    void moveTo(QWidget &widget, QPoint pos);
    void releaseAt(QWidget &widget, QPoint pos);
    void clickAt(QWidget &widget, QPoint pos);

private slots:
    void initTestCase();
    void cleanupTestCase();

    void layersClickAtExactPosition_data();
    void layersClickAtExactPosition();
    void layersClickReportsGivenPictures();
    void layersDrawing_data();
    void layersDrawing();
    void layersStretchWithWidget();
    void layersWithoutPositiveSize_data();
    void layersWithoutPositiveSize();
    void layersStayOpen();

    void gridDefaultGeometry();
    void gridColours_data();
    void gridColours();
    void gridColoursWaitForResize();
    void gridPicturesAndRemovedCell();
    void gridClickReportsCellAndGrab();
    void gridHitTest_data();
    void gridHitTest();
    void gridClickNeedsSamePixel();
    void gridWithoutCells_data();
    void gridWithoutCells();

    void rotateAngleAfterTicks_data();
    void rotateAngleAfterTicks();
    void rotateTakesPictureSize();
    void rotateTimerRunsUntilStopped();
    void timersGoWithTheirWidget();
};

void TestPictures::initTestCase()
{
    // All expected rectangles and pixels in this file assume no scaling. With a ratio other than
    // 1, every geometry check would be off, so the whole run stops here.
    QCOMPARE(Screenmetrics::getRatioValue(100), 100);
    QCOMPARE(Screenmetrics::getRatio(), 1.0f);
    // The lambda captures this, so the seam reads the field live. Changing m_ptCursor moves the
    // reported cursor without registering the source again.
    tw::setCursorPosSource([this]() { return m_ptCursor; });
}

void TestPictures::cleanupTestCase()
{
    // Clears the source before the test object goes away, so the seam no longer holds a lambda
    // that points at it.
    tw::setCursorPosSource(nullptr);
}

// Window-level events, as from a finger, with the cursor seam at the same screen pixel.
void TestPictures::pressAt(QWidget &widget, QPoint pos)
{
    // The event goes to the top-level QWindow at window coordinates, so Qt's normal delivery picks
    // the child widget under the point, just as it would for a touch.
    const QPoint inWindow = widget.mapTo(widget.window(), pos);
    m_ptCursor = widget.mapToGlobal(pos);
    QTest::mousePress(widget.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
}

void TestPictures::moveTo(QWidget &widget, QPoint pos)
{
    m_ptCursor = widget.mapToGlobal(pos);
    QTest::mouseMove(widget.window()->windowHandle(), widget.mapTo(widget.window(), pos));
}

void TestPictures::releaseAt(QWidget &widget, QPoint pos)
{
    m_ptCursor = widget.mapToGlobal(pos);
    QTest::mouseRelease(widget.window()->windowHandle(), Qt::LeftButton, {}, widget.mapTo(widget.window(), pos));
}

// Press and release at the same pixel, which both widget types require before they count a click.
void TestPictures::clickAt(QWidget &widget, QPoint pos)
{
    pressAt(widget, pos);
    releaseAt(widget, pos);
}

void TestPictures::layersClickAtExactPosition_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("upperVisible");
    QTest::addColumn<bool>("lowerVisible");
    QTest::addColumn<bool>("clicked");
    // (190, 170) lies inside the upper square, 140..199, but 114 pixels from the lower circle's
    // centre, so only the upper layer can take it.
    QTest::newRow("upper alone") << QPoint(190, 170) << QPoint(190, 170) << true << true << true;
    QTest::newRow("upper over lower") << QPoint(150, 150) << QPoint(150, 150) << true << true << true;
    // Press and release differ by one pixel, so no signal is expected even though both ends lie on
    // the upper layer.
    QTest::newRow("released one pixel away") << QPoint(170, 170) << QPoint(171, 170) << true << true << false;
    QTest::newRow("lower alone") << QPoint(100, 100) << QPoint(100, 100) << true << true << true;
    // The point (100, 2) is 98 pixels from (100, 100), just inside radius 100, so the circle's rim
    // counts as part of the lower layer.
    QTest::newRow("lower circle's edge") << QPoint(100, 2) << QPoint(100, 2) << true << true << true;
    // The point (10, 10) is about 127 pixels from the centre. It lies inside the 200 x 200
    // rectangle but outside the circle, so the circle's shape, not its bounding box, decides hits.
    QTest::newRow("outside the lower circle") << QPoint(10, 10) << QPoint(10, 10) << true << true << false;
    // The point (199, 199) falls in the upper layer's corner, which is rounded with radius 10, and
    // outside the lower circle, so it hits nothing.
    QTest::newRow("upper's cut corner") << QPoint(199, 199) << QPoint(199, 199) << true << true << false;
    QTest::newRow("invisible upper's area") << QPoint(190, 170) << QPoint(190, 170) << false << true << false;
    QTest::newRow("lower with upper invisible") << QPoint(150, 150) << QPoint(150, 150) << false << true << true;
    // A hidden lower layer takes no clicks, even at its centre.
    QTest::newRow("invisible lower's area") << QPoint(100, 100) << QPoint(100, 100) << true << false << false;
    QTest::newRow("press outside, release inside") << QPoint(10, 10) << QPoint(100, 100) << true << true << false;
}

void TestPictures::layersClickAtExactPosition()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, upperVisible);
    QFETCH(bool, lowerVisible);
    QFETCH(bool, clicked);

    QWidget host;
    // The host and the widget are both offset, so a mix-up between local, window and global
    // coordinates would miss the expected hit.
    host.setGeometry(300, 200, 400, 400);
    KDoubleLayerImageWidget widget(&host);
    widget.setGeometry(50, 50, 200, 200);
    buildLayers(widget);
    widget.setUpperVisible(upperVisible);
    widget.setLowerVisible(lowerVisible);
    // Every case calls finishSetting after all setters. The layersWithoutPositiveSize case "never
    // finished" shows the upper layer unscaled when this call is left out.
    widget.finishSetting();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));

    QStringList lstOrder;
    // The signal is overloaded, so qOverload picks the version with two pictures. Both lambdas
    // append to one list, which records the order the two signals come in.
    connect(&widget, qOverload<QPixmap, QPixmap>(&KDoubleLayerImageWidget::sigWidgetClicked), this,
            [&lstOrder](QPixmap, QPixmap) { lstOrder << QStringLiteral("pictures"); });
    connect(&widget, qOverload<>(&KDoubleLayerImageWidget::sigWidgetClicked), this,
            [&lstOrder]() { lstOrder << QStringLiteral("plain"); });

    pressAt(widget, press);
    // Moving away and back does not matter: only the two ends are compared.
    moveTo(widget, press + QPoint(15, 0));
    releaseAt(widget, release);
    // A click must give the signal with pictures first and the plain signal second. A missed click
    // gives neither.
    const QStringList lstExpected = clicked ? QStringList{QStringLiteral("pictures"), QStringLiteral("plain")} : QStringList();
    QCOMPARE(lstOrder, lstExpected);
}

void TestPictures::layersClickReportsGivenPictures()
{
    QWidget host;
    host.setGeometry(300, 200, 400, 400);
    KDoubleLayerImageWidget widget(&host);
    widget.setGeometry(50, 50, 200, 200);
    buildLayers(widget);
    widget.finishSetting();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));

    // The spy takes only the two-picture signal. Its arguments arrive upper first, then lower.
    QSignalSpy spy(&widget, qOverload<QPixmap, QPixmap>(&KDoubleLayerImageWidget::sigWidgetClicked));
    // (170, 170) lies on the upper layer and inside the lower circle.
    clickAt(widget, QPoint(170, 170));
    QCOMPARE(spy.count(), 1);
    // The pictures the setters received, not the scaled and cut ones.
    const QPixmap upper = spy.at(0).at(0).value<QPixmap>();
    const QPixmap lower = spy.at(0).at(1).value<QPixmap>();
    QCOMPARE(upper.size(), QSize(30, 30));
    QVERIFY(near(upper.toImage().pixelColor(0, 0), kUpper));
    QCOMPARE(lower.size(), QSize(200, 200));
    QVERIFY(near(lower.toImage().pixelColor(0, 0), kLower));
    QVERIFY_REPAINTED(&host);
}

void TestPictures::layersDrawing_data()
{
    QTest::addColumn<bool>("upperVisible");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    const QColor none(Qt::transparent);
    // (150, 150) is inside both layers. Blue here shows that the upper layer is drawn over the
    // lower.
    QTest::newRow("upper on top") << true << QPoint(150, 150) << kUpper;
    QTest::newRow("upper outside the lower") << true << QPoint(190, 170) << kUpper;
    QTest::newRow("upper's cut corner") << true << QPoint(199, 199) << none;
    QTest::newRow("lower is a circle") << true << QPoint(10, 10) << none;
    QTest::newRow("lower's middle") << true << QPoint(100, 100) << kLower;
    QTest::newRow("lower's rim") << true << QPoint(100, 2) << kLower;
    QTest::newRow("invisible upper leaves lower") << false << QPoint(150, 150) << kLower;
    // With the upper layer hidden, its area outside the circle is left transparent rather than
    // filled.
    QTest::newRow("invisible upper's own area") << false << QPoint(190, 170) << none;
}

void TestPictures::layersDrawing()
{
    QFETCH(bool, upperVisible);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);

    KDoubleLayerImageWidget widget;
    widget.resize(200, 200);
    buildLayers(widget);
    widget.setUpperVisible(upperVisible);
    widget.finishSetting();
    // rendered() gives an image of the widget. Where no layer is drawn the pixel is transparent,
    // which the "none" rows expect.
    const QColor seen = rendered(widget).pixelColor(at);
    QVERIFY2(near(seen, colour), qPrintable(describe(seen)));
}

void TestPictures::layersStretchWithWidget()
{
    KDoubleLayerImageWidget widget;
    widget.resize(200, 200);
    buildLayers(widget);
    widget.finishSetting();
    // The resize after finishSetting must rescale both layers from the 200 x 200 base, so every
    // coordinate doubles.
    widget.resize(400, 400);
    widget.move(0, 0);
    const QImage image = rendered(widget);
    // Twice the positions and sizes: the upper layer at (280, 280) 120 x 120, the lower circle
    // centred at (200, 200) with radius 200.
    QVERIFY2(near(image.pixelColor(380, 340), kUpper), qPrintable(describe(image.pixelColor(380, 340))));
    QVERIFY2(near(image.pixelColor(200, 4), kLower), qPrintable(describe(image.pixelColor(200, 4))));
    // (20, 20) is about 255 pixels from (200, 200), which is outside the doubled radius of 200.
    QVERIFY2(near(image.pixelColor(20, 20), Qt::transparent), qPrintable(describe(image.pixelColor(20, 20))));
    QVERIFY2(near(image.pixelColor(399, 399), Qt::transparent), qPrintable(describe(image.pixelColor(399, 399))));
    // isContains takes a global point, so each local point is mapped first. The four checks agree
    // with the pixels drawn above.
    QVERIFY(widget.isContains(widget.mapToGlobal(QPoint(380, 340))));
    QVERIFY(widget.isContains(widget.mapToGlobal(QPoint(200, 4))));
    QVERIFY(!widget.isContains(widget.mapToGlobal(QPoint(399, 399))));
    QVERIFY(!widget.isContains(widget.mapToGlobal(QPoint(20, 20))));
}

void TestPictures::layersWithoutPositiveSize_data()
{
    QTest::addColumn<QSize>("upperSize");
    QTest::addColumn<QSize>("lowerSize");
    QTest::addColumn<bool>("finish");
    // Negative or empty display sizes give layers with no positive size.
    QTest::newRow("negative sizes") << QSize(-5, -5) << QSize(-3, -4) << true;
    QTest::newRow("empty sizes") << QSize(0, 0) << QSize(0, 10) << true;
    QTest::newRow("never finished") << QSize(50, 50) << QSize(50, 50) << false;
}

void TestPictures::layersWithoutPositiveSize()
{
    QFETCH(QSize, upperSize);
    QFETCH(QSize, lowerSize);
    QFETCH(bool, finish);

    KDoubleLayerImageWidget widget;
    widget.setUpperPixmap(flat(QSize(40, 40), kUpper), upperSize);
    widget.setLowerPixmap(flat(QSize(40, 40), kLower), lowerSize);
    widget.setUpperPos(QPoint(10, 10));
    // Without finishSetting, the upper layer keeps the position and size it was set to, and the
    // resize below does not stretch it.
    if (finish)
        widget.finishSetting();
    widget.resize(300, 300);
    const QImage image = rendered(widget);
    // Nothing to stretch and nothing to click: no layer's mirror image counts either.
    if (finish) {
        // countNear over the whole image. Zero means no pixel of either colour was drawn anywhere,
        // not just at the sample points.
        QCOMPARE(tw::testkit::countNear(image, image.rect(), kUpper), 0);
        QCOMPARE(tw::testkit::countNear(image, image.rect(), kLower), 0);
    }
    if (!finish) {
        // Not stretched by a base that was never built: the upper layer is where it was set.
        QVERIFY(widget.isContains(widget.mapToGlobal(QPoint(20, 20))));
        return;
    }
    // These points cover the upper position, (10, 10) plus offsets, a far point and a margin
    // point. None of them may report a hit.
    for (const QPoint &pt : {QPoint(5, 5), QPoint(8, 8), QPoint(20, 20), QPoint(150, 150)})
        QVERIFY2(!widget.isContains(widget.mapToGlobal(pt)), qPrintable(QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y())));
}

void TestPictures::layersStayOpen()
{
    KDoubleLayerImageWidget widget;
    widget.resize(100, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, tw::testkit::scaledMs(5000)));
    // close() returns false and the widget stays visible, so this widget refuses the close
    // request.
    QVERIFY(!widget.close());
    QVERIFY(widget.isVisible());
}

void TestPictures::gridDefaultGeometry()
{
    KGraduallyChangingColorWidget grid;
    offScreen(grid);
    grid.resize(1280, 1000);
    // 48 cells by default. The expected rectangles below show 8 columns and 6 rows, on a pitch of
    // 155 across and 160 down from a margin of 20.
    QCOMPARE(grid.getItemCount(), 48);
    QVERIFY(grid.testAttribute(Qt::WA_TranslucentBackground));
    // Index 8 is the first cell of the second row, (20, 20 + 160). Index 47 is row 5, column 7.
    const QList<QRect> expected{QRect(20, 20, 150, 150), QRect(175, 20, 150, 150), QRect(20, 180, 150, 150),
                                QRect(20 + 7 * 155, 20 + 5 * 160, 150, 150)};
    const QList<int> indexes{0, 1, 8, 47};
    for (int i = 0; i < indexes.size(); ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        QPixmap pixmap;
        grid.getItemInfo(indexes.at(i), x, y, w, h, pixmap);
        QCOMPARE(QRect(x, y, w, h), expected.at(i));
        QCOMPARE(pixmap.size(), QSize(150, 150));
    }
    // An index outside 0..47 leaves every output as it was: the sevens and the 3 x 3 pixmap come
    // back unchanged.
    for (int index : {-1, 48}) {
        int x = 7, y = 7, w = 7, h = 7;
        QPixmap pixmap = flat(QSize(3, 3), Qt::green);
        grid.getItemInfo(index, x, y, w, h, pixmap);
        QCOMPARE(QRect(x, y, w, h), QRect(7, 7, 7, 7));
        QCOMPARE(pixmap.size(), QSize(3, 3));
    }
    // The texture of every cell is the library's grain picture.
    const QImage image = rendered(grid);
    const QImage grain(Screenmetrics::getResourcePath() + QStringLiteral("KGraduallyChangingColorWidget/card_grain.png"));
    QVERIFY(!grain.isNull());
    // (95, 95) is the centre of cell 0, which holds no picture of its own here, so the default
    // texture shows there and is compared with the middle of the grain file.
    QVERIFY(near(image.pixelColor(95, 95), grain.pixelColor(grain.width() / 2, grain.height() / 2)));
}

void TestPictures::gridColours_data()
{
    QTest::addColumn<KEGraduallyChangingDirection>("direction");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("final");
    // Each row gives the gradient's ends in widget pixels. The span always runs across the whole
    // 800 x 600 widget, not across a single cell.
    QTest::newRow("top to bottom") << KEGCD_TopToBottom << QPointF(0, 0) << QPointF(0, 600);
    QTest::newRow("left to right") << KEGCD_LeftToRight << QPointF(0, 0) << QPointF(800, 0);
    // The diagonal runs corner to corner. At the widget's centre, (400, 300), t = 0.5.
    QTest::newRow("top-left to bottom-right") << KEGCD_TopLeftToBottomRight << QPointF(0, 0) << QPointF(800, 600);
    QTest::newRow("top-right to bottom-left") << KEGCD_TopRightToBottomLeft << QPointF(800, 0) << QPointF(0, 600);
}

void TestPictures::gridColours()
{
    QFETCH(KEGraduallyChangingDirection, direction);
    QFETCH(QPointF, start);
    QFETCH(QPointF, final);

    KGraduallyChangingColorWidget grid;
    grid.setCellPixmap({});
    grid.setGraduallyChangingColor({{0.0f, QColor(255, 0, 0)}, {1.0f, QColor(0, 0, 255)}}, direction);
    // 4 x 3 cells of 150 x 150 on a pitch of 190, margins 20: gaps of 40 between cells.
    grid.setRowCount(3);
    grid.setColumnCount(4);
    grid.resize(800, 600);
    const QImage image = rendered(grid);
    // 12 cells, 4 columns by 3 rows, checked in index order.
    for (int i = 0; i < 12; ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        QPixmap pixmap;
        grid.getItemInfo(i, x, y, w, h, pixmap);
        // The cell centre and a point near the lower-left both sample the gradient, within 3 per
        // channel, so a gradient drawn per cell rather than across the widget would fail.
        for (const QPoint &pt : {QPoint(x + 75, y + 75), QPoint(x + 20, y + 130)}) {
            const QColor expected = gradientAt(pt, start, final);
            QVERIFY2(near(image.pixelColor(pt), expected, 3),
                     qPrintable(QStringLiteral("cell %1 at %2,%3: %4, expected %5").arg(i).arg(pt.x()).arg(pt.y())
                                    .arg(describe(image.pixelColor(pt)), describe(expected))));
        }
        // The rounded corner and the gap after the cell stay clear.
        QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        QCOMPARE(image.pixelColor(x + 170, y + 75).alpha(), 0);
    }
}

void TestPictures::gridColoursWaitForResize()
{
    KGraduallyChangingColorWidget grid;
    grid.setCellPixmap({});
    grid.setGraduallyChangingColor({{0.0f, QColor(255, 0, 0)}, {1.0f, QColor(255, 0, 0)}}, KEGCD_LeftToRight);
    offScreen(grid);
    grid.resize(800, 600);
    // Set after the resize, so the cells already drawn in red stay until the next rebuild.
    grid.setGraduallyChangingColor({{0.0f, QColor(0, 255, 0)}, {1.0f, QColor(0, 255, 0)}}, KEGCD_LeftToRight);
    // updateCellPaint alone does not take up the new colours. The pixel stays red until the size
    // actually changes below.
    grid.updateCellPaint();
    QVERIFY(near(rendered(grid).pixelColor(95, 95), QColor(255, 0, 0)));
    // Changing the width by one pixel makes the cells rebuild with the green stops.
    grid.resize(801, 600);
    QVERIFY(near(rendered(grid).pixelColor(95, 95), QColor(0, 255, 0)));

    // A position the new list does not name keeps its colour.
    grid.setGraduallyChangingColor({{1.0f, QColor(0, 0, 255)}}, KEGCD_LeftToRight);
    grid.resize(800, 600);
    const QImage image = rendered(grid);
    // Position 0 stays green and position 1 becomes blue. At x = 20, t = 20 / 800 = 0.025, which
    // gives green 255 * 0.975 = 249 and blue 6. At x = 775, t = 0.969, which gives green 8 and
    // blue 247.
    QVERIFY(near(image.pixelColor(20, 95), QColor(0, 249, 6), 6));
    QVERIFY(near(image.pixelColor(775, 95), QColor(0, 8, 247), 8));
}

void TestPictures::gridPicturesAndRemovedCell()
{
    const QColor first(Qt::green);
    const QColor second(Qt::yellow);
    KGraduallyChangingColorWidget grid;
    // Two pictures for 48 cells: cells take them in turn, so even indexes show the first and odd
    // indexes the second.
    grid.setCellPixmap({flat(QSize(10, 10), first), flat(QSize(10, 10), second)});
    offScreen(grid);
    grid.resize(1280, 1000);
    auto cellCentre = [&grid](int nIndex) {
        int x = 0, y = 0, w = 0, h = 0;
        QPixmap pixmap;
        grid.getItemInfo(nIndex, x, y, w, h, pixmap);
        return QPoint(x + w / 2, y + h / 2);
    };
    QImage image = rendered(grid);
    QVERIFY(near(image.pixelColor(cellCentre(0)), first));
    QVERIFY(near(image.pixelColor(cellCentre(1)), second));
    QVERIFY(near(image.pixelColor(cellCentre(2)), first));
    // Index 47 is odd, so it shows the second picture, which confirms the alternation holds to the
    // last cell.
    QVERIFY(near(image.pixelColor(cellCentre(47)), second));
    // The picture sits inside the cell margins (10): the gradient shows at the cell's edge.
    const QColor edge = image.pixelColor(cellCentre(0) - QPoint(70, 0));
    // cellCentre(0) - 70 is x = 25, only 5 pixels inside the cell. The picture does not reach
    // there, so the pixel must be opaque and not green.
    QVERIFY2(!near(edge, first) && edge.alpha() == 255, qPrintable(describe(edge)));

    // The removed cell leaves a gap and does not use up a picture.
    grid.setRemoveCell(QRect(175, 20, 150, 150));
    // updateCellPaint rebuilds the cells now, without a resize.
    grid.updateCellPaint();
    image = rendered(grid);
    QCOMPARE(image.pixelColor(cellCentre(1)).alpha(), 0);
    QCOMPARE(image.pixelColor(cellCentre(1) - QPoint(70, 0)).alpha(), 0);
    // Cell 1 is skipped, so the second picture moves on to cell 2 and the first to cell 3. Cell 0
    // keeps the first picture.
    QVERIFY(near(image.pixelColor(cellCentre(2)), second));
    QVERIFY(near(image.pixelColor(cellCentre(3)), first));
    QVERIFY(near(image.pixelColor(cellCentre(0)), first));
}

void TestPictures::gridClickReportsCellAndGrab()
{
    QWidget host;
    host.setGeometry(100, 50, 1320, 1000);
    host.setObjectName(QStringLiteral("host"));
    // An opaque host colour shows through wherever the grid draws nothing. This lets the grab and
    // the screenshot tell cut corners and removed cells apart.
    host.setStyleSheet(QStringLiteral("QWidget#host{background-color:#102030;}"));
    KGraduallyChangingColorWidget grid(&host);
    grid.setCellPixmap({flat(QSize(10, 10), Qt::green), flat(QSize(10, 10), Qt::yellow)});
    grid.setGeometry(20, 0, 1280, 1000);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Cell (1, 2) is index 10: its picture is the first one.
    const QRect cell(20 + 2 * 155, 20 + 160, 150, 150);
    // cell is local to the grid. Its global origin is needed to crop the screenshot.
    const QRect onScreen(grid.mapToGlobal(cell.topLeft()), cell.size());
    // The 150 x 150 cell shrunk by 10 on each side is 130 x 130 = 16900 pixels. More than 16000
    // green pixels means the picture has reached the screen.
    TW_TRY_VERIFY(tw::testkit::countNear(tw::testkit::screenshot(), onScreen.adjusted(10, 10, -10, -10), Qt::green) > 16000, 5000);

    QStringList lstOrder;
    QList<QVariant> lstArgs;
    connect(&grid, qOverload<int, int>(&KGraduallyChangingColorWidget::sigItemClicked), this, [&](int nRow, int nColumn) {
        lstOrder << QStringLiteral("cell");
        lstArgs << nRow << nColumn;
    });
    connect(&grid, qOverload<QPixmap>(&KGraduallyChangingColorWidget::sigItemClicked), this, [&](QPixmap pixmap) {
        lstOrder << QStringLiteral("grab");
        lstArgs << pixmap;
    });
    connect(&grid, qOverload<int, int, int, int, QPixmap>(&KGraduallyChangingColorWidget::sigItemClicked), this,
            [&](int x, int y, int w, int h, QPixmap pixmap) {
                lstOrder << QStringLiteral("rect");
                lstArgs << QRect(x, y, w, h) << pixmap;
            });

    // The pressed-in flag starts clear and is set only by a counted click.
    QVERIFY(!grid.isWidgetPressedIn());
    clickAt(grid, cell.center());
    // The three overloads fire in this order: row and column first, then the grab, then the
    // rectangle with the grab.
    QCOMPARE(lstOrder, (QStringList{QStringLiteral("cell"), QStringLiteral("grab"), QStringLiteral("rect")}));
    // lstArgs holds, in order, row, column, grab, rectangle and the second pixmap, at indexes 0 to
    // 4.
    QCOMPARE(lstArgs.at(0).toInt(), 1);
    QCOMPARE(lstArgs.at(1).toInt(), 2);
    QCOMPARE(lstArgs.at(3).toRect(), cell);
    QVERIFY(grid.isWidgetPressedIn());
    // The grab is the cell as the screen shows it: the picture in the middle, the gradient at
    // the edge, the host's background in the cut-off corner.
    const QImage grab = lstArgs.at(2).value<QPixmap>().toImage();
    QCOMPARE(grab.size(), cell.size());
    QVERIFY(near(grab.pixelColor(75, 75), Qt::green));
    QVERIFY2(near(grab.pixelColor(0, 0), QColor(0x10, 0x20, 0x30)), qPrintable(describe(grab.pixelColor(0, 0))));
    QVERIFY(!near(grab.pixelColor(3, 75), Qt::green));
    // The rectangle signal carries the same image as the grab signal.
    QCOMPARE(lstArgs.at(4).value<QPixmap>().toImage(), grab);

    // The clicked cell is the removed cell: gone from the next rebuild, and its picture passes on.
    grid.updateCellPaint();
    // After the rebuild, all 150 * 150 = 22500 pixels of the clicked cell show the host colour, so
    // the cell is removed and nothing is drawn in its place.
    TW_TRY_COMPARE(tw::testkit::countNear(tw::testkit::screenshot(), onScreen, QColor(0x10, 0x20, 0x30)), 150 * 150, 5000);
    QVERIFY_REPAINTED(&host);

    // A second click still counts; the flag stays set.
    clickAt(grid, QPoint(95, 95));
    // The second click appends after the first five entries, so index 5 is its row. (95, 95) lies
    // in cell (0, 0).
    QCOMPARE(lstArgs.at(5).toInt(), 0);
    QVERIFY(grid.isWidgetPressedIn());
}

void TestPictures::gridHitTest_data()
{
    QTest::addColumn<QSize>("cellSize");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("rect");
    // Pitch 155 x 160: cell (0, 0) is (20, 20, 150, 150).
    QTest::newRow("left edge") << QSize(150, 150) << QPoint(20, 20) << 0 << 0 << QRect(20, 20, 150, 150);
    // Cell 0 ends at 169, but 170 still hits it: the hit area includes x + width and y + height.
    QTest::newRow("one past the right edge") << QSize(150, 150) << QPoint(170, 95) << 0 << 0 << QRect(20, 20, 150, 150);
    QTest::newRow("one past the bottom edge") << QSize(150, 150) << QPoint(95, 170) << 0 << 0 << QRect(20, 20, 150, 150);
    // 172 lies in the gap between 170 and the next cell at 175. A miss reports row and column -1
    // and the rectangle (-1, -1, -1, -1).
    QTest::newRow("gap") << QSize(150, 150) << QPoint(172, 95) << -1 << -1 << QRect(-1, -1, -1, -1);
    QTest::newRow("margin") << QSize(150, 150) << QPoint(5, 5) << -1 << -1 << QRect(-1, -1, -1, -1);
    QTest::newRow("next cell's left edge") << QSize(150, 150) << QPoint(175, 95) << 0 << 1 << QRect(175, 20, 150, 150);
    // Cells as wide as the pitch: the shared column belongs to the earlier cell.
    QTest::newRow("shared edge, earlier wins") << QSize(155, 160) << QPoint(175, 95) << 0 << 0 << QRect(20, 20, 155, 160);
    // The far corner (1255, 970) is x + w and y + h of the last cell. It still counts, and it lies
    // inside the 1280 x 1000 widget.
    QTest::newRow("last cell's far corner") << QSize(150, 150) << QPoint(20 + 7 * 155 + 150, 20 + 5 * 160 + 150) << 5 << 7
                                            << QRect(20 + 7 * 155, 20 + 5 * 160, 150, 150);
}

void TestPictures::gridHitTest()
{
    QFETCH(QSize, cellSize);
    QFETCH(QPoint, at);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QRect, rect);

    KGraduallyChangingColorWidget grid;
    grid.setCellSize(cellSize);
    // The grid is its own top-level window here, so pressAt maps to itself and the global point
    // includes the (100, 40) offset.
    grid.setGeometry(100, 40, 1280, 1000);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));
    QSignalSpy cells(&grid, qOverload<int, int>(&KGraduallyChangingColorWidget::sigItemClicked));
    QSignalSpy rects(&grid, qOverload<int, int, int, int, QPixmap>(&KGraduallyChangingColorWidget::sigItemClicked));
    clickAt(grid, at);
    QCOMPARE(cells.count(), 1);
    QCOMPARE(cells.at(0).at(0).toInt(), row);
    QCOMPARE(cells.at(0).at(1).toInt(), column);
    const QList<QVariant> args = rects.at(0);
    QCOMPARE(QRect(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt()), rect);
    // A miss gives a 100 x 100 grab. A hit gives a grab the size of the cell, which in the
    // shared-edge row is 155 x 160.
    QCOMPARE(args.at(4).value<QPixmap>().size(), row < 0 ? QSize(100, 100) : cellSize);
}

void TestPictures::gridClickNeedsSamePixel()
{
    KGraduallyChangingColorWidget grid;
    grid.setGeometry(100, 40, 1280, 1000);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));
    QSignalSpy spy(&grid, qOverload<int, int>(&KGraduallyChangingColorWidget::sigItemClicked));
    pressAt(grid, QPoint(95, 95));
    // A one-pixel difference between press and release is not a click. No signal fires and the
    // pressed-in flag stays clear.
    releaseAt(grid, QPoint(96, 95));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!grid.isWidgetPressedIn());
    pressAt(grid, QPoint(95, 95));
    // Moving far away between press and release does not cancel the click, because only the press
    // and release pixels are compared.
    moveTo(grid, QPoint(400, 300));
    releaseAt(grid, QPoint(95, 95));
    QCOMPARE(spy.count(), 1);
}

void TestPictures::gridWithoutCells_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("no rows") << 0 << 8;
    QTest::newRow("no columns") << 6 << 0;
    // Negative counts behave like zero: no cells at all.
    QTest::newRow("negative rows") << -2 << 8;
}

void TestPictures::gridWithoutCells()
{
    QFETCH(int, rows);
    QFETCH(int, columns);

    KGraduallyChangingColorWidget grid;
    grid.setGeometry(100, 40, 800, 600);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, tw::testkit::scaledMs(5000)));
    grid.setRowCount(rows);
    grid.setColumnCount(columns);
    grid.updateCellPaint();
    grid.resize(810, 600);
    // updateCellPaint and then a real size change, so the layout is rebuilt from the zero counts.
    QCOMPARE(grid.getItemCount(), 0);
    const QImage image = rendered(grid);
    // With tolerance 30, no pixel anywhere may be near this colour.
    QCOMPARE(tw::testkit::countNear(image, image.rect(), QColor(0x1f, 0xb6, 0x54), 30), 0);
    int x = 7, y = 7, w = 7, h = 7;
    QPixmap pixmap;
    // With no cells, even index 0 is out of range, so the outputs keep their sevens.
    grid.getItemInfo(0, x, y, w, h, pixmap);
    QCOMPARE(QRect(x, y, w, h), QRect(7, 7, 7, 7));

    QSignalSpy spy(&grid, qOverload<int, int>(&KGraduallyChangingColorWidget::sigItemClicked));
    clickAt(grid, QPoint(95, 95));
    QCOMPARE(spy.count(), 1);
    // A click still emits the row-and-column signal, with -1 for both.
    QCOMPARE(spy.at(0).at(0).toInt(), -1);
    QCOMPARE(spy.at(0).at(1).toInt(), -1);
}

void TestPictures::rotateAngleAfterTicks_data()
{
    QTest::addColumn<float>("step");
    QTest::addColumn<float>("startAngle");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("angle");
    // Each row gives the step, the start angle and the number of ticks, with the expected angle in
    // degrees.
    QTest::newRow("no tick") << 10.0f << 0.0f << 0 << 0;
    QTest::newRow("one tick") << 10.0f << 0.0f << 1 << 10;
    // 36 ticks of 10 reach 360, which wraps to 0.
    QTest::newRow("full turn") << 10.0f << 0.0f << 36 << 0;
    QTest::newRow("past a full turn") << 10.0f << 0.0f << 37 << 10;
    // 350 + 20 = 370 wraps to 10.
    QTest::newRow("from 350 by 20") << 20.0f << 350.0f << 1 << 10;
    QTest::newRow("start angle shown at once") << 20.0f << 90.0f << 0 << 90;
    QTest::newRow("backwards") << -10.0f << 0.0f << 1 << -10;
    // Backwards turning stays negative down to -350 rather than wrapping to 10. The marker lands
    // at the same place either way.
    QTest::newRow("backwards to -350") << -10.0f << 0.0f << 35 << -350;
    QTest::newRow("backwards full turn") << -10.0f << 0.0f << 36 << 0;
    // The step is cut to 2, so 45 ticks give 90. With 2.9 the angle would be 130.5.
    QTest::newRow("step cut toward zero") << 2.9f << 0.0f << 45 << 90;
    // -2.9 is cut toward zero to -2, so 45 ticks give -90, not -92 or -135.
    QTest::newRow("negative step cut toward zero") << -2.9f << 0.0f << 45 << -90;
}

void TestPictures::rotateAngleAfterTicks()
{
    QFETCH(float, step);
    QFETCH(float, startAngle);
    QFETCH(int, ticks);
    QFETCH(int, angle);

    KImageRotateWidget widget;
    widget.setImage(markedPicture());
    widget.setRotateStep(step);
    widget.setStartRotateAngle(startAngle);
    // The widget's internal timer is found as a child. The test emits its timeout by hand, so each
    // tick happens at once and in order.
    auto *pTimer = widget.findChild<QTimer *>();
    QVERIFY(pTimer);
    for (int i = 0; i < ticks; ++i)
        QMetaObject::invokeMethod(pTimer, "timeout");
    // Clockwise on screen for positive angles: the marker 24 pixels above the centre moves right.
    const double fRad = qDegreesToRadians(double(angle));
    // For 90 degrees the marker should sit at (32 + 24, 32) = (56, 32). For 180 degrees it should
    // sit at (32, 56).
    const QPointF expected(32 + 24 * qSin(fRad), 32 - 24 * qCos(fRad));
    const QPointF seen = markerAt(rendered(widget));
    // A tolerance of 1.5 pixels covers antialiasing of the disk and rounding during rotation.
    QVERIFY2(QLineF(seen, expected).length() < 1.5,
             qPrintable(QStringLiteral("marker at %1,%2, expected %3,%4").arg(seen.x()).arg(seen.y()).arg(expected.x()).arg(expected.y())));
}

void TestPictures::rotateTakesPictureSize()
{
    KImageRotateWidget widget;
    widget.setImage(markedPicture());
    // The widget takes the picture's 64 x 64 size and fixes it, so its minimum and maximum sizes
    // are equal.
    QCOMPARE(widget.size(), QSize(64, 64));
    QCOMPARE(widget.minimumSize(), widget.maximumSize());
    // Turned by 180 degrees about (32, 32): the marker below the centre.
    widget.setStartRotateAngle(180);
    // setStartRotateAngle alone redraws at 180 degrees, without any timer tick.
    QVERIFY(QLineF(markerAt(rendered(widget)), QPointF(32, 56)).length() < 1.5);
}

void TestPictures::rotateTimerRunsUntilStopped()
{
    QWidget host;
    host.setGeometry(300, 300, 200, 200);
    KImageRotateWidget widget(&host);
    widget.setImage(markedPicture());
    widget.move(68, 68);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    auto *pTimer = widget.findChild<QTimer *>();
    // Setting the image does not start the timer. Its interval is 30 ms until it is changed.
    QVERIFY(!pTimer->isActive());
    // setRotatePauseInterval sets the timer's interval directly, as the next check shows.
    QCOMPARE(pTimer->interval(), 30);
    widget.setRotatePauseInterval(5);
    QCOMPARE(pTimer->interval(), 5);
    widget.start();
    QVERIFY(pTimer->isActive());
    // The real timer turns the picture on screen (the marker leaves the top).
    const QRect top(widget.mapToGlobal(QPoint(24, 0)), QSize(16, 16));
    // The 16 x 16 box at (24, 0) covers the marker's start position. Fewer than 10 red pixels
    // there means the picture has turned on screen.
    TW_TRY_VERIFY(tw::testkit::countNear(tw::testkit::screenshot(), top, Qt::red, 40) < 10, 5000);
    widget.stop();
    QVERIFY(!pTimer->isActive());
    QVERIFY_REPAINTED(&host);
}

void TestPictures::timersGoWithTheirWidget()
{
    auto *pWidget = new KImageRotateWidget;
    pWidget->setImage(markedPicture());
    pWidget->setRotatePauseInterval(1);
    pWidget->start();
    // QPointer becomes null when the timer is destroyed, so the test can see whether the timer
    // dies with the widget.
    QPointer<QTimer> timer = pWidget->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    // Lets the 1 ms timer fire several times before the widget is deleted.
    QTest::qWait(20);
    delete pWidget;
    // The timer is a child of the widget, so deleting the widget destroyed it too.
    QVERIFY(timer.isNull());
    // Runs the event loop again after the delete, so a timeout still arriving for the widget would
    // show up within this test.
    QTest::qWait(20);
}

// QTEST_MAIN creates the application object and runs every private slot above in declaration
// order. Data-driven slots run once for each row of their _data function.
QTEST_MAIN(TestPictures)
#include "tst_widgetry_pictures.moc"
