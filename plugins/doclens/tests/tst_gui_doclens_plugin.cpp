// The plug-in object inside a container like the UI host's, its messages answered with the
// model's texts for real sticker files: the load chain, show and quit, the fold messages, the
// idle and deactivation folding, delete and reload, a new sticker, and the mended failures.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <widgetry/KSkipWidgetToast.h>
#include <widgetry/KToolBarTextStyle.h>

#include "Doclens.h"
#include "DoclensFixture.h"
#include "KButtonIrregularListWidget.h"
#include "KCarouselWidget.h"
#include "KCarouselZoomWidget.h"
#include "KDefaultWidget.h"
#include "KFileViewerController.h"
#include "KFileViewerWidget.h"
#include "KRollingLabel.h"
#include "Screenmetrics.h"
#include <testkit/Waits.h>

using namespace fixture;

// Stands where the UI dispatcher stands: records what the plug-in sends.
class Recorder : public QObject
{
    Q_OBJECT
public slots:
    // Appends each message in arrival order; answerRequests and sent() rely on that order, because
    // indices into this list double as "answered up to here" and "sent since here" marks.
    void sltReceiveEvent(TProtocol p) { messages.append(p); }

public:
    // Every message the plug-in sent, oldest first; tests take messages.size() as a mark and pass
    // it to sent() as `from` to look only at what came after.
    QList<TProtocol> messages;
};

class TestDoclensPlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadChainOneLessonAtATime();
    void showIgnoredWhileLoadingOrOpen();
    void quitTypes_data();
    void quitTypes();
    void foldMessagesAndSize();
    void idleFolding();
    void deactivationFolds();
    void categoriesAndSubjects();
    void deleteAndReload();
    void deleteLastStickerShowsEmptyState();
    void newStickerOpensOnItsLesson();
    void noLessonsShowsEmptyState();
    void failedLoadFoldsBack_data();
    void failedLoadFoldsBack();
    void failedReloadClosesOpenPanel();
    void newerReloadSupersedesOlder();
    void noZoomForMissingSticker();
    void quitDuringLoadShowsNothing();
    void foldDuringFlyIn();
    void closeButtonRemovesAtOnce();
    void controllerEdges();

private:
    // Wraps a host message as TProtocol(0, 3, major, text); 3 is the id init checks through
    // uniqueId(), and showIgnoredWhileLoadingOrOpen shows that a message carrying 1 in that place
    // is not acted upon.
    void deliver(int major, const QString &text = QString())
    {
        m_plugin->sltReceiveUIMsg(TProtocol(0, 3, major, text));
    }
    // Answers the requests sent so far, oldest first, like the host and the model would.
    int answerRequests(int maxAnswers = 1000);
    // Shows the panel through the whole load chain and returns only after the unfold message to
    // destination 1 has gone out, so callers start with a panel whose fly-in has ended.
    void open();
    // Filters recorded messages from index `from` on by major and, unless dest is negative; for
    // example, sent(EKFileViewerFold, -1, from) gives every fold message sent after the mark,
    // whatever its destination.
    QList<TProtocol> sent(int major, int dest = -1, int from = 0) const;
    int countSent(int major, int dest = -1) const { return sent(major, dest).size(); }
    KFileViewerWidget *panel() const { return m_plugin->controller()->panel(); }
    QString usage(const QString &type, const QString &value) const { return Doclens::usageText(type, value); }
    void setStore(const QList<int> &counts);

    QTemporaryDir m_dir;
    QWidget *m_pContainer = nullptr;
    Doclens *m_plugin = nullptr;
    Recorder *m_pRecorder = nullptr;
    // Index of the next recorded message answerRequests will look at; tests set it to
    // messages.size() to skip requests they answer by hand with deliver.
    int m_nAnswered = 0;
    QStringList m_lstLessons;
    QMap<int, QList<Sticker>> m_store;   // by lesson id, oldest first
};

void TestDoclensPlugin::initTestCase()
{
    // Created once for the whole run and shared by every test; each test's panel becomes its
    // child, which loadChainOneLessonAtATime checks through parentWidget().
    m_pContainer = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    m_pContainer->setFixedSize(Screenmetrics::getRatioValue(842), Screenmetrics::getRatioValue(624));
    m_pContainer->move(1024, 360);
    m_pContainer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pContainer, tw::testkit::scaledMs(5000)));
}

void TestDoclensPlugin::init()
{
    // The viewer data is a singleton, so without this reset subjects and the current page would
    // carry over from one test to the next.
    KFileViewerData::getInstance()->resetForTest();
    // Sixty-second intervals keep the fold tick and the auto-advance from firing on their own;
    // tests call sltNoOperate by hand or shorten the interval themselves, as idleFolding does with
    // 15.
    KFileViewerWidget::setFoldTickInterval(60000);
    KCarouselWidget::setAdvanceInterval(60000);
    m_plugin = new Doclens;
    m_pRecorder = new Recorder;
    QVERIFY(m_plugin->connectToKUIEventDispatcher(m_pRecorder));
    QCOMPARE(m_plugin->uniqueId(), QString("3"));
    // No widget comes back here; the panel is only built when a show message's load finishes.
    QCOMPARE(m_plugin->createWidget(m_pContainer), nullptr);
    m_nAnswered = 0;
    // Default store: 3, 2, 0, 1, 2 and 0 stickers for lessons 1 to 6, so 外语 and 通知 are empty.
    setStore({3, 2, 0, 1, 2, 0});
}

void TestDoclensPlugin::cleanup()
{
    // Quits without the animation so no panel is left folding into the next test before the
    // plug-in is deleted.
    m_plugin->controller()->quitFileViewerUI(false);
    delete m_plugin;
    delete m_pRecorder;
    QTest::qWait(20);   // deferred deletes
}

// Six lessons 语文 数学 外语 其他 值日 通知 (ids 1 to 6) with that many stickers each.
void TestDoclensPlugin::setStore(const QList<int> &counts)
{
    // Lesson ids are list index plus one, so counts.at(0) fills lesson 1; a shorter counts list
    // leaves later ids without an entry, and m_store.value then gives an empty list.
    m_lstLessons = QStringList{"语文", "数学", "外语", "其他", "值日", "通知"};
    m_store.clear();
    for (int i = 0; i < counts.size(); ++i)
        m_store.insert(i + 1, makeStickers(m_dir.path(), i + 1, m_lstLessons.at(i), counts.at(i), i * 7));
}

int TestDoclensPlugin::answerRequests(int maxAnswers)
{
    // The loop re-reads messages.size() each turn, so requests the plug-in sends in reply to an
    // answer are answered in the same call; with the default limit one call drives a whole load
    // chain.
    int n = 0;
    while (n < maxAnswers && m_nAnswered < m_pRecorder->messages.size()) {
        const TProtocol request = m_pRecorder->messages.at(m_nAnswered++);
        // Only messages to destination 0 are requests to the host or the model; the rest are
        // passed over and do not count towards maxAnswers.
        if (request.dest != 0)
            continue;
        const QJsonObject json = QJsonDocument::fromJson(request.string.toUtf8()).object();
        if (request.major == EKRequestLesson) {
            deliver(EKRequestLesson, lessonsText(m_lstLessons));
        } else if (request.major == EKRequestSticker) {
            // A stickers request names its lesson in Extra.lessonId; an id with no store entry is
            // answered with an empty list.
            const int id = json.value("Extra").toObject().value("lessonId").toInt();
            deliver(EKRequestSticker, stickersText(m_store.value(id)));
        } else if (request.major == EKDeleteSticker) {
            const QString name = json.value("Extra").toObject().value("stickerName").toString();
            // The named sticker is removed from every lesson that holds it, and the reply always
            // reports resultCode 1.
            for (auto it = m_store.begin(); it != m_store.end(); ++it) {
                for (int i = 0; i < it->size(); ++i) {
                    if (it->at(i).name == name)
                        it->removeAt(i--);
                }
            }
            deliver(EKDeleteSticker, QString("{\"resultCode\":1,\"stickerName\":\"%1\"}").arg(name));
        } else {
            // Unknown request kinds are left unanswered and not counted.
            continue;
        }
        ++n;
    }
    // Number of requests answered; for example, answerRequests(1) after a show answers only the
    // lesson list, leaving the new request for lesson 1 unanswered.
    return n;
}

void TestDoclensPlugin::open()
{
    deliver(EKFileViewerUIShow, "{\"Extra\":{\"leftBottomX\":1}}");
    answerRequests();
    QVERIFY(panel());
    TW_TRY_COMPARE(countSent(EKFileViewerUnfold, 1), 1, 5000);
}

QList<TProtocol> TestDoclensPlugin::sent(int major, int dest, int from) const
{
    QList<TProtocol> list;
    for (int i = from; i < m_pRecorder->messages.size(); ++i) {
        const TProtocol &p = m_pRecorder->messages.at(i);
        if (p.major == major && (dest < 0 || p.dest == dest))
            list.append(p);
    }
    return list;
}

void TestDoclensPlugin::loadChainOneLessonAtATime()
{
    // A show starts the load with exactly one message: an empty lesson-list request to destination
    // 0 from id 3.
    deliver(EKFileViewerUIShow, "{}");
    QCOMPARE(m_pRecorder->messages.size(), 1);
    QCOMPARE(m_pRecorder->messages.at(0).major, int(EKRequestLesson));
    QCOMPARE(m_pRecorder->messages.at(0).dest, 0);
    QCOMPARE(m_pRecorder->messages.at(0).source, 3);
    QVERIFY(m_pRecorder->messages.at(0).string.isEmpty());

    // Each stickers request goes out only after the previous answer arrived, in list order.
    for (int id = 1; id <= 6; ++id) {
        // Each answer releases exactly one more request: answering the lesson list sends lesson
        // 1's request, answering lesson 1's sends lesson 2's, so after the id-th answer there are
        // id sticker requests.
        QCOMPARE(answerRequests(1), 1);
        const QList<TProtocol> requests = sent(EKRequestSticker, 0);
        QCOMPARE(requests.size(), id);
        QCOMPARE(requests.last().string,
                 QString("{\"Action\":\"getSticker\",\"Category\":\"Sticker\",\"Extra\":{\"lessonId\":%1}}").arg(id));
        QVERIFY(!panel());
    }
    // The sixth stickers answer ends the load and builds the panel.
    QCOMPARE(answerRequests(), 1);
    QVERIFY(panel());
    QCOMPARE(panel()->parentWidget(), m_pContainer);
    // The panel sits at the container's left edge, a ratio-scaled 52 down.
    QCOMPARE(panel()->pos(), QPoint(0, Screenmetrics::getRatioValue(52)));
    QCOMPARE(countSent(EKFileViewerUnfold), 0);   // only once the fly-in ends
    TW_TRY_COMPARE(countSent(EKFileViewerUnfold, 1), 1, 5000);
    // Exactly one unfold message in all, the one to destination 1.
    QCOMPARE(sent(EKFileViewerUnfold).size(), 1);

    // Opened on "全部" at its first sticker: the newest of 语文, 数学 and 其他.
    const CurrentFvSubjectInfo current = KFileViewerData::getInstance()->getCurrentFvSubjectInfoFixed();
    FvSubjectInfo subject;
    QVERIFY(KFileViewerData::getInstance()->getFvSubjectInfo(current.pageId, subject));
    QCOMPARE(subject.lessonName, QString("全部"));
    QCOMPARE(subject.stickers.size(), 6);
    QCOMPARE(panel()->subjectBar()->getCurrentSelectedBtnID(), QString("全部"));
    QCOMPARE(panel()->sideTabs()->currentButton(), 0);
    QCOMPARE(panel()->stack()->currentWidget(), panel()->carousel());
    // The bar text is the sticker's creation date, four spaces, then position/count.
    QCOMPARE(panel()->carousel()->barText(), QString::fromStdString(subject.stickers.at(0).createDate) + "    1/6");
    // The stored lists are oldest first, so lesson 1's last sticker is its newest, and it leads
    // 全部.
    QCOMPARE(subject.stickers.at(0).stickerName, m_store.value(1).last().name.toStdString());
}

void TestDoclensPlugin::showIgnoredWhileLoadingOrOpen()
{
    deliver(EKFileViewerUIShow, "{}");
    // Answers the lesson list and lesson 1, leaving the load half done when the second show
    // arrives.
    answerRequests(2);
    const int before = m_pRecorder->messages.size();
    deliver(EKFileViewerUIShow, "{}");
    QCOMPARE(m_pRecorder->messages.size(), before);
    answerRequests();
    QVERIFY(panel());
    TW_TRY_COMPARE(countSent(EKFileViewerUnfold), 1, 5000);
    const int opened = m_pRecorder->messages.size();
    deliver(EKFileViewerUIShow, "{}");
    QCOMPARE(m_pRecorder->messages.size(), opened);
    // Messages for another id are not acted upon.
    m_plugin->sltReceiveUIMsg(TProtocol(0, 1, EKFileViewerUIQuit, "{\"Extra\":{\"nType\":0}}"));
    QVERIFY(panel());
}

void TestDoclensPlugin::quitTypes_data()
{
    // text is the quit message, removed whether the panel is gone afterwards, foldMessages whether
    // fold messages go out.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("foldMessages");
    QTest::newRow("animated") << "{\"Action\":\"quitFileViewUI\",\"Extra\":{\"nType\":1}}" << true << true;
    QTest::newRow("immediate") << "{\"Action\":\"quitFileViewUI\",\"Extra\":{\"nType\":0}}" << true << false;
    // With nType missing but Extra holding another key, the panel is still removed at once; an
    // empty Extra or text that is not JSON leaves it in place.
    QTest::newRow("nType missing") << "{\"Extra\":{\"x\":1}}" << true << false;
    QTest::newRow("Extra empty") << "{\"Extra\":{}}" << false << false;
    QTest::newRow("not JSON") << "nType=1" << false << false;
}

void TestDoclensPlugin::quitTypes()
{
    QFETCH(QString, text);
    QFETCH(bool, removed);
    QFETCH(bool, foldMessages);
    open();
    const int from = m_pRecorder->messages.size();
    deliver(EKFileViewerUIQuit, text);
    if (foldMessages) {
        QVERIFY(panel());
        // The animated quit keeps the panel until its fold ends.
        TW_TRY_VERIFY(!panel(), 5000);
        const QList<TProtocol> folds = sent(EKFileViewerFold, -1, from);
        // Two fold messages, to destination 1 first and then destination 0.
        QCOMPARE(folds.size(), 2);
        QCOMPARE(folds.at(0).dest, 1);
        QCOMPARE(folds.at(1).dest, 0);
    } else {
        QCOMPARE(panel() == nullptr, removed);
        // Gives any delayed fold message time to appear before checking none was sent.
        QTest::qWait(700);
        QCOMPARE(sent(EKFileViewerFold, -1, from).size(), 0);
    }
    // A quit never sends a fold-start message, unlike idle folding.
    QCOMPARE(sent(EKFileViewerFoldStart, -1, from).size(), 0);
    QCOMPARE(m_plugin->isShown(), !removed);
    if (removed) {
        // Rebuilt from the data by the next show.
        deliver(EKFileViewerUIShow, "{}");
        answerRequests();
        QVERIFY(panel());
    }
}

void TestDoclensPlugin::foldMessagesAndSize()
{
    // Each call sends two empty messages, to destination 1 and then destination 0, with the majors
    // listed in expected.
    m_plugin->sltsendFoldState(true);
    m_plugin->sltsendFoldState(false);
    QCOMPARE(m_pRecorder->messages.size(), 4);
    const int expected[4][2] = {{6, 1}, {6, 0}, {7, 1}, {7, 0}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m_pRecorder->messages.at(i).major, expected[i][0]);
        QCOMPARE(m_pRecorder->messages.at(i).dest, expected[i][1]);
        QVERIFY(m_pRecorder->messages.at(i).string.isEmpty());
    }
    // The size request is answered to destination 1; note nHeight comes first, ratio 540, then
    // nWidth, ratio 826.
    deliver(EKFileViewerUISize);
    const TProtocol size = m_pRecorder->messages.last();
    QCOMPARE(size.dest, 1);
    QCOMPARE(size.major, int(EKFileViewerUISize));
    QCOMPARE(size.string, QString("{\"Action\":\"getFileViewUISizeResult\",\"Category\":\"Sticker\",\"Extra\":{"
                                  "\"nHeight\":%1,\"nWidth\":%2}}")
                              .arg(Screenmetrics::getRatioValue(540))
                              .arg(Screenmetrics::getRatioValue(826)));
}

void TestDoclensPlugin::idleFolding()
{
    open();
    KFileViewerWidget *p = panel();
    // The panel's fold mechanics are running once the fly-in has ended.
    QVERIFY(p->isFolding());
    // Fifteen idle ticks, then use: the count starts again.
    for (int i = 0; i < 15; ++i)
        p->sltNoOperate();
    // A click on the second subject button is use, so the idle count goes back to 0.
    QTest::mouseClick(p->subjectBar()->getButtons().at(1).second, Qt::LeftButton);
    QCOMPARE(p->idleCount(), 0);
    for (int i = 0; i < 15; ++i)
        p->sltNoOperate();
    QCOMPARE(countSent(EKFileViewerFoldStart), 0);
    // Fifteen idle ticks do not fold; the sixteenth in a row starts it.
    p->sltNoOperate();   // the 16th
    QCOMPARE(sent(EKFileViewerFoldStart).size(), 2);
    QCOMPARE(sent(EKFileViewerFoldStart).at(0).dest, 1);
    // Two fold messages follow once the folding animation has ended.
    TW_TRY_COMPARE(countSent(EKFileViewerFold), 2, 5000);
    QVERIFY(!panel());
    QVERIFY(!m_plugin->isShown());

    // The real timer, with its tick shortened.
    KFileViewerWidget::setFoldTickInterval(15);
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    QVERIFY(panel());
    // Four in all: two from the hand-driven fold above and two from this timer-driven one.
    TW_TRY_COMPARE(countSent(EKFileViewerFold), 4, 5000);
    QVERIFY(!panel());
    // The next show opens where the teacher left: on 语文.
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    QCOMPARE(panel()->subjectBar()->getCurrentSelectedBtnID(), QString("语文"));
}

void TestDoclensPlugin::deactivationFolds()
{
    open();
    // The container must be active first, so that activating another window below counts as a
    // deactivation.
    TW_TRY_VERIFY(m_pContainer->isActiveWindow(), 5000);

    // With the zoomed view open the panel stays.
    QTest::mouseClick(panel()->carousel()->rollingLabel(), Qt::LeftButton, {}, QPoint(200, 150));
    QVERIFY(panel()->zoomView());
    QCOMPARE(sent(EKButyingPoints).last().string, usage("BuryingPoint", "tarnwell_viewlargemap"));
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    TW_TRY_VERIFY(other.isActiveWindow(), 5000);
    // Gives the deactivation time to act before checking it did not fold.
    QTest::qWait(100);
    QCOMPARE(countSent(EKFileViewerFoldStart), 0);
    // Closing the view resumes; the next deactivation folds.
    QTest::mouseClick(panel()->zoomView()->closeButton(), Qt::LeftButton);
    QVERIFY(!panel()->zoomView());
    QVERIFY(panel()->isFolding());
    m_pContainer->activateWindow();
    TW_TRY_VERIFY(m_pContainer->isActiveWindow(), 5000);
    // With no zoomed view open, this deactivation starts the fold: two fold-start messages, then
    // two folds.
    other.activateWindow();
    TW_TRY_COMPARE(countSent(EKFileViewerFoldStart), 2, 5000);
    TW_TRY_COMPARE(countSent(EKFileViewerFold), 2, 5000);
    QVERIFY(!panel());
}

void TestDoclensPlugin::categoriesAndSubjects()
{
    open();
    KFileViewerWidget *p = panel();
    // Duty: its carousel at sticker 0, reported as a usage event.
    p->sideTabs()->setCurrentButton(1);
    QCOMPARE(sent(EKButyingPoints).last().string, usage("viewsubject", "值日"));
    QCOMPARE(p->stack()->currentWidget(), p->carousel());
    QVERIFY(p->carousel()->barText().endsWith("    1/2"));
    QCOMPARE(p->subjectBar()->getButtons().size(), 1);
    QCOMPARE(p->subjectBar()->getButtons().at(0).first, QString("值日"));
    QVERIFY_REPAINTED(p);
    // Notices: none, so the notice picture.
    QTest::qWait(310);
    // Category 2 holds no stickers in this store, so the empty page shows picture 2.
    p->sltHandleChangeCategory(2);
    QCOMPARE(p->stack()->currentWidget(), p->emptyPage());
    QVERIFY(p->emptyPage()->picturePath().endsWith("hid_default_nohomework2.png"));
    // Homework again: "全部" checked; 外语 has none: the homework picture.
    p->sltHandleChangeCategory(0);
    QCOMPARE(p->subjectBar()->getCurrentSelectedBtnID(), QString("全部"));
    QCOMPARE(p->stack()->currentWidget(), p->carousel());
    // Button 3 is 外语, which has no stickers here, so the empty page shows picture 0.
    QTest::mouseClick(p->subjectBar()->getButtons().at(3).second, Qt::LeftButton);
    QCOMPARE(sent(EKButyingPoints).last().string, usage("viewsubject", "外语"));
    QCOMPARE(p->stack()->currentWidget(), p->emptyPage());
    QVERIFY(p->emptyPage()->picturePath().endsWith("hid_default_nohomework0.png"));
    QVERIFY_REPAINTED(p);
}

void TestDoclensPlugin::deleteAndReload()
{
    // 语文 gets five stickers so the third can be deleted while others remain.
    setStore({5, 2, 0, 1, 2, 0});
    open();
    KFileViewerWidget *p = panel();
    QTest::mouseClick(p->subjectBar()->getButtons().at(1).second, Qt::LeftButton);   // 语文
    KCarouselWidget *c = p->carousel();
    QVERIFY(c->barText().endsWith("    1/5"));
    // Two forward slides move from 1/5 to 3/5; each waits for the slide animation to finish.
    c->rollingLabel()->changePage(true);
    TW_TRY_VERIFY(!c->rollingLabel()->isAnimating(), 5000);
    c->rollingLabel()->changePage(true);
    TW_TRY_VERIFY(!c->rollingLabel()->isAnimating(), 5000);
    QVERIFY(c->barText().endsWith("    3/5"));
    FvStickerInfo third;
    const CurrentFvSubjectInfo current = KFileViewerData::getInstance()->getCurrentFvSubjectInfoFixed();
    // Index 2 is the third sticker of the current subject, the one the delete button will name.
    QVERIFY(KFileViewerData::getInstance()->getFvSubjectInfo(current.pageId, 2, third));

    QTest::mouseClick(c->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(c->confirmation()->findChild<QPushButton *>("ok"), Qt::LeftButton);
    // Confirming sends two messages: the delete request, then its usage event.
    const int from = m_pRecorder->messages.size() - 2;
    QCOMPARE(m_pRecorder->messages.at(from).major, int(EKDeleteSticker));
    QCOMPARE(m_pRecorder->messages.at(from).string,
             QString("{\"Action\":\"deleteSticker\",\"Category\":\"Sticker\",\"Extra\":{\"stickerName\":\"%1\"}}")
                 .arg(QString::fromStdString(third.stickerName)));
    QCOMPARE(m_pRecorder->messages.at(from + 1).string, usage("BuryingPoint", "tarnwell_deletemap"));
    // The confirmation stays open until the reload after the delete result.
    QVERIFY(c->confirmation());

    // Answers the delete, then the whole reload chain the delete result starts.
    answerRequests();
    // The same panel, refreshed on 语文 at its first sticker, one less.
    QCOMPARE(panel(), p);
    QCOMPARE(p->carousel(), c);
    QVERIFY(!c->confirmation());
    QCOMPARE(p->subjectBar()->getCurrentSelectedBtnID(), QString("语文"));
    // Five minus the deleted one.
    QCOMPARE(c->count(), 4);
    FvStickerInfo first;
    QVERIFY(KFileViewerData::getInstance()->getFvSubjectInfo(KFileViewerData::getInstance()->getCurrentFvSubjectInfoFixed().pageId, 0, first));
    QCOMPARE(c->barText(), QString::fromStdString(first.createDate) + "    1/4");
    QCOMPARE(countSent(EKFileViewerUnfold), 1);   // refreshed, not built again
}

void TestDoclensPlugin::deleteLastStickerShowsEmptyState()
{
    // Only lesson 5, 值日, has a sticker.
    setStore({0, 0, 0, 0, 1, 0});
    open();
    KFileViewerWidget *p = panel();
    // Only duty: the first show picks the last subject but stays on homework: its picture.
    QCOMPARE(p->stack()->currentWidget(), p->emptyPage());
    // Duty shows the carousel with its one sticker.
    p->sltHandleChangeCategory(1);
    QCOMPARE(p->stack()->currentWidget(), p->carousel());
    QTest::mouseClick(p->carousel()->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(p->carousel()->confirmation()->findChild<QPushButton *>("ok"), Qt::LeftButton);
    answerRequests();
    QCOMPARE(panel(), p);
    QCOMPARE(p->stack()->currentWidget(), p->emptyPage());
    // After the only duty sticker is deleted the page shows the duty picture, 1.
    QVERIFY(p->emptyPage()->picturePath().endsWith("hid_default_nohomework1.png"));
    QVERIFY(m_store.value(5).isEmpty());
}

void TestDoclensPlugin::newStickerOpensOnItsLesson()
{
    open();
    // The panel is removed at once, so the next show builds it again.
    deliver(EKFileViewerUIQuit, "{\"Extra\":{\"nType\":0}}");
    // A duty sticker came in through the screenshot tool.
    m_store[5].append(makeStickers(m_dir.path() + "/new", 5, "值日", 1, 90));
    // The added lesson's id arrives as text.
    deliver(EKStickerAdded, "5");
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    KFileViewerWidget *p = panel();
    QVERIFY(p);
    QCOMPARE(p->sideTabs()->currentButton(), 1);
    QCOMPARE(p->stack()->currentWidget(), p->carousel());
    // Three duty stickers: the default two plus the new one, which is the newest and so comes
    // first.
    QCOMPARE(p->carousel()->barText(), m_store.value(5).last().createDate + "    1/3");
    // The shown picture is the new sticker's file, made with offset 90.
    QVERIFY(near(centreColour(p->carousel()->rollingLabel()->currentPageLabel()->findChild<QLabel *>()->pixmap(Qt::ReturnByValue)),
                 colourOf(90)));
    // Text that is no number counts as lesson 0.
    deliver(EKStickerAdded, "x5");
    QCOMPARE(KFileViewerData::getInstance()->getCurrentFvSubjectInfoFixed().lessonId, 0);
}

void TestDoclensPlugin::noLessonsShowsEmptyState()
{
    // An empty lesson list: the load asks for no stickers but still builds the panel, on its empty
    // page, and unfolds it.
    m_lstLessons.clear();
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    QVERIFY(panel());
    QCOMPARE(countSent(EKRequestSticker), 0);
    QCOMPARE(panel()->stack()->currentWidget(), panel()->emptyPage());
    TW_TRY_COMPARE(countSent(EKFileViewerUnfold, 1), 1, 5000);
}

void TestDoclensPlugin::failedLoadFoldsBack_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("answer");
    // Two bad lesson-list answers and two bad stickers answers, each of which must end the load.
    QTest::newRow("unreadable lesson list") << int(EKRequestLesson) << "lessonList";
    QTest::newRow("empty lesson list text") << int(EKRequestLesson) << "";
    QTest::newRow("stickers not JSON") << int(EKRequestSticker) << "[stickers";
    QTest::newRow("stickers empty text") << int(EKRequestSticker) << "";
}

void TestDoclensPlugin::failedLoadFoldsBack()
{
    QFETCH(int, major);
    QFETCH(QString, answer);
    deliver(EKFileViewerUIShow, "{}");
    // For a stickers failure the lesson list is answered by hand, after marking the lesson request
    // answered so answerRequests never sends it again.
    if (major == EKRequestSticker) {
        m_nAnswered = m_pRecorder->messages.size();
        deliver(EKRequestLesson, lessonsText(m_lstLessons));
    }
    // Marks the pending request answered so the bad answer below is its only reply.
    m_nAnswered = m_pRecorder->messages.size();
    deliver(major, answer);
    QVERIFY(!panel());
    // A failed load removes the panel state and sends one fold message to each destination, though
    // no panel was ever built.
    QCOMPARE(countSent(EKFileViewerFold, 1), 1);
    QCOMPARE(countSent(EKFileViewerFold, 0), 1);
    QVERIFY(!m_plugin->isShown());
    QVERIFY(!m_plugin->isLoading());
    // The toolbar's next "查看" loads again.
    const int from = m_pRecorder->messages.size();
    deliver(EKFileViewerUIShow, "{}");
    QCOMPARE(sent(EKRequestLesson, 0, from).size(), 1);
    // Answers only requests from the new show onwards.
    m_nAnswered = from;
    answerRequests();
    QVERIFY(panel());
}

void TestDoclensPlugin::failedReloadClosesOpenPanel()
{
    open();
    // A delete result starts a reload even without a sticker name.
    deliver(EKDeleteSticker, "{\"resultCode\":1}");
    m_nAnswered = m_pRecorder->messages.size();
    // A bad lesson list in a reload removes the panel that was open.
    deliver(EKRequestLesson, "garbage");
    QVERIFY(!panel());
    QCOMPARE(countSent(EKFileViewerFold, 1), 1);
    QCOMPARE(countSent(EKFileViewerFold, 0), 1);
}

void TestDoclensPlugin::newerReloadSupersedesOlder()
{
    open();
    KFileViewerWidget *p = panel();
    QSignalSpy refreshed(p->stack(), &QStackedWidget::currentChanged);
    const int from = m_pRecorder->messages.size();
    deliver(EKDeleteSticker, "{}");
    // Answers the reload's lesson list and lesson 1's stickers; lesson 2's request is now pending.
    QCOMPARE(answerRequests(2), 2);   // the lesson list and lesson 1's stickers
    QCOMPARE(sent(EKRequestSticker, 0, from).size(), 2);
    // A second delete result while lesson 2's answer is awaited: nothing more goes out yet.
    const int second = m_pRecorder->messages.size();
    deliver(EKDeleteSticker, "{}");
    QCOMPARE(m_pRecorder->messages.size(), second);
    // That answer is dropped and the newer load starts from the lesson list.
    QCOMPARE(answerRequests(1), 1);
    QCOMPARE(sent(EKRequestLesson, 0, second).size(), 1);
    QCOMPARE(sent(EKRequestSticker, 0, second).size(), 0);
    answerRequests();
    // The newer load asks for all six lessons again.
    QCOMPARE(sent(EKRequestSticker, 0, second).size(), 6);
    QCOMPARE(panel(), p);
    // Each subject once, the combined one last.
    QCOMPARE(subjectNames(KFileViewerData::getInstance()),
             QStringList({"语文", "数学", "其他", "值日", "全部"}));
    // A stray stickers answer afterwards changes nothing.
    const int after = m_pRecorder->messages.size();
    deliver(EKRequestSticker, stickersText(m_store.value(1)));
    QCOMPARE(m_pRecorder->messages.size(), after);
    // Four lesson subjects plus 全部.
    QCOMPARE(KFileViewerData::getInstance()->getFvSubjectInfoCounts(), 5);
    QCOMPARE(countSent(EKFileViewerUnfold), 1);
}

void TestDoclensPlugin::noZoomForMissingSticker()
{
    open();
    KFileViewerWidget *p = panel();
    const int usages = countSent(EKButyingPoints);
    // The signal stops the panel's folding, as a click on the picture does.
    emit p->carousel()->sigStopFoldMechanics();
    QVERIFY(!p->isFolding());
    // Index 40 is far past the six stickers of 全部: no zoomed view, no usage event, and folding
    // resumes.
    p->sltZoomInImg(KFileViewerData::getInstance()->getCurrentFvSubjectInfoFixed().pageId, 40);
    QVERIFY(!p->zoomView());
    QCOMPARE(countSent(EKButyingPoints), usages);
    QVERIFY(p->isFolding());
}

void TestDoclensPlugin::quitDuringLoadShowsNothing()
{
    deliver(EKFileViewerUIShow, "{}");
    // Answers the lesson list and lessons 1 and 2 before the quit arrives.
    answerRequests(3);
    deliver(EKFileViewerUIQuit, "{\"Extra\":{\"nType\":0}}");
    // The load runs to its end through every lesson once, but the toolbar asked to close.
    answerRequests();
    QCOMPARE(countSent(EKRequestSticker), 6);
    QVERIFY(!panel());
    // Gives a late unfold message time to appear.
    QTest::qWait(700);
    QCOMPARE(countSent(EKFileViewerUnfold), 0);
    QVERIFY(!m_plugin->isLoading());
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    QVERIFY(panel());
}

void TestDoclensPlugin::foldDuringFlyIn()
{
    deliver(EKFileViewerUIShow, "{}");
    answerRequests();
    KFileViewerWidget *p = panel();
    // Right after the load the panel is still flying in.
    QVERIFY(p->isAnimating());
    // The toolbar hears the fold start, but the panel finishes dropping in and stays.
    p->foldUI();
    QCOMPARE(countSent(EKFileViewerFoldStart, 1), 1);
    p->FlyingIntoAnimation();
    TW_TRY_COMPARE(countSent(EKFileViewerUnfold, 1), 1, 5000);
    QCOMPARE(panel(), p);
    QVERIFY(p->isFolding());
    QCOMPARE(countSent(EKFileViewerFold), 0);
}

void TestDoclensPlugin::closeButtonRemovesAtOnce()
{
    open();
    const int from = m_pRecorder->messages.size();
    QTest::mouseClick(panel()->closeButton(), Qt::LeftButton);
    QVERIFY(!panel());
    // The close button removes the panel at once: no fold start, just the two fold messages to
    // destinations 1 and 0.
    QCOMPARE(sent(EKFileViewerFoldStart, -1, from).size(), 0);
    const QList<TProtocol> folds = sent(EKFileViewerFold, -1, from);
    QCOMPARE(folds.size(), 2);
    QCOMPARE(folds.at(0).dest, 1);
    QCOMPARE(folds.at(1).dest, 0);
    QVERIFY(!m_plugin->isShown());
}

void TestDoclensPlugin::controllerEdges()
{
    // The controller on its own, with no plug-in or recorder around it.
    KFileViewerController controller;
    QWidget parent;
    controller.setParentWidget(&parent);
    QSignalSpy folds(&controller, &KFileViewerController::sigFVFoldState);
    // The fold state is emitted even with no panel.
    controller.sltHandleFvFold(false);
    QCOMPARE(folds.count(), 1);
    QCOMPARE(folds.at(0).at(0).toBool(), false);
    controller.showFileViewerUI(true);
    KFileViewerWidget *first = controller.panel();
    QVERIFY(first);
    // A second show with a panel already there reuses it instead of adding one.
    controller.showFileViewerUI(true);
    QCOMPARE(controller.panel(), first);
    QCOMPARE(parent.findChildren<KFileViewerWidget *>().size(), 1);
    // Without the fly-in an existing panel is removed.
    controller.showFileViewerUI(false);
    QVERIFY(!controller.checkExist());
    controller.quitFileViewerUI(true);   // nothing to quit
    // Quitting with no panel emits no further fold state.
    QCOMPARE(folds.count(), 1);
}

QTEST_MAIN(TestDoclensPlugin)
#include "tst_gui_doclens_plugin.moc"
