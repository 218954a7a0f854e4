// The viewer's widgets on their own with real sticker files: the slanted picture button, the
// note-kind tabs, the sliding strip (drags, wrap-around, zoom-mode clicks), the carousel (bar
// text, auto-advance, delete confirmation), the zoomed view and the empty-state page.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <tw/seams.h>
#include <widgetry/KSkipWidgetToast.h>

#include "DoclensFixture.h"
#include "KButtonIrregularListWidget.h"
#include "KButtonTrapezoid.h"
#include "KCarouselWidget.h"
#include "KCarouselZoomWidget.h"
#include "KDefaultWidget.h"
#include "KFileViewerData.h"
#include "KRollingLabel.h"
#include "Screenmetrics.h"
#include <testkit/Waits.h>

using namespace fixture;

namespace {
// Fake tick count installed in initTestCase; tests move it to control time-based checks such as
// the side tabs' 300 ms guard and the strip's drag duration.
qint64 g_now = 100000;

// Sends mouse events one by one so g_now can move between press, move and release; a release
// carries no held buttons, and a move carries the button as held but not as its own button.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The colour a sticker's file shows.
QColor stickerColour(int page, int index)
{
    // Reads the sticker's file from disk and samples its centre pixel; an invalid colour comes
    // back when the data holds no such sticker.
    FvStickerInfo sticker;
    if (!KFileViewerData::getInstance()->getFvSubjectInfo(page, index, sticker))
        return QColor();
    const QImage image(QString::fromStdString(sticker.stickerPath));
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor labelColour(QLabel *label) { return centreColour(label->pixmap(Qt::ReturnByValue)); }
} // namespace

class TestDoclensWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void trapezoidPress_data();
    void trapezoidPress();
    void sideTabsFilterAndHandOver();

    void stripShowsNeighbours();
    void stripDrag_data();
    void stripDrag();
    void stripWrapsAround();
    void stripWithOneSticker();
    void zoomStripClicks_data();
    void zoomStripClicks();
    void stripLoadsAtDisplaySize();

    void carouselBarAndAutoAdvance();
    void carouselRefreshRenewsCount();
    void carouselBarShowsTheDateAsStored();
    void deleteConfirmation_data();
    void deleteConfirmation();
    void deleteCancelAndTimeout();

    void zoomViewArrowsWrap();
    void zoomViewWithOneSticker();
    void emptyStatePage();
    void emptyStatePictureInAnyFolder_data();
    void emptyStatePictureInAnyFolder();

private:
    void loadSubjects(const QList<int> &counts);
    KFileViewerData *data() { return KFileViewerData::getInstance(); }
    QTemporaryDir m_dir;
    QString settingsPath() const
    {
        // Settings file the viewer reads; tests write it to choose the zoom close type and delete
        // it around each test.
        return Screenmetrics::getConfigPath("/Veyra/Tarnwell/config") + "/KFileviewParas.json";
    }
};

void TestDoclensWidgets::initTestCase()
{
    // All tick-count reads in the widgets go through g_now from here on.
    tw::setTickCountSource([] { return g_now; });
    // The viewer's pictures must be beside the test binary; the error and empty-state pictures
    // checked below come from that folder.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath()
                          + "/resources/images3840_2160/FileViewer/hid_loadimgerr.png"));
}

void TestDoclensWidgets::init()
{
    // Removing the settings returns the zoom close type to its default.
    QFile::remove(settingsPath());
    data()->resetForTest();
    // Ten seconds keeps the auto-advance from moving during most tests; carouselBarAndAutoAdvance
    // shortens it.
    KCarouselWidget::setAdvanceInterval(10000);
}

void TestDoclensWidgets::cleanup() { QFile::remove(settingsPath()); }

// Subjects 语文, 值日, 通知 with the given sticker counts (then 全部 when 语文 has any).
void TestDoclensWidgets::loadSubjects(const QList<int> &counts)
{
    const QStringList names{"语文", "值日", "通知"};
    // Lesson ids 1, 5 and 6; a counts list shorter than three leaves the later subjects out.
    const int ids[3] = {1, 5, 6};
    QList<QList<Sticker>> lists;
    for (int i = 0; i < counts.size(); ++i)
        lists.append(makeStickers(m_dir.path(), ids[i], names.at(i), counts.at(i), i * 10));
    data()->clearSubjectInfo();
    QJsonArray lessons;
    for (int i = 0; i < counts.size(); ++i)
        lessons.append(QJsonObject{{"id", ids[i]}, {"lesson", names.at(i)}});
    data()->handleLessons(QString::fromUtf8(QJsonDocument(QJsonObject{{"lessonList", lessons}}).toJson()));
    for (const QList<Sticker> &l : lists)
        data()->handleSubjectInfo(stickersText(l));
    // The order matters: clear, lessons, each subject's stickers, then finished.
    data()->getSubjectInfoFinished();
    data()->getCurrentFvSubjectInfo();   // the first show is over
}

void TestDoclensWidgets::trapezoidPress_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("button");
    // area: the index of the overlay area reported, -1 when the face is clicked, -2 when nothing
    // is.
    QTest::addColumn<int>("area");   // -1 the button itself, -2 nothing
    QTest::newRow("corner point") << QPoint(0, 10) << int(Qt::LeftButton) << 0;
    QTest::newRow("far corner") << QPoint(40, 0) << int(Qt::LeftButton) << 0;
    // (3, 2) lies in both triangles, and the first area added is the one reported.
    QTest::newRow("both areas: first wins") << QPoint(3, 2) << int(Qt::LeftButton) << 0;
    // (2, 15) is past the first triangle's edge but inside the second.
    QTest::newRow("second area only") << QPoint(2, 15) << int(Qt::LeftButton) << 1;
    QTest::newRow("face") << QPoint(20, 60) << int(Qt::LeftButton) << -1;
    // The right button reports neither area nor face.
    QTest::newRow("right button") << QPoint(20, 60) << int(Qt::RightButton) << -2;
}

void TestDoclensWidgets::trapezoidPress()
{
    QFETCH(QPoint, point);
    QFETCH(int, button);
    QFETCH(int, area);
    QWidget host;
    QPixmap face(40, 120);
    face.fill(Qt::red);
    // 7 is the id the button reports as the first argument of sigClickMargin.
    KButtonTrapezoid tab(&host, 7, QSize(40, 120), face);
    // Each overlay area is a triangle given by three points.
    tab.addOverlayArea(QPoint(0, 0), QPoint(40, 0), QPoint(0, 10));
    tab.addOverlayArea(QPoint(0, 0), QPoint(20, 0), QPoint(0, 20));
    host.show();
    QSignalSpy margin(&tab, &KButtonTrapezoid::sigClickMargin);
    QSignalSpy entity(&tab, &KButtonTrapezoid::sigClickedEntity);
    QSignalSpy clicked(&tab, &QPushButton::clicked);
    QTest::mouseClick(&tab, Qt::MouseButton(button), {}, point);
    if (area >= 0) {
        QCOMPARE(margin.count(), 1);
        QCOMPARE(margin.at(0).at(0).toInt(), 7);
        QCOMPARE(margin.at(0).at(1).toInt(), area);
        QCOMPARE(entity.count(), 0);
    } else {
        QCOMPARE(margin.count(), 0);
        QCOMPARE(entity.count(), area == -1 ? 1 : 0);
    }
    // The plain clicked signal never fires; presses come out only through the two signals above.
    QCOMPARE(clicked.count(), 0);
}

void TestDoclensWidgets::sideTabsFilterAndHandOver()
{
    QWidget host;
    KButtonIrregularListWidget tabs(&host);
    host.show();
    QSignalSpy chosen(&tabs, &KButtonIrregularListWidget::sigClicked);
    const QList<KButtonTrapezoid *> buttons = tabs.buttons();
    QCOMPARE(buttons.size(), 3);
    // e is a ratio-scaled 10, used to aim just above the tab's bottom edge.
    const int e = Screenmetrics::getRatioValue(10);

    // The first choice is taken however soon it comes.
    g_now = 5000;
    tabs.setCurrentButton(1);
    QCOMPARE(chosen.count(), 1);
    // The chosen tab is 48 wide, the others 40, both ratio-scaled.
    QCOMPARE(buttons.at(1)->width(), Screenmetrics::getRatioValue(48));
    QCOMPARE(buttons.at(0)->width(), Screenmetrics::getRatioValue(40));

    // 299 ms later a press is swallowed, 300 ms later it counts.
    g_now = 5299;
    QTest::mouseClick(buttons.at(2), Qt::LeftButton, {}, QPoint(20, 60));
    QCOMPARE(chosen.count(), 1);
    g_now = 5300;
    QTest::mouseClick(buttons.at(2), Qt::LeftButton, {}, QPoint(20, 60));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.last().at(0).toInt(), 2);
    QCOMPARE(buttons.at(2)->width(), Screenmetrics::getRatioValue(48));
    QCOMPARE(buttons.at(1)->width(), Screenmetrics::getRatioValue(40));
    QVERIFY_REPAINTED(&host);

    // The slanted corners of the duty tab hand the click to the tab seen there.
    g_now += 400;
    // The duty tab's top-left corner hands the click to tab 0.
    QTest::mouseClick(buttons.at(1), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(chosen.last().at(0).toInt(), 0);
    g_now += 400;
    const QSize duty(Screenmetrics::getRatioValue(40), Screenmetrics::getRatioValue(130));
    // Its bottom-right corner, half of e above the bottom, hands the click to tab 2.
    QTest::mouseClick(buttons.at(1), Qt::LeftButton, {}, QPoint(duty.width() - 1, duty.height() - e / 2));
    QCOMPARE(chosen.last().at(0).toInt(), 2);
    // The same tab again is reported again.
    g_now += 400;
    tabs.setCurrentButton(2);
    // Five choices: setCurrentButton(1), the click at 5300, two corner hand-overs and this repeat.
    QCOMPARE(chosen.count(), 5);
}

void TestDoclensWidgets::stripShowsNeighbours()
{
    loadSubjects({3});
    QWidget host;
    KRollingLabel strip(&host, false);
    // Page 0 at sticker 1, so the three labels hold stickers 0, 1 and 2.
    strip.setCurrentPageNum(0, 1);
    host.show();
    for (int i = 0; i < 3; ++i)
        QVERIFY2(near(labelColour(strip.pictureLabel(i)), stickerColour(0, i)), qPrintable(QString::number(i)));
}

void TestDoclensWidgets::stripDrag_data()
{
    QTest::addColumn<int>("dx");            // design pixels; 0 = more than half the width
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("expected");      // index after release, from 1
    // Marker for the row that drags past half the strip's width.
    const int half = 0;
    QTest::newRow("quick drag left") << -30 << 100 << 2;
    QTest::newRow("quick drag right") << 30 << 100 << 0;
    // A quick drag of 20 design pixels is too short to change page, while 30 is enough.
    QTest::newRow("quick drag of 20") << -20 << 100 << 1;
    // A slow drag of 150 stays, while a slow drag beyond half the width moves on.
    QTest::newRow("slow short drag") << -150 << 800 << 1;
    QTest::newRow("slow drag beyond half") << half << 800 << 2;
}

void TestDoclensWidgets::stripDrag()
{
    QFETCH(int, dx);
    QFETCH(int, durationMs);
    QFETCH(int, expected);
    loadSubjects({3});
    QWidget host;
    KRollingLabel strip(&host, false);
    strip.setCurrentPageNum(0, 1);
    // The data's sticker index must agree with the strip's starting sticker, since the strip
    // writes its new index back there.
    data()->setCurrentFvSubjectNumOfPage(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy slid(&strip, &KRollingLabel::sigPictureSlide);
    QSignalSpy clicked(&strip, &KRollingLabel::sigClicked);
    QSignalSpy shown(&strip, &KRollingLabel::sigAnimationRun);

    // For the half row the drag is half the width plus 10 to the left, in real pixels; the other
    // rows are ratio-scaled.
    const int distance = dx == 0 ? -(strip.width() / 2 + 10) : Screenmetrics::getRatioValue(dx);
    const QPoint start(strip.width() / 2, 100);
    sendMouse(&strip, QEvent::MouseButtonPress, start);
    // The time between press and move is what makes a drag quick or slow.
    g_now += durationMs;
    sendMouse(&strip, QEvent::MouseMove, start + QPoint(distance, 0));
    sendMouse(&strip, QEvent::MouseButtonRelease, start + QPoint(distance, 0));
    // A release after a drag always reports one slide and no click, even when the page stays.
    QCOMPARE(slid.count(), 1);
    QCOMPARE(clicked.count(), 0);
    TW_TRY_VERIFY(!strip.isAnimating(), 5000);
    QCOMPARE(strip.currentIndex(), expected);
    QCOMPARE(data()->getCurrentFvSubjectInfoFixed().numOfPage, expected);
    // The page in the middle shows the current sticker, in place.
    QCOMPARE(strip.currentPageLabel()->x(), 0);
    QLabel *picture = strip.currentPageLabel()->findChild<QLabel *>();
    QVERIFY(near(labelColour(picture), stickerColour(0, expected)));
    QCOMPARE(shown.last().at(0).toBool(), false);
    // The third argument of the last sigAnimationRun is the position text, index plus one over
    // three.
    QCOMPARE(shown.last().at(2).toString(), QString("%1/3").arg(expected + 1));
}

void TestDoclensWidgets::stripWrapsAround()
{
    loadSubjects({3});
    QWidget host;
    KRollingLabel strip(&host, false);
    // Starts on the last sticker so a forward step must wrap.
    strip.setCurrentPageNum(0, 2);
    host.show();
    strip.changePage(true);
    TW_TRY_VERIFY(!strip.isAnimating(), 5000);
    QCOMPARE(strip.currentIndex(), 0);
    strip.changePage(false);
    TW_TRY_VERIFY(!strip.isAnimating(), 5000);
    QCOMPARE(strip.currentIndex(), 2);
    // The hidden neighbours were refilled: next of the last is the first.
    QLabel *right = nullptr;
    // The label whose page sits right of the middle is the next neighbour.
    for (int i = 0; i < 3; ++i) {
        if (strip.pictureLabel(i)->parentWidget()->x() > 0)
            right = strip.pictureLabel(i);
    }
    QVERIFY(right);
    QVERIFY(near(labelColour(right), stickerColour(0, 0)));
}

void TestDoclensWidgets::stripWithOneSticker()
{
    loadSubjects({1});
    QWidget host;
    KRollingLabel strip(&host, false);
    strip.setCurrentPageNum(0, 0);
    host.show();
    QSignalSpy slid(&strip, &KRollingLabel::sigPictureSlide);
    QSignalSpy clicked(&strip, &KRollingLabel::sigClicked);
    const QPoint start(strip.width() / 2, 100);
    sendMouse(&strip, QEvent::MouseButtonPress, start);
    // With one sticker a 200-pixel drag and changePage neither slide nor animate.
    sendMouse(&strip, QEvent::MouseMove, start + QPoint(-200, 0));
    sendMouse(&strip, QEvent::MouseButtonRelease, start + QPoint(-200, 0));
    strip.changePage(true);
    QVERIFY(!strip.isAnimating());
    QCOMPARE(slid.count(), 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(strip.currentIndex(), 0);
    QVERIFY(near(labelColour(strip.pictureLabel(1)), stickerColour(0, 0)));
    // A plain click still reports sigClicked.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, start);
    QCOMPARE(clicked.count(), 1);
}

void TestDoclensWidgets::zoomStripClicks_data()
{
    QTest::addColumn<int>("closeType");
    QTest::addColumn<bool>("onPicture");
    QTest::addColumn<bool>("closes");
    // Close type 0 closes on a click beside the picture only; close type 1 never closes on a click
    // and shows a close button instead.
    QTest::newRow("type 0, picture") << 0 << true << false;
    QTest::newRow("type 0, beside") << 0 << false << true;
    QTest::newRow("type 1, beside") << 1 << false << false;
}

void TestDoclensWidgets::zoomStripClicks()
{
    QFETCH(int, closeType);
    QFETCH(bool, onPicture);
    QFETCH(bool, closes);
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"zoomlabel\":{\"zoompictureCloseType\":%1}}").arg(closeType).toUtf8());
    file.close();
    // The file is read again only when reloadParas is called, so it must be written first.
    data()->reloadParas();
    loadSubjects({2});
    QWidget host;
    host.resize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    KRollingLabel strip(&host, true);
    strip.setCurrentPageNum(0, 0);
    host.show();
    QSignalSpy clicked(&strip, &KRollingLabel::sigClicked);
    QSignalSpy close(&strip, &KRollingLabel::sigCloseParent);
    // On the picture: centre across, half of the height minus a ratio-scaled 65 down; beside it: 5
    // pixels in from the top-right corner.
    const QPoint point = onPicture ? QPoint(strip.width() / 2, (strip.height() - Screenmetrics::getRatioValue(65)) / 2)
                                   : QPoint(strip.width() - 5, 5);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, point);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(close.count(), closes ? 1 : 0);
    QCOMPARE(strip.closeButton() != nullptr, closeType != 0);
    if (closeType != 0) {
        // Shown near the click, never beyond the right edge or above the top; a second click hides it.
        QPushButton *button = strip.closeButton();
        QVERIFY(button->isVisible());
        // A click near the top-right corner puts the button flush with the screen's right edge at
        // y 0.
        QCOMPARE(button->pos(), QPoint(Screenmetrics::getScreenWidth() - button->width(), 0));
        QVERIFY_REPAINTED(&host);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, point);
        QVERIFY(!button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Only the close button's own click emits sigCloseParent.
        QCOMPARE(close.count(), 1);
    }
}

void TestDoclensWidgets::stripLoadsAtDisplaySize()
{
    // A 3840x2160 sticker is read straight at the size it is shown at; a file that is no
    // picture shows the error picture.
    const QString big = writePicture(m_dir.path(), "big", Qt::darkGreen, 3840, 2160);
    QFile broken(m_dir.path() + "/broken.jpg");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const FvRollingSize size = data()->getRollingSize(false);
    // A picture larger than the display area is read at its fitted size, never above the area.
    const QPixmap fitted = KRollingLabel::loadFitted(big, QString(), size.nPictureWidth, size.nPictureHeight);
    QCOMPARE(fitted.size(), KRollingLabel::fitSize(QSize(3840, 2160), size.nPictureWidth, size.nPictureHeight));
    QVERIFY(fitted.width() <= size.nPictureWidth && fitted.height() <= size.nPictureHeight);
    // Pictures that fit are not enlarged: 100x50 stays 100x50.
    QCOMPARE(KRollingLabel::fitSize(QSize(100, 50), 746, 420), QSize(100, 50));
    // 1000x100 is limited by width: 746 wide and 100 times 746 over 1000, 74.6, cut to 74.
    QCOMPARE(KRollingLabel::fitSize(QSize(1000, 100), 746, 420), QSize(746, 74));
    // 500x840 is limited by height: 420 high and 500 times 420 over 840, 250 wide.
    QCOMPARE(KRollingLabel::fitSize(QSize(500, 840), 746, 420), QSize(250, 420));
    const QString error = data()->getPageInfo(false).path[9];
    const QPixmap replaced = KRollingLabel::loadFitted(broken.fileName(), error, 746, 420);
    QVERIFY(!replaced.isNull());
    // The replacement is compared to the error picture with a tolerance of 20.
    QVERIFY(near(replaced.toImage().pixelColor(2, 2), QImage(error).pixelColor(2, 2), 20));
    // Without an error picture, a broken file gives a null pixmap.
    QVERIFY(KRollingLabel::loadFitted(broken.fileName(), QString(), 746, 420).isNull());
}

void TestDoclensWidgets::carouselBarAndAutoAdvance()
{
    loadSubjects({3, 1});
    QWidget host;
    // Subject 1 holds one sticker, so its carousel never advances.
    KCarouselWidget single(&host, 1, 0);
    QVERIFY(!single.isAdvancing());

    KCarouselWidget::setAdvanceInterval(150);
    FvStickerInfo first, second;
    data()->getFvSubjectInfo(0, 0, first);
    data()->getFvSubjectInfo(0, 1, second);
    data()->setCurrentFvSubjectPage(0);
    KCarouselWidget carousel(&host, 0, 0);
    host.show();
    QVERIFY(carousel.isAdvancing());
    QCOMPARE(carousel.barText(), QString::fromStdString(first.createDate) + "    1/3");
    // At a 150 ms interval the bar moves to 2/3 and, through 3/3, back to 1/3.
    TW_TRY_COMPARE(carousel.barText(), QString::fromStdString(second.createDate) + "    2/3", 5000);
    TW_TRY_COMPARE(carousel.barText(), QString::fromStdString(first.createDate) + "    1/3", 5000);   // wrapped round

    // A slide by hand stops the auto-advance until the owner starts it again.
    QSignalSpy operated(&carousel, &KCarouselWidget::sigOperate);
    TW_TRY_VERIFY(!carousel.rollingLabel()->isAnimating(), 5000);
    emit carousel.rollingLabel()->sigPictureSlide();
    QCOMPARE(operated.count(), 1);
    QVERIFY(!carousel.isAdvancing());
    TW_TRY_VERIFY(!carousel.rollingLabel()->isAnimating(), 5000);
    QVERIFY_REPAINTED(&host);
    // A click asks the owner for the zoomed view and pauses its folding.
    QSignalSpy stop(&carousel, &KCarouselWidget::sigStopFoldMechanics);
    QSignalSpy zoom(&carousel, &KCarouselWidget::sigImgClicked);
    // Advancing is restarted so the click below is shown to stop it again.
    carousel.startCarouseTimer();
    QTest::mouseClick(carousel.rollingLabel(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(zoom.count(), 1);
    QVERIFY(!carousel.isAdvancing());
}

// A date is text from the model: place markers in it are not filled.
void TestDoclensWidgets::carouselBarShowsTheDateAsStored()
{
    QList<Sticker> stickers = makeStickers(m_dir.path(), 1, "语文", 1);
    // The date contains %2 and %3 so a second arg() call on the bar text would replace them.
    stickers[0].createDate = "2026-12-12 %2 %3";
    data()->clearSubjectInfo();
    data()->handleLessons(lessonsText({"语文"}));
    data()->handleSubjectInfo(stickersText(stickers));
    data()->getSubjectInfoFinished();
    data()->getCurrentFvSubjectInfo();
    QWidget host;
    KCarouselWidget carousel(&host, 0, 0);
    QCOMPARE(carousel.barText(), QString("2026-12-12 %2 %3    1/1"));
}

void TestDoclensWidgets::carouselRefreshRenewsCount()
{
    loadSubjects({1, 3});
    QWidget host;
    KCarouselWidget carousel(&host, 0, 0);
    host.show();
    QCOMPARE(carousel.count(), 1);
    QVERIFY(!carousel.isAdvancing());
    // The owner moves the carousel to the duty subject with three stickers.
    data()->setCurrentFvSubjectPage(1);
    carousel.reFreshImage();
    carousel.startCarouseTimer();
    // reFreshImage takes the count from the data's current page, so page 1 gives 3.
    QCOMPARE(carousel.count(), 3);
    QVERIFY(carousel.isAdvancing());
    QVERIFY(carousel.barText().endsWith("    1/3"));
    // And back to the subject with one.
    data()->setCurrentFvSubjectPage(0);
    carousel.reFreshImage();
    carousel.startCarouseTimer();
    // With one sticker startCarouseTimer does not start advancing.
    QCOMPARE(carousel.count(), 1);
    QVERIFY(!carousel.isAdvancing());
}

void TestDoclensWidgets::deleteConfirmation_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("kind");
    QTest::newRow("homework") << 0 << "的作业吗？";
    QTest::newRow("duty") << 1 << "的值日吗？";
    QTest::newRow("notice") << 2 << "的通知吗？";
}

void TestDoclensWidgets::deleteConfirmation()
{
    QFETCH(int, page);
    QFETCH(QString, kind);
    loadSubjects({2, 2, 2});
    data()->setCurrentFvSubjectPage(page);
    data()->setCurrentFvSubjectNumOfPage(1);
    FvStickerInfo sticker;
    QVERIFY(data()->getFvSubjectInfo(page, 1, sticker));
    QWidget host;
    host.resize(900, 600);
    // The carousel opens on the second sticker of the chosen page, the one the confirmation names.
    KCarouselWidget carousel(&host, page, 1);
    host.show();
    QSignalSpy stop(&carousel, &KCarouselWidget::sigStopFoldMechanics);
    QSignalSpy start(&carousel, &KCarouselWidget::sigStartFoldMechanics);
    QSignalSpy deleted(&carousel, &KCarouselWidget::sigImgDelete);

    QTest::mouseClick(carousel.deleteButton(), Qt::LeftButton);
    Widgetry::KSkipWidgetToast *toast = carousel.confirmation();
    QVERIFY(toast);
    // The confirmation belongs to the host, not the carousel.
    QCOMPARE(toast->parentWidget(), &host);
    QVERIFY(!carousel.isAdvancing());
    QCOMPARE(stop.count(), 1);
    const QList<QLabel *> lines = toast->findChildren<QLabel *>("QLabel_Warning");
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0)->text(), QString("确定要删除\"%1\"").arg(QString::fromStdString(sticker.createDate)));
    // The second line depends on the page: homework, duty or notice.
    QCOMPARE(lines.at(1)->text(), kind);
    // A second click while it is open changes nothing.
    QTest::mouseClick(carousel.deleteButton(), Qt::LeftButton);
    QCOMPARE(carousel.confirmation(), toast);
    QVERIFY_REPAINTED(&host);

    QPushButton *ok = toast->findChild<QPushButton *>("ok");
    // The buttons are found by these object names; "cancle" is spelt as the toast names it.
    QPushButton *cancel = toast->findChild<QPushButton *>("cancle");
    QVERIFY(ok && cancel);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toString(), QString::fromStdString(sticker.stickerName));
    QCOMPARE(start.count(), 1);
    // After OK the confirmation stays, its buttons disabled and OK reading 删除中, until the refresh.
    QCOMPARE(carousel.confirmation(), toast);
    ok = toast->findChild<QPushButton *>("ok");
    QVERIFY(ok->text().startsWith("删除中"));
    QVERIFY(!ok->isEnabled());
    QVERIFY(!toast->findChild<QPushButton *>("cancle")->isEnabled());
    QVERIFY_REPAINTED(&host);
    // The refresh after the delete result closes it.
    carousel.reFreshImage();
    QVERIFY(!carousel.confirmation());
}

void TestDoclensWidgets::deleteCancelAndTimeout()
{
    loadSubjects({3});
    data()->setCurrentFvSubjectPage(0);
    QWidget host;
    host.resize(900, 600);
    KCarouselWidget carousel(&host, 0, 0);
    host.show();
    QSignalSpy start(&carousel, &KCarouselWidget::sigStartFoldMechanics);
    QSignalSpy deleted(&carousel, &KCarouselWidget::sigImgDelete);
    QTest::mouseClick(carousel.deleteButton(), Qt::LeftButton);
    // Cancel closes the confirmation and resumes folding without a delete.
    QTest::mouseClick(carousel.confirmation()->findChild<QPushButton *>("cancle"), Qt::LeftButton);
    QVERIFY(!carousel.confirmation());
    QCOMPARE(start.count(), 1);
    QCOMPARE(deleted.count(), 0);
    QVERIFY(!carousel.isAdvancing());   // folding resumes, the auto-advance does not

    // Confirmed but no refresh: the countdown's end takes the panel away.
    QTest::mouseClick(carousel.deleteButton(), Qt::LeftButton);
    QPointer<Widgetry::KSkipWidgetToast> toast = carousel.confirmation();
    QTest::mouseClick(toast->findChild<QPushButton *>("ok"), Qt::LeftButton);
    // Emitting the toast's own sigTimeOut stands for the end of its countdown.
    QVERIFY(QMetaObject::invokeMethod(toast.data(), "sigTimeOut"));
    QVERIFY(!carousel.confirmation());
    // The toast is deleted later, so the guarded pointer is polled until it is null.
    TW_TRY_VERIFY(toast.isNull(), 5000);
}

void TestDoclensWidgets::zoomViewArrowsWrap()
{
    loadSubjects({3});
    // Built with no parent, it fills the screen.
    KCarouselZoomWidget zoom(nullptr, 0, 0);
    QVERIFY(zoom.isBuilt());
    QVERIFY(QTest::qWaitForWindowExposed(&zoom, tw::testkit::scaledMs(5000)));
    QCOMPARE(zoom.size(), QSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight()));
    QCOMPARE(zoom.positionLabel()->text(), QString("1/3"));
    const int barWidth = zoom.bar()->width();
    QSignalSpy operated(&zoom, &KCarouselZoomWidget::sigOperate);

    QTest::mouseClick(zoom.previousButton(), Qt::LeftButton);   // previous of the first: the last
    // The bar hides while the strip slides and shows again afterwards.
    QVERIFY(!zoom.bar()->isVisible());
    TW_TRY_COMPARE(zoom.positionLabel()->text(), QString("3/3"), 5000);
    QVERIFY(zoom.bar()->isVisible());
    QTest::mouseClick(zoom.nextButton(), Qt::LeftButton);       // next of the last: the first
    TW_TRY_COMPARE(zoom.positionLabel()->text(), QString("1/3"), 5000);
    TW_TRY_VERIFY(!zoom.rollingLabel()->isAnimating(), 5000);
    QTest::mouseClick(zoom.nextButton(), Qt::LeftButton);
    TW_TRY_COMPARE(zoom.positionLabel()->text(), QString("2/3"), 5000);
    FvStickerInfo second;
    data()->getFvSubjectInfo(0, 1, second);
    QCOMPARE(zoom.dateLabel()->text(), QString::fromStdString(second.createDate));
    QCOMPARE(zoom.bar()->width(), barWidth);
    // Each of the three arrow clicks counts as one operation.
    QCOMPARE(operated.count(), 3);
    // The data's sticker index follows the zoomed view: 1 is the second sticker.
    QCOMPARE(data()->getCurrentFvSubjectInfoFixed().numOfPage, 1);
    TW_TRY_VERIFY(!zoom.rollingLabel()->isAnimating(), 5000);
    QVERIFY_REPAINTED(&zoom);

    // The window system cannot close it; its close button asks the owner.
    zoom.close();
    QVERIFY(zoom.isVisible());
    QSignalSpy closing(&zoom, &KCarouselZoomWidget::sigClose);
    QTest::mouseClick(zoom.closeButton(), Qt::LeftButton);
    QCOMPARE(closing.count(), 1);
}

void TestDoclensWidgets::zoomViewWithOneSticker()
{
    loadSubjects({1});
    KCarouselZoomWidget zoom(nullptr, 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(&zoom, tw::testkit::scaledMs(5000)));
    // The disabled arrow pictures come from the zoom page info.
    const FvPageInfo zoomInfo = data()->getPageInfo(true);
    QSignalSpy operated(&zoom, &KCarouselZoomWidget::sigOperate);
    // Both arrows show their disabled pictures, also while pressed; each click still counts
    // as the teacher's operation (it keeps the panel from folding) and pages nowhere.
    for (QPushButton *arrow : {zoom.previousButton(), zoom.nextButton()}) {
        const bool bPrev = arrow == zoom.previousButton();
        const QColor disabled = centreColour(QPixmap(zoomInfo.path[bPrev ? 11 : 12]));
        const QSize size = arrow->iconSize();
        QVERIFY(near(centreColour(arrow->icon().pixmap(size)), disabled));
        QTest::mousePress(arrow, Qt::LeftButton);
        QVERIFY(near(centreColour(arrow->icon().pixmap(size)), disabled));
        QTest::mouseRelease(arrow, Qt::LeftButton);
        QVERIFY(near(centreColour(arrow->icon().pixmap(size)), disabled));
    }
    // Two arrow clicks, two operations, yet the strip never moves from 1/1.
    QCOMPARE(operated.count(), 2);
    QVERIFY(!zoom.rollingLabel()->isAnimating());
    QCOMPARE(zoom.positionLabel()->text(), QString("1/1"));
    QCOMPARE(data()->getCurrentFvSubjectInfoFixed().numOfPage, 0);

    // No view for a sticker the data does not hold.
    KCarouselZoomWidget missing(nullptr, 0, 4);
    QVERIFY(!missing.isBuilt());
    QVERIFY(missing.children().isEmpty());
}

void TestDoclensWidgets::emptyStatePage()
{
    QWidget host;
    // Category 1 selects picture 1.
    KDefaultWidget page(&host, 1);
    QVERIFY(page.picturePath().endsWith("/resources/images3840_2160/FileViewer/hid_default_nohomework1.png"));
    QVERIFY(QFile::exists(page.picturePath()));
    QLabel *picture = page.findChild<QLabel *>("KDefaultWidget_lbl_picture");
    QVERIFY(picture);
    const QColor duty = labelColour(picture);
    // Changing the category swaps the picture on the same label instead of making a new one.
    page.updateDefaultPicture(2);
    QVERIFY(page.picturePath().endsWith("hid_default_nohomework2.png"));
    QCOMPARE(page.findChild<QLabel *>("KDefaultWidget_lbl_picture"), picture);
    QVERIFY(!near(labelColour(picture), duty, 2));
    // Fixed at a ratio-scaled 746x468.
    QCOMPARE(page.size(), QSize(Screenmetrics::getRatioValue(746), Screenmetrics::getRatioValue(468)));
    // The design gap sits above the picture.
    page.layout()->activate();
    // The picture's top is the layout's top margin plus a ratio-scaled 25.
    QCOMPARE(picture->y(), page.layout()->contentsMargins().top() + Screenmetrics::getRatioValue(25));
}

// Folder names are taken as they are, "%1"-like text included.
void TestDoclensWidgets::emptyStatePictureInAnyFolder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("category");
    QTest::newRow("plain") << "/opt/tarnwell" << 1;
    QTest::newRow("percent one") << "/opt/a%1b" << 2;
    QTest::newRow("percent two") << "/home/x/%2 copy" << 1;
    QTest::newRow("both") << "/srv/%1%2%L1" << 2;
}

void TestDoclensWidgets::emptyStatePictureInAnyFolder()
{
    QFETCH(QString, dir);
    QFETCH(int, category);
    // The path is the folder followed by plain text, so "%1", "%2" or "%L1" in a folder name stay
    // as they are.
    QCOMPARE(KDefaultWidget::picturePathFor(dir, category),
             dir + "/resources/images3840_2160/FileViewer/hid_default_nohomework" + QString::number(category) + ".png");
}

QTEST_MAIN(TestDoclensWidgets)
#include "tst_gui_doclens_widgets.moc"
