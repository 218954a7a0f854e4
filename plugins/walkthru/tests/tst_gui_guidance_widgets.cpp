// The guidance widgets on a 1920x1080 screen: the sliding picture strip, the cue box's click
// areas and check box, the overlay's hole and cue box per step, and the beginner's guide.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "GuidanceParas.h"
#include "KCarouselImageWidget.h"
#include "KCuewordsWidget.h"
#include "KGuidanceUI.h"
#include "KGuidanceWidget.h"
#include "KRollImageWidget.h"
#include "KTitleBarWidget.h"

#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>

namespace {

// Writes a 60x40 picture of one colour into the temporary folder, with its format taken from the
// .png suffix, and returns its path. A 3:2 picture like this fills a 120x80 frame exactly.
QString picture(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// A missing file reads as an empty object, which differs from any expected content.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Stores the text bar ends in instance 1, which the overlay reads, with Extra alone and no
// Category.
void setTextBar(QPoint left, QPoint right)
{
    const QJsonObject extra{{"cutTextBarLeftX", left.x()}, {"cutTextBarLeftY", left.y()},
                            {"cutTextBarRightX", right.x()}, {"cutTextBarRightY", right.y()}};
    QVERIFY(GuidanceParas::getInstance(1)->parseGuidanceParas(
        QString::fromUtf8(QJsonDocument(QJsonObject{{"Extra", extra}}).toJson())));
}

// The reference each dot label is compared with: the file scaled to 16x16, the size of the guide's
// dots.
QImage dotImage(const QString &path) { return QPixmap(path).scaled(16, 16, Qt::KeepAspectRatio).toImage(); }

} // namespace

class TestGuidanceWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void rollStartsOnTheSecondPicture();
    void rollWalksToTheFirstPictureAndStops();
    void rollPlayOnceOnFreshStripMovesNothing();
    void rollWithMissingPicture();

    void cueAreas_data();
    void cueAreas();
    void checkBoxWritesTheSwitchAtOnce();

    void overlayPlacesHoleAndCueBox_data();
    void overlayPlacesHoleAndCueBox();
    void overlayPaintsDimmedLayerWithHole();
    void overlayWalksThreeStepsAndFinishes();
    void overlayQuitFromStepOne();

    void guideLayout();
    void guidePlaysThenShowsButtons();
    void guideReplayTwiceKeepsOneStrip();
    void guideShowsButtonsWhenTheLastSlideEndsLate();
    void guideCloses_data();
    void guideCloses();
    void guideDrag_data();
    void guideDrag();

private:
    QString m_strFile;
    QString m_strDir;
};

void TestGuidanceWidgets::initTestCase()
{
    // The hole and cue box positions below are worked out for this screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    // The change and slide intervals for the guide, in milliseconds. The guide reads them when it
    // is built, so they are set before any guide exists.
    qputenv("TARNWELL_GUIDE_CHANGE_MS", "1000");
    qputenv("TARNWELL_GUIDE_SLIDE_MS", "100");
    m_strFile = GuidanceParas::configFilePath();
    m_strDir = QCoreApplication::applicationDirPath() + "/resources/images3840_2160/KGuidanceUI/";
}

void TestGuidanceWidgets::cleanup()
{
    // Removes the settings folder so that nothing written in one test reaches the next, and hides
    // every top-level window that is still showing.
    QDir(QFileInfo(m_strFile).absolutePath()).removeRecursively();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

void TestGuidanceWidgets::rollStartsOnTheSecondPicture()
{
    QTemporaryDir dir;
    const QStringList images{picture(dir, "a.png", Qt::red), picture(dir, "b.png", Qt::green),
                             picture(dir, "c.png", Qt::blue), picture(dir, "d.png", Qt::yellow)};
    // A 120x80 frame with 50 ms per slide.
    KRollImageWidget roll(images, QSize(120, 80), 50, nullptr);
    QCOMPARE(roll.size(), QSize(120, 80));
    const QList<QLabel *> labels = roll.labels();
    QCOMPARE(labels.size(), 4);
    // State 0 puts label k at x = (k - 1) * 120: label 1 in the frame, label 0 at -120, label 2 at
    // 120 and label 3 at 240.
    QCOMPARE(labels[1]->pos(), QPoint(0, 0));
    QCOMPARE(labels[0]->pos(), QPoint(-120, 0));
    QCOMPARE(labels[2]->pos(), QPoint(120, 0));
    // The label at the right end of the strip waits unseen.
    QVERIFY(labels[3]->isHidden());
    // The machine's first state keeps that placement.
    TW_TRY_VERIFY(roll.isRunning(), 5000);
    QCOMPARE(labels[0]->pos(), QPoint(-120, 0));
    QCOMPARE(labels[1]->pos(), QPoint(0, 0));
    QVERIFY(labels[3]->isHidden());
    // The 60x40 green picture, scaled to fit, fills the 120x80 frame.
    QCOMPARE(labels[1]->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(labels[1]->pixmap(Qt::ReturnByValue).size(), QSize(120, 80));
}

void TestGuidanceWidgets::rollWalksToTheFirstPictureAndStops()
{
    QTemporaryDir dir;
    const QStringList images{picture(dir, "a.png", Qt::red), picture(dir, "b.png", Qt::green),
                             picture(dir, "c.png", Qt::blue)};
    KRollImageWidget roll(images, QSize(120, 80), 50, nullptr);
    // Each slide ends with one finished signal.
    QSignalSpy finished(&roll, &KRollImageWidget::sigFinished);
    const QList<QLabel *> labels = roll.labels();
    TW_TRY_VERIFY(roll.isRunning(), 5000);
    QCOMPARE(labels[1]->pos(), QPoint(0, 0));
    // One step moves every label one width left: label 2 comes into the frame and label 1 moves to
    // -120.
    roll.sltNext();
    TW_TRY_COMPARE(finished.count(), 1, 5000);
    QCOMPARE(labels[2]->pos(), QPoint(0, 0));
    QCOMPARE(labels[1]->pos(), QPoint(-120, 0));
    // The second step brings label 0, which went round to the right end unseen, back into the
    // frame.
    roll.sltNext();
    TW_TRY_COMPARE(finished.count(), 2, 5000);
    QCOMPARE(labels[0]->pos(), QPoint(0, 0));
    QVERIFY(!labels[0]->isHidden());
    // The last state has no way on.
    roll.sltNext();
    // Three times the 50 ms slide, so any slide started by this call would have ended by now.
    QTest::qWait(150);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(labels[0]->pos(), QPoint(0, 0));
    // State 2 still holds, with label 2 one width left of the frame.
    QCOMPARE(labels[2]->pos(), QPoint(-120, 0));
}

void TestGuidanceWidgets::rollPlayOnceOnFreshStripMovesNothing()
{
    QTemporaryDir dir;
    const QStringList images{picture(dir, "a.png", Qt::red), picture(dir, "b.png", Qt::green)};
    KRollImageWidget roll(images, QSize(120, 80), 50, nullptr);
    const QList<QLabel *> labels = roll.labels();
    TW_TRY_VERIFY(roll.isRunning(), 5000);
    // Spied on only once the machine runs.
    QSignalSpy finished(&roll, &KRollImageWidget::sigFinished);
    // With no transition taken yet, the animations have no end value. playOnce gives each one its
    // label's current position, so the group runs and finishes but moves nothing.
    roll.playOnce();
    QVERIFY(finished.wait(tw::testkit::scaledMs(1000)));
    QCOMPARE(labels[0]->pos(), QPoint(-120, 0));
    QCOMPARE(labels[1]->pos(), QPoint(0, 0));
}

void TestGuidanceWidgets::rollWithMissingPicture()
{
    QTemporaryDir dir;
    const QStringList images{picture(dir, "a.png", Qt::red), dir.filePath("missing.png"),
                             picture(dir, "c.png", Qt::blue)};
    KRollImageWidget roll(images, QSize(120, 80), 50, nullptr);
    QSignalSpy finished(&roll, &KRollImageWidget::sigFinished);
    const QList<QLabel *> labels = roll.labels();
    // The missing file leaves label 1 with a null pixmap.
    QVERIFY(labels[1]->pixmap(Qt::ReturnByValue).isNull());
    TW_TRY_VERIFY(roll.isRunning(), 5000);
    // The empty label is still placed and slides like the others.
    QCOMPARE(labels[1]->pos(), QPoint(0, 0));
    roll.sltNext();
    TW_TRY_COMPARE(finished.count(), 1, 5000);
    QCOMPARE(labels[2]->pos(), QPoint(0, 0));
}

void TestGuidanceWidgets::cueAreas_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("expected");   // "next", "quit" or ""
    const int left = Qt::LeftButton;
    QTest::newRow("1 next top-left") << 1 << QPoint(0, 175) << left << "next";
    // Click areas include their bottom-right corners: (120, 215) is inside next, while one pixel
    // to the right or below is not.
    QTest::newRow("1 next bottom-right corner") << 1 << QPoint(120, 215) << left << "next";
    QTest::newRow("1 one right of next") << 1 << QPoint(121, 215) << left << "";
    QTest::newRow("1 one below next") << 1 << QPoint(120, 216) << left << "";
    // Step 1's quit area runs from (144, 175) to (264, 215) and begins 24 pixels right of next's
    // last column.
    QTest::newRow("1 quit top-left") << 1 << QPoint(144, 175) << left << "quit";
    QTest::newRow("1 quit bottom-right corner") << 1 << QPoint(264, 215) << left << "quit";
    QTest::newRow("1 one right of quit") << 1 << QPoint(265, 215) << left << "";
    // Only the left button counts.
    QTest::newRow("1 right button on next") << 1 << QPoint(60, 195) << int(Qt::RightButton) << "";
    QTest::newRow("2 next") << 2 << QPoint(120, 137) << left << "next";
    QTest::newRow("2 next corner") << 2 << QPoint(240, 177) << left << "next";
    // Step 2 has no quit area, so nothing happens where step 1 would quit.
    QTest::newRow("2 where step 1 quits") << 2 << QPoint(200, 195) << left << "";
    QTest::newRow("2 top-left pixel") << 2 << QPoint(0, 0) << left << "";
    QTest::newRow("2 right button on next") << 2 << QPoint(180, 150) << int(Qt::RightButton) << "";
    // On step 3 the next area sends the quit signal, carrying step 3.
    QTest::newRow("3 next ends the tour") << 3 << QPoint(60, 170) << left << "quit";
    QTest::newRow("3 outside next") << 3 << QPoint(300, 170) << left << "";
}

void TestGuidanceWidgets::cueAreas()
{
    QFETCH(int, step);
    QFETCH(QPoint, pos);
    QFETCH(int, button);
    QFETCH(QString, expected);
    KCuewordsWidget cue;
    cue.setStep(step);
    cue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cue, tw::testkit::scaledMs(5000)));
    QSignalSpy next(&cue, &KCuewordsWidget::sigNextStep);
    QSignalSpy quit(&cue, &KCuewordsWidget::sigQuitTips);
    QTest::mouseClick(&cue, Qt::MouseButton(button), Qt::NoModifier, pos);
    QCOMPARE(next.count(), expected == "next" ? 1 : 0);
    QCOMPARE(quit.count(), expected == "quit" ? 1 : 0);
    // Whichever signal fires carries the current step.
    if (!expected.isEmpty())
        QCOMPARE((expected == "next" ? next : quit).at(0).at(0).toInt(), step);
}

void TestGuidanceWidgets::checkBoxWritesTheSwitchAtOnce()
{
    KCuewordsWidget cue;
    cue.setStep(1);
    cue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cue, tw::testkit::scaledMs(5000)));
    // Step 1's box is 424x255, 30 pixels taller than its 424x225 picture, and only step 1 shows
    // the check box.
    QCOMPARE(cue.size(), QSize(424, 255));
    auto *box = cue.findChild<QCheckBox *>("KCuewordsWidget_ckbNotTips");
    QVERIFY(box);
    QCOMPARE(box->text(), QString("不再提示"));
    QVERIFY(box->isVisible());
    // While unticked, its style sheet uses the unticked picture.
    QVERIFY(box->styleSheet().contains("hid_guidance_uncheck.png"));
    // No file yet: ticking creates it with the one setting.
    QVERIFY(!QFileInfo::exists(m_strFile));
    // A click 5 pixels in from the left at mid-height toggles the box. Each toggle writes the file
    // at once: 1 for ticked and 0 for unticked.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QCOMPARE(box->checkState(), Qt::Checked);
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"tips", QJsonObject{{"tipenable", 1}}}}));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"tips", QJsonObject{{"tipenable", 0}}}}));
    // Later steps hide the box.
    cue.setStep(2);
    QCOMPARE(cue.size(), QSize(408, 224));
    QVERIFY(!box->isVisible());
}

void TestGuidanceWidgets::overlayPlacesHoleAndCueBox_data()
{
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");
    QTest::addColumn<int>("step");
    QTest::addColumn<QRect>("hole");
    QTest::addColumn<QRect>("cue");
    const QPoint l(600, 700);
    const QPoint r(1300, 720);
    // Step 1 centres the hole at 85 % of the screen, (1632, 918), so the 110x110 hole starts at
    // (1577, 863). The cue box ends at the hole's top, 863, with its right edge at the centre's x,
    // 1632.
    QTest::newRow("step 1: 85 % of the screen") << l << r << 1 << QRect(1577, 863, 110, 110) << QRect(1208, 608, 424, 255);
    // Step 2 centres the hole 32 pixels right of and below the bar's left end, at (632, 732). The
    // cue box starts at that x and ends 20 pixels above the hole, at 657.
    QTest::newRow("step 2: text bar's left end") << l << r << 2 << QRect(577, 677, 110, 110) << QRect(632, 433, 408, 224);
    // Step 3 centres the hole 32 pixels left of and above the bar's right end, at (1268, 688). The
    // cue box ends at that x and at the hole's top, 633.
    QTest::newRow("step 3: text bar's right end") << l << r << 3 << QRect(1213, 633, 110, 110) << QRect(743, 434, 525, 199);
    // Positions are not kept on screen: a bar end at (0, 0) leaves both the hole and the cue box
    // partly off it.
    QTest::newRow("step 2 at (0, 0)") << QPoint() << QPoint() << 2 << QRect(-23, -23, 110, 110) << QRect(32, -267, 408, 224);
    QTest::newRow("step 3 at (0, 0)") << QPoint() << QPoint() << 3 << QRect(-87, -87, 110, 110) << QRect(-557, -286, 525, 199);
}

void TestGuidanceWidgets::overlayPlacesHoleAndCueBox()
{
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);
    QFETCH(int, step);
    QFETCH(QRect, hole);
    QFETCH(QRect, cue);
    setTextBar(left, right);
    KGuidanceUI ui;
    // The controller itself never shows; its layer is a tool window of its own.
    QVERIFY(!ui.isVisible());
    KGuidanceWidget *layer = ui.guidanceWidget();
    QVERIFY(layer->isVisible());
    QVERIFY(layer->windowFlags() & Qt::Tool);
    // sltNextStep(n) moves to step n + 1, so one call made on step 1 reaches any later step.
    if (step > 1)
        ui.sltNextStep(step - 1);
    QCOMPARE(ui.step(), step);
    QCOMPARE(ui.cuewordsWidget()->step(), step);
    QCOMPARE(layer->holeRect(), hole);
    // ARGB text: alpha 0xB2 over black.
    QCOMPARE(layer->maskColor(), QString("#B2000000"));
    QCOMPARE(ui.cuewordsWidget()->geometry(), cue);
    // The layer reaches full-screen size only later, so the test waits for it.
    TW_TRY_COMPARE(layer->geometry(), QRect(0, 0, 1920, 1080), 5000);
}

void TestGuidanceWidgets::overlayPaintsDimmedLayerWithHole()
{
    setTextBar(QPoint(600, 700), QPoint(1300, 720));
    KGuidanceUI ui;
    KGuidanceWidget *layer = ui.guidanceWidget();
    QVERIFY(QTest::qWaitForWindowExposed(layer, tw::testkit::scaledMs(5000)));
    const QImage image = layer->grab().toImage();
    QCOMPARE(image.size(), QSize(1920, 1080));
    // Dimmed outside the hole, all but clear inside it.
    QCOMPARE(image.pixelColor(10, 10).alpha(), 0xB2);
    QCOMPARE(image.pixelColor(1900, 1070).alpha(), 0xB2);
    // The hole's centre, (1632, 918), keeps alpha 1 from the nearly clear fill.
    QCOMPARE(image.pixelColor(1577 + 55, 863 + 55).alpha(), 1);
    // The ellipse, not its bounding square, is cut out.
    QCOMPARE(image.pixelColor(1577 + 2, 863 + 2).alpha(), 0xB2);
}

void TestGuidanceWidgets::overlayWalksThreeStepsAndFinishes()
{
    setTextBar(QPoint(600, 700), QPoint(1300, 720));
    KGuidanceUI ui;
    QSignalSpy finished(&ui, &KGuidanceUI::sigGuidanceFinish);
    KCuewordsWidget *cue = ui.cuewordsWidget();
    QVERIFY(QTest::qWaitForWindowExposed(ui.guidanceWidget(), tw::testkit::scaledMs(5000)));
    // One point inside each step's next area: (60, 195) in (0, 175)-(120, 215), (180, 157) in
    // (120, 137)-(240, 177), and (60, 171) in (0, 151)-(120, 191).
    const QList<QPoint> nextAreas{QPoint(60, 195), QPoint(180, 157), QPoint(60, 171)};
    for (int step = 1; step <= 3; ++step) {
        QCOMPARE(ui.step(), step);
        QCOMPARE(finished.count(), 0);
        QVERIFY_REPAINTED(ui.guidanceWidget());
        QVERIFY_REPAINTED(cue);
        QTest::mouseClick(cue, Qt::LeftButton, Qt::NoModifier, nextAreas[step - 1]);
    }
    // The third click, on step 3's next area, ends the tour: one finish signal and every part
    // hidden.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!ui.guidanceWidget()->isVisible());
    QVERIFY(!cue->isVisible());
    QVERIFY(!ui.isVisible());
}

void TestGuidanceWidgets::overlayQuitFromStepOne()
{
    KGuidanceUI ui;
    QSignalSpy finished(&ui, &KGuidanceUI::sigGuidanceFinish);
    QVERIFY(QTest::qWaitForWindowExposed(ui.guidanceWidget(), tw::testkit::scaledMs(5000)));
    // (200, 195) is inside step 1's quit area, (144, 175)-(264, 215).
    QTest::mouseClick(ui.cuewordsWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 195));
    QCOMPARE(finished.count(), 1);
    // Quitting leaves the step where it was.
    QCOMPARE(ui.step(), 1);
    QVERIFY(!ui.guidanceWidget()->isVisible());
}

void TestGuidanceWidgets::guideLayout()
{
    KCarouselImageWidget guide;
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide, tw::testkit::scaledMs(5000)));
    // The 1000x640 background plus a 12-pixel margin on each side.
    QCOMPARE(guide.size(), QSize(1024, 664));
    QVERIFY(guide.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!guide.windowIcon().isNull());
    auto *background = guide.findChild<QWidget *>("QWidget_KCarouselImageWidget");
    QVERIFY(background);
    QCOMPARE(background->geometry(), QRect(12, 12, 1000, 640));
    auto *title = guide.findChild<KTitleBarWidget *>();
    QVERIFY(title);
    QCOMPARE(title->size(), QSize(1000, 66));
    QCOMPARE(title->findChild<QLabel *>("QLabel_title")->text(), QString("新手引导"));
    QVERIFY(guide.rollWidget());
    QCOMPARE(guide.rollWidget()->size(), QSize(945, 510));
    auto *dots = guide.findChild<QWidget *>("KCarouselImageWidget_dots");
    auto *buttons = guide.findChild<QWidget *>("KCarouselImageWidget_buttons");
    TW_TRY_VERIFY(dots->isVisible(), 5000);
    QVERIFY(guide.rollWidget()->isVisible());
    QVERIFY(!buttons->isVisible());
    // Both buttons share one object name; the first one finishes and the second one replays.
    const QList<QPushButton *> pushButtons = buttons->findChildren<QPushButton *>("QPushButton_m_pbtnLookFinished");
    QCOMPARE(pushButtons.size(), 2);
    QCOMPARE(pushButtons[0]->text(), QString("我知道了"));
    QCOMPARE(pushButtons[1]->text(), QString("再看一遍"));
    QCOMPARE(pushButtons[0]->size(), QSize(103, 32));
    // The first dot is current at once.
    const QList<QLabel *> dotLabels = dots->findChildren<QLabel *>();
    QCOMPARE(dotLabels.size(), 4);
    QCOMPARE(guide.currentIndex(), 0);
    QCOMPARE(dotLabels[0]->pixmap(Qt::ReturnByValue).toImage(), dotImage(m_strDir + "hid_checked.png"));
    QCOMPARE(dotLabels[1]->pixmap(Qt::ReturnByValue).toImage(), dotImage(m_strDir + "hid_unchecked.png"));
}

void TestGuidanceWidgets::guidePlaysThenShowsButtons()
{
    KCarouselImageWidget guide;
    guide.show();
    auto *dots = guide.findChild<QWidget *>("KCarouselImageWidget_dots");
    auto *buttons = guide.findChild<QWidget *>("KCarouselImageWidget_buttons");
    const QList<QLabel *> dotLabels = dots->findChildren<QLabel *>();
    const QImage checked = dotImage(m_strDir + "hid_checked.png");
    // The current index moves to 1, 2 and 3 at the change interval, and only the current dot is
    // checked.
    for (int index = 1; index <= 3; ++index) {
        TW_TRY_COMPARE(guide.currentIndex(), index, 5000);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(dotLabels[i]->pixmap(Qt::ReturnByValue).toImage() == checked, i == index);
        if (index < 3)
            QVERIFY(!buttons->isVisible());
    }
    // After the last change, the buttons replace the dots.
    TW_TRY_VERIFY(buttons->isVisible(), 5000);
    QVERIFY(!dots->isVisible());
    // The frame shows the list's first entry, hid_step_4, and stays there.
    const QList<QLabel *> pictures = guide.rollWidget()->labels();
    // With four labels, state 3 puts label 0 at position (0 - 3) mod 4 = 1, which is the frame.
    QCOMPARE(pictures[0]->pos(), QPoint(0, 0));
    // Longer than one 1000 ms change interval, so a further change would have happened by now.
    QTest::qWait(1300);
    QCOMPARE(guide.currentIndex(), 3);
    QCOMPARE(pictures[0]->pos(), QPoint(0, 0));
    // At rest, and with the pointer over each button, it shows what it paints whole.
    QVERIFY_REPAINTED(&guide);
    for (QPushButton *b : buttons->findChildren<QPushButton *>()) {
        QTest::mouseMove(b);
        QVERIFY_REPAINTED(&guide);
    }
}

void TestGuidanceWidgets::guideReplayTwiceKeepsOneStrip()
{
    KCarouselImageWidget guide;
    guide.show();
    auto *dots = guide.findChild<QWidget *>("KCarouselImageWidget_dots");
    auto *buttons = guide.findChild<QWidget *>("KCarouselImageWidget_buttons");
    TW_TRY_VERIFY(buttons->isVisible(), 8000);
    // Index 1 is the replay button.
    QPushButton *again = buttons->findChildren<QPushButton *>()[1];
    KRollImageWidget *first = guide.rollWidget();
    QPointer<KRollImageWidget> firstGuard(first);
    // Even with two clicks in a row, one strip remains: the old one is deleted and a new one plays
    // from index 0.
    QTest::mouseClick(again, Qt::LeftButton);
    QTest::mouseClick(again, Qt::LeftButton);
    QCOMPARE(guide.currentIndex(), 0);
    TW_TRY_VERIFY(firstGuard.isNull(), 5000);
    TW_TRY_COMPARE(guide.findChildren<KRollImageWidget *>().size(), 1, 5000);
    // The replacement is a different object from the first strip.
    QVERIFY(guide.rollWidget() != first);
    TW_TRY_VERIFY(dots->isVisible(), 5000);
    QVERIFY(!buttons->isVisible());
    QVERIFY(guide.rollWidget()->isVisible());
    // It plays from the start again.
    TW_TRY_COMPARE(guide.currentIndex(), 1, 5000);
    TW_TRY_VERIFY(buttons->isVisible(), 8000);
    // The replay ends on the last index, 3, like the first run.
    QCOMPARE(guide.currentIndex(), 3);
    QVERIFY_REPAINTED(&guide);
}

// A busy machine (a sanitized build beside other work) can end the last slide after the next
// step is due; here every slide lasts longer than a step. The buttons come all the same, and
// the last dot stays current.
void TestGuidanceWidgets::guideShowsButtonsWhenTheLastSlideEndsLate()
{
    // The slide time is read at construction: 1500 ms applies to this guide only and is put back
    // to 100 ms before anything else is built.
    qputenv("TARNWELL_GUIDE_SLIDE_MS", "1500");
    KCarouselImageWidget guide;
    qputenv("TARNWELL_GUIDE_SLIDE_MS", "100");
    guide.show();
    auto *dots = guide.findChild<QWidget *>("KCarouselImageWidget_dots");
    auto *buttons = guide.findChild<QWidget *>("KCarouselImageWidget_buttons");
    TW_TRY_COMPARE(guide.currentIndex(), 3, 8000);
    TW_TRY_VERIFY(buttons->isVisible(), 8000);
    QVERIFY(!dots->isVisible());
    QCOMPARE(guide.currentIndex(), 3);
}

void TestGuidanceWidgets::guideCloses_data()
{
    QTest::addColumn<QString>("how");
    // Both ways of closing emit one finish signal and hide the window.
    QTest::newRow("我知道了") << "finished";
    QTest::newRow("title bar close") << "close";
}

void TestGuidanceWidgets::guideCloses()
{
    QFETCH(QString, how);
    KCarouselImageWidget guide;
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide, tw::testkit::scaledMs(5000)));
    QSignalSpy finished(&guide, &KCarouselImageWidget::sigFinished);
    QPushButton *button = nullptr;
    if (how == "close") {
        // The close button shows at once; the finish button appears only after the last picture,
        // so that row waits for it.
        button = guide.findChild<KTitleBarWidget *>()->findChild<QPushButton *>("QPushButton_close");
    } else {
        auto *buttons = guide.findChild<QWidget *>("KCarouselImageWidget_buttons");
        TW_TRY_VERIFY(buttons->isVisible(), 8000);
        button = buttons->findChildren<QPushButton *>()[0];
    }
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!guide.isVisible());
}

void TestGuidanceWidgets::guideDrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("shift");
    QTest::newRow("left button drags") << int(Qt::LeftButton) << QPoint(60, 40);
    QTest::newRow("right button does not") << int(Qt::RightButton) << QPoint(0, 0);
}

void TestGuidanceWidgets::guideDrag()
{
    QFETCH(int, button);
    QFETCH(QPoint, shift);
    KCarouselImageWidget guide;
    guide.move(300, 200);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide, tw::testkit::scaledMs(5000)));
    TW_TRY_COMPARE(guide.frameGeometry().topLeft(), QPoint(300, 200), 5000);
    QWindow *window = guide.windowHandle();
    const QPoint press(500, 30);
    QTest::mousePress(window, Qt::MouseButton(button), Qt::NoModifier, press);
    // The release point is fixed in screen coordinates before the window moves and is mapped back
    // into the moved window afterwards.
    const QPoint target = window->mapToGlobal(press) + QPoint(60, 40);
    QTest::mouseMove(window, press + QPoint(60, 40));
    // A left-button drag moves the window by the pointer's shift of (60, 40); a right-button drag
    // leaves it at (300, 200).
    TW_TRY_COMPARE(guide.pos(), QPoint(300, 200) + shift, 5000);
    TW_TRY_COMPARE(window->position(), QPoint(300, 200) + shift, 5000);
    // The pointer stays where it was moved to, wherever the window went.
    QTest::mouseRelease(window, Qt::MouseButton(button), Qt::NoModifier, window->mapFromGlobal(target));
    // The position must still hold after the release.
    QTest::qWait(50);
    QCOMPARE(guide.pos(), QPoint(300, 200) + shift);
}

QTEST_MAIN(TestGuidanceWidgets)
#include "tst_gui_guidance_widgets.moc"
