// The settings plug-in's widgets on the 1920x1080 virtual display: colour swatches, the slider,
// the background page and the settings file, the settings window, the about page and the update
// check through a stand-in updater in the application folder.
#include "KAboutWidget.h"
#include "KCircleButton.h"
#include "KLabel.h"
#include "KPushButton.h"
#include "KSettingWidget.h"
#include "KSlider.h"
#include "KSoftwareUpgrade.h"
#include "KTitleBarWidget.h"
#include "KTopicWidget.h"
#include "PrefpaneTestSupport.h"
#include "TopicSettings.h"

#include <testkit/RepaintCheck.h>

#include <tw/registry.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <testkit/Waits.h>

using namespace pptest;

namespace {
// Directory of the running test binary: init installs the product program and the updater here,
// and the updater records are read back from here.
QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// The settings file path comes from TopicSettings itself, so the tests write and read exactly the
// file the page loads.
QString settingsFile()
{
    return TopicSettings::settingsFilePath();
}

// Finds the i-th colour button by its object name "KCircleButton_" plus the index; returns null if
// no child has that name.
KCircleButton *swatch(QWidget *w, int i)
{
    return w->findChild<KCircleButton *>("KCircleButton_" + QString::number(i));
}

// Scans swatches 0 to 17 in order and returns the first checked index, or -1 when none is checked,
// which is the result for a stored colour outside the palette. It dereferences each lookup, so all
// 18 swatches must exist.
int checkedSwatch(QWidget *w)
{
    for (int i = 0; i < 18; ++i)
        if (swatch(w, i)->isChecked())
            return i;
    return -1;
}

// Builds the event with both local and global positions and delivers it synchronously, bypassing
// QTest. This lets the button that changed and the buttons still held be set separately, e.g.
// releasing the right button while the left stays down.
void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One sigSetTopicBackground emission: the colour and the transparency value it carried.
struct Announcement {
    QColor color;
    int value;
};

// Reads argument 0 of each spy record as a QColor and argument 1 as an int, keeping the order of
// emission.
QList<Announcement> announcements(const QSignalSpy &spy)
{
    QList<Announcement> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(0).value<QColor>(), args.at(1).toInt()});
    return out;
}
} // namespace

// Qt Test runs init before every test function, and once per data row for data-driven tests, so
// each row starts from the same files and registry state.
class TestPrefpaneWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void circleButtonDrawsDiscAndRingWhenChecked();
    void sliderValueAt_data();
    void sliderValueAt();
    void sliderJumpsToClickAndFollowsDrag();

    void pageShowsAndNormalisesStoredValues_data();
    void pageShowsAndNormalisesStoredValues();
    void pageWithoutSettingsFileCreatesNone();
    void choosingColourAndTransparencyStoresAndAnnounces();
    void restoreDefaults_data();
    void restoreDefaults();
    void colourRowsAndSizes();

    void settingsWindowLayout();
    void tabsSwitchPagesAndEveryAboutClickIsReported();
    void pageStaysWholeAfterEachChange_data();
    void pageStaysWholeAfterEachChange();
    void closeHidesAndAnnouncesOnce();
    void dragMovesTheWindowWithTheLeftButtonOnly();

    void aboutPage();
    void versionOfTheProductProgram_data();
    void versionOfTheProductProgram();
    void updateButtonStartsTheUpdaterWithTheCommand_data();
    void updateButtonStartsTheUpdaterWithTheCommand();
    void twoRequestsStartTheUpdaterTwice();
    void missingUpdaterIsNotAnError();

    void labelElidesAndIconButtonScales();
};

// Resets the shared state: the settings file, the product program, the updater and the registry
// value.
void TestPrefpaneWidgets::init()
{
    // Removing the file before writing means each test begins from freshly written text with black
    // (0, 0, 0) and transparency 20, whatever the previous test left behind.
    QFile::remove(settingsFile());
    QVERIFY(writeFile(settingsFile(), settingsText("0", "0", "0", "20")));
    QVERIFY(installProgram(QStringLiteral(PP_VERSION_PROBE), appDir() + "/Tarnwell"));
    QVERIFY(installUpdater(appDir()));
    // Deleting the registry value makes "no installed version" the starting state; only the
    // "installed version" row of the update test writes one.
    tw::registry::deleteValue(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell", "CurrentVersion");
}

void TestPrefpaneWidgets::circleButtonDrawsDiscAndRingWhenChecked()
{
    KCircleButton b;
    b.setCheckable(true);
    b.setFixedSize(58, 58);
    b.setColor("#F44436");
    QCOMPARE(b.color(), QColor(0xF4, 0x44, 0x36));
    // The ring (inset 2, 2 px wide) lies outside the disc (inset 5): only the ring paints there.
    const QPoint ring(29, 2);
    // grab() renders the button afresh on every call, so colours read after setChecked reflect the
    // new state.
    auto colourAt = [&b](QPoint p) { return b.grab().toImage().pixelColor(p); };
    // Each channel may differ by up to 12 to allow for antialiasing at the sampled points.
    auto near = [](QColor a, QColor e) {
        return qAbs(a.red() - e.red()) <= 12 && qAbs(a.green() - e.green()) <= 12 && qAbs(a.blue() - e.blue()) <= 12;
    };
    QVERIFY(near(colourAt(QPoint(29, 29)), QColor("#F44436")));
    QVERIFY(colourAt(ring).alpha() < 40);
    b.setChecked(true);
    QVERIFY(near(colourAt(ring), QColor("#F44436")));
    QVERIFY(colourAt(ring).alpha() > 200);
    // The top-left corner lies outside both circles, so it stays almost fully transparent.
    QVERIFY(colourAt(QPoint(0, 0)).alpha() < 40);  // corners stay clear
}

// Expected values follow 10 + 80 * x / width, rounded to the nearest integer and clamped to
// 10..90. For example x = 300 of 400 gives 10 + 60 = 70, and x = -30 clamps to 10.
void TestPrefpaneWidgets::sliderValueAt_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("three quarters") << 300 << 400 << 70;
    QTest::newRow("left edge") << 0 << 400 << 10;
    QTest::newRow("right edge") << 400 << 400 << 90;
    QTest::newRow("left of the slider") << -30 << 400 << 10;
    QTest::newRow("right of the slider") << 900 << 400 << 90;
    QTest::newRow("rounds half up") << 5 << 400 << 11;        // 10 + 80 * 5 / 400 = 11.0
    QTest::newRow("rounds down below half") << 7 << 400 << 11; // 11.4
    QTest::newRow("rounds up from half") << 8 << 320 << 12;    // 12.0
    QTest::newRow("any integer, not steps of ten") << 143 << 400 << 39;  // 38.6
    // With a width of 0 the minimum is returned instead of dividing by zero.
    QTest::newRow("no width yet") << 50 << 0 << 10;
}

void TestPrefpaneWidgets::sliderValueAt()
{
    QFETCH(int, x);
    QFETCH(int, width);
    QFETCH(int, expected);
    // valueAt is static, so the mapping is tested without building a widget.
    QCOMPARE(KSlider::valueAt(10, 90, x, width), expected);
}

// A press jumps straight to the clicked value instead of paging, a drag follows the pointer, and
// each press/release pair emits sliderReleasedAt once, carrying the final value.
void TestPrefpaneWidgets::sliderJumpsToClickAndFollowsDrag()
{
    KSlider s(Qt::Horizontal);
    s.setRange(10, 90);
    // The single step of 10 is set so that a jump to 70 shows the click is not turned into a step
    // from the current value.
    s.setSingleStep(10);
    s.setFixedSize(400, 32);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s, tw::testkit::scaledMs(5000)));
    QSignalSpy released(&s, &KSlider::sliderReleasedAt);

    // x = 300 of 400 maps to 70 under the valueAt formula.
    sendMouse(&s, QEvent::MouseButtonPress, QPoint(300, 16), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&s, QEvent::MouseButtonRelease, QPoint(300, 16), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(s.value(), 70);
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.takeFirst().at(0).toInt(), 70);

    sendMouse(&s, QEvent::MouseButtonPress, QPoint(0, 16), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(s.value(), 10);
    // x = 200 of 400 gives 10 + 80 * 0.5 = 50 while the left button is held.
    sendMouse(&s, QEvent::MouseMove, QPoint(200, 16), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.value(), 50);
    // x = 1000 is past the right edge, so the value clamps to the maximum 90.
    sendMouse(&s, QEvent::MouseMove, QPoint(1000, 16), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.value(), 90);
    sendMouse(&s, QEvent::MouseButtonRelease, QPoint(1000, 16), Qt::LeftButton, Qt::NoButton);
    // Only the release emits; the press and moves in between added nothing, so exactly one record
    // is waiting.
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.takeFirst().at(0).toInt(), 90);

    // Moving with no button held changes nothing.
    sendMouse(&s, QEvent::MouseMove, QPoint(100, 16), Qt::NoButton, Qt::NoButton);
    // Without the left button in the buttons mask, a move is not treated as a drag.
    QCOMPARE(s.value(), 90);
}

void TestPrefpaneWidgets::pageShowsAndNormalisesStoredValues_data()
{
    // Each row gives the stored file text and the expected checked swatch, slider value and
    // transparency string read back from the file.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("swatch");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("writtenTransparent");  // empty: the file is left as it was
    QTest::newRow("palette colour, 35") << settingsText("33", "150", "243", "35") << 1 << 35 << "35";
    // For this row the whole file is compared byte for byte, so the page must not rewrite a file
    // whose value 10 is already valid.
    QTest::newRow("10 is not written") << settingsText("54", "198", "129", "10") << 10 << 10 << "";
    // Values below the range become the default 20, not the minimum 10; the "95" row shows values
    // above the range clamp to 90.
    QTest::newRow("0 shown and stored as 20") << settingsText("0", "0", "0", "0") << 0 << 20 << "20";
    QTest::newRow("negative shown and stored as 20") << settingsText("0", "0", "0", "-5") << 0 << 20 << "20";
    QTest::newRow("95 shown and stored as 90") << settingsText("0", "0", "0", "95") << 0 << 90 << "90";
    // Colour (1, 2, 3) matches no palette entry, so no swatch is checked (-1), yet its
    // transparency is still shown.
    QTest::newRow("colour outside the palette") << settingsText("1", "2", "3", "40") << -1 << 40 << "40";
    // A red value that is not a number reads as 0, giving black, which is swatch 0.
    QTest::newRow("not a number reads as 0") << settingsText("x", "0", "0", "30") << 0 << 30 << "30";
    // A truncated JSON file falls back to black and 20, and 20 is written back.
    QTest::newRow("broken file") << QByteArray("{\"Topic\": ") << 0 << 20 << "20";
}

void TestPrefpaneWidgets::pageShowsAndNormalisesStoredValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, swatch);
    QFETCH(int, slider);
    QFETCH(QString, writtenTransparent);
    QVERIFY(writeFile(settingsFile(), stored));
    // The constructor loads the stored values; the page is never shown, so the checks read state
    // set during construction.
    KTopicWidget page(752, 428);
    QCOMPARE(checkedSwatch(&page), swatch);
    QCOMPARE(page.findChild<KSlider *>("QSlider_transparent")->value(), slider);
    QCOMPARE(page.currentTransparent(), slider);
    // An empty expected value means the file must be unchanged byte for byte.
    if (writtenTransparent.isEmpty()) {
        QCOMPARE(readFile(settingsFile()), stored);
    } else {
        QCOMPARE(topicOf(settingsFile()).value("TopicTransparent").toString(), writtenTransparent);
        // The extra "Other" section is checked only when the stored text begins with it; the
        // broken-file row skips this check.
        if (stored.startsWith("{\"Other\""))
            QCOMPARE(readJson(settingsFile()).value("Other").toObject(), (QJsonObject{{"keep", "me"}, {"n", 7}}));
    }
}

void TestPrefpaneWidgets::pageWithoutSettingsFileCreatesNone()
{
    QFile::remove(settingsFile());
    KTopicWidget page(752, 428);
    // The spy starts after construction, so any emission while loading is not counted.
    QSignalSpy spy(&page, &KTopicWidget::sigSetTopicBackground);
    QCOMPARE(checkedSwatch(&page), 0);
    QCOMPARE(page.findChild<KSlider *>("QSlider_transparent")->value(), 20);
    // A change is still shown and announced, but nothing is created.
    QTest::mouseClick(swatch(&page, 3), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The click is announced, but the missing file is not created.
    QVERIFY(!QFile::exists(settingsFile()));
}

void TestPrefpaneWidgets::choosingColourAndTransparencyStoresAndAnnounces()
{
    // Transparency 35 is stored first so the colour click can be seen to keep it.
    QVERIFY(writeFile(settingsFile(), settingsText("0", "0", "0", "35")));
    KTopicWidget page(752, 428);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, tw::testkit::scaledMs(5000)));
    QSignalSpy spy(&page, &KTopicWidget::sigSetTopicBackground);

    // Swatch 10's colour has components 0x36, 0xc6 and 0x81, i.e. 54, 198 and 129, which the file
    // must hold.
    QTest::mouseClick(swatch(&page, 10), Qt::LeftButton);  // "#36c681"
    QCOMPARE(checkedSwatch(&page), 10);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(announcements(spy).at(0).color, QColor("#36c681"));
    QCOMPARE(announcements(spy).at(0).value, 35);
    // The file stores each component and the transparency as decimal strings, not numbers.
    const QJsonObject expected{{"TopicColor_Red", "54"}, {"TopicColor_Green", "198"}, {"TopicColor_Blue", "129"},
                               {"TopicTransparent", "35"}};
    QCOMPARE(topicOf(settingsFile()), expected);
    // Keys outside the topic section survive each rewrite.
    QCOMPARE(readJson(settingsFile()).value("Other").toObject(), (QJsonObject{{"keep", "me"}, {"n", 7}}));

    // Clicking the checked swatch again stores and announces again.
    QTest::mouseClick(swatch(&page, 10), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(checkedSwatch(&page), 10);

    // The slider: a click on the groove at three quarters.
    auto *slider = page.findChild<KSlider *>("QSlider_transparent");
    spy.clear();
    // Three quarters of the slider width maps to 10 + 80 * 0.75 = 70.
    const QPoint at(slider->width() * 3 / 4, slider->height() / 2);
    sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(slider->value(), 70);
    // At least one announcement is required, as both the value change and the release may
    // announce.
    QVERIFY(spy.count() >= 1);
    QCOMPARE(announcements(spy).last().color, QColor("#36c681"));
    QCOMPARE(announcements(spy).last().value, 70);
    QCOMPARE(topicOf(settingsFile()).value("TopicTransparent").toString(), QString("70"));
    // Moving the slider rewrites the transparency but leaves the chosen colour as it was.
    QCOMPARE(topicOf(settingsFile()).value("TopicColor_Green").toString(), QString("198"));

    // Every step of the slider is stored and announced.
    spy.clear();
    // Programmatic value changes also store and announce, one per change, not only at release.
    slider->setValue(45);
    slider->setValue(46);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(topicOf(settingsFile()).value("TopicTransparent").toString(), QString("46"));
}

void TestPrefpaneWidgets::restoreDefaults_data()
{
    QTest::addColumn<QByteArray>("stored");
    // The transparency values expected in each black announcement, in order.
    QTest::addColumn<QList<int>>("announcedValues");
    // Already at the defaults, restoring announces once.
    QTest::newRow("already black and 20") << settingsText("0", "0", "0", "20") << QList<int>{20};
    // From another colour and transparency, restoring announces twice, both times black with 20.
    QTest::newRow("another transparency") << settingsText("244", "68", "54", "35") << QList<int>{20, 20};
}

void TestPrefpaneWidgets::restoreDefaults()
{
    QFETCH(QByteArray, stored);
    QFETCH(QList<int>, announcedValues);
    QVERIFY(writeFile(settingsFile(), stored));
    KTopicWidget page(752, 428);
    QSignalSpy spy(&page, &KTopicWidget::sigSetTopicBackground);
    auto *restore = page.findChild<QPushButton *>("QPushButton_ok");
    QVERIFY(restore);
    // The button's label is compared as literal text.
    QCOMPARE(restore->text(), QString("恢复默认"));
    QTest::mouseClick(restore, Qt::LeftButton);
    QList<int> values;
    // Every announcement must carry black; their values are collected and compared as a list.
    for (const Announcement &a : announcements(spy)) {
        QCOMPARE(a.color, QColor("#000000"));
        values.append(a.value);
    }
    QCOMPARE(values, announcedValues);
    QCOMPARE(checkedSwatch(&page), 0);
    QCOMPARE(page.findChild<KSlider *>("QSlider_transparent")->value(), 20);
    const QJsonObject expected{{"TopicColor_Red", "0"}, {"TopicColor_Green", "0"}, {"TopicColor_Blue", "0"},
                               {"TopicTransparent", "20"}};
    QCOMPARE(topicOf(settingsFile()), expected);
    QCOMPARE(readJson(settingsFile()).value("Other").toObject(), (QJsonObject{{"keep", "me"}, {"n", 7}}));
}

void TestPrefpaneWidgets::colourRowsAndSizes()
{
    KTopicWidget page(752, 428);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, tw::testkit::scaledMs(5000)));
    QCOMPARE(page.size(), QSize(752, 428));
    for (int i = 0; i < 18; ++i) {
        QCOMPARE(swatch(&page, i)->size(), QSize(58, 58));
        // Swatch colours follow the order of TopicSettings' colour list.
        QCOMPARE(swatch(&page, i)->color(), QColor(TopicSettings::getInstance()->getColorList().at(i)));
    }
    // Nine per row; the first row is centred, the second starts at the left inset.
    QCOMPARE(swatch(&page, 8)->y(), swatch(&page, 0)->y());
    QCOMPARE(swatch(&page, 9)->y(), swatch(&page, 17)->y());
    QVERIFY(swatch(&page, 9)->y() > swatch(&page, 0)->y());
    const QWidget *box = swatch(&page, 0)->parentWidget();
    const int leftGap = swatch(&page, 0)->x();
    // geometry().right() is x + width - 1, hence the +1 to get the right-hand gap; the gaps may
    // differ by 1 px from rounding.
    const int rightGap = box->width() - swatch(&page, 8)->geometry().right() - 1;
    QVERIFY(qAbs(leftGap - rightGap) <= 1);
    QCOMPARE(swatch(&page, 9)->x(), box->contentsRect().left() + 20);
    auto *slider = page.findChild<KSlider *>("QSlider_transparent");
    // The slider leaves a 24 px inset on each side of the 752 px page: 752 - 48 = 704.
    QCOMPARE(slider->size(), QSize(752 - 48, 32));
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 90);
    QCOMPARE(page.findChild<QPushButton *>("QPushButton_ok")->size(), QSize(100, 40));
}

void TestPrefpaneWidgets::settingsWindowLayout()
{
    KSettingWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    QCOMPARE(w.objectName(), QString("QWidget_KSettingWidget"));
    // 824 x 544 is the 800 x 520 panel plus a 12 px shadow margin on every side.
    QCOMPARE(w.size(), QSize(824, 544));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    auto *panel = w.findChild<QWidget *>("KSettingWidget_m_pwndMian");
    QCOMPARE(panel->geometry(), QRect(12, 12, 800, 520));
    // A soft shadow in the margin, darkest next to the panel, clear at the window's edge.
    const QImage look = w.grab().toImage();
    // Row 272 is the panel's vertical middle (12 + 520 / 2). Alpha rises from 0 at the window edge
    // to about 24 at x = 11, next to the panel.
    QCOMPARE(look.pixelColor(0, 272).alpha(), 0);
    QVERIFY(look.pixelColor(4, 272).alpha() < look.pixelColor(8, 272).alpha());
    QVERIFY(look.pixelColor(8, 272).alpha() < look.pixelColor(11, 272).alpha());
    QVERIFY(qAbs(look.pixelColor(11, 272).alpha() - 24) <= 4);
    // At x = 412, the panel's horizontal centre (12 + 400), the top margin just above the panel
    // matches the left margin's alpha.
    QCOMPARE(look.pixelColor(412, 11).alpha(), look.pixelColor(11, 272).alpha());
    // A point inside the panel is opaque white.
    QCOMPARE(look.pixelColor(412, 500), QColor(Qt::white));
    auto *title = w.findChild<KTitleBarWidget *>();
    QCOMPARE(title->geometry(), QRect(12, 12, 800, 50));
    QCOMPARE(title->findChild<QLabel *>("QLabel_title")->text(), QString("设置"));
    auto *topic = w.findChild<QPushButton *>("QPushButton_m_pbtnTopic");
    auto *about = w.findChild<QPushButton *>("QPushButton_m_pbtnAbout");
    QCOMPARE(topic->text(), QString("背景设置"));
    QCOMPARE(about->text(), QString("关于"));
    // Tabs sit 24 px inside the panel's left edge, directly under the 50 px title bar (12 + 50 =
    // 62), and are 90 px wide and side by side.
    QCOMPARE(topic->geometry(), QRect(12 + 24, 62, 90, 40));
    QCOMPARE(about->geometry(), QRect(12 + 24 + 90, 62, 90, 40));
    auto *stack = w.findChild<QStackedWidget *>("QWidget_m_pStackedWidget");
    // The stack starts 2 px below the 40 px tabs (62 + 40 + 2 = 104) and has the background page's
    // size, 752 x 428.
    QCOMPARE(stack->geometry(), QRect(12 + 24, 62 + 40 + 2, 752, 428));
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(qobject_cast<KTopicWidget *>(stack->widget(0)));
    QVERIFY(qobject_cast<KAboutWidget *>(stack->widget(1)));
    // Only the start of each style sheet is compared; the colour and underline differ between the
    // selected and unselected tab.
    QVERIFY(topic->styleSheet().startsWith("QPushButton{ color:#36c681;border-bottom:1px solid #36c681;"));
    QVERIFY(about->styleSheet().startsWith("QPushButton{ color:#666666;border-bottom:1px solid #FFFFFF;"));
    QVERIFY(about->styleSheet().contains("\t\t\t background:transparent;border-style: outset;font-size:14px;"));
}

// Clicking About switches the stack and swaps the two style sheets; sigClickedAbout is emitted on
// every About click, even when About is already selected, and never on a Topic click.
void TestPrefpaneWidgets::tabsSwitchPagesAndEveryAboutClickIsReported()
{
    KSettingWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    QSignalSpy about(&w, &KSettingWidget::sigClickedAbout);
    auto *stack = w.findChild<QStackedWidget *>("QWidget_m_pStackedWidget");
    auto *topicTab = w.findChild<QPushButton *>("QPushButton_m_pbtnTopic");
    auto *aboutTab = w.findChild<QPushButton *>("QPushButton_m_pbtnAbout");
    // The style sheets captured before any click serve as the reference selected and unselected
    // looks.
    const QString checkedStyle = topicTab->styleSheet();
    const QString uncheckedStyle = aboutTab->styleSheet();
    QTest::mouseClick(aboutTab, Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(aboutTab->styleSheet(), checkedStyle);
    QCOMPARE(topicTab->styleSheet(), uncheckedStyle);
    QTest::mouseClick(aboutTab, Qt::LeftButton);
    QCOMPARE(about.count(), 2);
    QTest::mouseClick(topicTab, Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(topicTab->styleSheet(), checkedStyle);
    QCOMPARE(about.count(), 2);
}

// What the teacher sees after each change on the background page is what the window paints
// whole, with every swatch in its colour.
void TestPrefpaneWidgets::pageStaysWholeAfterEachChange_data()
{
    // Eighteen rows click each swatch, plus one row each for a slider drag, restoring defaults and
    // a round trip through the About tab.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    for (int i = 0; i < 18; ++i)
        QTest::addRow("colour %d", i) << QStringLiteral("colour") << i;
    QTest::newRow("slider drag") << QStringLiteral("slider") << 0;
    QTest::newRow("restore defaults") << QStringLiteral("restore") << 0;
    QTest::newRow("about and back") << QStringLiteral("tabs") << 0;
}

// Starts from a stored colour with transparency 60, makes one change, waits for a repaint, then
// takes a screenshot of the screen and checks that each swatch's centre pixel matches its palette
// colour.
void TestPrefpaneWidgets::pageStaysWholeAfterEachChange()
{
    QFETCH(QString, control);
    QFETCH(int, index);
    QVERIFY(writeFile(settingsFile(), settingsText("2", "188", "212", "60")));
    KSettingWidget w;
    // At (300, 200) the 824 x 544 window ends at (1124, 744), inside the screen, so the screenshot
    // contains every swatch.
    w.move(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));

    if (control == "colour") {
        QTest::mouseClick(swatch(&w, index), Qt::LeftButton);
        QCOMPARE(checkedSwatch(&w), index);
    } else if (control == "slider") {
        auto *slider = w.findChild<KSlider *>("QSlider_transparent");
        const int y = slider->height() / 2;
        // In the window the slider is 704 px wide: the press at a quarter (176) maps to 30, moves
        // follow every 40 px, and the release at three quarters (528) maps to 70, above the stored
        // 60.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 4, y));
        for (int x = slider->width() / 4; x < slider->width() * 3 / 4; x += 40)
            sendMouse(slider, QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, y));
        QVERIFY(slider->value() > 60);
    } else if (control == "restore") {
        QTest::mouseClick(w.findChild<QPushButton *>("QPushButton_ok"), Qt::LeftButton);
        QCOMPARE(checkedSwatch(&w), 0);
    } else {
        QTest::mouseClick(w.findChild<QPushButton *>("QPushButton_m_pbtnAbout"), Qt::LeftButton);
        // A repaint is awaited after switching to About as well, so the switch back starts from a
        // painted state.
        QVERIFY_REPAINTED(&w);
        QTest::mouseClick(w.findChild<QPushButton *>("QPushButton_m_pbtnTopic"), Qt::LeftButton);
    }
    QVERIFY_REPAINTED(&w);

    // The screenshot shows what actually reached the screen, not a widget grab.
    const QImage shot = tw::testkit::screenshot();
    const QStringList palette = TopicSettings::getInstance()->getColorList();
    for (int i = 0; i < palette.size(); ++i) {
        const QPoint centre = swatch(&w, i)->mapToGlobal(swatch(&w, i)->rect().center());
        // A 1 x 1 rectangle at the mapped centre counts 1 only when that pixel is near the palette
        // colour.
        QCOMPARE(tw::testkit::countNear(shot, QRect(centre, QSize(1, 1)), QColor(palette.at(i))), 1);
    }
}

void TestPrefpaneWidgets::closeHidesAndAnnouncesOnce()
{
    KSettingWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    QSignalSpy closed(&w, &KSettingWidget::sigCloseWidget);
    bool hiddenFirst = false;
    // The lambda runs during the emission, so it records whether the window was already hidden at
    // that moment.
    connect(&w, &KSettingWidget::sigCloseWidget, this, [&] { hiddenFirst = !w.isVisible(); });
    QTest::mouseClick(w.findChild<QPushButton *>("QPushButton_close"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(hiddenFirst);
}

void TestPrefpaneWidgets::dragMovesTheWindowWithTheLeftButtonOnly()
{
    KSettingWidget w;
    w.move(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    const QPoint start = w.pos();
    // Press on the shadow margin, move by (40, 30).
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // Positions are window-local, and sendMouse maps them with the window's current position.
    // Pressing at (5, 5) and moving to (45, 35) shifts the window by (40, 30).
    sendMouse(&w, QEvent::MouseMove, QPoint(45, 35), Qt::NoButton, Qt::LeftButton);
    // The position is polled for up to 5000 ms because the move may take effect after the event
    // returns.
    TW_TRY_COMPARE(w.pos(), start + QPoint(40, 30), 5000);
    // Releasing another button does not end the drag.
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::LeftButton);
    // After the first move, local (15, 5) is start + (55, 35) on screen; against the press at
    // start + (5, 5) that is (50, 30).
    sendMouse(&w, QEvent::MouseMove, QPoint(15, 5), Qt::NoButton, Qt::LeftButton);
    TW_TRY_COMPARE(w.pos(), start + QPoint(50, 30), 5000);
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    sendMouse(&w, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    // The short wait lets any pending move take effect before checking that the window stayed put.
    QTest::qWait(50);
    QCOMPARE(w.pos(), start + QPoint(50, 30));

    // A press on the panel background drags too; a press on a tab does not.
    auto *panel = w.findChild<QWidget *>("KSettingWidget_m_pwndMian");
    const QPoint before = w.pos();
    // Panel-local (400, 500) is window (412, 512), so the move to window x = 422 shifts the window
    // 10 px to the right.
    sendMouse(panel, QEvent::MouseButtonPress, QPoint(400, 500), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, QPoint(412 + 10, 512), Qt::NoButton, Qt::LeftButton);
    TW_TRY_COMPARE(w.pos(), before + QPoint(10, 0), 5000);
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(422, 512), Qt::LeftButton, Qt::NoButton);
    auto *tab = w.findChild<QPushButton *>("QPushButton_m_pbtnAbout");
    const QPoint still = w.pos();
    // A press on a tab goes to the button, so the following move does not drag the window.
    sendMouse(tab, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(w.pos(), still);
    sendMouse(tab, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
}

void TestPrefpaneWidgets::aboutPage()
{
    KAboutWidget page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, tw::testkit::scaledMs(5000)));
    QCOMPARE(page.size(), QSize(752, 430));
    QCOMPARE(page.findChild<QLabel *>("QLabel_title")->text(), QString("Tarnwell"));
    QCOMPARE(page.findChild<QLabel *>("QLabel_version")->text(), QString("2.7.1.766"));
    // The year label is the current year with a leading space.
    QCOMPARE(page.findChild<QLabel *>("QLabel_year")->text(), " " + QString::number(QDate::currentDate().year()));
    QCOMPARE(page.findChild<QLabel *>("QLabel_logo")->size(), QSize(88, 65));
    QCOMPARE(page.findChild<QLabel *>("QLabel_mark")->size(), QSize(12, 12));
    auto *button = page.findChild<QPushButton *>("QPushButton_update");
    QCOMPARE(button->text(), QString("检查更新"));
    QCOMPARE(button->size(), QSize(208, 40));
    // Top to bottom: logo, title, version, button, notice; all centred.
    const int logoY = page.findChild<QLabel *>("QLabel_logo")->y();
    const int versionY = page.findChild<QLabel *>("QLabel_version")->y();
    const int noticeY = page.findChild<QLabel *>("QLabel_mark")->y();
    QVERIFY(logoY < page.findChild<QLabel *>("QLabel_title")->y());
    QVERIFY(versionY < button->y() && button->y() < noticeY);
    // The button is centred on the 752 px page: 752 / 2 = 376, within 1 px.
    QVERIFY(qAbs(button->geometry().center().x() - 376) <= 1);
    // The about pictures exist where the page looks for them.
    const AboutWidgetParas paras = KAboutData::getInstance()->getAboutWidgetParas();
    QVERIFY2(QFile::exists(paras.strLogoPath), qPrintable(paras.strLogoPath));
    QVERIFY2(QFile::exists(paras.strMarkPath), qPrintable(paras.strMarkPath));
    QVERIFY(QFile::exists(KAboutData::getInstance()->getTitleBarParas().strClosePath));
}

void TestPrefpaneWidgets::versionOfTheProductProgram_data()
{
    // "probe" installs the versioned program, "-" leaves the directory empty, and any other text
    // is written as the program file.
    QTest::addColumn<QString>("content");  // "probe": the versioned program; "-": no file
    QTest::addColumn<QString>("expected");
    QTest::newRow("versioned program") << "probe" << "2.7.1.766";
    QTest::newRow("no program") << "-" << "1.0.0.0";
    QTest::newRow("program without a version") << "#!/bin/sh\nexit 0\n" << "1.0.0.0";
    QTest::newRow("empty file") << "" << "1.0.0.0";
}

void TestPrefpaneWidgets::versionOfTheProductProgram()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    // A temporary directory keeps these cases away from the program init installed beside the
    // binary.
    QTemporaryDir dir;
    if (content == "probe")
        QVERIFY(installProgram(QStringLiteral(PP_VERSION_PROBE), dir.path() + "/Tarnwell"));
    else if (content != "-")
        QVERIFY(writeFile(dir.path() + "/Tarnwell", content.toUtf8()));
    QCOMPARE(KAboutWidget::readVersion(dir.path()), expected);
}

void TestPrefpaneWidgets::updateButtonStartsTheUpdaterWithTheCommand_data()
{
    QTest::addColumn<QString>("registryVersion");
    // An empty value means no registry value is written; the expected command is then built
    // without one.
    QTest::newRow("no registry value") << "";
    QTest::newRow("installed version") << "5.6.7.8";
}

void TestPrefpaneWidgets::updateButtonStartsTheUpdaterWithTheCommand()
{
    QFETCH(QString, registryVersion);
    if (!registryVersion.isEmpty())
        QVERIFY(tw::registry::writeString(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell",
                                          "CurrentVersion", registryVersion.toStdString()));
    KAboutWidget page;
    QTest::mouseClick(page.findChild<QPushButton *>("QPushButton_update"), Qt::LeftButton);
    // Polls until one updater start is recorded, then waits 200 ms more to confirm that a single
    // click started it only once.
    TW_TRY_COMPARE(updaterStarts(appDir()).size(), 1, 5000);
    QTest::qWait(200);
    QCOMPARE(updaterStarts(appDir()).size(), 1);
    QString text;
    // decodeCommand also returns the raw text, so its layout can be checked as well as its
    // content.
    const QJsonObject command = decodeCommand(updaterStarts(appDir()).at(0), &text);
    QCOMPARE(command, expectedCommand(appDir(), registryVersion));
    // Indented with sorted keys, four blanks per level.
    QVERIFY(text.startsWith("{\n    \"eventid\": \"ID_VESKENTRANCE_UPDATE_CMD\",\n    \"from\": "));
    QVERIFY(text.contains("\n    \"property\": {\n        \"appname\": \"Tarnwell\",\n        \"apppath\": "));
    QVERIFY(text.endsWith("\n}\n"));
}

void TestPrefpaneWidgets::twoRequestsStartTheUpdaterTwice()
{
    // Two direct calls start the updater twice, with identical commands; repeated requests are not
    // merged.
    KSoftwareUpgrade::checkUpdateFromSettings();
    KSoftwareUpgrade::checkUpdateFromSettings();
    TW_TRY_COMPARE(updaterStarts(appDir()).size(), 2, 5000);
    for (const StubStart &s : updaterStarts(appDir()))
        QCOMPARE(decodeCommand(s), expectedCommand(appDir(), ""));
}

void TestPrefpaneWidgets::missingUpdaterIsNotAnError()
{
    // With the updater gone, the click must leave the page enabled and no record file appears
    // beside the updater path.
    QFile::remove(updaterPath(appDir()));
    KAboutWidget page;
    QTest::mouseClick(page.findChild<QPushButton *>("QPushButton_update"), Qt::LeftButton);
    QVERIFY(page.isEnabled());
    QVERIFY(!QFile::exists(updaterPath(appDir()) + ".record"));
}

void TestPrefpaneWidgets::labelElidesAndIconButtonScales()
{
    KLabel label;
    label.setFixedWidth(60);
    label.setText("一段很长很长很长很长的文字");
    // Elides to the fixed 60 px width: the text must end in U+2026 and fit within 60 px.
    label.elideText(Qt::ElideRight);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= 60);

    // Icon sizes scale 16 px by the screen size relative to 1920 x 1080: 3840 x 2160 gives 32, and
    // 1366 x 768 gives 16 * 768 / 1080 ≈ 11.4, which becomes 11.
    QCOMPARE(KPushButton::iconSizeFor(1920, 1080), QSize(16, 16));
    QCOMPARE(KPushButton::iconSizeFor(3840, 2160), QSize(32, 32));
    QCOMPARE(KPushButton::iconSizeFor(1366, 768), QSize(11, 11));
    KPushButton button;
    // A new button on this display gets the 16 px size.
    QCOMPARE(button.iconSize(), QSize(16, 16));
    // The default icon is compiled in.
    QVERIFY(!button.icon().pixmap(16, 16).isNull());
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot in order.
QTEST_MAIN(TestPrefpaneWidgets)
#include "tst_gui_prefpane_widgets.moc"
