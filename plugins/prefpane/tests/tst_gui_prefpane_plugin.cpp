// The built plug-in libPrefpane.so, loaded like the host loads it and wired to a stand-in UI
// dispatcher: the messages it handles (23 and 25 to id 6) and sends (24 to the toolbar, 20 to
// the host), the settings window's life, and the update check through a stand-in updater.
#include "KUIInterface.h"
#include "PrefpaneTestSupport.h"
#include "TProtocol.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>
#include <testkit/Waits.h>

using namespace pptest;

namespace {
QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

QString settingsFile()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Veyra/Tarnwell/config/KSettingParas.json";
}

// Scans every top-level widget and returns the last one named like the settings window, or null
// when there is none; settingsWindowCount is used beside it to catch a second window.
QWidget *settingsWindow()
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "QWidget_KSettingWidget")
            found = w;
    return found;
}

// Adds each name comparison as 0 or 1; the tests expect this to stay at 0 or 1.
int settingsWindowCount()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == "QWidget_KSettingWidget";
    return n;
}
} // namespace

// Stand-in for the UI dispatcher and the relay of id 6.
class Dispatcher : public QObject
{
    Q_OBJECT
public:
    // Everything the plug-in sends through this object's slot, in arrival order; init empties it
    // before each test.
    QList<TProtocol> received;
    // Emits a message as if relayed to the plug-in; the tests look at windows and received right
    // after this returns, so they expect the plug-in to act before the emit returns.
    void deliver(int source, int dest, int major, const QString &text = QString())
    {
        emit sigSendUIMessage(TProtocol(source, dest, major, text));
    }
signals:
    void sigSendUIMessage(TProtocol protocol);
public slots:
    // Collects the plug-in's outgoing messages; identityAndWiring shows that an object without
    // this slot is refused.
    void sltReceiveEvent(TProtocol protocol) { received.append(protocol); }
};

class TestPrefpanePlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identityAndWiring();
    void settingsTwiceGiveOneCentredWindow();
    void closedWindowGoesAndTheNextShowsStoredValues();
    void messagesForOthersOrOfOtherTypesDoNothing_data();
    void messagesForOthersOrOfOtherTypesDoNothing();
    void colourAndTransparencyGoToTheToolbar();
    void topicText_data();
    void topicText();
    void everyAboutClickIsOneUsageEvent();
    void updateRequestsStartTheUpdaterEachTime();

private:
    void closeWindow();

    // Loaded once in initTestCase and kept for the whole run, so the plug-in object and its
    // connections outlive every test.
    QPluginLoader m_loader;
    QObject *m_pPlugin = nullptr;
    KUIInterface *m_pInterface = nullptr;
    // Plays both sides: the dispatcher the plug-in sends to and the relay it receives from.
    Dispatcher m_dispatcher;
};

// Order matters: load, take the single instance, check its metadata, connect both directions to
// m_dispatcher, then Init; a message delivered before the connections would reach nobody.
void TestPrefpanePlugin::initTestCase()
{
    TProtocol::registerMetaType();
    m_loader.setFileName(QStringLiteral(TW_BIN_DIR "/libPrefpane.so"));
    QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
    m_pPlugin = m_loader.instance();
    QVERIFY(m_pPlugin);
    QCOMPARE(m_loader.instance(), m_pPlugin);  // one object, whoever asks
    QCOMPARE(m_loader.metaData().value("IID").toString(), QString(KUIInterface_iid));
    QCOMPARE(m_loader.metaData().value("className").toString(), QString("Prefpane"));
    // The plug-in declares no extra metadata, so this is an empty object.
    QCOMPARE(m_loader.metaData().value("MetaData").toObject(), QJsonObject());
    m_pInterface = qobject_cast<KUIInterface *>(m_pPlugin);
    QVERIFY(m_pInterface);
    QVERIFY(m_pInterface->connectToKUIEventDispatcher(&m_dispatcher));
    QVERIFY(m_pInterface->connectFromKUIEventDispatcherHelper(&m_dispatcher));
    m_pInterface->Init();
}

// Each test starts from black at transparency 20, a fresh product program, and an updater whose
// start record is removed, so start counts begin at 0.
void TestPrefpanePlugin::init()
{
    QVERIFY(writeFile(settingsFile(), settingsText("0", "0", "0", "20")));
    QVERIFY(installProgram(QStringLiteral(PP_VERSION_PROBE), appDir() + "/Tarnwell"));
    QVERIFY(installUpdater(appDir()));
    m_dispatcher.received.clear();
}

void TestPrefpanePlugin::cleanup()
{
    // A window left open would make the next test's window count start at 1.
    if (settingsWindow())
        closeWindow();
}

// The close button hides the window at once; deletion comes later through the event loop, and the
// QPointer turns null when it does.
void TestPrefpanePlugin::closeWindow()
{
    QWidget *w = settingsWindow();
    QVERIFY(w);
    QPointer<QWidget> guard(w);
    QTest::mouseClick(w->findChild<QPushButton *>("QPushButton_close"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    TW_TRY_VERIFY(guard.isNull(), 5000);  // deleted through the event loop
    QCOMPARE(settingsWindowCount(), 0);
}

void TestPrefpanePlugin::identityAndWiring()
{
    // Matches the dest 6 that deliver uses for messages meant for this plug-in.
    QCOMPARE(m_pInterface->uniqueId(), QString("6"));
    QWidget parent;
    // No widget for the host to embed, and the given parent gains no children.
    QCOMPARE(m_pInterface->createWidget(&parent), nullptr);
    QCOMPARE(m_pInterface->createWidget(nullptr), nullptr);
    QCOMPARE(parent.children().size(), 0);
    // Objects without the dispatcher's slot or the relay's signal: no connection.
    QObject plain;
    QVERIFY(!m_pInterface->connectToKUIEventDispatcher(&plain));
    QVERIFY(!m_pInterface->connectFromKUIEventDispatcherHelper(&plain));
    QVERIFY(!m_pInterface->connectToKUIEventDispatcher(nullptr));
    // Init builds no window.
    m_pInterface->Init();
    QCOMPARE(settingsWindowCount(), 0);
}

// With the 1920x1080 display, centring gives ((1920 - 824) / 2, (1080 - 544) / 2) = (548, 268).
void TestPrefpanePlugin::settingsTwiceGiveOneCentredWindow()
{
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *first = settingsWindow();
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowExposed(first, tw::testkit::scaledMs(5000)));
    QCOMPARE(first->size(), QSize(824, 544));
    const QRect desktop = QApplication::desktop()->geometry();
    QCOMPARE(first->pos(), QPoint((desktop.width() - 824) / 2, (desktop.height() - 544) / 2));
    QCOMPARE(first->pos(), QPoint(548, 268));

    // Moved away, then asked for again: the same window, centred again.
    first->move(10, 10);
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QCOMPARE(settingsWindowCount(), 1);
    QCOMPARE(settingsWindow(), first);
    // Polled, because re-centring is only checked on the screen position after the request.
    TW_TRY_COMPARE(first->pos(), QPoint(548, 268), 5000);
    QVERIFY(first->isVisible());

    // Hidden in another way: not deleted, shown again.
    first->hide();
    QTest::qWait(20);
    QCOMPARE(settingsWindow(), first);
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QVERIFY(first->isVisible());
    QCOMPARE(settingsWindowCount(), 1);
    // Showing the window, however many times, sends nothing out.
    QCOMPARE(m_dispatcher.received.size(), 0);
}

// The first window is deleted on close, so the second one is built anew and must read swatch 3 and
// transparency 55 back from storage.
void TestPrefpanePlugin::closedWindowGoesAndTheNextShowsStoredValues()
{
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *first = settingsWindow();
    QVERIFY(first && QTest::qWaitForWindowExposed(first, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(first->findChild<QPushButton *>("KCircleButton_3"), Qt::LeftButton);
    first->findChild<QSlider *>("QSlider_transparent")->setValue(55);
    closeWindow();

    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *second = settingsWindow();
    QVERIFY(second && QTest::qWaitForWindowExposed(second, tw::testkit::scaledMs(5000)));
    QVERIFY(second->findChild<QPushButton *>("KCircleButton_3")->isChecked());
    QVERIFY(!second->findChild<QPushButton *>("KCircleButton_0")->isChecked());
    QCOMPARE(second->findChild<QSlider *>("QSlider_transparent")->value(), 55);
    // The new window's signals reach the plug-in too.
    m_dispatcher.received.clear();
    QTest::mouseClick(second->findChild<QPushButton *>("KCircleButton_0"), Qt::LeftButton);
    QCOMPARE(m_dispatcher.received.size(), 1);
    // Swatch 0 is black, paired with the stored transparency 55.
    QCOMPARE(m_dispatcher.received.at(0).string, QString("ff000000,55"));
}

// Each row pairs a dest or a major that must not trigger anything in the plug-in.
void TestPrefpanePlugin::messagesForOthersOrOfOtherTypesDoNothing_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("major");
    QTest::newRow("settings for the toolbar") << 1 << int(EKSettingUIShow);
    QTest::newRow("update for the host") << 0 << int(EKSoftwareUpdate);
    QTest::newRow("about show for id 6") << 6 << int(EKAboutUIShow);
    QTest::newRow("topic to id 6") << 6 << int(EKTopicChanged);
}

void TestPrefpanePlugin::messagesForOthersOrOfOtherTypesDoNothing()
{
    QFETCH(int, dest);
    QFETCH(int, major);
    m_dispatcher.deliver(1, dest, major, "ff000000,20");
    // Gives any delayed reaction time to show before the three checks.
    QTest::qWait(300);
    QCOMPARE(settingsWindowCount(), 0);
    QCOMPARE(updaterStarts(appDir()).size(), 0);
    QCOMPARE(m_dispatcher.received.size(), 0);
}

void TestPrefpanePlugin::colourAndTransparencyGoToTheToolbar()
{
    // Transparency 35 is written first, so the first message shows the stored value and not init's
    // 20.
    QVERIFY(writeFile(settingsFile(), settingsText("0", "0", "0", "35")));
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *w = settingsWindow();
    QVERIFY(w && QTest::qWaitForWindowExposed(w, tw::testkit::scaledMs(5000)));
    // Loading stored values into the new window must not send a topic message.
    QCOMPARE(m_dispatcher.received.size(), 0);  // building the window announces to nobody
    QTest::mouseClick(w->findChild<QPushButton *>("KCircleButton_10"), Qt::LeftButton);
    w->findChild<QSlider *>("QSlider_transparent")->setValue(60);
    QTest::mouseClick(w->findChild<QPushButton *>("QPushButton_ok"), Qt::LeftButton);
    QStringList texts;
    for (const TProtocol &p : m_dispatcher.received) {
        QCOMPARE(p.source, 6);
        QCOMPARE(p.dest, 1);
        QCOMPARE(p.major, int(EKTopicChanged));
        QVERIFY(p.image.isNull());
        texts << p.string;
    }
    // Green with 35 after the swatch, green with 60 after the slider, then twice black with 20
    // once the ok button is clicked.
    QCOMPARE(texts, (QStringList{"ff36c681,35", "ff36c681,60", "ff000000,20", "ff000000,20"}));
    // After ok, the file holds transparency 20 again, as these checks expect.
    QCOMPARE(topicOf(settingsFile()).value("TopicTransparent").toString(), QString("20"));
    // The section beside "Topic" must come through every save unchanged.
    QCOMPARE(readJson(settingsFile()).value("Other").toObject(), (QJsonObject{{"keep", "me"}, {"n", 7}}));
}

void TestPrefpanePlugin::topicText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("black") << QColor("#000000") << 20 << "ff000000,20";
    QTest::newRow("green") << QColor("#36c681") << 35 << "ff36c681,35";
    // Alpha 0 still gives "ff": the colour's own alpha never reaches the text.
    QTest::newRow("own alpha ignored") << QColor(1, 2, 3, 0) << 90 << "ff010203,90";
    // "#2196F3" comes out in lower case as "ff2196f3".
    QTest::newRow("upper-case palette text") << QColor("#2196F3") << 10 << "ff2196f3,10";
}

void TestPrefpanePlugin::topicText()
{
    QFETCH(QColor, color);
    QFETCH(int, value);
    QFETCH(QString, expected);
    // Through the plug-in's own slot, as the window drives it.
    QVERIFY(QMetaObject::invokeMethod(m_pPlugin, "sltSendTopic", Q_ARG(QColor, color), Q_ARG(int, value)));
    QCOMPARE(m_dispatcher.received.size(), 1);
    QCOMPARE(m_dispatcher.received.at(0).string, expected);
}

void TestPrefpanePlugin::everyAboutClickIsOneUsageEvent()
{
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *w = settingsWindow();
    QVERIFY(w && QTest::qWaitForWindowExposed(w, tw::testkit::scaledMs(5000)));
    auto *aboutTab = w->findChild<QPushButton *>("QPushButton_m_pbtnAbout");
    QTest::mouseClick(aboutTab, Qt::LeftButton);
    QTest::mouseClick(aboutTab, Qt::LeftButton);
    // The second click leaves the about page current at index 1, yet both clicks are still
    // expected to send an event.
    QCOMPARE(w->findChild<QStackedWidget *>("QWidget_m_pStackedWidget")->currentIndex(), 1);
    QCOMPARE(m_dispatcher.received.size(), 2);
    const QJsonObject expected{{"Category", "Sticker"}, {"Action", "buryingpoints"},
                               {"Extra", QJsonObject{{"type", "BuryingPoint"}, {"value", "tarnwell_about"}}}};
    for (const TProtocol &p : m_dispatcher.received) {
        QCOMPARE(p.source, 6);
        QCOMPARE(p.dest, 0);
        QCOMPARE(p.major, int(EKButyingPoints));
        // Compared as parsed JSON, so key order in the text does not matter.
        QCOMPARE(QJsonDocument::fromJson(p.string.toUtf8()).object(), expected);
        // The event text must be one line of compact JSON.
        QVERIFY(!p.string.contains('\n'));
    }
    // The about page shows the product program's version.
    QCOMPARE(w->findChild<QLabel *>("QLabel_version")->text(), QString("2.7.1.766"));
}

void TestPrefpanePlugin::updateRequestsStartTheUpdaterEachTime()
{
    m_dispatcher.deliver(1, 6, EKSoftwareUpdate);
    m_dispatcher.deliver(1, 6, EKSoftwareUpdate);
    // Two requests, two starts: a request is not skipped while an earlier updater start is recent.
    TW_TRY_COMPARE(updaterStarts(appDir()).size(), 2, 5000);
    for (const StubStart &s : updaterStarts(appDir()))
        QCOMPARE(decodeCommand(s), expectedCommand(appDir(), ""));
    QCOMPARE(settingsWindowCount(), 0);
    // Update requests open no window and send no messages.
    QCOMPARE(m_dispatcher.received.size(), 0);

    // "检查更新" on the about page makes the same request.
    m_dispatcher.deliver(1, 6, EKSettingUIShow);
    QWidget *w = settingsWindow();
    QVERIFY(w);
    QTest::mouseClick(w->findChild<QPushButton *>("QPushButton_update"), Qt::LeftButton);
    TW_TRY_COMPARE(updaterStarts(appDir()).size(), 3, 5000);
    // The button's command equals the one sent for message 25.
    QCOMPARE(decodeCommand(updaterStarts(appDir()).at(2)), expectedCommand(appDir(), ""));
}

// Widgets are included, so the test's main runs with a QApplication, which the settings window
// needs.
QTEST_MAIN(TestPrefpanePlugin)
#include "tst_gui_prefpane_plugin.moc"
