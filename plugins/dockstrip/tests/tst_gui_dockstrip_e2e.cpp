// The whole program: Corvane with the real Notedeck and Dockstrip and stand-ins for the other UI
// plug-ins, started on the 1920x1080 virtual display. The screen shows the toolbar; the
// more-menu's "关闭" ends the program with code 0.
#include <QtTest>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <testkit/ProcessOwner.h>
#include <testkit/RepaintCheck.h>
#include <testkit/ScreenProbe.h>
#include <testkit/Waits.h>

using tw::testkit::countChanged;
using tw::testkit::countNear;
using tw::testkit::screenshot;

namespace {
const QString kDir = QStringLiteral(DS_E2E_DIR);

// The generator gives each picture a flat colour of its own; its corner shows it.
QColor pictureColour(const QString &relative)
{
    const QImage img(kDir + "/" + relative);
    return img.isNull() ? QColor() : img.pixelColor(0, 0);
}

bool xdotool(const QStringList &args)
{
    return QProcess::execute("xdotool", args) == 0;
}
} // namespace

class TestDockstripEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsTheToolbarAndCloseEndsTheProgram();
};

void TestDockstripEndToEnd::screenShowsTheToolbarAndCloseEndsTheProgram()
{
    const QRect toolbar(1596, 360, 262, 48);
    const QColor ball = pictureColour("resources/images3840_2160/ToolBar/hid_appIcon.png");
    const QColor view = pictureColour("resources/images3840_2160/ToolBar/hid_toolbar_lookup.png");
    QVERIFY(ball.isValid() && view.isValid());
    QCOMPARE(countNear(screenshot(), toolbar, ball), 0);

    QProcess corvane;
    // Ends Corvane and what it started however the test ends.
    tw::testkit::ProcessOwner owner;
    owner.own(&corvane);
    corvane.setProgram(kDir + "/Corvane");
    corvane.setWorkingDirectory(kDir);
    corvane.setProcessChannelMode(QProcess::ForwardedChannels);
    corvane.start();
    QVERIFY(corvane.waitForStarted(tw::testkit::scaledMs(5000)));

    // The ball icon (28 x 28 around the ball's centre) and the view icon show at home.
    TW_TRY_VERIFY_WATCHING(countNear(screenshot(), toolbar, ball) > 200, tw::testkit::Watch(corvane, "Corvane"), 15000);
    const QImage shot = screenshot();
    QVERIFY(countNear(shot, QRect(1596 + 1 + 28 - 14, 360 + 24 - 14, 28, 28), ball) > 200);
    QVERIFY(countNear(shot, toolbar, view) > 100);
    // White text ("留作业", "查看") on the ribbon.
    QVERIFY(countNear(shot, QRect(1596 + 57, 360, 204, 48), Qt::white, 40) > 20);
    QVERIFY_REPAINTED_AT(toolbar);

    // More button, then the fourth item "关闭" of the menu that opens below the toolbar.
    // The menu (120 wide, four items of 48) covers the black screen under the toolbar's right end.
    const QRect menu(1596 + 262 - 120, 360 + 48 + 12, 120, 4 * 48);
    const QImage closed = screenshot();
    QVERIFY(xdotool({"mousemove", "1834", "384", "click", "1"}));
    TW_TRY_VERIFY(countChanged(closed, screenshot(), menu) > menu.width() * menu.height() / 2, 10000);
    QVERIFY_REPAINTED_AT(menu);
    QVERIFY_REPAINTED_AT(toolbar);
    QVERIFY(xdotool({"mousemove", QString::number(1596 + 262 - 60), QString::number(360 + 48 + 12 + 3 * 48 + 24), "click", "1"}));
    QVERIFY(corvane.waitForFinished(tw::testkit::scaledMs(10000)));
    QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(corvane.exitCode(), 0);
}

QTEST_MAIN(TestDockstripEndToEnd)
#include "tst_gui_dockstrip_e2e.moc"
