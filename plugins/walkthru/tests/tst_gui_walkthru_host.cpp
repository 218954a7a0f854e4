// The real Walkthru and the real Dockstrip inside the real Notedeck host, beside a stand-in
// screenshot tool (id 2), on a 1920x1080 virtual display: the guidance overlay on the first
// capture of a run, the lasting "不再提示" across restarts, and the beginner's guide.
// A restart is this program run again with one of the child* functions.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPluginLoader>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <tw/seams.h>

#include "BaseModule.h"
#include "KUIInterface.h"
#include "TProtocol.h"
#include <testkit/Waits.h>

namespace {

// Global screen position handed to the cursor seam in initTestCase; click() writes it before each
// click, so the code under test reads the point being clicked.
QPoint cursor;

// Loads a plug-in by base name from the test binary's directory; the loader is destroyed on return
// but the instance stays loaded, and a failed load yields null, which initTestCase checks.
QObject *plugin(const QString &baseName)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + baseName);
    return loader.instance();
}

// Calls the fixture plug-in's "send" slot synchronously with an empty image, so the message is
// dispatched before the call returns and tests can inspect windows at once.
void sendFrom(QObject *fixture, int dest, int major, const QString &text)
{
    QMetaObject::invokeMethod(fixture, "send", Qt::DirectConnection, Q_ARG(int, dest), Q_ARG(int, major),
                              Q_ARG(QString, text), Q_ARG(QImage, QImage()));
}

// Reads the fixture's log of messages it got; each entry is a map with source, dest, major, string
// and image keys, as firstCaptureWalksThreeStepsAndSendsFinished reads them.
QVariantList received(QObject *fixture)
{
    QVariantList list;
    QMetaObject::invokeMethod(fixture, "received", Qt::DirectConnection, Q_RETURN_ARG(QVariantList, list));
    return list;
}

// Visible top-level windows of one class of the plug-in.
QList<QWidget *> windows(const char *className)
{
    QList<QWidget *> out;
    // Class names are compared exactly, so subclasses do not match, and hidden windows are
    // ignored, which lets tests treat a closed overlay as gone before it is deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == className)
            out << w;
    return out;
}

QWidget *childOfClass(QWidget *parent, const char *className)
{
    // Returns the first match in findChildren order, which searches all descendants, not only
    // direct children.
    for (QWidget *w : parent->findChildren<QWidget *>())
        if (QString(w->metaObject()->className()) == className)
            return w;
    return nullptr;
}

QString captureRequest(QPoint left, QPoint right)
{
    // The text bar's two end points; the overlay's steps 2 and 3 are placed from them, e.g. left
    // (600, 700) plus (32, 32) gives the step-2 hole centre (632, 732), and right (1300, 720)
    // minus (32, 32) gives the step-3 centre (1268, 688).
    const QJsonObject extra{{"cutTextBarLeftX", left.x()}, {"cutTextBarLeftY", left.y()},
                            {"cutTextBarRightX", right.x()}, {"cutTextBarRightY", right.y()}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Action", "guidance"}, {"Extra", extra}})
                                 .toJson(QJsonDocument::Compact));
}

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file, or JSON that is not an object, gives an empty object, so a
    // comparison against expected content fails rather than crashing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Set by runChild, so the same binary acts as parent or as a restarted run.
bool isChild() { return qEnvironmentVariableIsSet("WALKTHRU_CHILD"); }

QImage dotImage(const QString &name)
{
    // Scaled to 16x16 so it can be compared pixel for pixel with the dot labels' pixmaps in the
    // carousel.
    return QPixmap(QCoreApplication::applicationDirPath() + "/resources/images3840_2160/KGuidanceUI/" + name)
        .scaled(16, 16, Qt::KeepAspectRatio)
        .toImage();
}

} // namespace

// Slots run in declared order and share one Notedeck instance, so later tests rely on state left
// by earlier ones, e.g. the second capture after the first.
class TestWalkthruHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pluginIdentity();
    void messagesForAnotherIdAreDropped();
    void firstCaptureWalksThreeStepsAndSendsFinished();
    void secondCaptureShowsNoOverlay();
    void payloadNotJsonStillOpensOverlay();
    void notTipsLastsAfterRestart();
    void guideItemOpensCentredGuideThatPlays();
    void secondGuideRequestKeepsOneWindowThatDrags();

    // These run only in a child process; in the parent they skip, and the matching parent test
    // runs them in a fresh process.
    void childNotJsonPayload();
    void childTicksNotTips();
    void childSeesNoOverlay();

private:
    QWidget *child(const char *name) const { return m_toolbar->findChild<QWidget *>(name); }
    void click(QWidget *w);
    int runChild(const QString &function);
    QWidget *openGuideFromMenu();

    BaseModule *m_module = nullptr;
    QObject *m_walkthru = nullptr;
    QObject *m_snap = nullptr;
    QObject *m_dockstrip = nullptr;
    QWidget *m_toolbar = nullptr;
    QString m_strFile;
};

void TestWalkthruHost::initTestCase()
{
    // The expected rectangles below assume this exact 1920x1080 primary screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    // Short carousel timings, so each slide change fits inside the 5000 ms waits of the guide
    // tests.
    qputenv("TARNWELL_GUIDE_CHANGE_MS", "1000");
    qputenv("TARNWELL_GUIDE_SLIDE_MS", "100");
    m_strFile = qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/guidanceparas.json";
    // Only the parent resets the file; a child must see what earlier runs wrote, since that is
    // what persistence across restarts means.
    if (!isChild()) {
        // The installed default plus a member of someone else's that must survive.
        QDir().mkpath(QFileInfo(m_strFile).absolutePath());
        QFile file(m_strFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"keep\": {\"a\": 1}, \"tips\": {\"tipenable\": 0}}");
    }
    // Installed before the host loads, so every cursor query from the plug-ins goes through the
    // shared cursor variable.
    tw::setCursorPosSource([]() { return cursor; });
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/Notedeck"));
    m_module = qobject_cast<BaseModule *>(loader.instance());
    QVERIFY2(m_module, qPrintable(loader.errorString()));
    m_walkthru = plugin("Walkthru");
    m_snap = plugin("Snapgrab");
    m_dockstrip = plugin("Dockstrip");
    QVERIFY(m_walkthru && m_snap && m_dockstrip);
    // init() runs only after all plug-ins are resolved; the toolbar is then looked up by object
    // name in each top-level widget, keeping the first found.
    m_module->init();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_toolbar)
            m_toolbar = w->findChild<QWidget *>(QStringLiteral("KToolbar"));
    QVERIFY(m_toolbar);
    QVERIFY(QTest::qWaitForWindowExposed(m_toolbar->window(), tw::testkit::scaledMs(5000)));
}

void TestWalkthruHost::click(QWidget *w)
{
    // Clicks the widget's centre and moves the simulated cursor there too, so popups placed from
    // the cursor position open under the click.
    const QPoint local(w->width() / 2, w->height() / 2);
    cursor = w->mapToGlobal(local);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, local);
}

int TestWalkthruHost::runChild(const QString &function)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WALKTHRU_CHILD", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Passing one slot name makes QtTest run initTestCase and that slot only.
    process.start(QCoreApplication::applicationFilePath(), {function});
    // A hung child is killed after 60 s; it then ends abnormally, and the function returns -1
    // rather than a misleading exit code.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray output = process.readAll();
    // The merged stdout and stderr are printed only on failure, to show which check failed in the
    // child.
    if (process.exitCode() != 0)
        qWarning().noquote() << output;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestWalkthruHost::pluginIdentity()
{
    QCOMPARE(QString(m_walkthru->metaObject()->className()), QString("Walkthru"));
    auto *ui = qobject_cast<KUIInterface *>(m_walkthru);
    QVERIFY(ui);
    // Messages must be addressed to this id; the tests send to 5 for that reason.
    QCOMPARE(ui->uniqueId(), QString("5"));
    QCOMPARE(ui->createWidget(nullptr), static_cast<QWidget *>(nullptr));
    const int before = QApplication::topLevelWidgets().size();
    // Init must open no top-level window; the overlay appears only on request.
    ui->Init();
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

void TestWalkthruHost::messagesForAnotherIdAreDropped()
{
    if (isChild())
        QSKIP("parent only");
    // Delivered straight to the plug-in's slot, as if the dispatcher had misrouted them.
    for (int major : {int(EKGuidanceUIShow), int(EKGuideUIShow)}) {
        // Built with ids 2 and 3, neither of which is Walkthru's 5, so neither overlay nor guide
        // may open and nothing goes back to the fixture.
        TProtocol p(2, 3, major, captureRequest(QPoint(10, 10), QPoint(20, 20)));
        QVERIFY(QMetaObject::invokeMethod(m_walkthru, "sltReceiveUIMsg", Qt::DirectConnection, Q_ARG(TProtocol, p)));
    }
    QTest::qWait(100);
    QVERIFY(windows("KGuidanceWidget").isEmpty());
    QVERIFY(windows("KCarouselImageWidget").isEmpty());
    QVERIFY(received(m_snap).isEmpty());
}

void TestWalkthruHost::firstCaptureWalksThreeStepsAndSendsFinished()
{
    if (isChild())
        QSKIP("parent only");
    // The first capture of this process, so the overlay must appear; sendFrom is synchronous, so
    // the window already exists when listed.
    sendFrom(m_snap, 5, EKGuidanceUIShow, captureRequest(QPoint(600, 700), QPoint(1300, 720)));
    QList<QWidget *> layers = windows("KGuidanceWidget");
    QCOMPARE(layers.size(), 1);
    QWidget *layer = layers[0];
    QVERIFY(QTest::qWaitForWindowExposed(layer, tw::testkit::scaledMs(5000)));
    QCOMPARE(layer->geometry(), QRect(0, 0, 1920, 1080));
    QWidget *cue = childOfClass(layer, "KCuewordsWidget");
    QVERIFY(cue);

    struct Step {
        QRect hole;
        QRect cue;
        QPoint next;   // inside the picture's "next" area
    };
    // Per step, the hole and cue box follow the text bar: the cue's left edge (step 2) or right
    // edge (steps 1 and 3) sits on the hole's centre x, e.g. 1208 + 424 = 1632 = 1577 + 55.
    const QList<Step> steps{{QRect(1577, 863, 110, 110), QRect(1208, 608, 424, 255), QPoint(60, 195)},
                            {QRect(577, 677, 110, 110), QRect(632, 433, 408, 224), QPoint(180, 157)},
                            {QRect(1213, 633, 110, 110), QRect(743, 434, 525, 199), QPoint(60, 171)}};
    for (int i = 0; i < steps.size(); ++i) {
        QCOMPARE(cue->property("step").toInt(), i + 1);
        QCOMPARE(layer->property("holeRect").toRect(), steps[i].hole);
        QCOMPARE(cue->geometry(), steps[i].cue);
        // Dimmed around the hole, clear in its centre.
        const QImage image = layer->grab().toImage();
        // Grabbing the layer shows the overlay's own alpha: 1 at the hole centre, 0xB2 twenty
        // pixels left of the hole.
        QCOMPARE(image.pixelColor(steps[i].hole.center()).alpha(), 1);
        QCOMPARE(image.pixelColor(steps[i].hole.topLeft() + QPoint(-20, 0)).alpha(), 0xB2);
        // Nothing is sent back until the last step is passed.
        QVERIFY(received(m_snap).isEmpty());
        // A click where the picture shows its button, delivered through the window.
        QTest::mouseClick(layer->windowHandle(), Qt::LeftButton, Qt::NoModifier, steps[i].cue.topLeft() + steps[i].next);
    }
    // Waits because hiding may follow the click asynchronously; only then is the single finished
    // message checked.
    TW_TRY_VERIFY(windows("KGuidanceWidget").isEmpty(), 5000);
    const QVariantList got = received(m_snap);
    QCOMPARE(got.size(), 1);
    const QVariantMap m = got[0].toMap();
    QCOMPARE(m["source"].toInt(), 5);
    QCOMPARE(m["dest"].toInt(), 2);
    QCOMPARE(m["major"].toInt(), int(EKGuidanceFinished));
    QVERIFY(m["string"].toString().isEmpty());
    QVERIFY(m["image"].value<QImage>().isNull());
}

void TestWalkthruHost::secondCaptureShowsNoOverlay()
{
    if (isChild())
        QSKIP("parent only");
    // Drops the finished message left by the previous test, so an empty list proves this capture
    // sent nothing.
    QMetaObject::invokeMethod(m_snap, "clearReceived", Qt::DirectConnection);
    sendFrom(m_snap, 5, EKGuidanceUIShow, captureRequest(QPoint(600, 700), QPoint(1300, 720)));
    // Without a window to wait for, a fixed pause gives a delayed overlay time to show before
    // absence is checked.
    QTest::qWait(200);
    QVERIFY(windows("KGuidanceWidget").isEmpty());
    QVERIFY(received(m_snap).isEmpty());
}

void TestWalkthruHost::payloadNotJsonStillOpensOverlay()
{
    if (isChild())
        QSKIP("parent only");
    QCOMPARE(runChild("childNotJsonPayload"), 0);
}

void TestWalkthruHost::childNotJsonPayload()
{
    if (!isChild())
        QSKIP("run by payloadNotJsonStillOpensOverlay");
    // A fresh run knows no text bar yet: steps 2 and 3 centre on (32, 32) and (-32, -32).
    sendFrom(m_snap, 5, EKGuidanceUIShow, "cutTextBarLeftX=600");
    const QList<QWidget *> layers = windows("KGuidanceWidget");
    QCOMPARE(layers.size(), 1);
    QWidget *layer = layers[0];
    QVERIFY(QTest::qWaitForWindowExposed(layer, tw::testkit::scaledMs(5000)));
    QCOMPARE(layer->property("holeRect").toRect(), QRect(1577, 863, 110, 110));
    QWidget *cue = childOfClass(layer, "KCuewordsWidget");
    QTest::mouseClick(layer->windowHandle(), Qt::LeftButton, Qt::NoModifier, cue->geometry().topLeft() + QPoint(60, 195));
    // Centre (32, 32): -23 + 55 = 32.
    QCOMPARE(layer->property("holeRect").toRect(), QRect(-23, -23, 110, 110));
    // The cue box now lies partly above the screen: its "next" area is reached directly.
    QCOMPARE(cue->geometry(), QRect(32, -267, 408, 224));
    // Through the window this point would be y = -267 + 157 = -110, outside the layer, so the
    // click goes to the cue widget itself.
    QTest::mouseClick(cue, Qt::LeftButton, Qt::NoModifier, QPoint(180, 157));
    // Centre (-32, -32): 0 minus 32 on each axis.
    QCOMPARE(layer->property("holeRect").toRect(), QRect(-87, -87, 110, 110));
}

void TestWalkthruHost::notTipsLastsAfterRestart()
{
    if (isChild())
        QSKIP("parent only");
    // A new run still shows the overlay; ticking "不再提示" there switches it off for good.
    QCOMPARE(runChild("childTicksNotTips"), 0);
    // The tick sets tipenable to 1 while the unrelated "keep" member written in initTestCase
    // survives the rewrite.
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"keep", QJsonObject{{"a", 1}}}, {"tips", QJsonObject{{"tipenable", 1}}}}));
    // A second fresh run reads the saved flag and must show nothing.
    QCOMPARE(runChild("childSeesNoOverlay"), 0);
}

void TestWalkthruHost::childTicksNotTips()
{
    if (!isChild())
        QSKIP("run by notTipsLastsAfterRestart");
    sendFrom(m_snap, 5, EKGuidanceUIShow, captureRequest(QPoint(600, 700), QPoint(1300, 720)));
    const QList<QWidget *> layers = windows("KGuidanceWidget");
    QCOMPARE(layers.size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(layers[0], tw::testkit::scaledMs(5000)));
    auto *box = layers[0]->findChild<QCheckBox *>("KCuewordsWidget_ckbNotTips");
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->text(), QString("不再提示"));
    // Clicked at x = 5 so the click lands near the left edge, where the indicator usually is,
    // rather than only on the label text.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    // The quit area ends the tour.
    QWidget *cue = childOfClass(layers[0], "KCuewordsWidget");
    // The quit area ends the tour after step one, yet one finished message is still sent.
    QTest::mouseClick(layers[0]->windowHandle(), Qt::LeftButton, Qt::NoModifier, cue->geometry().topLeft() + QPoint(200, 195));
    TW_TRY_VERIFY(windows("KGuidanceWidget").isEmpty(), 5000);
    QCOMPARE(received(m_snap).size(), 1);
}

void TestWalkthruHost::childSeesNoOverlay()
{
    if (!isChild())
        QSKIP("run by notTipsLastsAfterRestart");
    sendFrom(m_snap, 5, EKGuidanceUIShow, captureRequest(QPoint(600, 700), QPoint(1300, 720)));
    // Longer pause than in the parent, as a new process may be slower to react.
    QTest::qWait(300);
    QVERIFY(windows("KGuidanceWidget").isEmpty());
    QVERIFY(received(m_snap).isEmpty());
}

QWidget *TestWalkthruHost::openGuideFromMenu()
{
    // The popup must be the active popup right after the click; any missing piece returns null so
    // the caller's QVERIFY fails instead of crashing.
    click(child("QPushButton_more"));
    QWidget *menu = QApplication::activePopupWidget();
    if (!menu)
        return nullptr;
    auto *item = menu->findChild<QPushButton *>("guide");
    if (!item)
        return nullptr;
    QTest::mouseClick(item, Qt::LeftButton);
    const QList<QWidget *> guides = windows("KCarouselImageWidget");
    // More or fewer than one guide window also counts as failure.
    return guides.size() == 1 ? guides[0] : nullptr;
}

void TestWalkthruHost::guideItemOpensCentredGuideThatPlays()
{
    if (isChild())
        QSKIP("parent only");
    QPointer<QWidget> guide = openGuideFromMenu();
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowExposed(guide, tw::testkit::scaledMs(5000)));
    // Centred: (1920 - 1024) / 2 = 448 and (1080 - 664) / 2 = 208.
    QCOMPARE(guide->geometry(), QRect(448, 208, 1024, 664));
    QWidget *dots = guide->findChild<QWidget *>("KCarouselImageWidget_dots");
    QWidget *buttons = guide->findChild<QWidget *>("KCarouselImageWidget_buttons");
    QVERIFY(dots && buttons);
    const QList<QLabel *> dotLabels = dots->findChildren<QLabel *>();
    QCOMPARE(dotLabels.size(), 4);
    const QImage checked = dotImage("hid_checked.png");
    // Index of the one dot showing the checked image, -1 if none, -2 if several, so a carousel
    // that marks two dots never passes.
    auto current = [&]() {
        int index = -1;
        for (int i = 0; i < dotLabels.size(); ++i)
            if (dotLabels[i]->pixmap(Qt::ReturnByValue).toImage() == checked)
                index = index == -1 ? i : -2;
        return index;
    };
    QCOMPARE(current(), 0);
    TW_TRY_VERIFY(dots->isVisible(), 5000);
    // Four slides play automatically; the buttons stay hidden until the last one.
    for (int index = 1; index <= 3; ++index) {
        QVERIFY(!buttons->isVisible());
        TW_TRY_COMPARE(current(), index, 5000);
    }
    TW_TRY_VERIFY(buttons->isVisible(), 5000);
    QVERIFY(!dots->isVisible());
    const QList<QPushButton *> pushButtons = buttons->findChildren<QPushButton *>();
    QCOMPARE(pushButtons[1]->text(), QString("再看一遍"));
    // Replays from the first slide, restoring the dots and hiding the buttons.
    QTest::mouseClick(pushButtons[1], Qt::LeftButton);
    QCOMPARE(current(), 0);
    TW_TRY_VERIFY(dots->isVisible(), 5000);
    QVERIFY(!buttons->isVisible());
    TW_TRY_COMPARE(current(), 1, 5000);
    TW_TRY_VERIFY(buttons->isVisible(), 5000);
    QCOMPARE(pushButtons[0]->text(), QString("我知道了"));
    QTest::mouseClick(pushButtons[0], Qt::LeftButton);
    // Hidden at once, then deleted later, which the guarded pointer detects.
    QVERIFY(windows("KCarouselImageWidget").isEmpty());
    // The plug-in frees the closed window.
    TW_TRY_VERIFY(guide.isNull(), 5000);
}

void TestWalkthruHost::secondGuideRequestKeepsOneWindowThatDrags()
{
    if (isChild())
        QSKIP("parent only");
    QPointer<QWidget> guide = openGuideFromMenu();
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowExposed(guide, tw::testkit::scaledMs(5000)));
    guide->move(100, 100);
    // The platform window is updated asynchronously, so its position is polled.
    TW_TRY_COMPARE(guide->windowHandle()->position(), QPoint(100, 100), 5000);
    // Another request re-centres the same window.
    QMetaObject::invokeMethod(m_dockstrip, "sltMoremenuItemClicked", Qt::DirectConnection, Q_ARG(QString, "guide"));
    QCOMPARE(windows("KCarouselImageWidget"), QList<QWidget *>{guide.data()});
    TW_TRY_COMPARE(guide->pos(), QPoint(448, 208), 5000);
    TW_TRY_COMPARE(guide->windowHandle()->position(), QPoint(448, 208), 5000);

    QWindow *window = guide->windowHandle();
    const QPoint press(500, 30);
    // Kept in global coordinates, because the window moves while dragging and the release point
    // must be mapped back afterwards.
    const QPoint target = window->mapToGlobal(press) + QPoint(-200, 90);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(window, press + QPoint(-200, 90));
    // A drag by (-200, 90) from (448, 208) gives (248, 298).
    TW_TRY_COMPARE(guide->pos(), QPoint(248, 298), 5000);
    TW_TRY_COMPARE(window->position(), QPoint(248, 298), 5000);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(target));
    QTest::qWait(50);
    // The short wait lets any queued move land; the window must stay where the drag left it.
    QCOMPARE(guide->pos(), QPoint(248, 298));
    // Closing through the title bar frees it; the next request makes a new, centred one.
    auto *close = guide->findChild<QPushButton *>("QPushButton_close");
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    TW_TRY_VERIFY(guide.isNull(), 5000);
    QPointer<QWidget> again = openGuideFromMenu();
    QVERIFY(again);
    // A freed window takes no position with it: the new one is centred again.
    QCOMPARE(again->pos(), QPoint(448, 208));
    QTest::mouseClick(again->findChild<QPushButton *>("QPushButton_close"), Qt::LeftButton);
    TW_TRY_VERIFY(again.isNull(), 5000);
}

QTEST_MAIN(TestWalkthruHost)
#include "tst_gui_walkthru_host.moc"
