// The screenshot plug-in inside a stand-in host: a dispatcher that records what the plug-in
// sends and a relay that hands it messages, as the UI host wires every plug-in. The capture
// runs for real on the virtual display.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QToolButton>

#include <tw/registry.h>

#include "KScreenShotAnimation.h"
#include "KScreenshotViewController.h"
#include "Snapgrab.h"

#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>

namespace {
// Every path below hangs off XDG_DATA_HOME, so the run must set it to the data folder that the
// plug-in reads its configuration from.
QString configDir()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/";
}

// The folder is made first because opening a file in a missing folder fails. QVERIFY in a void
// helper only leaves the helper on failure, so the calling test carries on.
void writeAppConfig(const QByteArray &text)
{
    QDir().mkpath(configDir());
    QFile file(configDir() + "appConfig.json");
    // Truncate keeps a shorter text from leaving the tail of an earlier, longer file behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The default list for openCapture: ids 1 to 6, one per lesson button. The two raw literals are
// joined by the compiler into one JSON text.
const char *const kSixLessons =
    R"({"lessonList":[{"id":1,"lesson":"语文"},{"id":2,"lesson":"数学"},{"id":3,"lesson":"外语"},)"
    R"({"id":4,"lesson":"其他"},{"id":5,"lesson":"值日"},{"id":6,"lesson":"通知"}]})";
} // namespace

// The two host objects a UI plug-in is wired to.
class FakeDispatcher : public QObject
{
    Q_OBJECT
public slots:
    // Records every protocol the plug-in emits, in arrival order, so tests can check both content
    // and sequence.
    void sltReceiveEvent(TProtocol protocol) { m_lstMessages.append(protocol); }

public:
    // Grows with each message and is emptied only by take(), so messages pile up across steps
    // until a test drains them.
    QList<TProtocol> m_lstMessages;
};

class FakeRelay : public QObject
{
    Q_OBJECT
signals:
    // The plug-in connects to this signal when wired; emitting it from send() is the only way the
    // tests deliver host messages.
    void sigSendUIMessage(TProtocol protocol);
};

// Opened addresses land here instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    // The slot must be named "open" because QDesktopServices::setUrlHandler is given the method by
    // that name and calls it with the QUrl.
    void open(const QUrl &url) { m_lstUrls.append(url); }

public:
    // Cleared in init(), so each case sees only the addresses its own clicks opened.
    QList<QUrl> m_lstUrls;
};

// Each case gets a new dispatcher, relay and plug-in from init() and loses them in cleanup(). The
// helpers below then drive the plug-in only through the relay, the widgets and a few static
// functions.
class TestSnapgrabPlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wiring();
    void lessonListDecidesTheCapture_data();
    void lessonListDecidesTheCapture();
    void lessonListOnlyWhenAsked();
    void emptyListKeepsPreviousLessons();
    void confirmedCutSendsInOrder();
    void confirmPressedTwiceSendsOnce();
    void okWithoutLessonSendsNothing();
    void cancelShowsToolbarAndClosesTool();
    void guidanceAskedWithBarCorners();
    void shutterSoundWithFirstFrame();
    void resultScreens_data();
    void resultScreens();
    void resultWaitsForTheFlight();
    void resultWithoutFlightShowsAtOnce();
    void successClosesItselfAfterThreeSeconds();
    void animationGeometry_data();
    void animationGeometry();
    void animationWithoutPictureOrSoundStillFinishes();
    void barPosition_data();
    void barPosition();

private:
    void send(int major, const QString &text = QString());
    QList<TProtocol> take();
    // Without an argument the capture opens with the six lessons, so every lesson button the tests
    // press exists.
    void openCapture(const char *lessons = kSixLessons);
    QAbstractButton *barButton(const QString &text);
    QPushButton *toastButton(const QString &text);
    QStringList toastTexts();
    void confirmLesson(const QString &lesson);

    // Owned by the test: created in init(), deleted in cleanup() before the next case.
    FakeDispatcher *m_pDispatcher = nullptr;
    FakeRelay *m_pRelay = nullptr;
    Snapgrab *m_pPlugin = nullptr;
    // A member rather than a pointer, so the URL handlers registered once in initTestCase have a
    // live target for the whole run.
    UrlCatcher m_urls;
};

void TestSnapgrabPlugin::initTestCase()
{
    // The protocol type is registered before any case so it can travel through the signals and
    // slots the plug-in is wired with.
    TProtocol::registerMetaType();
    // Routing http, https and file to m_urls means an opened address is only recorded and nothing
    // is launched during the run.
    QDesktopServices::setUrlHandler("http", &m_urls, "open");
    QDesktopServices::setUrlHandler("https", &m_urls, "open");
    QDesktopServices::setUrlHandler("file", &m_urls, "open");
}

// A fresh plug-in for every case: it reads "terminalExist" once per process.
void TestSnapgrabPlugin::init()
{
    // Both host objects are wired before Init() runs, and both connects must succeed or the case
    // stops here.
    m_pDispatcher = new FakeDispatcher;
    m_pRelay = new FakeRelay;
    m_pPlugin = new Snapgrab;
    QVERIFY(m_pPlugin->connectToKUIEventDispatcher(m_pDispatcher));
    QVERIFY(m_pPlugin->connectFromKUIEventDispatcherHelper(m_pRelay));
    m_pPlugin->Init();
    m_urls.m_lstUrls.clear();
    // Removing the file means a row without configuration really runs with no file, not with
    // whatever an earlier case wrote.
    QFile::remove(configDir() + "appConfig.json");
}

void TestSnapgrabPlugin::cleanup()
{
    // The plug-in goes first, before the objects it is connected to.
    delete m_pPlugin;
    delete m_pRelay;
    delete m_pDispatcher;
    // Flushing deferred deletes here destroys widgets that were closed with deleteLater, so none
    // of them outlive their case and turn up in the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSnapgrabPlugin::send(int major, const QString &text)
{
    // Every message goes from the manager id to the screenshot id. The text is empty unless given.
    emit m_pRelay->sigSendUIMessage(TProtocol(EKPluginIdManager, EKPluginIdScreenshot, major, text));
}

QList<TProtocol> TestSnapgrabPlugin::take()
{
    // The list is copied and then cleared, so each check sees only what was sent since the
    // previous take().
    QList<TProtocol> list = m_pDispatcher->m_lstMessages;
    m_pDispatcher->m_lstMessages.clear();
    return list;
}

// Message 1, the lesson list, then the animation until the tool and its bar show.
void TestSnapgrabPlugin::openCapture(const char *lessons)
{
    // The animation must already exist right after the list, because the capture starts within the
    // list's handling. The bar may take up to 5000 ms to appear. The final take() throws away
    // everything sent on the way, including the lesson request.
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString::fromUtf8(lessons));
    KScreenshotViewController *c = m_pPlugin->viewController();
    QVERIFY(c->screenShotAnimation());
    TW_TRY_VERIFY(c->funSelectBar() && c->funSelectBar()->isVisible(), 5000);
    QVERIFY(c->screenshotTool()->isVisible());
    take();
}

QAbstractButton *TestSnapgrabPlugin::barButton(const QString &text)
{
    KScreenshotViewController *c = m_pPlugin->viewController();
    // Returns null both when no bar exists and when no button carries exactly this text.
    if (!c->funSelectBar())
        return nullptr;
    for (QAbstractButton *b : c->funSelectBar()->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QPushButton *TestSnapgrabPlugin::toastButton(const QString &text)
{
    KScreenshotViewController *c = m_pPlugin->viewController();
    // The match is by prefix, because buttons on the result screen carry a countdown after their
    // label ending in "s)", which changes every second.
    if (!c->toastWidget())
        return nullptr;
    for (QPushButton *b : c->toastWidget()->findChildren<QPushButton *>())
        if (b->text().startsWith(text))
            return b;
    return nullptr;
}

// The visible texts of the result screen, in layout order of their labels.
QStringList TestSnapgrabPlugin::toastTexts()
{
    // Hidden and empty labels are skipped, so only text a user would read is compared.
    QStringList texts;
    KScreenshotViewController *c = m_pPlugin->viewController();
    if (!c->toastWidget())
        return texts;
    for (QLabel *l : c->toastWidget()->findChildren<QLabel *>())
        if (!l->isHidden() && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

void TestSnapgrabPlugin::confirmLesson(const QString &lesson)
{
    // The lesson must be chosen, and its button repainted, before the confirm button is looked up.
    // The confirm button's label depends on the chosen lesson, so the first of the three known
    // labels present is taken; once one is found, the rest are not searched.
    QAbstractButton *pLesson = barButton(lesson);
    QVERIFY(pLesson);
    pLesson->click();
    QVERIFY_REPAINTED(pLesson);
    QAbstractButton *pOk = nullptr;
    for (const char *t : {"发作业", "发值日", "发通知"})
        if (!pOk)
            pOk = barButton(QString::fromUtf8(t));
    QVERIFY(pOk);
    pOk->click();
}

void TestSnapgrabPlugin::wiring()
{
    // The id "2" is also the source number the plug-in puts on every message it sends.
    QCOMPARE(m_pPlugin->uniqueId(), QStringLiteral("2"));
    QCOMPARE(m_pPlugin->createWidget(nullptr), nullptr);
    // Wiring fails on a null dispatcher and on a relay without sigSendUIMessage, and each refusal
    // returns false.
    QVERIFY(!m_pPlugin->connectToKUIEventDispatcher(nullptr));
    // A relay without the signal cannot be wired.
    QObject plain;
    QVERIFY(!m_pPlugin->connectFromKUIEventDispatcherHelper(&plain));
    // Messages for another id are not for it.
    emit m_pRelay->sigSendUIMessage(TProtocol(EKPluginIdManager, EKPluginIdFileViewer, EKScreenshotUIShow));
    QVERIFY(take().isEmpty());
    // The guidance's end without an open capture, and types it does not handle, change nothing.
    const int windows = QApplication::topLevelWidgets().size();
    for (int major : {int(EKGuidanceFinished), int(EKToolbarUIShow), int(EKAddSticker), 99})
        send(major, QStringLiteral("1,x"));
    QVERIFY(take().isEmpty());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(!m_pPlugin->viewController()->screenShotAnimation());
}

void TestSnapgrabPlugin::lessonListDecidesTheCapture_data()
{
    // text is the list message's body, captured tells whether a capture starts, and lessons is the
    // expected number of lessons kept.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("captured");
    QTest::addColumn<int>("lessons");

    QTest::newRow("one lesson") << QString::fromUtf8(R"({"lessonList":[{"id":5,"lesson":"值日"}]})") << true << 1;
    QTest::newRow("six lessons") << QString::fromUtf8(kSixLessons) << true << 6;
    // An entry with no members still counts as one lesson.
    QTest::newRow("missing members read as 0 and empty") << QStringLiteral(R"({"lessonList":[{}]})") << true << 1;
    // A cut-off text, an object without lessonList, an empty array and a top-level array are all
    // refused in the same way.
    QTest::newRow("not JSON") << QStringLiteral("{\"lessonList\":[") << false << 0;
    QTest::newRow("empty object") << QStringLiteral("{}") << false << 0;
    QTest::newRow("empty array") << QStringLiteral(R"({"lessonList":[]})") << false << 0;
    QTest::newRow("array document") << QStringLiteral("[1,2]") << false << 0;
}

// Message 1 asks for the lessons (2→0 type 10); the list that follows opens the capture, or,
// when it is unusable, gives the toolbar back (2→1 type 8), which hid itself.
void TestSnapgrabPlugin::lessonListDecidesTheCapture()
{
    QFETCH(QString, text);
    QFETCH(bool, captured);
    QFETCH(int, lessons);

    // Message 1 alone produces exactly one message, the lesson request, and it carries no text.
    send(EKScreenshotUIShow);
    QList<TProtocol> sent = take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].source, 2);
    QCOMPARE(sent[0].dest, 0);
    QCOMPARE(sent[0].major, int(EKRequestLessonForScreenshot));
    QVERIFY(sent[0].string.isEmpty());

    send(EKLessonListForScreenshot, text);
    KScreenshotViewController *c = m_pPlugin->viewController();
    sent = take();
    if (captured) {
        // A usable list sends nothing back. The capture starts with the animation, and the tool
        // follows within 5000 ms.
        QVERIFY(sent.isEmpty());
        QVERIFY(c->screenShotAnimation());
        // The tool is built behind the animation once its first frame shows.
        TW_TRY_VERIFY(c->screenshotTool(), 5000);
        QCOMPARE(m_pPlugin->lessons().size(), lessons);
        // Only the single-lesson row whose text holds id 5 checks id and name. The memberless
        // entry also counts one, but carries neither.
        if (lessons == 1 && text.contains("5")) {
            QCOMPARE(m_pPlugin->lessons().first().id, 5);
            QCOMPARE(QString::fromStdString(m_pPlugin->lessons().first().lesson), QStringLiteral("值日"));
        }
    } else {
        // A refused list sends the toolbar-show message to dest 1 and leaves no animation and no
        // tool behind.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].dest, 1);
        QCOMPARE(sent[0].major, int(EKToolbarUIShow));
        QVERIFY(!c->screenShotAnimation());
        QVERIFY(!c->screenshotTool());
    }
}

void TestSnapgrabPlugin::lessonListOnlyWhenAsked()
{
    // Without message 1 the host's lesson list (sent to the file viewer's request too) is ignored.
    send(EKLessonListForScreenshot, QString::fromUtf8(kSixLessons));
    QVERIFY(!m_pPlugin->viewController()->screenShotAnimation());
    QVERIFY(m_pPlugin->lessons().isEmpty());

    // Only the first list after message 1 counts.
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString::fromUtf8(R"({"lessonList":[{"id":5,"lesson":"值日"}]})"));
    send(EKLessonListForScreenshot, QString::fromUtf8(kSixLessons));
    // One lesson, not six: the second list after the same request was ignored.
    QCOMPARE(m_pPlugin->lessons().size(), 1);
}

void TestSnapgrabPlugin::emptyListKeepsPreviousLessons()
{
    // The second round's list is an empty string, unlike the refused "{}" row above. The capture
    // still opens and keeps the lesson from the first round, whose button becomes visible.
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString::fromUtf8(R"({"lessonList":[{"id":3,"lesson":"外语"}]})"));
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString());
    QCOMPARE(m_pPlugin->lessons().size(), 1);
    TW_TRY_VERIFY(barButton(QStringLiteral("外语")) && barButton(QStringLiteral("外语"))->isVisible(), 5000);
}

// 2→1 type 8; 2→0 type 14 "3,外语" with the picture; 2→3 type 21 "3" with the picture;
// 2→0 type 20 with the usage event. The lesson button itself sends "selectsubject" before.
void TestSnapgrabPlugin::confirmedCutSendsInOrder()
{
    // After openCapture drained the earlier messages, only the lesson click and the confirm are
    // counted, five messages in all.
    openCapture();
    confirmLesson(QStringLiteral("外语"));
    const QList<TProtocol> sent = take();
    QCOMPARE(sent.size(), 5);

    QCOMPARE(sent[0].major, int(EKButyingPoints));
    // Compared as parsed objects, so key order and spacing in this message do not matter.
    QCOMPARE(QJsonDocument::fromJson(sent[0].string.toUtf8()).object(),
             QJsonObject({{"Category", "Sticker"}, {"Action", "buryingpoints"},
                          {"Extra", QJsonObject{{"type", "selectsubject"}, {"value", QStringLiteral("外语")}}}}));

    QCOMPARE(sent[1].dest, 1);
    QCOMPARE(sent[1].major, int(EKToolbarUIShow));

    // The sticker text is "id,lesson", here "3,外语", from the lesson entry with id 3 in
    // kSixLessons.
    QCOMPARE(sent[2].dest, 0);
    QCOMPARE(sent[2].major, int(EKAddSticker));
    QCOMPARE(sent[2].string, QStringLiteral("3,外语"));
    // The whole frame of a fresh capture: the full screen picture.
    QCOMPARE(sent[2].image.size(), QSize(1920, 1080));

    QCOMPARE(sent[3].dest, 3);
    QCOMPARE(sent[3].major, int(EKStickerAdded));
    QCOMPARE(sent[3].string, QStringLiteral("3"));
    // Dest 3 gets the lesson id alone together with the same picture.
    QCOMPARE(sent[3].image, sent[2].image);

    QCOMPARE(sent[4].dest, 0);
    QCOMPARE(sent[4].major, int(EKButyingPoints));
    // Unlike the first message, this one is compared as exact text, so its key order and spacing
    // must stay as they are.
    QCOMPARE(sent[4].string, QStringLiteral(R"({"Action":"buryingpoints","Category":"Sticker","Extra":{"type":"BuryingPoint","value":"tarnwell_dispatchhomework"}})"));
    for (const TProtocol &p : sent)
        QCOMPARE(p.source, 2);

    // The picture flies, the tool is gone.
    KScreenshotViewController *c = m_pPlugin->viewController();
    // The flying picture exists at once and the tool is already gone. The flight ends on its own
    // within 3000 ms.
    QVERIFY(c->moveImageWidget());
    QVERIFY(!c->screenshotTool());
    TW_TRY_VERIFY(!c->moveImageWidget(), 3000);
}

void TestSnapgrabPlugin::confirmPressedTwiceSendsOnce()
{
    openCapture();
    QAbstractButton *pLesson = barButton(QStringLiteral("值日"));
    QVERIFY(pLesson);
    pLesson->click();
    QVERIFY_REPAINTED(pLesson);
    // QPointer turns null when the bar button is deleted, which lets the test tell a live button
    // from a destroyed one.
    QPointer<QAbstractButton> pOk = barButton(QStringLiteral("发值日"));
    QVERIFY(pOk);
    pOk->click();
    // The bar is on its way out, not gone: a second press reaches it and does nothing.
    QVERIFY(pOk);
    pOk->click();
    int stickers = 0;
    for (const TProtocol &p : take())
        stickers += p.major == EKAddSticker;
    QCOMPARE(stickers, 1);
    // The bar, and the button with it, are destroyed within 5000 ms.
    TW_TRY_VERIFY(!pOk, 5000);
}

void TestSnapgrabPlugin::okWithoutLessonSendsNothing()
{
    openCapture();
    // With no lesson chosen, the confirm button shows its default label.
    QAbstractButton *pOk = barButton(QStringLiteral("发作业"));
    QVERIFY(pOk);
    pOk->click();
    // Nothing is sent and the tool stays open, waiting for a lesson.
    QVERIFY(take().isEmpty());
    QVERIFY(m_pPlugin->viewController()->screenshotTool()->isVisible());
}

void TestSnapgrabPlugin::cancelShowsToolbarAndClosesTool()
{
    openCapture();
    KScreenshotViewController *c = m_pPlugin->viewController();
    QPointer<QWidget> pTool = c->screenshotTool();
    QAbstractButton *pCancel = barButton(QStringLiteral("取消"));
    QVERIFY(pCancel);
    pCancel->click();
    // Cancel sends exactly one message, the toolbar-show to dest 1.
    const QList<TProtocol> sent = take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].dest, 1);
    QCOMPARE(sent[0].major, int(EKToolbarUIShow));
    // The controller drops its tool and bar pointers at once, while the widgets themselves are
    // only hidden until deferred deletion runs.
    QVERIFY(!c->screenshotTool());
    QVERIFY(!c->funSelectBar());
    // Deleted once the click's own handlers have returned.
    QVERIFY(pTool && !pTool->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pTool);
}

void TestSnapgrabPlugin::guidanceAskedWithBarCorners()
{
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString::fromUtf8(kSixLessons));
    take();
    KScreenshotViewController *c = m_pPlugin->viewController();
    // The guidance request arrives some time after the list, so the test waits for the first new
    // message and then takes it.
    TW_TRY_VERIFY(!m_pDispatcher->m_lstMessages.isEmpty(), 5000);
    const QList<TProtocol> sent = take();
    QCOMPARE(sent.size(), 1);
    // Dest 5 receives the guidance request, carrying the bar's corners in screen pixels.
    QCOMPARE(sent[0].dest, 5);
    QCOMPARE(sent[0].major, int(EKGuidanceUIShow));
    const QRect bar = c->funSelectBar()->geometry();
    const QJsonObject json = QJsonDocument::fromJson(sent[0].string.toUtf8()).object();
    QCOMPARE(json.value("Action").toString(), QStringLiteral("showGuidanceUI"));
    const QJsonObject extra = json.value("Extra").toObject();
    QCOMPARE(extra.value("cutTextBarLeftX").toInt(), bar.x());
    QCOMPARE(extra.value("cutTextBarLeftY").toInt(), bar.y());
    // The right corner is x + width and y + height, one past the last pixel, which is why the
    // check below uses right() + 1.
    QCOMPARE(extra.value("cutTextBarRightX").toInt(), bar.x() + bar.width());
    QCOMPARE(extra.value("cutTextBarRightY").toInt(), bar.y() + bar.height());
    // The bar sits under the frame's right-bottom corner (1632, 918) with its right end 5 px further.
    QCOMPARE(bar.right() + 1, 1632 + 5);
    QCOMPARE(bar.y(), 918 + 16);
    // The guidance's end brings the bar forward; nothing is sent.
    send(EKGuidanceFinished);
    QVERIFY(take().isEmpty());
    QVERIFY(c->funSelectBar()->isVisible());
}

// The shutter sound from the application folder plays once the picture shows; this machine has
// no audio device, and the capture goes on all the same.
void TestSnapgrabPlugin::shutterSoundWithFirstFrame()
{
    send(EKScreenshotUIShow);
    send(EKLessonListForScreenshot, QString::fromUtf8(kSixLessons));
    KScreenshotViewController *c = m_pPlugin->viewController();
    QPointer<KScreenShotAnimation> pAnimation = c->screenShotAnimation();
    // The plug-in's animation has a sound effect and runs 500 ms, where a bare animation runs 1000
    // ms with none.
    QVERIFY(pAnimation && pAnimation->soundEffect());
    QCOMPARE(pAnimation->animationDuration(), 500);
    const QUrl wav = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Resources/audio/ScreenShotAnimation.wav");
    // The wav must be deployed beside the test binary, under Resources/audio.
    QVERIFY(QFile::exists(wav.toLocalFile()));
    // The source is set within 1200 ms, once the first frame shows. The animation object is
    // destroyed after it finishes and the bar appears.
    TW_TRY_VERIFY(pAnimation && pAnimation->soundEffect()->source() == wav, 1200);
    TW_TRY_VERIFY(c->funSelectBar() && c->funSelectBar()->isVisible(), 5000);
    TW_TRY_VERIFY(!pAnimation, 5000);
}

void TestSnapgrabPlugin::resultScreens_data()
{
    // A row's result is sent as "code,name". Rows cover codes 2 (success, close only), 3 and 4
    // (resend, echoing the text), 7 (its button only closes) and 5 (download). A result without a
    // comma is resent with an empty name.
    QTest::addColumn<QByteArray>("appConfig");   // empty: no file
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("button");          // empty: success screen
    QTest::addColumn<QString>("resent");          // type 16 text after the button; empty: none
    QTest::addColumn<QString>("opened");          // address opened after the button

    // With terminalExist 1 the texts mention the board. The download address is what the download
    // button opens.
    const QByteArray terminal = "{\"AddSticker\":{\"terminalExist\":1,\"VeskCenterDownloadPath\":\"https://example.test/agent.deb\"}}";
    QTest::newRow("sent, board known") << terminal << QStringLiteral("D") << QStringLiteral("值日") << QStringLiteral("2,N")
                                       << QStringList{"发送成功", "您可以在D班牌或本设备上查看值日"} << QString() << QString() << QString();
    QTest::newRow("sent, no board") << QByteArray() << QString() << QStringLiteral("语文") << QStringLiteral("2,N")
                                    << QStringList{"发送成功", "您可以在本设备上查看作业"} << QString() << QString() << QString();
    QTest::newRow("upload failed, no switch") << QByteArray(R"({"AddSticker":{}})") << QString() << QStringLiteral("语文")
                                              << QStringLiteral("3,N") << QStringList{"由于网络原因，未能发送成功", "您可以在本设备上查看作业"}
                                              << QStringLiteral("重新发送") << QStringLiteral("3,N") << QString();
    QTest::newRow("report failed, board") << terminal << QString() << QStringLiteral("通知") << QStringLiteral("4,N2")
                                          << QStringList{"由于网络原因，未能成功发送到班牌", "您可以在本设备上查看通知"}
                                          << QStringLiteral("重新发送") << QStringLiteral("4,N2") << QString();
    QTest::newRow("other code only closes") << QByteArray() << QString() << QStringLiteral("语文") << QStringLiteral("7,N")
                                            << QStringList{"由于网络原因，未能发送成功", "您可以在本设备上查看作业"}
                                            << QStringLiteral("重新发送") << QString() << QString();
    QTest::newRow("name missing is empty") << QByteArray() << QString() << QStringLiteral("语文") << QStringLiteral("3")
                                           << QStringList{"由于网络原因，未能发送成功", "您可以在本设备上查看作业"}
                                           << QStringLiteral("重新发送") << QStringLiteral("3,") << QString();
    // This message is wrapped across two labels, so the expected texts split it in the same place.
    QTest::newRow("agent missing, board") << terminal << QString() << QStringLiteral("外语") << QStringLiteral("5,N")
                                          << QStringList{"由于Vesk系统管家未安装，未能成功发", "送到班牌", "您可以在本设备上查看作业"}
                                          << QStringLiteral("去下载") << QString() << QStringLiteral("https://example.test/agent.deb");
    // Although the button is pressed, this file: address is not expected to reach the URL handler,
    // so the opened list stays empty.
    QTest::newRow("agent missing, local file refused")
        << QByteArray("{\"AddSticker\":{\"terminalExist\":0,\"VeskCenterDownloadPath\":\"file:///etc/passwd\"}}") << QString()
        << QStringLiteral("外语") << QStringLiteral("5,N")
        << QStringList{"由于Vesk系统管家未安装，未能发送成功", "您可以在本设备上查看作业"} << QStringLiteral("去下载") << QString() << QString();
    // Without an address the download button opens nothing.
    QTest::newRow("agent missing, no address") << QByteArray(R"({"AddSticker":{"terminalExist":0}})") << QString()
                                               << QStringLiteral("外语") << QStringLiteral("5,N")
                                               << QStringList{"由于Vesk系统管家未安装，未能发送成功", "您可以在本设备上查看作业"}
                                               << QStringLiteral("去下载") << QString() << QString();
}

void TestSnapgrabPlugin::resultScreens()
{
    QFETCH(QByteArray, appConfig);
    QFETCH(QString, deviceName);
    QFETCH(QString, lesson);
    QFETCH(QString, result);
    QFETCH(QStringList, texts);
    QFETCH(QString, button);
    QFETCH(QString, resent);
    QFETCH(QString, opened);

    // An empty appConfig leaves no file, because init() removed the previous one.
    if (!appConfig.isEmpty())
        writeAppConfig(appConfig);
    // deviceName is written in every row, the empty one included, so no row inherits the name from
    // an earlier run.
    tw::registry::writeString(tw::registry::Hive::CurrentUser, "Software\\Brennic\\Fleetdesk\\Appconfig", "deviceName",
                              deviceName.toStdString());

    openCapture();
    confirmLesson(lesson);
    KScreenshotViewController *c = m_pPlugin->viewController();
    // The flight must end first. A result during the flight waits for it, as
    // resultWaitsForTheFlight shows.
    TW_TRY_VERIFY(!c->moveImageWidget(), 3000);
    // Drops the five messages of the cut itself, so only the result screen's own message is
    // checked below.
    take();

    send(EKAddStickerResult, result);
    // The screen is created while the result is handled, before any event loop runs.
    QVERIFY(c->toastWidget());
    // The countdown's end closes the screen (3 s, 10 s), time that a sanitized run on a busy
    // machine can spend on the checks below: this test is about the screen and its buttons, so
    // that end is held off here (successClosesItselfAfterThreeSeconds is about it).
    QVERIFY(QObject::disconnect(c->toastWidget(), &Widgetry::KSkipWidgetToast::sigTimeOut, c, nullptr));
    TW_TRY_VERIFY(c->toastWidget()->isVisible(), 5000);
    // Only the last labels are compared, as many as the row expects, so any labels laid out before
    // them are not checked.
    QCOMPARE(toastTexts().mid(toastTexts().size() - texts.size()), texts);
    // The countdown on its button moves on by itself every second, and may do so between the
    // two pictures on a slow machine: the rest of the screen must match.
    QPushButton *pCountDown = toastButton(button.isEmpty() ? QStringLiteral("关闭") : QStringLiteral("取消"));
    QVERIFY(pCountDown);
    QVERIFY(pCountDown->text().endsWith(QLatin1String("s)")));
    tw::testkit::RepaintOptions ticking;
    // The button's rectangle is mapped into window coordinates, where the repaint comparison reads
    // it.
    ticking.lstIgnored << QRect(pCountDown->mapTo(pCountDown->window(), QPoint(0, 0)), pCountDown->size());
    QVERIFY_REPAINTED_WITH(c->toastWidget(), ticking);

    QPointer<QWidget> pToast = c->toastWidget();
    if (button.isEmpty()) {
        // A success screen offers only the close button, with no cancel button.
        QVERIFY(toastButton(QStringLiteral("关闭")));
        QVERIFY(!toastButton(QStringLiteral("取消")));
        toastButton(QStringLiteral("关闭"))->click();
    } else {
        QVERIFY(toastButton(QStringLiteral("取消")));
        QPushButton *pAction = toastButton(button);
        QVERIFY(pAction);
        pAction->click();
    }
    // Closed by its own button: hidden now, deleted once the click has been handled.
    QVERIFY(!c->toastWidget());
    QVERIFY(pToast && !pToast->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The screen is destroyed once deferred deletion runs.
    QVERIFY(!pToast);

    const QList<TProtocol> sent = take();
    // Only the resend rows produce a message: one type-16 message to dest 0 whose text is the
    // result again, with "3" going out as "3,".
    if (resent.isEmpty()) {
        QVERIFY(sent.isEmpty());
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].dest, 0);
        QCOMPARE(sent[0].major, int(EKReAddSticker));
        QCOMPARE(sent[0].string, resent);
    }
    // Only the download rows with an http or https address leave one opened address behind.
    QCOMPARE(m_urls.m_lstUrls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}

// A result during the flight waits for its end; of two such results only the second shows.
void TestSnapgrabPlugin::resultWaitsForTheFlight()
{
    openCapture();
    confirmLesson(QStringLiteral("数学"));
    KScreenshotViewController *c = m_pPlugin->viewController();
    QVERIFY(c->moveImageWidget());
    // The first result is dropped, while the second, the success, is kept pending until the flight
    // ends.
    send(EKAddStickerResult, QStringLiteral("3,A"));
    send(EKAddStickerResult, QStringLiteral("2,A"));
    QVERIFY(!c->toastWidget());
    QVERIFY(c->isToastPending());
    // Once the flight is over, within 3000 ms, the pending screen appears and the pending flag
    // clears.
    TW_TRY_VERIFY(c->toastWidget(), 3000);
    QVERIFY(!c->moveImageWidget());
    QVERIFY(toastTexts().contains(QStringLiteral("发送成功")));
    QVERIFY(!c->isToastPending());
}

void TestSnapgrabPlugin::resultWithoutFlightShowsAtOnce()
{
    // With no capture and no flight, the result screen is built at once.
    send(EKAddStickerResult, QStringLiteral("3,A"));
    KScreenshotViewController *c = m_pPlugin->viewController();
    QVERIFY(c->toastWidget());
    QVERIFY(toastTexts().contains(QStringLiteral("由于网络原因，未能发送成功")));
    // The word of a subject nobody sent is empty.
    QVERIFY(toastTexts().contains(QStringLiteral("您可以在本设备上查看")));
    // A second result replaces the screen.
    QPointer<QWidget> pFirst = c->toastWidget();
    send(EKAddStickerResult, QStringLiteral("2,A"));
    QVERIFY(c->toastWidget() && c->toastWidget() != pFirst);
    // The replaced screen is deleted after deferred deletion runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pFirst);
}

void TestSnapgrabPlugin::successClosesItselfAfterThreeSeconds()
{
    // A success result starts a countdown that closes the screen.
    send(EKAddStickerResult, QStringLiteral("2,A"));
    KScreenshotViewController *c = m_pPlugin->viewController();
    QPointer<QWidget> pToast = c->toastWidget();
    QVERIFY(pToast);
    QElapsedTimer timer;
    timer.start();
    TW_TRY_VERIFY(!c->toastWidget(), 6000);
    // The screen must last at least 2500 ms, allowing slack below three seconds, and close within
    // 6000 ms. The widget is then destroyed within 5000 ms more.
    QVERIFY2(timer.elapsed() >= 2500, qPrintable(QString::number(timer.elapsed())));
    TW_TRY_VERIFY(!pToast, 5000);
}

void TestSnapgrabPlugin::animationGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("end");
    // The end frame sits at 15% of each side and spans 70% of it: 1920 × 0.15 = 288, 1080 × 0.15 =
    // 162, 1920 × 0.7 = 1344, 1080 × 0.7 = 756.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(288, 162, 1344, 756);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QRect(576, 324, 2688, 1512);
    // 1001 × 0.15 = 150.15 gives 150, and 333 × 0.15 = 49.95 gives 49, not 50. 1001 × 0.7 = 700.7
    // gives 700, and 333 × 0.7 = 233.1 gives 233.
    QTest::newRow("odd sizes cut toward zero") << QSize(1001, 333) << QRect(150, 49, 700, 233);
    // An empty picture gives an empty rectangle at the origin.
    QTest::newRow("no picture") << QSize(0, 0) << QRect(0, 0, 0, 0);
}

void TestSnapgrabPlugin::animationGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QRect, end);
    QCOMPARE(KScreenShotAnimation::endGeometry(size), end);
}

void TestSnapgrabPlugin::animationWithoutPictureOrSoundStillFinishes()
{
    KScreenShotAnimation animation;
    // A bare animation has a 1000 ms duration and no sound until one is given.
    QCOMPARE(animation.animationDuration(), 1000);
    QVERIFY(!animation.soundEffect());
    animation.setAnimationDuration(200);
    QSignalSpy finished(&animation, &KScreenShotAnimation::sigFinish);
    QElapsedTimer timer;
    timer.start();
    animation.start();
    // scaledMs widens the 3000 ms limit on slow runs. The 150 ms floor shows the 200 ms duration
    // was honoured, allowing for timer slack.
    QVERIFY(finished.wait(tw::testkit::scaledMs(3000)));
    QVERIFY(timer.elapsed() >= 150);
    // With no picture, the main widget ends at endGeometry of an empty size, which is the empty
    // rectangle.
    QCOMPARE(animation.findChild<QWidget *>("QWidget_Main")->geometry(), QRect(0, 0, 0, 0));
    // Played again from the start.
    animation.start();
    QVERIFY(finished.wait(tw::testkit::scaledMs(3000)));
    // A second start emits sigFinish again, so the spy counts two.
    QCOMPARE(finished.count(), 2);
}

void TestSnapgrabPlugin::barPosition_data()
{
    QTest::addColumn<QPoint>("rightBottom");
    QTest::addColumn<bool>("afterDrag");
    QTest::addColumn<QPoint>("expected");
    // x is the corner's x plus 5 minus the 500 width: 1632 + 5 - 500 = 1137. y is 918 + 16 = 934.
    QTest::newRow("first show") << QPoint(1632, 918) << false << QPoint(1632 + 5 - 500, 918 + 16);
    QTest::newRow("after a drag") << QPoint(1632, 918) << true << QPoint(1632 + 5 - 500, 918 + 16);
    // On first show nothing keeps the bar on screen: 300 + 5 - 500 = -195. y is 500 + 16 = 516.
    QTest::newRow("near the left edge, first show") << QPoint(300, 500) << false << QPoint(300 + 5 - 500, 516);
    // After a drag, the same corner puts the bar at x = 5 instead of -195.
    QTest::newRow("near the left edge, after a drag") << QPoint(300, 500) << true << QPoint(5, 516);
}

void TestSnapgrabPlugin::barPosition()
{
    QFETCH(QPoint, rightBottom);
    QFETCH(bool, afterDrag);
    QFETCH(QPoint, expected);
    QCOMPARE(KScreenshotViewController::barPosition(rightBottom, 500, afterDrag), expected);
}

// QTEST_MAIN starts a QApplication, which the widgets under test need. The moc include is needed
// because this file declares its own Q_OBJECT classes.
QTEST_MAIN(TestSnapgrabPlugin)
#include "tst_gui_snapgrab_plugin.moc"
