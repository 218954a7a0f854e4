// The toolbar's layout values and geometry rules as pure functions of the screen size.
#include "KToolbarData.h"

#include <QtTest>

using namespace KToolbarGeometry;

// The third argument is the available height, which here is the full 1080;
// dragKeepsTheToolbarOnScreen passes 1040 to test a smaller one.
static ToolbarParas hd() { return ToolbarParas::forScreen(1920, 1080, 1080); }

class TestToolbarGeometry : public QObject
{
    Q_OBJECT
private slots:
    void layoutValuesPerScreen_data();
    void layoutValuesPerScreen();
    void dropZones_data();
    void dropZones();
    void dragKeepsTheToolbarOnScreen_data();
    void dragKeepsTheToolbarOnScreen();
    void dockTargets();
    void menuAboveOrBelow_data();
    void menuAboveOrBelow();
    void offScreen_data();
    void offScreen();
    void alphaStaysWithinRange_data();
    void alphaStaysWithinRange();
    void styles();
};

void TestToolbarGeometry::layoutValuesPerScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("toolbar");
    QTest::addColumn<QSize>("ball");
    QTest::addColumn<QSize>("ribbon");
    QTest::addColumn<QList<int>>("spaces");
    QTest::addColumn<QPoint>("home");
    QTest::addColumn<int>("dockMargin");
    QTest::addColumn<QSize>("menu");
    // The toolbar width is the ball plus the ribbon (56 + 204 = 262). The home x leaves a right
    // margin: 1920 - 262 - 62 = 1596.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(262, 48) << QSize(56, 48) << QSize(204, 48)
                               << QList<int>{16, 16, 9, 9} << QPoint(1596, 360) << 28 << QSize(120, 192);
    // Every value doubles on a screen that is twice as large.
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QSize(524, 96) << QSize(112, 96) << QSize(408, 96)
                               << QList<int>{32, 32, 18, 18} << QPoint(3192, 720) << 56 << QSize(240, 384);
    // 768 / 1080 = 0.711; fontSize(14) = 9 + 2 = 11, so every size scales by 11 / 14.
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(205, 37) << QSize(44, 37) << QSize(160, 37)
                              << QList<int>{12, 12, 7, 7} << QPoint(1366 - 205 - 48, 282) << 22 << QSize(94, 150);
}

void TestToolbarGeometry::layoutValuesPerScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, toolbar);
    QFETCH(QSize, ball);
    QFETCH(QSize, ribbon);
    QFETCH(QList<int>, spaces);
    QFETCH(QPoint, home);
    QFETCH(int, dockMargin);
    QFETCH(QSize, menu);
    const ToolbarParas p = ToolbarParas::forScreen(screen.width(), screen.height(), screen.height());
    QCOMPARE(p.sizeToolbar, toolbar);
    QCOMPARE(p.sizeToolBall, ball);
    QCOMPARE(p.sizeRibbon, ribbon);
    // The four spacings are compared as one list, so a mismatch shows all of them together.
    QCOMPARE((QList<int>{p.nSpacing1, p.nSpacing2, p.nSpacing3, p.nSpacing4}), spaces);
    QCOMPARE(p.pointHome, home);
    QCOMPARE(p.nDockMargin, dockMargin);
    QCOMPARE(p.nScreenWidth, screen.width());
    QCOMPARE(MoremenuParas::forScreen(screen.width(), screen.height()).sizeMenu, menu);
}

void TestToolbarGeometry::dropZones_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("left");
    // Both thresholds are inclusive: x >= 1630 docks right and x <= 130 docks left, as the pairs
    // 1630/1629 and 130/131 show.
    QTest::newRow("right threshold") << 1630 << true << false;
    QTest::newRow("just short of right") << 1629 << false << false;
    QTest::newRow("off the right edge") << 1900 << true << false;
    QTest::newRow("left threshold") << 130 << false << true;
    QTest::newRow("just past left") << 131 << false << false;
    QTest::newRow("at zero") << 0 << false << true;
    QTest::newRow("middle") << 900 << false << false;
}

void TestToolbarGeometry::dropZones()
{
    QFETCH(int, x);
    QFETCH(bool, right);
    QFETCH(bool, left);
    QCOMPARE(dropDocksRight(hd(), x), right);
    QCOMPARE(dropDocksLeft(hd(), x), left);
}

void TestToolbarGeometry::dragKeepsTheToolbarOnScreen_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<bool>("ribbonHidden");
    QTest::addColumn<int>("available");
    QTest::addColumn<QPoint>("expected");
    // In a free move the corner follows the pointer step: (500 + 30, 400 - 20) = (530, 380).
    QTest::newRow("free move") << QPoint(500, 400) << QPoint(30, -20) << false << 1080 << QPoint(530, 380);
    QTest::newRow("not left of the screen") << QPoint(10, 400) << QPoint(-50, 0) << false << 1080 << QPoint(0, 400);
    QTest::newRow("not above the screen") << QPoint(500, 10) << QPoint(0, -50) << false << 1080 << QPoint(500, 0);
    // With the ribbon showing, the whole toolbar must fit, so x stops at 1920 - 262 = 1658.
    QTest::newRow("whole toolbar stays in") << QPoint(1600, 400) << QPoint(200, 0) << false << 1080 << QPoint(1658, 400);
    // With the ribbon hidden, only the ball must fit, so x may go up to 1920 - 56 = 1864.
    QTest::newRow("ball alone stays in") << QPoint(1800, 400) << QPoint(200, 0) << true << 1080 << QPoint(1864, 400);
    // The bottom limit comes from the available height, not the screen height: 1040 - 48 = 992.
    QTest::newRow("not below the available height") << QPoint(500, 1000) << QPoint(0, 100) << false << 1040 << QPoint(500, 992);
}

void TestToolbarGeometry::dragKeepsTheToolbarOnScreen()
{
    QFETCH(QPoint, corner);
    QFETCH(QPoint, step);
    QFETCH(bool, ribbonHidden);
    QFETCH(int, available);
    QFETCH(QPoint, expected);
    const ToolbarParas p = ToolbarParas::forScreen(1920, 1080, available);
    // Each row moves the pointer by step from this fixed last point.
    const QPoint last(700, 700);
    QCOMPARE(dragTarget(p, corner, last + step, last, ribbonHidden, 48), expected);
}

void TestToolbarGeometry::dockTargets()
{
    // Docking right leaves only the ball on screen (1920 - 56 = 1864) and keeps y and the full
    // toolbar size. Docking left puts x at 0.
    QCOMPARE(dockTarget(hd(), QPoint(1700, 300), false), QRect(1864, 300, 262, 48));
    QCOMPARE(dockTarget(hd(), QPoint(60, 300), true), QRect(0, 300, 262, 48));
    const ToolbarParas big = ToolbarParas::forScreen(3840, 2160, 2160);
    // On the 3840 screen the ball is 112 wide, so x is 3840 - 112 = 3728.
    QCOMPARE(dockTarget(big, QPoint(3500, 10), false), QRect(3840 - 112, 10, 524, 96));
}

void TestToolbarGeometry::menuAboveOrBelow_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("menu");
    // Below while g.y <= 1080 - 48 - 192 - 12 = 828.
    QTest::newRow("below") << QPoint(1596, 360) << QPoint(1596 + 262 - 120, 360 + 48 + 12);
    QTest::newRow("last place below") << QPoint(1000, 828) << QPoint(1142, 888);
    // Once there is no room below, the menu goes above the corner with the same gap: 829 - 192 -
    // 12 = 625.
    QTest::newRow("above") << QPoint(1000, 829) << QPoint(1142, 829 - 192 - 12);
}

void TestToolbarGeometry::menuAboveOrBelow()
{
    QFETCH(QPoint, corner);
    QFETCH(QPoint, menu);
    QCOMPARE(menuPosition(hd(), MoremenuParas::forScreen(1920, 1080), corner), menu);
}

void TestToolbarGeometry::offScreen_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("off");
    // A toolbar docked left (x 0) or touching the top edge counts as off screen, but one docked
    // right with its ball showing does not.
    QTest::newRow("home") << QPoint(1596, 360) << false;
    QTest::newRow("docked left") << QPoint(0, 360) << true;
    QTest::newRow("top edge") << QPoint(800, 0) << true;
    QTest::newRow("past right") << QPoint(1920, 300) << true;
    QTest::newRow("past bottom") << QPoint(800, 1080) << true;
    QTest::newRow("docked right, ball showing") << QPoint(1864, 300) << false;
}

void TestToolbarGeometry::offScreen()
{
    QFETCH(QPoint, corner);
    QFETCH(bool, off);
    QCOMPARE(isOffScreen(hd(), corner), off);
}

void TestToolbarGeometry::alphaStaysWithinRange_data()
{
    QTest::addColumn<qint64>("transparent");
    QTest::addColumn<int>("ribbon");
    QTest::addColumn<int>("ball");
    // The ribbon alpha is transparent * 255 / 100, truncated: 20 gives 51 and 90 gives 229. The
    // ball alpha uses transparent + 10: 30 * 255 / 100 = 76, and 10 gives 25.
    QTest::newRow("20") << qint64(20) << 51 << 76;
    QTest::newRow("0") << qint64(0) << 0 << 25;
    QTest::newRow("90") << qint64(90) << 229 << 255;
    QTest::newRow("100 keeps the ball at 255") << qint64(100) << 255 << 255;
    // Values far above 100 are clamped to 255, and negative values are clamped to 0 for both
    // alphas.
    QTest::newRow("far too large") << qint64(4294967295LL) << 255 << 255;
    QTest::newRow("negative") << qint64(-50) << 0 << 0;
}

void TestToolbarGeometry::alphaStaysWithinRange()
{
    QFETCH(qint64, transparent);
    QFETCH(int, ribbon);
    QFETCH(int, ball);
    QCOMPARE(ribbonAlpha(transparent), ribbon);
    QCOMPARE(ballAlpha(transparent), ball);
}

void TestToolbarGeometry::styles()
{
    // "ff2196f3" gives rgb 33, 150, 243. The ball alpha for "35" is 45 * 255 / 100 = 114. With
    // false only the left corners are rounded; with true all four are.
    QCOMPARE(ballStyle("ff2196f3", "35", 4, false),
             QString("background-color:rgb(33,150,243,114); border-top-left-radius:4px; border-bottom-left-radius:4px"));
    QCOMPARE(ballStyle("ff2196f3", "35", 4, true), QString("background-color:rgb(33,150,243,114); border-radius:4px;"));
    // The ribbon reads the same rgb from the six-digit text, takes its alpha as 35 * 255 / 100 =
    // 89, and rounds only its right corners.
    QCOMPARE(ribbonStyle("2196f3", "35", 4),
             QString("background-color:rgb(33,150,243,89); border-top-right-radius:4px; border-bottom-right-radius:4px"));
    // Texts that are no numbers read as 0: black, and a see-through ribbon.
    QCOMPARE(ribbonStyle("zz", "lots", 4),
             QString("background-color:rgb(0,0,0,0); border-top-right-radius:4px; border-bottom-right-radius:4px"));
    // Whatever the file holds, the alpha stays a colour component.
    QCOMPARE(ballStyle("ff000000", "100", 4, true), QString("background-color:rgb(0,0,0,255); border-radius:4px;"));
    // A transparency text of 4000 still clamps the alpha to 255.
    QCOMPARE(ribbonStyle("ff000000", "4000", 4),
             QString("background-color:rgb(0,0,0,255); border-top-right-radius:4px; border-bottom-right-radius:4px"));
}

QTEST_MAIN(TestToolbarGeometry)
#include "tst_toolbar_geometry.moc"
