// The whole program on the 1920x1080 virtual display: Corvane with the real Notedeck, Dockstrip
// and Prefpane in an application folder of their own (with the product program and a stand-in
// updater). The teacher's clicks go through the screen; the settings file, the UI dispatcher's
// trace on standard error, the screen and the updater's starts show what happened.
#include "KSettingWidget.h"
#include "PrefpaneTestSupport.h"
#include "TopicSettings.h"

#include <testkit/ProcessOwner.h>
#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>
#include <tw/registry.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace pptest;

namespace {
const QString kDir = QStringLiteral(PP_E2E_DIR);
const QPoint kMore(1834, 384);
// Centre of the more-menu's item i, below the toolbar at (1596, 360).
QPoint menuItem(int i)
{
    return QPoint(1596 + 262 - 60, 360 + 48 + 12 + i * 48 + 24);
}
const QPoint kWindowAt(548, 268);   // (1920 - 824) / 2, (1080 - 544) / 2
const QRect kToolbar(1596, 360, 262, 48);

QString settingsFile()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Veyra/Tarnwell/config/KSettingParas.json";
}

using tw::testkit::screenshot;

bool click(QPoint p)
{
    const bool ok = QProcess::execute("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()),
                                                  "click", "1"}) == 0;
    QTest::qWait(200);
    return ok;
}

// Visible windows of the process with their geometry.
QList<QRect> windowsOf(qint64 pid)
{
    QList<QRect> out;
    for (const tw::testkit::ShownWindow &w : tw::testkit::shownWindows(pid))
        out << w.rcGeometry;
    return out;
}

int settingsWindows(qint64 pid, QRect *where = nullptr)
{
    int n = 0;
    for (const QRect &r : windowsOf(pid))
        if (r.size() == QSize(824, 544)) {
            ++n;
            if (where)
                *where = r;
        }
    return n;
}

// Opens the more-menu and clicks its item i once the menu's window is up.
bool chooseMenuItem(qint64 pid, int i)
{
    const int before = windowsOf(pid).size();
    if (!click(kMore))
        return false;
    QElapsedTimer t;
    t.start();
    while (windowsOf(pid).size() <= before) {
        if (t.elapsed() > tw::testkit::scaledMs(5000))
            return false;
        QTest::qWait(50);
    }
    return click(menuItem(i));
}

// Pixels whose red stands well above green and blue.
int reddish(const QImage &shot, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            n += p.red() > p.green() + 60 && p.red() > p.blue() + 60;
        }
    return n;
}

// Where the controls sit inside the settings window: the same window, laid out here unseen.
struct Spots {
    QPoint red;          // swatch 3, "#F44436"
    QPoint sliderAt80;   // 7/8 along the transparency slider
    QPoint aboutTab;
    QPoint update;       // "检查更新" on the about page
    QPoint close;
    QList<QPoint> swatches;   // centres of the 18 colours, in palette order
};

Spots spots()
{
    KSettingWidget w;
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    auto centre = [&w](QWidget *c) { return c->mapTo(&w, c->rect().center()); };
    Spots s;
    s.red = centre(w.findChild<QPushButton *>("KCircleButton_3"));
    for (int i = 0; i < 18; ++i)
        s.swatches << centre(w.findChild<QPushButton *>("KCircleButton_" + QString::number(i)));
    auto *slider = w.findChild<QSlider *>("QSlider_transparent");
    s.sliderAt80 = slider->mapTo(&w, QPoint(slider->width() * 7 / 8, slider->height() / 2));
    s.aboutTab = centre(w.findChild<QPushButton *>("QPushButton_m_pbtnAbout"));
    s.close = centre(w.findChild<QPushButton *>("QPushButton_close"));
    auto *aboutPage = w.findChild<QWidget *>("mainWdt");
    qobject_cast<QStackedWidget *>(aboutPage->parentWidget())->setCurrentWidget(aboutPage);
    QCoreApplication::processEvents();
    s.update = centre(w.findChild<QPushButton *>("QPushButton_update"));
    w.hide();
    return s;
}

QStringList traceLines(const QString &file, const QString &needle)
{
    QStringList out;
    for (const QString &l : QString::fromUtf8(readFile(file)).split('\n'))
        if (l.contains(needle))
            out << l;
    return out;
}

QString dispatched(int source, int dest, int major)
{
    return QString("dest: %1 --- source %2 --- major: %3 ---").arg(dest).arg(source).arg(major);
}
} // namespace

class TestPrefpaneEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void settingsFromTheMoreMenu();
};

void TestPrefpaneEndToEnd::settingsFromTheMoreMenu()
{
    // Laid out before there is a settings file, so that measuring stores nothing.
    QFile::remove(settingsFile());
    const Spots at = spots();
    QVERIFY(!QFile::exists(settingsFile()));

    QVERIFY(writeFile(settingsFile(), settingsText("0", "0", "0", "35")));
    QVERIFY(installProgram(QStringLiteral(PP_VERSION_PROBE), kDir + "/Tarnwell"));
    QVERIFY(installUpdater(kDir));
    QVERIFY(tw::registry::writeString(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell",
                                      "CurrentVersion", "3.2.1.0"));
    QTemporaryDir out;
    const QString trace = out.filePath("stderr");

    const QRect ribbon(1596 + 57, 360, 204, 48);
    QCOMPARE(reddish(screenshot(), ribbon), 0);

    QProcess corvane;
    // Ends Corvane and what it started however the test ends.
    tw::testkit::ProcessOwner owner;
    owner.own(&corvane);
    corvane.setProgram(kDir + "/Corvane");
    corvane.setWorkingDirectory(kDir);
    corvane.setStandardErrorFile(trace);
    corvane.setStandardOutputFile(out.filePath("stdout"));
    corvane.start();
    QVERIFY(corvane.waitForStarted(tw::testkit::scaledMs(5000)));
    const qint64 pid = corvane.processId();
    const tw::testkit::Watch watch(corvane, QStringLiteral("Corvane"));
    // The start-up update command goes out.
    TW_TRY_VERIFY_WATCHING(updaterStarts(kDir).size() == 1, watch, 10000);
    QCOMPARE(updaterStarts(kDir).size(), 1);
    // The toolbar at home.
    TW_TRY_VERIFY_WATCHING(windowsOf(pid).contains(kToolbar), watch, 15000);

    // "设置" twice: one window, centred.
    QVERIFY(chooseMenuItem(pid, 0));
    QRect where;
    TW_TRY_COMPARE(settingsWindows(pid, &where), 1, 10000);
    QCOMPARE(where.topLeft(), kWindowAt);
    QVERIFY(chooseMenuItem(pid, 0));
    TW_TRY_COMPARE(traceLines(trace, dispatched(1, 6, 23)).size(), 2, 5000);
    QTest::qWait(200);
    QCOMPARE(settingsWindows(pid, &where), 1);
    QCOMPARE(where.topLeft(), kWindowAt);
    // The green title bar and the white panel are on the screen.
    const QImage shown = screenshot();
    QCOMPARE(shown.pixelColor(kWindowAt + QPoint(12 + 400, 12 + 5)).name(), QString("#36c681"));
    QCOMPARE(shown.pixelColor(kWindowAt + QPoint(12 + 400, 12 + 500)).name(), QString("#ffffff"));

    // A colour, then a transparency: stored at once, and the toolbar is told and repaints; the
    // window and the toolbar show what they paint whole.
    const QRect window(kWindowAt, QSize(824, 544));
    QVERIFY(click(kWindowAt + at.red));
    TW_TRY_COMPARE(topicOf(settingsFile()).value("TopicColor_Red").toString(), QString("244"), 5000);
    QVERIFY_REPAINTED_AT(window);
    const QImage afterColour = screenshot();
    const QStringList palette = TopicSettings::getInstance()->getColorList();
    for (int i = 0; i < palette.size(); ++i)
        QCOMPARE(afterColour.pixelColor(kWindowAt + at.swatches.at(i)).name(), palette.at(i).toLower());
    QVERIFY(click(kWindowAt + at.sliderAt80));
    TW_TRY_COMPARE(topicOf(settingsFile()).value("TopicTransparent").toString(), QString("80"), 5000);
    QVERIFY_REPAINTED_AT(window);
    QVERIFY_REPAINTED_AT(kToolbar);
    const QJsonObject topic{{"TopicColor_Red", "244"}, {"TopicColor_Green", "68"}, {"TopicColor_Blue", "54"},
                            {"TopicTransparent", "80"}};
    QCOMPARE(topicOf(settingsFile()), topic);
    QCOMPARE(readJson(settingsFile()).value("Other").toObject(), (QJsonObject{{"keep", "me"}, {"n", 7}}));
    const QStringList topics = traceLines(trace, dispatched(6, 1, 24));
    QVERIFY2(topics.size() >= 2, qPrintable(topics.join('\n')));
    QVERIFY(topics.first().endsWith("---string: fff44436,35"));
    QVERIFY(topics.last().endsWith("---string: fff44436,80"));
    TW_TRY_VERIFY(reddish(screenshot(), ribbon) > 2000, 5000);

    // Each click on "关于" is one usage event for the host.
    QVERIFY(click(kWindowAt + at.aboutTab));
    QVERIFY(click(kWindowAt + at.aboutTab));
    TW_TRY_COMPARE(traceLines(trace, dispatched(6, 0, 20)).size(), 2, 5000);
    QVERIFY_REPAINTED_AT(window);
    QTest::qWait(200);
    const QStringList usage = traceLines(trace, dispatched(6, 0, 20));
    QCOMPARE(usage.size(), 2);
    for (const QString &l : usage)
        QVERIFY(l.endsWith(R"(---string: {"Action":"buryingpoints","Category":"Sticker","Extra":{"type":"BuryingPoint","value":"tarnwell_about"}})"));

    // "检查更新" on the about page, then "更新" in the more-menu: one updater start each.
    QVERIFY(click(kWindowAt + at.update));
    TW_TRY_COMPARE(updaterStarts(kDir).size(), 2, 5000);
    QVERIFY(chooseMenuItem(pid, 1));
    TW_TRY_COMPARE(updaterStarts(kDir).size(), 3, 5000);
    QTest::qWait(300);
    const QList<StubStart> starts = updaterStarts(kDir);
    QCOMPARE(starts.size(), 3);
    const QJsonObject expected = expectedCommand(kDir, "3.2.1.0");
    QCOMPARE(decodeCommand(starts.at(1)), expected);
    QCOMPARE(decodeCommand(starts.at(2)), expected);
    // The start-up command differs only in "autoupdate".
    QJsonObject atStart = expected;
    QJsonObject property = atStart.value("property").toObject();
    property.insert("autoupdate", false);
    atStart.insert("property", property);
    QCOMPARE(decodeCommand(starts.at(0)), atStart);

    // The title bar's close button hides the window.
    QVERIFY(click(kWindowAt + at.close));
    TW_TRY_COMPARE(settingsWindows(pid), 0, 5000);

    // "关闭" ends the program.
    QVERIFY(chooseMenuItem(pid, 3));
    TW_TRY_COMPARE(corvane.state(), QProcess::NotRunning, 10000);
    QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(corvane.exitCode(), 0);
}

QTEST_MAIN(TestPrefpaneEndToEnd)
#include "tst_gui_prefpane_e2e.moc"
