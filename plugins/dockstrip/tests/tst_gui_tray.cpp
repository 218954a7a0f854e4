// The tray icon in a real system tray (trayer in the virtual display), clicked with the pointer.
#include "KUISystemTray.h"
#include "ToolbarFixture.h"

#include <QProcess>
#include <QtTest>

#include <testkit/Waits.h>

// Every slot below runs against the one trayer process that initTestCase starts and
// cleanupTestCase ends, so the slots share a single system tray.
class TestTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconAndTooltip();
    void reasons_data();
    void reasons();
    void leftClickBringsTheToolbarHome();

private:
    // QProcess::execute blocks until xdotool exits, and it gives -2 or -1 when the program cannot
    // start or crashes, so only a clean exit with code 0 counts as success.
    static bool xdotool(const QStringList &args);
    QProcess m_trayer;
};

bool TestTray::xdotool(const QStringList &args)
{
    return QProcess::execute("xdotool", args) == 0;
}

void TestTray::initTestCase()
{
    m_trayer.setProgram("trayer");
    m_trayer.setArguments({"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200",
                           "--heighttype", "pixel", "--height", "32", "--SetDockType", "false"});
    m_trayer.start();
    // Without a running trayer there is no tray to embed the icon in, so the whole case stops
    // here.
    QVERIFY2(m_trayer.waitForStarted(tw::testkit::scaledMs(5000)), "trayer is needed for this test (scripts/lib/setup.sh installs it)");
    // trayer needs time after it starts before Qt reports a system tray, so this polls for up to
    // 10000 ms instead of checking once.
    TW_TRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void TestTray::cleanupTestCase()
{
    m_trayer.terminate();
    // Allows trayer up to 3000 ms to exit after the terminate request; the result is not checked.
    m_trayer.waitForFinished(3000);
}

void TestTray::iconAndTooltip()
{
    KUISystemTray tray;
    QVERIFY(tray.trayIcon());
    QVERIFY(tray.trayIcon()->isVisible());
    QVERIFY(!tray.trayIcon()->icon().isNull());
    QCOMPARE(tray.trayIcon()->toolTip(), QString("Tarnwell"));
    tray.hideTrayIcon();
    QVERIFY(!tray.trayIcon()->isVisible());
}

void TestTray::reasons_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("emitted");
    // Only Trigger, a left click, asks for the toolbar, and it does so exactly once; every other
    // reason must emit nothing.
    QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << 1;
    QTest::newRow("right click") << int(QSystemTrayIcon::Context) << 0;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 0;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 0;
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << 0;
}

void TestTray::reasons()
{
    QFETCH(int, reason);
    QFETCH(int, emitted);
    KUISystemTray tray;
    QSignalSpy spy(&tray, &KUISystemTray::sigShowToolbar);
    // Emitting activated directly skips the pointer and the tray, so this row tests only how
    // KUISystemTray reacts to each reason.
    emit tray.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(spy.count(), emitted);
}

void TestTray::leftClickBringsTheToolbarHome()
{
    ToolbarFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.container.get(), tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(f.toolbar, &KToolbar::sigTrayClicked);
    QSystemTrayIcon *icon = f.toolbar->systemTray()->trayIcon();
    // The icon geometry is valid only once the tray has embedded the icon, so the centre is read
    // only after this wait.
    TW_TRY_VERIFY(icon->geometry().isValid() && icon->geometry().width() > 0, 10000);
    const QPoint centre = icon->geometry().center();
    // The mousemove prefix puts the pointer on the icon centre, and each call adds a click with
    // button 3 (right) or 1 (left).
    const QStringList at{"mousemove", QString::number(centre.x()), QString::number(centre.y())};

    // A right click does nothing.
    QVERIFY(xdotool(at + QStringList{"click", "3"}));
    // A signal that never comes cannot be polled for, so a fixed 300 ms pause comes before the
    // count is checked.
    QTest::qWait(300);
    QCOMPARE(clicked.count(), 0);

    // Off the screen (above it) and hidden: a left click brings it home and shows it.
    f.container->move(700, -100);
    f.toolbar->setDisplay(false);
    QVERIFY(xdotool(at + QStringList{"click", "1"}));
    TW_TRY_COMPARE(clicked.count(), 1, 5000);
    // (1596, 360) is the home point that tst_toolbar_geometry expects for a 1920x1080 screen.
    QCOMPARE(f.container->pos(), QPoint(1596, 360));
    QVERIFY(f.container->isVisible());
}

QTEST_MAIN(TestTray)
#include "tst_gui_tray.moc"
