// The container window on a 1920x1080 display, driven by the messages of the toolbar and
// the file viewer stand-ins.
#include <QtTest>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "NotedeckHost.h"
#include "TProtocol.h"
#include "TestCapture.h"

using namespace NotedeckHost;

namespace {
// Its bottom corners match the small container at its first place: 1596+262=1858 and 360+48=408.
const char *kShow =
    R"({"Category":"Sticker","Action":"showFileViewUI","Extra":{"leftBottomX":1596,"leftBottomY":408,"rightBottomX":1858,"rightBottomY":408}})";
}

class TestNotedeckContainer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startsSmallAtItsPlace();
    void opensAndClosesAroundTheToolbar_data();
    void opensAndClosesAroundTheToolbar();
    void secondShowOnlyLogs();
    void badShowRequestsChangeNothing_data();
    void badShowRequestsChangeNothing();

private:
    void show() { send(m_toolbarPlugin, 0, EKFileViewerUIShow, QString::fromLatin1(kShow)); }

    BaseModule *m_module = nullptr;
    QObject *m_toolbarPlugin = nullptr;
    QObject *m_viewerPlugin = nullptr;
    QWidget *m_container = nullptr;
    QWidget *m_toolbar = nullptr;
};

void TestNotedeckContainer::initTestCase()
{
    // Every expected rectangle below assumes this primary screen, so the whole test stops on any
    // other display.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    m_module = loadModule();
    QVERIFY(m_module);
    // init loads the UI plug-ins; plugin() then returns those same instances, since Qt keeps one
    // per file.
    m_module->init();
    m_toolbarPlugin = plugin("Dockstrip");
    m_viewerPlugin = plugin("Doclens");
    // The first top-level widget holding a child named KToolbar wins; that child's parent must be
    // the container window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_toolbar)
            m_toolbar = w->findChild<QWidget *>(QStringLiteral("KToolbar"));
    QVERIFY(m_toolbar);
    m_container = m_toolbar->parentWidget();
    QVERIFY(m_container->isWindow());
}

void TestNotedeckContainer::init()
{
    // Every test starts from the small container at its first place.
    send(m_toolbarPlugin, 0, EKFileViewerUIQuit, QString());
    // The quit message shrinks an opened container; the move undoes the positions that earlier
    // tests leave behind.
    m_container->move(1596, 360);
}

void TestNotedeckContainer::startsSmallAtItsPlace()
{
    QVERIFY(m_container->isVisible());
    QCOMPARE(m_container->geometry(), QRect(1596, 360, 262, 48));
    // Equal minimum and maximum sizes pin the container at 262x48.
    QCOMPARE(m_container->minimumSize(), m_container->maximumSize());
    const Qt::WindowFlags flags = m_container->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::BypassWindowManagerHint));
    QVERIFY(m_container->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(m_toolbar->pos(), QPoint(0, 0));
    QWidget *viewer = m_container->findChild<QWidget *>(QStringLiteral("FixtureFileViewer"));
    QVERIFY(viewer);
    // The viewer child waits below the toolbar at its initial place even while the container is
    // small.
    QCOMPARE(viewer->pos(), QPoint(0, 60));
}

void TestNotedeckContainer::opensAndClosesAroundTheToolbar_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QRect>("opened");
    QTest::addColumn<QPoint>("toolbarInside");
    QTest::addColumn<int>("closeFrom"); // plug-in id that closes: 1 quits (3), 3 reports folded (7)

    const int avail = 1080; // no panels on the virtual display
    QTest::newRow("right half, toolbar quits") << QPoint(1596, 360) << QRect(1024, 360, 842, 624) << QPoint(572, 0) << 1;
    QTest::newRow("right half, viewer folded") << QPoint(1596, 360) << QRect(1024, 360, 842, 624) << QPoint(572, 0) << 3;
    QTest::newRow("left half") << QPoint(100, 200) << QRect(92, 200, 842, 624) << QPoint(8, 0) << 1;
    // 900+624=1524 exceeds 1080, so the opened panel is lifted to y=456.
    QTest::newRow("near the bottom") << QPoint(1596, 900) << QRect(1024, avail - 624, 842, 624) << QPoint(572, 0) << 3;
}

void TestNotedeckContainer::opensAndClosesAroundTheToolbar()
{
    QFETCH(QPoint, start);
    QFETCH(QRect, opened);
    QFETCH(QPoint, toolbarInside);
    QFETCH(int, closeFrom);

    m_container->move(start);
    show();
    QCOMPARE(m_container->geometry(), opened);
    QCOMPARE(m_toolbar->pos(), toolbarInside);
    // The toolbar's screen position is read before closing, to check that closing leaves it there.
    const QPoint toolbarOnScreen = m_toolbar->mapToGlobal(QPoint(0, 0));

    if (closeFrom == 1)
        send(m_toolbarPlugin, 0, EKFileViewerUIQuit, R"({"Category":"Sticker","Action":"quitFileViewUI","Extra":{"nType":0}})");
    else
        send(m_viewerPlugin, 0, EKFileViewerFold, QString());
    // The container shrinks around the toolbar, which stays where it is on the screen.
    QCOMPARE(m_container->geometry(), QRect(toolbarOnScreen, QSize(262, 48)));
    QCOMPARE(m_toolbar->pos(), QPoint(0, 0));

    // And it opens again.
    show();
    // Only the size is checked here, since the place of the reopened panel depends on where the
    // toolbar now sits.
    QCOMPARE(m_container->size(), QSize(842, 624));
}

void TestNotedeckContainer::secondShowOnlyLogs()
{
    show();
    const QRect opened = m_container->geometry();
    // The capture starts after the first show, so only what the repeated show logs is compared.
    Log4cxxCapture log("Notedeck");
    m_container->move(opened.topLeft() + QPoint(-50, 0));
    show();
    // The repeated show keeps the moved geometry; its only output is the one DEBUG line.
    QCOMPARE(m_container->geometry(), opened.translated(-50, 0));
    QCOMPARE(log.lines(),
             QStringList{"DEBUG if (t_sizeToolbar.width() > Screenmetrics::getRatioValue(KTOOLBAR_WIDTH)) in"});
}

void TestNotedeckContainer::badShowRequestsChangeNothing_data()
{
    QTest::addColumn<QString>("string");
    QTest::addColumn<QString>("error");
    // Broken JSON and empty text both fail the null-or-empty document check.
    QTest::newRow("broken JSON") << "{\"Extra\":" << "ERROR if (jsonDocument.isNull() || jsonDocument.isEmpty()) in";
    QTest::newRow("empty text") << "" << "ERROR if (jsonDocument.isNull() || jsonDocument.isEmpty()) in";
    // An array parses, but as an object it is empty, which is the second check.
    QTest::newRow("not an object") << "[1]" << "ERROR if (obj.isEmpty()) in";
    // These three parse as objects, log no error and still leave the container untouched.
    QTest::newRow("Extra missing") << R"({"Category":"Sticker","Action":"showFileViewUI"})" << "";
    QTest::newRow("Extra empty") << R"({"Category":"Sticker","Action":"showFileViewUI","Extra":{}})" << "";
    QTest::newRow("Extra not an object") << R"({"Category":"Sticker","Action":"showFileViewUI","Extra":3})" << "";
}

void TestNotedeckContainer::badShowRequestsChangeNothing()
{
    QFETCH(QString, string);
    QFETCH(QString, error);
    Log4cxxCapture log("Notedeck");
    send(m_toolbarPlugin, 0, EKFileViewerUIShow, string);
    QCOMPARE(m_container->geometry(), QRect(1596, 360, 262, 48));
    QCOMPARE(m_toolbar->pos(), QPoint(0, 0));
    // Only ERROR lines are compared, so DEBUG output from the same request does not matter.
    QCOMPARE(log.lines().filter(QRegularExpression("^ERROR")), error.isEmpty() ? QStringList() : QStringList{error});
}

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestNotedeckContainer)
#include "tst_gui_notedeck_container.moc"
