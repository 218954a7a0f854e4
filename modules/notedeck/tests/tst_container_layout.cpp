// The container window's geometry as pure functions of the screen size.
#include <QtTest>

#include "KContainerLayout.h"

using namespace KContainerLayout;

// Checks KContainerLayout's free functions against fixed screen sizes; no widgets are created,
// which is why the appless test main suffices.
class TestContainerLayout : public QObject
{
    Q_OBJECT
private slots:
    void initial_data();
    void initial();
    void expanded_data();
    void expanded();
};

void TestContainerLayout::initial_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("container");
    QTest::addColumn<QPoint>("viewer");
    QTest::addColumn<QSize>("large");
    // At 1920x1080 the constants appear unscaled; the 3840x2160 row doubles every one of them.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(1596, 360, 262, 48) << QPoint(0, 60) << QSize(842, 624);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QRect(3192, 720, 524, 96) << QPoint(0, 120) << QSize(1684, 1248);
    // Factor 11/14: every constant is scaled and cut on its own.
    QTest::newRow("1366x768") << QSize(1366, 768) << QRect(1113, 282, 205, 37) << QPoint(0, 47) << QSize(661, 490);
}

void TestContainerLayout::initial()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, container);
    QFETCH(QPoint, viewer);
    QFETCH(QSize, large);
    // For 1366x768 each value is its 1920 value times 11/14, truncated: 262→205.86→205,
    // 360→282.86→282, 842→661.57→661, 624→490.29→490.
    QCOMPARE(initialGeometry(screen.width(), screen.height()), container);
    // smallSize must match the size part of initialGeometry, so both are checked against the same
    // expected rectangle.
    QCOMPARE(smallSize(screen.width(), screen.height()), container.size());
    QCOMPARE(viewerPosition(screen.width(), screen.height()), viewer);
    QCOMPARE(largeSize(screen.width(), screen.height()), large);
}

void TestContainerLayout::expanded_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("available");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QRect>("container");
    QTest::addColumn<QPoint>("toolbar");

    // Right half: the panel grows left, its right edge 8 beyond the toolbar's.
    QTest::newRow("1920 right half") << QSize(1920, 1080) << 1080 << QPoint(1596, 360)
                                     << QRect(1024, 360, 842, 624) << QPoint(572, 0);
    // In the left half the panel's left edge sits 8 before the toolbar's: x 100 becomes 92 and the
    // toolbar lands at 8 inside.
    QTest::newRow("1920 left half") << QSize(1920, 1080) << 1080 << QPoint(100, 200)
                                    << QRect(92, 200, 842, 624) << QPoint(8, 0);
    // Centre exactly on the middle counts as the left half.
    QTest::newRow("1920 centre on the middle") << QSize(1920, 1080) << 1080 << QPoint(829, 100)
                                               << QRect(821, 100, 842, 624) << QPoint(8, 0);
    // The toolbar's centre is 830+131=961, past 960, so the right-half rule applies:
    // 830+262+8-842=258.
    QTest::newRow("1920 one right of the middle") << QSize(1920, 1080) << 1080 << QPoint(830, 100)
                                                  << QRect(258, 100, 842, 624) << QPoint(572, 0);
    // Near the bottom the panel is lifted onto the available height.
    QTest::newRow("1920 near the bottom") << QSize(1920, 1080) << 1040 << QPoint(1596, 700)
                                          << QRect(1596 + 262 + 8 - 842, 416, 842, 624) << QPoint(572, 0);
    // The bottom is 456+624=1080, equal to the available height, so y is kept; only a larger sum
    // lifts it, as 700+624>1040 gives y=1040-624=416 above.
    QTest::newRow("1920 exactly fits") << QSize(1920, 1080) << 1080 << QPoint(1596, 456)
                                       << QRect(1024, 456, 842, 624) << QPoint(572, 0);
    QTest::newRow("3840 right half") << QSize(3840, 2160) << 2160 << QPoint(3192, 720)
                                     << QRect(2048, 720, 1684, 1248) << QPoint(1144, 0);
    // The gap doubles to 16 (40-16=24), and 1000+1248=2248 exceeds 2100, so y becomes
    // 2100-1248=852.
    QTest::newRow("3840 left half") << QSize(3840, 2160) << 2100 << QPoint(40, 1000)
                                    << QRect(24, 852, 1684, 1248) << QPoint(16, 0);
    // At 1366x768 the initial place is already too low for the panel.
    QTest::newRow("1366 right half") << QSize(1366, 768) << 768 << QPoint(1113, 282)
                                     << QRect(663, 278, 661, 490) << QPoint(450, 0);
    // In the previous row 282+490=772 exceeds 768, so y=278, and x=1113+205+6-661=663 with a gap
    // of 8×11/14 cut to 6. Here 10+490 fits in 740, so y stays.
    QTest::newRow("1366 left half") << QSize(1366, 768) << 740 << QPoint(20, 10)
                                    << QRect(14, 10, 661, 490) << QPoint(6, 0);
}

void TestContainerLayout::expanded()
{
    QFETCH(QSize, screen);
    QFETCH(int, available);
    QFETCH(QPoint, from);
    QFETCH(QRect, container);
    QFETCH(QPoint, toolbar);
    // The usable height is passed apart from the screen height, which lets rows force the lift
    // with a value below the screen's.
    const Expanded got = expandedGeometry(from, available, screen.width(), screen.height());
    QCOMPARE(got.container, container);
    // toolbar.y is 0 in every row, even when the panel is lifted.
    QCOMPARE(got.toolbar, toolbar);
}

QTEST_APPLESS_MAIN(TestContainerLayout)
#include "tst_container_layout.moc"
