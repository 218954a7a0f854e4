// The toolbar widget in a container window on a 1920x1080 virtual display.
#include "KMenu.h"
#include "KUISystemTray.h"
#include "ToolbarFixture.h"
#include "TopicSettings.h"

#include <testkit/RepaintCheck.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <tw/process.h>
#include <testkit/Waits.h>

// Qt Test case for KToolbar, which runs inside the ToolbarFixture container. Each test builds its
// own fixture, and init and cleanup run around every test to reset the state the tests share: the
// settings file, the process root and the tick source.
class TestToolbar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startLayout();
    void topicInTheStyles_data();
    void topicInTheStyles();
    void clickAndDragOnAButton();
    void firstMoveOfEachDragClosesTheViewer();
    void dropsDock_data();
    void dropsDock();
    void dropInTheMiddleBringsTheRibbonBack();
    void dragStaysOnScreen();
    void ballClickTogglesOnlyWhenDocked();
    void moreMenuPlaceAndItems();
    void trayBringsTheToolbarHome();
    void displayAndAnnounce();
    void staysOnTop();
    void staysOnTopKeepsTheWindowUp();
    void staysOnTopWaitsForTheBootProgram_data();
    void staysOnTopWaitsForTheBootProgram();
    void autoDockHappensOnce();
    void noContextMenu();

private:
    void writeTopic(const QByteArray &json);
    // A temporary directory used as the process root. A test may write fake process entries into
    // it. It lives as long as the test object, so entries persist across rows unless they are
    // removed.
    QTemporaryDir m_proc;
};

void TestToolbar::init()
{
    // Without the settings file the toolbar starts with the default topic, which is the "no file"
    // row of topicInTheStyles.
    QFile::remove(TopicSettings::settingsFilePath());
    tw::process::setProcRoot(m_proc.path().toStdString());   // no boot program unless a test adds one
    // Passing nullptr restores the normal tick source, so a lambda installed by one test cannot
    // leak into the next.
    tw::setTickCountSource(nullptr);
}

void TestToolbar::cleanup()
{
    // Undoes what init set, so no test-specific root or clock survives past the test.
    tw::process::setProcRoot("");
    tw::setTickCountSource(nullptr);
}

void TestToolbar::writeTopic(const QByteArray &json)
{
    // The parent directory is created first because QFile::open does not create missing
    // directories.
    QDir().mkpath(QFileInfo(TopicSettings::settingsFilePath()).absolutePath());
    QFile f(TopicSettings::settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // QFile's destructor closes the file at the end of this scope, so the content is on disk
    // before the fixture reads it.
    f.write(json);
}

void TestToolbar::startLayout()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    // Width 262 is 56 for the ball plus 204 for the ribbon plus 2. The right edge is at 1858.
    QCOMPARE(f.container->geometry(), QRect(1596, 360, 262, 48));
    QCOMPARE(f.toolbar->objectName(), QString("KToolbar"));
    QCOMPARE(f.toolbar->geometry(), QRect(0, 0, 262, 48));
    // 56 + 204 leave 2 pixels of the 262, shared by the stretches on both sides.
    QCOMPARE(f.child("QWidget_toolBall")->geometry(), QRect(1, 0, 56, 48));
    QCOMPARE(f.child("QWidget_ribbon")->geometry(), QRect(57, 0, 204, 48));
    // The mover fills the ribbon at its origin. Docking later slides it to x -204, its full width,
    // which takes it out of view.
    QCOMPARE(f.child("QWidget_ribbonMover")->geometry(), QRect(0, 0, 204, 48));
    // Ribbon spaces 16, 16, 9, 9 around 72 + 56 + 28.
    QCOMPARE(f.child("QPushButton_announce")->geometry(), QRect(16, 0, 72, 48));
    // The spaces and buttons ask for 206 pixels of the 204: the layout takes them from the gaps.
    QVERIFY(f.child("QPushButton_lookup")->x() > 16 + 72);
    QCOMPARE(f.child("QPushButton_lookup")->size(), QSize(56, 48));
    // The more button comes after lookup even though the layout squeezes the gaps.
    QVERIFY(f.child("QPushButton_more")->x() > f.child("QPushButton_lookup")->geometry().right());
    // The more button is only 28x28 although the ribbon is 48 tall.
    QCOMPARE(f.child("QPushButton_more")->size(), QSize(28, 28));
    auto *ball = qobject_cast<QPushButton *>(f.child("QPushButton_toolBall"));
    QCOMPARE(ball->iconSize(), QSize(28, 28));
    QVERIFY(!ball->icon().isNull());
    QCOMPARE(qobject_cast<QLabel *>(f.child("QLabel_announceText"))->text(), QString("留作业"));
    QCOMPARE(qobject_cast<QLabel *>(f.child("QLabel_lookupText"))->text(), QString("查看"));
    QCOMPARE(qobject_cast<QLabel *>(f.child("QLabel_lookupText"))->styleSheet(),
             QString("QLabel#QLabel_lookupText{color:#ffffffff; font-size:16px; font-family:微软雅黑;}"));
    QCOMPARE(qobject_cast<QLabel *>(f.child("QLabel_announceIcon"))->pixmap(Qt::ReturnByValue).size(), QSize(20, 20));
    QCOMPARE(qobject_cast<QLabel *>(f.child("QLabel_more"))->pixmap(Qt::ReturnByValue).size(), QSize(14, 14));
    QVERIFY(f.toolbar->isVisible());
    // The stay-on-top timer runs from the start with a 10 s period. The auto-hide timer fires
    // once, after 300000 ms, which is 5 minutes.
    QVERIFY(f.toolbar->windowTopTimer()->isActive());
    QCOMPARE(f.toolbar->windowTopTimer()->interval(), 10000);
    QVERIFY(f.toolbar->autoHideTimer()->isSingleShot());
    QCOMPARE(f.toolbar->autoHideTimer()->interval(), 300000);
    // The menu size is four items of 120x48.
    QCOMPARE(f.toolbar->moremenu()->size(), QSize(120, 192));
    QVERIFY(f.toolbar->systemTray());
}

void TestToolbar::topicInTheStyles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("ribbonAlpha");
    QTest::addColumn<int>("ballAlpha");
    // Transparency is a percentage turned into alpha: 20 gives 51 (255 × 0.2) and 35 gives 89 (255
    // × 0.35 = 89.25). The ball gets 25 more, giving 76 and 114, capped at 255. A colour channel
    // missing from the file counts as 0. 100 puts the ribbon at 255 and the ball at 280, which
    // caps to 255. 900 clamps both to 255.
    QTest::newRow("no file: black, 20") << QByteArray() << QColor(0, 0, 0) << 51 << 76;
    QTest::newRow("blue, 35") << QByteArray(R"({"Topic":{"TopicColor_Red":"33","TopicColor_Green":"150","TopicColor_Blue":"243","TopicTransparent":"35"}})")
                              << QColor(33, 150, 243) << 89 << 114;
    QTest::newRow("100: the ball stays at 255") << QByteArray(R"({"Topic":{"TopicColor_Red":"255","TopicTransparent":"100"}})")
                                                << QColor(255, 0, 0) << 255 << 255;
    QTest::newRow("out of range: clamped") << QByteArray(R"({"Topic":{"TopicColor_Green":"255","TopicTransparent":"900"}})")
                                           << QColor(0, 255, 0) << 255 << 255;
}

void TestToolbar::topicInTheStyles()
{
    QFETCH(QByteArray, file);
    QFETCH(QColor, colour);
    QFETCH(int, ribbonAlpha);
    QFETCH(int, ballAlpha);
    if (!file.isEmpty())
        writeTopic(file);
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    const QString rgb = QString("rgb(%1,%2,%3,").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    QCOMPARE(f.child("QWidget_ribbonMover")->styleSheet(),
             QString("background-color:%1%2); border-top-right-radius:4px; border-bottom-right-radius:4px").arg(rgb).arg(ribbonAlpha));
    QCOMPARE(f.child("QWidget_toolBall")->styleSheet(),
             QString("background-color:%1%2); border-top-left-radius:4px; border-bottom-left-radius:4px").arg(rgb).arg(ballAlpha));
    // What is painted carries the colour and the alpha (no compositor here: grab the widgets).
    const QImage shot = f.container->grab().toImage();
    // Pixels are sampled inside each widget: the ball at x 4 (1 + 3) and mid-height, the ribbon at
    // x 61 (57 + 4) and row 3. A small tolerance allows for the grab not reproducing alpha
    // exactly.
    const QColor b = shot.pixelColor(1 + 3, 24);
    const QColor r = shot.pixelColor(57 + 4, 3);
    QVERIFY2(qAbs(r.alpha() - ribbonAlpha) <= 2, qPrintable(QString::number(r.alpha())));
    QVERIFY2(qAbs(b.alpha() - ballAlpha) <= 3, qPrintable(QString::number(b.alpha())));
    // The RGB value is compared only when the pixel is opaque.
    if (ribbonAlpha == 255)
        QCOMPARE(r.rgb(), colour.rgb());
    QVERIFY_REPAINTED(f.container.get());
}

void TestToolbar::clickAndDragOnAButton()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy lookup(f.toolbar, &KToolbar::sigLookup);
    QWidget *view = f.child("QPushButton_lookup");

    f.click(view);
    QCOMPARE(lookup.count(), 1);
    // A plain click emits sigLookup(true, true) and leaves the window where it was.
    QCOMPARE(lookup.at(0), (QList<QVariant>{true, true}));
    QCOMPARE(f.container->pos(), QPoint(1596, 360));

    lookup.clear();
    // Drag offsets are successive steps: (-200, 40) then (-100, 0) sum to (-300, 40), so 1596 -
    // 300 = 1296 and 360 + 40 = 400.
    f.drag(view, {QPoint(-200, 40), QPoint(-100, 0)});
    // No click, only the close request of the first move; the window followed the cursor.
    QCOMPARE(lookup.count(), 1);
    QCOMPARE(lookup.at(0), (QList<QVariant>{false, false}));
    QCOMPARE(f.container->pos(), QPoint(1296, 400));
    // The button is not left pressed once the drag ends.
    QVERIFY(!static_cast<QPushButton *>(view)->isDown());
    QVERIFY_REPAINTED(f.container.get());
}

void TestToolbar::firstMoveOfEachDragClosesTheViewer()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy lookup(f.toolbar, &KToolbar::sigLookup);
    QSignalSpy distance(f.toolbar, &KToolbar::sigToolbarDistance);
    // Marks the viewer open. The first move of the drag folds it and emits sigLookup once, and all
    // three moves emit sigToolbarDistance, the first with (-10, 0).
    f.toolbar->setLookupUnfold();
    f.drag(f.child("QPushButton_announce"), {QPoint(-10, 0), QPoint(-10, 0), QPoint(-10, 0)});
    QCOMPARE(lookup.count(), 1);
    QVERIFY(f.toolbar->isLookupFolded());
    QCOMPARE(distance.count(), 3);
    QCOMPARE(distance.at(0), (QList<QVariant>{-10, 0}));
    // The viewer is already folded, yet this second drag on the toolbar itself emits sigLookup
    // again, so every drag's first move emits, whatever the viewer's state.
    f.drag(f.toolbar, {QPoint(-10, 0), QPoint(-10, 0)});
    QCOMPARE(lookup.count(), 2);
}

void TestToolbar::dropsDock_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("endX");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("left");
    // The drop position is 1596 + dx.
    QTest::newRow("right threshold 1630") << 34 << 1864 << true << false;
    QTest::newRow("short of the right zone") << 33 << 1629 << false << false;
    QTest::newRow("left threshold 130") << -1466 << 0 << false << true;
    QTest::newRow("short of the left zone") << -1465 << 131 << false << false;
}

void TestToolbar::dropsDock()
{
    QFETCH(int, dx);
    QFETCH(int, endX);
    QFETCH(bool, right);
    QFETCH(bool, left);
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    f.drag(f.child("QWidget_toolBall"), {QPoint(dx, 0)});
    QCOMPARE(f.toolbar->isDockedRight(), right);
    QCOMPARE(f.toolbar->isDockedLeft(), left);
    QCOMPARE(f.toolbar->isRibbonHidden(), right || left);
    // Docking is animated, so the position is polled instead of read at once.
    TW_TRY_COMPARE(f.container->x(), endX, 8000);
    TW_TRY_VERIFY(!f.toolbar->isDocking(), 5000);
    QCOMPARE(f.container->y(), 360);
    if (right || left) {
        // Docked: the ball alone is rounded on all corners once the ribbon has slid away.
        TW_TRY_VERIFY(f.child("QWidget_toolBall")->styleSheet().endsWith("border-radius:4px;"), 5000);
        QCOMPARE(f.child("QWidget_ribbonMover")->x(), -204);
    }
    QVERIFY_REPAINTED(f.container.get());
}

void TestToolbar::dropInTheMiddleBringsTheRibbonBack()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    // 1596 + 100 = 1696 is past 1630, so the toolbar docks right. Dragging from 1864 by -900 then
    // lands at 964, in the middle, which undocks it and slides the ribbon back to 0.
    f.drag(f.child("QWidget_toolBall"), {QPoint(100, 0)});
    TW_TRY_COMPARE(f.container->x(), 1864, 8000);
    TW_TRY_VERIFY(!f.toolbar->isRibbonAnimating(), 5000);
    f.drag(f.child("QPushButton_toolBall"), {QPoint(-900, 0)});
    QCOMPARE(f.container->x(), 964);
    QVERIFY(!f.toolbar->isDockedRight());
    QVERIFY(!f.toolbar->isRibbonHidden());
    TW_TRY_COMPARE(f.child("QWidget_ribbonMover")->x(), 0, 5000);
}

void TestToolbar::dragStaysOnScreen()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy distance(f.toolbar, &KToolbar::sigToolbarDistance);
    // Ribbon shown: the whole toolbar stays in; past the top and left it stops at 0.
    f.toolbar->setProperty("dummy", 0);
    // Events are sent directly. The window follows ToolbarFixture::cursor, since the event
    // position stays (5, 5) throughout.
    ToolbarFixture::send(f.toolbar, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    ToolbarFixture::cursor = QPoint(2500, -300);
    ToolbarFixture::send(f.toolbar, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    // x clamps to 1920 - 262 = 1658 so the whole toolbar fits, and y clamps to 0.
    QCOMPARE(f.container->pos(), QPoint(1658, 0));
    ToolbarFixture::cursor += QPoint(-4000, 8000);
    ToolbarFixture::send(f.toolbar, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    QCOMPARE(f.container->pos(), QPoint(0, 1080 - 48));
    ToolbarFixture::send(f.toolbar, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
    // One distance signal per move. Press and release emit none.
    QCOMPARE(distance.count(), 2);
}

void TestToolbar::ballClickTogglesOnlyWhenDocked()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QWidget *ball = f.child("QPushButton_toolBall");
    // While the toolbar is undocked, a ball click neither moves it nor hides the ribbon.
    f.click(ball);
    QCOMPARE(f.container->pos(), QPoint(1596, 360));
    QVERIFY(!f.toolbar->isRibbonHidden());

    f.drag(ball, {QPoint(200, 0)});
    TW_TRY_COMPARE(f.container->x(), 1864, 8000);
    TW_TRY_VERIFY(!f.toolbar->isDocking() && !f.toolbar->isRibbonAnimating(), 5000);
    // Docked right: a click brings the whole toolbar in and shows the ribbon.
    f.click(ball);
    // From docked right the container moves to 1658, so all 262 pixels fit on the 1920-wide
    // display.
    QCOMPARE(f.container->x(), 1920 - 262);
    QVERIFY(!f.toolbar->isRibbonHidden());
    TW_TRY_VERIFY(!f.toolbar->isRibbonAnimating(), 5000);
    QVERIFY_REPAINTED(f.container.get());
    // And the next one slides it away and docks again.
    f.click(ball);
    // The ribbon is hidden at once, and the container then animates back to 1864.
    QVERIFY(f.toolbar->isRibbonHidden());
    TW_TRY_COMPARE(f.container->x(), 1864, 8000);
    TW_TRY_VERIFY(!f.toolbar->isDocking() && !f.toolbar->isRibbonAnimating(), 5000);
    QVERIFY_REPAINTED(f.container.get());
}

void TestToolbar::moreMenuPlaceAndItems()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy items(f.toolbar, &KToolbar::sigMoremenuItemClicked);
    KMenu *menu = f.toolbar->moremenu();
    f.click(f.child("QPushButton_more"));
    QVERIFY(menu->isVisible());
    // The menu is right-aligned with the toolbar, 12 pixels below it: x = 1596 + 262 - 120 = 1738
    // and y = 360 + 48 + 12 = 420.
    QCOMPARE(menu->geometry(), QRect(1596 + 262 - 120, 360 + 48 + 12, 120, 192));
    QVERIFY_REPAINTED(menu);
    QVERIFY_REPAINTED(f.container.get());
    QTest::mouseClick(menu->findChild<QPushButton *>("guide"), Qt::LeftButton);
    QCOMPARE(items.count(), 1);
    QCOMPARE(items.at(0).at(0).toString(), QString("guide"));
    // Choosing an item closes the menu. "guide" leaves the toolbar shown, while "minimize" below
    // hides it and stops the top timer.
    QVERIFY(!menu->isVisible());
    QVERIFY(f.container->isVisible());

    // Low on the screen the menu opens above the toolbar.
    f.container->move(1000, 900);
    f.click(f.child("QPushButton_more"));
    // Below, the menu would reach 900 + 48 + 12 + 192 = 1152, past 1080, so it opens at 900 - 192
    // - 12 = 696.
    QCOMPARE(menu->pos(), QPoint(1000 + 262 - 120, 900 - 192 - 12));
    QTest::mouseClick(menu->findChild<QPushButton *>("minimize"), Qt::LeftButton);
    QCOMPARE(items.at(1).at(0).toString(), QString("minimize"));
    QVERIFY(!f.container->isVisible());
    QVERIFY(!f.toolbar->windowTopTimer()->isActive());
}

void TestToolbar::trayBringsTheToolbarHome()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy tray(f.toolbar, &KToolbar::sigTrayClicked);
    // Docked left counts as off the screen.
    f.drag(f.child("QWidget_toolBall"), {QPoint(-1590, 0)});
    TW_TRY_COMPARE(f.container->x(), 0, 8000);
    TW_TRY_VERIFY(!f.toolbar->isDocking(), 5000);
    f.toolbar->setDisplay(false);
    // The tray click emits sigTrayClicked, puts the toolbar back at its start place, shows it and
    // restarts the top timer.
    f.toolbar->systemTray()->sltOnSystemTrayIconClicked(QSystemTrayIcon::Trigger);
    QCOMPARE(tray.count(), 1);
    QCOMPARE(f.container->pos(), QPoint(1596, 360));
    QVERIFY(f.container->isVisible());
    QVERIFY(f.toolbar->windowTopTimer()->isActive());
    // On the screen it stays where it is.
    f.container->move(700, 500);
    f.toolbar->systemTray()->sltOnSystemTrayIconClicked(QSystemTrayIcon::Trigger);
    QCOMPARE(f.container->pos(), QPoint(700, 500));
    QCOMPARE(tray.count(), 2);
}

void TestToolbar::displayAndAnnounce()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy announce(f.toolbar, &KToolbar::sigAnnounceClicked);
    // The announce click hides the container and stops the top timer. setDisplay(true) undoes
    // both.
    f.click(f.child("QPushButton_announce"));
    QCOMPARE(announce.count(), 1);
    QVERIFY(!f.container->isVisible());
    QVERIFY(!f.toolbar->windowTopTimer()->isActive());
    f.toolbar->setDisplay(true);
    QVERIFY(f.container->isVisible());
    QVERIFY(f.toolbar->isVisible());
    QVERIFY(f.toolbar->windowTopTimer()->isActive());
}

// A frameless window spanning 1500..2000 by 300..500, which covers the probe point (1600, 380)
// inside the toolbar's 1596..1858 by 360..408. The caller owns it.
static QWidget *coveringWindow()
{
    auto *w = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    w->setGeometry(1500, 300, 500, 200);
    w->setStyleSheet("background:#336699;");
    w->show();
    return w;
}

static bool toolbarOnTop(ToolbarFixture &f)
{
    return QApplication::topLevelAt(QPoint(1600, 380)) == f.container.get();
}

void TestToolbar::staysOnTop()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    std::unique_ptr<QWidget> other(coveringWindow());
    QVERIFY(QTest::qWaitForWindowExposed(other.get(), tw::testkit::scaledMs(5000)));
    // The new window starts above the toolbar.
    TW_TRY_VERIFY(QApplication::topLevelAt(QPoint(1600, 380)) == other.get(), 5000);

    // While the file viewer is open the window is left where it is.
    f.toolbar->setLookupUnfold();
    // A 50 ms period over a 300 ms wait gives about six ticks, none of which raises the toolbar
    // while the viewer is open.
    f.toolbar->windowTopTimer()->setInterval(50);
    QTest::qWait(300);
    QCOMPARE(QApplication::topLevelAt(QPoint(1600, 380)), other.get());

    f.toolbar->setLookupFold();
    TW_TRY_VERIFY(toolbarOnTop(f), 5000);
    // Raising sets WindowStaysOnTopHint and keeps the Tool flag.
    QVERIFY(f.container->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.container->windowFlags() & Qt::Tool);
}

// The flags the timer gives the window change its native window in place: it is never hidden
// or replaced, so a touch at that moment reaches the toolbar, and the window id others hold
// stays good.
void TestToolbar::staysOnTopKeepsTheWindowUp()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QWindow *native = f.container->windowHandle();
    QVERIFY(native);
    const WId id = native->winId();
    // The hint is absent before the first tick, so it comes from the timer and not from
    // construction.
    QVERIFY(!(f.container->windowFlags() & Qt::WindowStaysOnTopHint));
    QSignalSpy visible(native, &QWindow::visibleChanged);
    QSignalSpy ticks(f.toolbar->windowTopTimer(), &QTimer::timeout);
    f.toolbar->windowTopTimer()->setInterval(50);
    // At least three ticks, so applying the flags again on later ticks is covered too.
    TW_TRY_VERIFY(ticks.count() >= 3, 5000);
    QVERIFY(f.container->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(native->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.container->windowHandle(), native);
    QCOMPARE(native->winId(), id);
    QCOMPARE(visible.count(), 0);
    QVERIFY(f.container->isVisible());
}

void TestToolbar::staysOnTopWaitsForTheBootProgram_data()
{
    QTest::addColumn<QString>("process");
    QTest::addColumn<qint64>("elapsedSeconds");
    QTest::addColumn<bool>("raised");
    // The boot program's name is matched regardless of letter case, but only the whole name: a
    // longer name does not count. While it runs, raising waits until 1200 s have passed on the
    // tick clock, and 1200 itself raises.
    QTest::newRow("boot program early") << "VeskComputerBoot" << qint64(1000) << false;
    QTest::newRow("any letter case") << "VESKCOMPUTERBOOT" << qint64(0) << false;
    QTest::newRow("boot program after 1200 s") << "VeskComputerBoot" << qint64(1200) << true;
    QTest::newRow("other program early") << "VeskComputerBootX" << qint64(10) << true;
}

void TestToolbar::staysOnTopWaitsForTheBootProgram()
{
    QFETCH(QString, process);
    QFETCH(qint64, elapsedSeconds);
    QFETCH(bool, raised);
    // A fake process entry under the root set in init: directory 4242 holding a status file whose
    // Name line carries the row's process name.
    QDir(m_proc.path()).mkpath("4242");
    QFile status(m_proc.path() + "/4242/status");
    QVERIFY(status.open(QIODevice::WriteOnly));
    status.write("Name:\t" + process.toUtf8() + "\nState:\tS (sleeping)\n");
    status.close();

    // A monotonic clock the test drives: the wall clock plays no part.
    static qint64 now;
    now = 5000000;
    tw::setTickCountSource([]() { return now; });
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    std::unique_ptr<QWidget> other(coveringWindow());
    QVERIFY(QTest::qWaitForWindowExposed(other.get(), tw::testkit::scaledMs(5000)));
    // With the clock still at its start value, the toolbar stays under the covering window.
    TW_TRY_VERIFY(!toolbarOnTop(f), 5000);
    // Seconds are turned into the milliseconds the tick source returns.
    now += elapsedSeconds * 1000;
    f.toolbar->windowTopTimer()->setInterval(50);
    if (raised) {
        TW_TRY_VERIFY(toolbarOnTop(f), 5000);
    } else {
        QTest::qWait(300);
        QVERIFY(!toolbarOnTop(f));
    }
    // The temporary root outlives each row, so the entry is removed to keep it out of the next
    // row.
    QFile::remove(m_proc.path() + "/4242/status");
}

void TestToolbar::autoDockHappensOnce()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy lookup(f.toolbar, &KToolbar::sigLookup);
    // Starting with 100 ms stands in for the 5-minute wait. On expiry the ribbon hides and the
    // toolbar docks right.
    f.toolbar->autoHideTimer()->start(100);
    TW_TRY_VERIFY(f.toolbar->isRibbonHidden(), 5000);
    TW_TRY_COMPARE(f.container->x(), 1864, 8000);
    // The timer is not restarted after firing.
    QCOMPARE(lookup.count(), 1);   // the ribbon sliding away closes the file viewer
    QVERIFY(!f.toolbar->autoHideTimer()->isActive());
    // Brought back by hand, it stays.
    f.container->move(1000, 360);
    // 400 ms is well past the 100 ms period, so a second run would have moved the toolbar by then.
    QTest::qWait(400);
    QCOMPARE(f.container->x(), 1000);
}

void TestToolbar::noContextMenu()
{
    ToolbarFixture f;
    // The event is sent as ignored. It is accepted afterwards only if the toolbar's handler takes
    // it, which means no context menu is shown.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(1601, 365));
    e.ignore();
    QApplication::sendEvent(f.toolbar, &e);
    QVERIFY(e.isAccepted());
}

QTEST_MAIN(TestToolbar)
#include "tst_gui_toolbar.moc"
