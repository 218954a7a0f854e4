// The real Dockstrip inside the real Notedeck host, beside stand-in plug-ins for the ids 2, 3,
// 5 and 6, on a 1920x1080 virtual display: the messages it sends and the ones it applies.
#include <QtTest>

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QScreen>
#include <tw/seams.h>

#include "BaseModule.h"
#include "KUIInterface.h"
#include "TProtocol.h"
#include <testkit/Waits.h>

namespace {

// Loads a plug-in from the test binary's directory by base name; instance() returns its root
// object, or null when loading fails.
QObject *plugin(const QString &baseName)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + baseName);
    return loader.instance();
}

void sendFrom(QObject *fixture, int dest, int major, const QString &text)
{
    QMetaObject::invokeMethod(fixture, "send", Qt::DirectConnection, Q_ARG(int, dest), Q_ARG(int, major),
                              Q_ARG(QString, text), Q_ARG(QImage, QImage()));
}

// Each entry is a map holding at least "major", as read in the viewer check.
QVariantList received(QObject *fixture)
{
    QVariantList list;
    QMetaObject::invokeMethod(fixture, "received", Qt::DirectConnection, Q_RETURN_ARG(QVariantList, list));
    return list;
}

void clearReceived(QObject *fixture)
{
    QMetaObject::invokeMethod(fixture, "clearReceived", Qt::DirectConnection);
}

QJsonObject json(const QString &text)
{
    // Text that is not a JSON object gives an empty object, so a comparison against the expected
    // object then fails.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject usage(const QString &id)
{
    // The expected shape of every usage event; an unknown menu item yields the same shape with an
    // empty value.
    return QJsonObject{{"Category", "Sticker"}, {"Action", "buryingpoints"},
                       {"Extra", QJsonObject{{"type", "BuryingPoint"}, {"value", id}}}};
}

QJsonObject quitText(int nType)
{
    return QJsonObject{{"Category", "Sticker"}, {"Action", "quitFileViewUI"}, {"Extra", QJsonObject{{"nType", nType}}}};
}

struct Sent {
    int dest;
    int major;
    QString text;
};

// The point the seam returns; click and the drag test set it before sending events so it agrees
// with the events' screen position.
QPoint cursor;

} // namespace

class TestDockstripHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startShowsTheToolbar();
    void viewSendsUsageThenShowToTheHostThenTheViewer();
    void showTextFollowsTheToolbarInTheContainer();
    void dragOnViewSendsNoClick();
    void assignHomework();
    void moreMenuItems_data();
    void moreMenuItems();
    void unknownMenuItemSendsOnlyAnEmptyUsageEvent();
    void appliesMessagesForTheToolbar();
    void topicChange_data();
    void topicChange();
    void trayClickSendsItsUsageEvent();
    void closeItemEndsTheToolbarLast();

private:
    QList<Sent> sent() const;
    QWidget *child(const char *name) const { return m_toolbar->findChild<QWidget *>(name); }
    void click(QWidget *w);

    BaseModule *m_module = nullptr;
    QObject *m_dockstrip = nullptr;
    QObject *m_viewer = nullptr;
    QObject *m_snap = nullptr;
    QObject *m_guide = nullptr;
    QObject *m_setting = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_container = nullptr;
    std::unique_ptr<QSignalSpy> m_sent;
    QList<QJsonObject> m_events;
};

void TestDockstripHost::initTestCase()
{
    // Every expected number below is a 1920x1080 value (scale ratio 1), so a different screen
    // makes the rest meaningless.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    tw::setCursorPosSource([]() { return cursor; });
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/Notedeck"));
    m_module = qobject_cast<BaseModule *>(loader.instance());
    QVERIFY2(m_module, qPrintable(loader.errorString()));
    connect(m_module, &BaseModule::sigDispatcherEvent, this, [this](QJsonObject e) { m_events << e; });
    m_dockstrip = plugin("Dockstrip");
    QVERIFY(m_dockstrip);
    QCOMPARE(QString(m_dockstrip->metaObject()->className()), QString("Dockstrip"));
    QCOMPARE(qobject_cast<KUIInterface *>(m_dockstrip)->uniqueId(), QString("1"));
    // The spy exists before m_module->init(), so anything the plug-in sends from then on is
    // recorded.
    m_sent.reset(new QSignalSpy(m_dockstrip, SIGNAL(sigSendUIMsgToUIDispatcher(TProtocol))));
    m_module->init();
    m_viewer = plugin("Doclens");
    m_snap = plugin("Snapgrab");
    m_guide = plugin("Walkthru");
    m_setting = plugin("Prefpane");
    QVERIFY(m_viewer && m_snap && m_guide && m_setting);
    // Takes the first widget named "KToolbar" found under any top-level window; later matches are
    // skipped.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_toolbar)
            m_toolbar = w->findChild<QWidget *>(QStringLiteral("KToolbar"));
    QVERIFY(m_toolbar);
    QCOMPARE(QString(m_toolbar->metaObject()->className()), QString("KToolbar"));
    m_container = m_toolbar->parentWidget();
    QVERIFY(QTest::qWaitForWindowExposed(m_container, tw::testkit::scaledMs(5000)));
}

void TestDockstripHost::init()
{
    // Back to the start: closed viewer, small container at home, everything shown.
    sendFrom(m_viewer, 1, EKFileViewerFold, QString());
    // Folds are sent both to the toolbar (1) and to the host (0), so each test starts with the
    // viewer closed and the container small.
    sendFrom(m_viewer, 0, EKFileViewerFold, QString());
    m_container->move(1596, 360);
    sendFrom(m_viewer, 1, EKToolbarUIShow, QString());
    // Recordings are cleared only after the reset messages, so a test sees only what it causes
    // itself.
    m_sent->clear();
    m_events.clear();
    for (QObject *p : {m_viewer, m_snap, m_guide, m_setting})
        clearReceived(p);
}

QList<Sent> TestDockstripHost::sent() const
{
    QList<Sent> out;
    for (const QList<QVariant> &args : *m_sent) {
        const TProtocol p = args.at(0).value<TProtocol>();
        // A wrong source only logs a warning; the tests still compare destination, major and text.
        if (p.source != 1)
            qWarning() << "source" << p.source;
        out << Sent{p.dest, p.major, p.string};
    }
    return out;
}

void TestDockstripHost::click(QWidget *w)
{
    const QPoint local(w->width() / 2, w->height() / 2);
    cursor = w->mapToGlobal(local);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, local);
}

void TestDockstripHost::startShowsTheToolbar()
{
    QCOMPARE(m_container->geometry(), QRect(1596, 360, 262, 48));
    QCOMPARE(m_toolbar->geometry(), QRect(0, 0, 262, 48));
    QVERIFY(m_toolbar->isVisible());
    QCOMPARE(child("QWidget_toolBall")->size(), QSize(56, 48));
    QCOMPARE(qobject_cast<QLabel *>(child("QLabel_announceText"))->text(), QString("留作业"));
    QCOMPARE(qobject_cast<QLabel *>(child("QLabel_lookupText"))->text(), QString("查看"));
    QVERIFY(!qobject_cast<QLabel *>(child("QLabel_more"))->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(child("QWidget_ribbonMover")->styleSheet().startsWith("background-color:rgb(0,0,0,51);"));
    // 51 and 76 are the ribbon and ball alphas of a transparency of 20: 20 * 255 / 100 = 51 and 30
    // * 255 / 100 = 76.
    QVERIFY(child("QWidget_toolBall")->styleSheet().startsWith("background-color:rgb(0,0,0,76);"));
}

void TestDockstripHost::viewSendsUsageThenShowToTheHostThenTheViewer()
{
    click(child("QPushButton_lookup"));
    const QList<Sent> s = sent();
    // Order matters: the usage event, then the show to the host (0), then the same text to the
    // viewer (3).
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0].dest, 0);
    QCOMPARE(s[0].major, int(EKButyingPoints));
    QCOMPARE(json(s[0].text), usage("tarnwell_clickview"));
    const QJsonObject show{{"Category", "Sticker"}, {"Action", "showFileViewUI"},
                           {"Extra", QJsonObject{{"leftBottomX", 0}, {"leftBottomY", 48}, {"rightBottomX", 262}, {"rightBottomY", 48}}}};
    QCOMPARE(s[1].dest, 0);
    QCOMPARE(s[1].major, int(EKFileViewerUIShow));
    QCOMPARE(json(s[1].text), show);
    QCOMPARE(s[2].dest, 3);
    QCOMPARE(s[2].major, int(EKFileViewerUIShow));
    QCOMPARE(s[2].text, s[1].text);
    // The host passed the usage event on to the model and made room for the viewer.
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events[0], usage("tarnwell_clickview"));
    // The host has grown the container to make room for the viewer; the toolbar stays in it.
    QCOMPARE(m_container->size(), QSize(842, 624));
    const QVariantList got = received(m_viewer);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].toMap().value("major").toInt(), int(EKFileViewerUIShow));
}

void TestDockstripHost::showTextFollowsTheToolbarInTheContainer()
{
    // Open: the toolbar now sits at (572, 0) in the large container.
    click(child("QPushButton_lookup"));
    // In the large container the toolbar sits 8 pixels in from the right: 842 - 262 - 8 = 572, so
    // its right bottom is 572 + 262 = 834.
    QCOMPARE(m_toolbar->pos(), QPoint(842 - 262 - 8, 0));
    m_sent->clear();
    click(child("QPushButton_lookup"));
    const QJsonObject extra = json(sent().at(1).text).value("Extra").toObject();
    QCOMPARE(extra, (QJsonObject{{"leftBottomX", 572}, {"leftBottomY", 48}, {"rightBottomX", 834}, {"rightBottomY", 48}}));
}

void TestDockstripHost::dragOnViewSendsNoClick()
{
    QWidget *view = child("QPushButton_lookup");
    const QPoint local(10, 10);
    cursor = view->mapToGlobal(local);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, local);
    // A step large enough to count as a drag: the container moves from (1596, 360) to (1296, 380),
    // and the release closes the viewer instead of opening it.
    cursor += QPoint(-300, 20);
    QMouseEvent move(QEvent::MouseMove, local, cursor, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, local);
    const QList<Sent> s = sent();
    QCOMPARE(s.size(), 3);
    QCOMPARE(json(s[0].text), usage("tarnwell_clickview"));
    QCOMPARE(s[1].dest, 3);
    QCOMPARE(s[1].major, int(EKFileViewerUIQuit));
    QCOMPARE(json(s[1].text), quitText(0));
    QCOMPARE(s[2].dest, 0);
    QCOMPARE(s[2].major, int(EKFileViewerUIQuit));
    QCOMPARE(m_container->pos(), QPoint(1296, 380));
    QVERIFY(received(m_viewer).size() == 1);   // the quit, never a show
}

void TestDockstripHost::assignHomework()
{
    click(child("QPushButton_announce"));
    const QList<Sent> s = sent();
    // Assigning homework opens the screenshot tool (2) with empty text, then closes the viewer on
    // both the viewer and the host.
    QCOMPARE(s.size(), 4);
    QCOMPARE(json(s[0].text), usage("tarnwell_assignhomework"));
    QCOMPARE((QList<int>{s[1].dest, s[1].major}), (QList<int>{2, EKScreenshotUIShow}));
    QVERIFY(s[1].text.isEmpty());
    QCOMPARE((QList<int>{s[2].dest, s[2].major}), (QList<int>{3, EKFileViewerUIQuit}));
    QCOMPARE((QList<int>{s[3].dest, s[3].major}), (QList<int>{0, EKFileViewerUIQuit}));
    QCOMPARE(json(s[3].text), quitText(0));
    QVERIFY(!m_container->isVisible());
    QCOMPARE(received(m_snap).size(), 1);
    // The screenshot tool asks for the toolbar again when it is done.
    sendFrom(m_snap, 1, EKToolbarUIShow, QString());
    QVERIFY(m_container->isVisible());
}

// Each row names the menu button's object name, the destination id, the major and the usage id;
// the menu sends the action first and the usage event second.
void TestDockstripHost::moreMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("usageId");
    QTest::newRow("设置") << "setting" << 6 << int(EKSettingUIShow) << "tarnwell_setting";
    QTest::newRow("更新") << "update" << 6 << int(EKSoftwareUpdate) << "tarnwell_update";
    QTest::newRow("帮助") << "guide" << 5 << int(EKGuideUIShow) << "tarnwell_guide";
}

void TestDockstripHost::moreMenuItems()
{
    QFETCH(QString, item);
    QFETCH(int, dest);
    QFETCH(int, major);
    QFETCH(QString, usageId);
    click(child("QPushButton_more"));
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QCOMPARE(QString(menu->metaObject()->className()), QString("KMenu"));
    // Matches menuPosition at home: right edges aligned at 1858, 12 pixels below the toolbar, four
    // cells of 48.
    QCOMPARE(menu->geometry(), QRect(1596 + 262 - 120, 360 + 48 + 12, 120, 192));
    QTest::mouseClick(menu->findChild<QPushButton *>(item), Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    const QList<Sent> s = sent();
    QCOMPARE(s.size(), 2);
    QCOMPARE((QList<int>{s[0].dest, s[0].major}), (QList<int>{dest, major}));
    QCOMPARE(json(s[1].text), usage(usageId));
    QCOMPARE(received(dest == 5 ? m_guide : m_setting).size(), 1);
}

void TestDockstripHost::unknownMenuItemSendsOnlyAnEmptyUsageEvent()
{
    // Calls the plug-in's slot directly with a name no menu button has; only the usage event goes
    // out, with an empty value.
    QMetaObject::invokeMethod(m_dockstrip, "sltMoremenuItemClicked", Qt::DirectConnection, Q_ARG(QString, "bogus"));
    const QList<Sent> s = sent();
    QCOMPARE(s.size(), 1);
    QCOMPARE(json(s[0].text), usage(""));
}

void TestDockstripHost::appliesMessagesForTheToolbar()
{
    QObject *toolbar = m_toolbar;
    auto folded = [toolbar]() {
        bool v = false;
        QMetaObject::invokeMethod(toolbar, "isLookupFolded", Qt::DirectConnection, Q_RETURN_ARG(bool, v));
        return v;
    };
    QVERIFY(folded());
    sendFrom(m_viewer, 1, EKFileViewerUnfold, QString());
    QVERIFY(!folded());
    sendFrom(m_viewer, 1, EKFileViewerFoldStart, QString());
    QVERIFY(!folded());
    sendFrom(m_viewer, 1, EKFileViewerFold, QString());
    QVERIFY(folded());
    m_container->hide();
    // A major the toolbar does not know leaves it hidden; none of these incoming messages makes
    // the plug-in send anything.
    sendFrom(m_viewer, 1, 99, QString());
    QVERIFY(!m_container->isVisible());
    sendFrom(m_viewer, 1, EKToolbarUIShow, QString());
    QVERIFY(m_container->isVisible());
    QVERIFY(sent().isEmpty());
}

void TestDockstripHost::topicChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ribbon");
    // 35 * 255 / 100 = 89; an empty transparency parses as 0; text without a comma is ignored and
    // leaves the base topic's alpha of 51.
    QTest::newRow("colour and 35") << "ff2196f3,35" << "background-color:rgb(33,150,243,89);";
    QTest::newRow("empty transparency") << "ff2196f3," << "background-color:rgb(33,150,243,0);";
    QTest::newRow("colour only: unchanged") << "ff2196f3" << "background-color:rgb(0,0,0,51);";
}

void TestDockstripHost::topicChange()
{
    QFETCH(QString, text);
    QFETCH(QString, ribbon);
    // Sets a known base topic first, so the row that changes nothing has a fixed result to compare
    // with.
    sendFrom(m_setting, 1, EKTopicChanged, QString("ff000000,20"));
    sendFrom(m_setting, 1, EKTopicChanged, text);
    QVERIFY2(child("QWidget_ribbonMover")->styleSheet().startsWith(ribbon), qPrintable(child("QWidget_ribbonMover")->styleSheet()));
}

void TestDockstripHost::trayClickSendsItsUsageEvent()
{
    // x = 0 counts as off screen, so the tray click has to bring the container back home to (1596,
    // 360).
    m_container->move(0, 360);
    QMetaObject::invokeMethod(m_toolbar, "sltSystemTrayShow", Qt::DirectConnection);
    QCOMPARE(sent().size(), 1);
    QCOMPARE(json(sent()[0].text), usage("tarnwell_clicktray"));
    QCOMPARE(m_container->pos(), QPoint(1596, 360));
}

void TestDockstripHost::closeItemEndsTheToolbarLast()
{
    QPointer<QWidget> toolbar = m_toolbar;
    click(child("QPushButton_more"));
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QCOMPARE(QString(menu->metaObject()->className()), QString("KMenu"));
    // The button with object name "minimize" ends the toolbar: one usage event, the container
    // hidden, and the toolbar deleted once the event loop runs.
    QTest::mouseClick(menu->findChild<QPushButton *>("minimize"), Qt::LeftButton);
    const QList<Sent> s = sent();
    QCOMPARE(s.size(), 1);
    QCOMPARE((QList<int>{s[0].dest, s[0].major}), (QList<int>{0, EKButyingPoints}));
    QCOMPARE(json(s[0].text), usage("tarnwell_minimize"));
    QCOMPARE(m_events.size(), 1);
    QVERIFY(!m_container->isVisible());
    // The toolbar is deleted later, so its pointer is polled until it becomes null.
    TW_TRY_VERIFY(toolbar.isNull(), 5000);
    // Messages for the toolbar that come later are ignored.
    sendFrom(m_viewer, 1, EKToolbarUIShow, QString());
    sendFrom(m_setting, 1, EKTopicChanged, QString("ff2196f3,35"));
    QVERIFY(!m_container->isVisible());
}

QTEST_MAIN(TestDockstripHost)
#include "tst_gui_dockstrip_host.moc"
