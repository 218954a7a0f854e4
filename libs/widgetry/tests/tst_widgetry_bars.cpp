// Caption bar (groups, maximise/restore, drag distances from the pointer), text select bar
// (selection, warning toast on the screen, looks) and the two list items (rows, titles, button
// in place of the icon, unclickable row), on the 1920x1080 virtual display (design scale 1).
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "WidgetryTestUtil.h"

#include <testkit/RepaintCheck.h>
#include <tw/seams.h>
#include <widgetry/KCaptionBar.h>
#include <widgetry/KFunSelectBarTextStyle.h>
#include <widgetry/KLIconRTitleWidget.h>
#include <widgetry/KLTitleRIconWidget.h>
#include <widgetry/KToastWidget.h>
#include <widgetry/KToolButton.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// Saves a 24x24 image of one flat colour into the temporary directory and returns its path, which
// the tests pass to the bars as icon pictures. The file is removed along with the QTemporaryDir,
// so a caller keeps the directory alive for as long as the bar may still load the picture.
QString writeFlat(const QTemporaryDir &dir, const QString &strName, QColor colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    const QString strPath = dir.filePath(strName);
    image.save(strPath);
    return strPath;
}

// Returns the first child button whose data matches, but only when getButton does not know that
// data. A button added through addBtn under the same name therefore never comes back from here,
// which keeps the bar's own minimise, maximise and close buttons apart from the user's. Returns
// nullptr when nothing matches.
KToolButton *systemButton(const KCaptionBar &bar, const QString &strData)
{
    for (KToolButton *pButton : bar.findChildren<KToolButton *>()) {
        if (pButton->getData() == strData && !bar.getButton(strData))
            return pButton;
    }
    return nullptr;
}

// Searches every descendant QPushButton and returns the first whose text is exactly the given
// text, or nullptr when there is none. The function buttons of the text bar and the list items'
// buttons are found this way.
QPushButton *functionButton(const QWidget &bar, const QString &text)
{
    for (QPushButton *pButton : bar.findChildren<QPushButton *>()) {
        if (pButton->text() == text)
            return pButton;
    }
    return nullptr;
}

// Works like functionButton but over QToolButton descendants; the text bar's OK and cancel buttons
// are QToolButtons.
QToolButton *toolButton(const QWidget &bar, const QString &text)
{
    for (QToolButton *pButton : bar.findChildren<QToolButton *>()) {
        if (pButton->text() == text)
            return pButton;
    }
    return nullptr;
}


// The third button reuses the data string of the first on purpose, so that textBarSelection can
// check how two buttons with one data value behave. Every button, text and style is set before
// buildUI, which lays them out; the fixed height of 40 is what the size checks in textBarLooks
// rely on.
void buildTextBar(KFunSelectBarTextStyle &bar)
{
    bar.addFunButton(QStringLiteral("语文"), QStringLiteral("1"));
    bar.addFunButton(QStringLiteral("数学"), QStringLiteral("2"));
    bar.addFunButton(QStringLiteral("重复"), QStringLiteral("1"));
    bar.setCancelText(QStringLiteral("取消"));
    bar.setOKText(QStringLiteral("确定"));
    bar.setWarningText(QStringLiteral("请选择学科"));
    bar.setWarningStyle(QStringLiteral("QWidget#KToastWidget{background-color:#cc000000;}"));
    bar.buildUI();
    bar.setFixedHeight(40);
}

// Delivers the event at once through sendEvent rather than through QTest, always at local point
// (5, 5). Because the event's position never changes, any distance the bar reports must come from
// the cursor seam, that is from m_cursor.
void sendMouse(QWidget *pWidget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(5, 5), QPointF(pWidget->mapToGlobal(QPoint(5, 5))), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

} // namespace

class TestBars : public QObject
{
    Q_OBJECT
private:
    // The pointer position the installed cursor source hands to the bar; captionDrag sets it
    // before each event it sends.
    QPoint m_cursor;

private slots:
    // Installs the cursor seam before any test slot runs; cleanupTestCase removes it again.
    void initTestCase();
    void cleanupTestCase();

    // Tests of the caption bar: group order, the max/restore toggle, double-click, drag distances,
    // repeated addBtn, freeing of buttons never built, and the icon's room.
    void captionGroups();
    void captionMaxRestore();
    void captionDoubleClick();
    void captionDrag();
    void captionAddBtnTwice();
    void captionFreesUnbuiltButtons();
    void captionIconTakesRoomOnlyWithPicture();

    // Tests of the text select bar: selection, the warning toast and where it is placed, colours
    // and sizes, and a second build.
    void textBarSelection();
    void textBarWarningToast();
    void textBarToastInsideWindow();
    void textBarLooks();
    void textBarBuildTwice();

    // Tests of the two list items. Each _data slot feeds the rows of the slot that follows it.
    void listItemRows();
    void listItemTitles_data();
    void listItemTitles();
    void listItemButtonInfo_data();
    void listItemButtonInfo();
    void listItemClickable();
};

void TestBars::initTestCase()
{
    // The lambda reads m_cursor at every call, so a change between two events changes the position
    // the bar sees. Because it captures this, cleanupTestCase has to reset the source before the
    // test object goes away.
    tw::setCursorPosSource([this]() { return m_cursor; });
}

void TestBars::cleanupTestCase()
{
    tw::setCursorPosSource(nullptr);
}

void TestBars::captionGroups()
{
    QTemporaryDir dir;
    const QString strIcon = writeFlat(dir, QStringLiteral("a.png"), Qt::red);
    QWidget window;
    window.resize(900, 60);
    // The layout makes the bar span the 900-wide window, so "middle" in the checks below is
    // measured against that width.
    auto *pLayout = new QHBoxLayout(&window);
    auto *pBar = new KCaptionBar(&window);
    pBar->setCaptionTitle(QStringLiteral("课堂"));
    // Group 0 is the left group; the second addBtn uses group 1, the centre. The data strings are
    // the keys getButton uses later.
    pBar->addBtn(strIcon, QSize(20, 20), QStringLiteral("#333333"), QStringLiteral("左"), QStringLiteral("left"), 0,
                 strIcon, strIcon, QStringLiteral("#333333"), QStringLiteral("#333333"));
    pBar->addBtn(strIcon, QSize(20, 20), QStringLiteral("#333333"), QStringLiteral("中"), QStringLiteral("centre"), 1,
                 strIcon, strIcon, QStringLiteral("#333333"), QStringLiteral("#333333"));
    // The label is created without a parent; once it is laid out in group 2 it goes with the bar.
    auto *pRightLabel = new QLabel(QStringLiteral("右"));
    pBar->addWidget(pRightLabel, 2);
    // The bar takes no widget at a position it does not lay out: the test frees it.
    const std::unique_ptr<QLabel> hidden(new QLabel(QStringLiteral("不显示")));
    QLabel *pHidden = hidden.get();
    // Group 3 is not laid out, so the bar never adopts this label and the unique_ptr stays its
    // only owner.
    pBar->addWidget(pHidden, 3);
    // Margins of 40 are asked for here, yet the check further down expects the construction
    // margins, so this call does not reach the main row's contents margins.
    pBar->setMainMargin(40, 40, 40, 40);
    // Laying out happens here, after every addBtn and addWidget; the button and widget calls above
    // only record what to place.
    pBar->buildCationBar();
    pLayout->addWidget(pBar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, tw::testkit::scaledMs(5000)));

    // System buttons are not exposed through getButton. systemButton depends on exactly this to
    // tell them apart from user buttons.
    QVERIFY(!pBar->getButton(QStringLiteral("inner_close")));
    KToolButton *pLeft = pBar->getButton(QStringLiteral("left"));
    KToolButton *pCentre = pBar->getButton(QStringLiteral("centre"));
    QVERIFY(pLeft && pCentre);
    QLabel *pTitle = pBar->findChild<QLabel *>(QStringLiteral("lbl_title"));
    KToolButton *pMin = systemButton(*pBar, QStringLiteral("inner_min"));
    KToolButton *pClose = systemButton(*pBar, QStringLiteral("inner_close"));
    QVERIFY(pMin && pClose);
    // Caption, left group, centre group in the middle, right group, system buttons.
    QVERIFY(pTitle->geometry().right() < pLeft->x());
    QVERIFY(pLeft->geometry().right() < pCentre->x());
    // The centre group is placed around the middle of the bar, not simply after the left group; 80
    // px is the tolerance allowed for that.
    QVERIFY(qAbs(pCentre->geometry().center().x() - pBar->width() / 2) < 80);
    QVERIFY(pCentre->geometry().right() < pRightLabel->x());
    QVERIFY(pRightLabel->geometry().right() < pMin->x());
    QVERIFY(pMin->x() < pClose->x());
    QVERIFY(!pHidden->isVisible());
    // Margins are those of construction (10 at design scale).
    QCOMPARE(pBar->layout()->contentsMargins(), QMargins(10, 5, 10, 5));
    // Laid out once: a second call changes nothing.
    QLayout *pMainRow = pBar->layout();
    const int nItems = pMainRow->count();
    pBar->buildCationBar();
    QCOMPARE(pBar->layout(), pMainRow);
    QCOMPARE(pMainRow->count(), nItems);
}

void TestBars::captionMaxRestore()
{
    QTemporaryDir dir;
    KCaptionBar bar;
    // Two pictures of different sizes, 20 for maximise and 24 for restore, so the icon size shows
    // which state the button is in.
    const QString strMax = writeFlat(dir, QStringLiteral("max.png"), Qt::blue);
    const QString strRestore = writeFlat(dir, QStringLiteral("restore.png"), Qt::green);
    bar.setMaxBtnIconPath(strMax, strMax, strMax, QSize(20, 20));
    bar.setRestoreBtnIconPath(strRestore, strRestore, strRestore, QSize(24, 24));
    bar.buildCationBar();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy maximised(&bar, &KCaptionBar::sigMaxBtnClicked);
    QSignalSpy restored(&bar, &KCaptionBar::sigRestoreBtnClicked);
    // A single button does both jobs: a click swaps its data between inner_max and inner_restore
    // and its icon size between 20 and 24.
    KToolButton *pMax = systemButton(bar, QStringLiteral("inner_max"));
    QVERIFY(pMax);

    // The first click emits the maximise signal and turns the button into the restore button. The
    // second click emits the restore signal and turns it back.
    QTest::mouseClick(pMax, Qt::LeftButton);
    QCOMPARE(maximised.count(), 1);
    QCOMPARE(pMax->getData(), QStringLiteral("inner_restore"));
    QCOMPARE(pMax->iconSize(), QSize(24, 24));
    QVERIFY_REPAINTED(&bar);
    QTest::mouseClick(pMax, Qt::LeftButton);
    QCOMPARE(restored.count(), 1);
    QCOMPARE(pMax->getData(), QStringLiteral("inner_max"));
    QCOMPARE(pMax->iconSize(), QSize(20, 20));
}

void TestBars::captionDoubleClick()
{
    KCaptionBar bar;
    bar.resize(400, 40);
    bar.buildCationBar();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy maximised(&bar, &KCaptionBar::sigMaxBtnClicked);
    // A double-click on empty caption space at (200, 20) emits the same maximise signal as the
    // button does.
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QCOMPARE(maximised.count(), 1);
    // With the maximise button hidden, a double-click adds no maximise signal; the count stays at
    // 1.
    bar.setMaxBtnVisible(false);
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QCOMPARE(maximised.count(), 1);
}

void TestBars::captionDrag()
{
    KCaptionBar bar;
    bar.resize(400, 40);
    bar.buildCationBar();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    // Each sigMoveDistance carries two ints, the x and y change of the pointer.
    QSignalSpy moved(&bar, &KCaptionBar::sigMoveDistance);

    // The bar reads the pointer itself, not the event's position.
    m_cursor = QPoint(500, 500);
    // Distances are taken from the previous pointer position, not from the press point. From (500,
    // 500) to (505, 497) gives (5, -3); from there to (500, 510) gives (-5, 13), not (0, 10).
    sendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    m_cursor = QPoint(505, 497);
    sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    m_cursor = QPoint(500, 510);
    sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0), QVariantList({5, -3}));
    QCOMPARE(moved.at(1), QVariantList({-5, 13}));

    // Released: moves report nothing; maximised: dragging reports nothing.
    m_cursor = QPoint(520, 520);
    sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    QCOMPARE(moved.count(), 2);
    // The double-click maximises the bar, as captionDoubleClick shows, so the drag that follows,
    // from (520, 520) to (560, 520), must report nothing.
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    sendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    m_cursor = QPoint(560, 520);
    sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(moved.count(), 2);
}

void TestBars::captionAddBtnTwice()
{
    QTemporaryDir dir;
    // Two pictures and two icon sizes let the test tell which addBtn call the one button ended up
    // with.
    const QString strFirst = writeFlat(dir, QStringLiteral("first.png"), Qt::red);
    const QString strSecond = writeFlat(dir, QStringLiteral("second.png"), Qt::blue);
    KCaptionBar bar;
    bar.resize(600, 40);
    bar.addBtn(strFirst, QSize(16, 16), QStringLiteral("#111111"), QStringLiteral("一"), QStringLiteral("x"), 0,
               strFirst, strFirst, QStringLiteral("#111111"), QStringLiteral("#111111"));
    KToolButton *pButton = bar.getButton(QStringLiteral("x"));
    // The second call reuses data "x" with group 2. It updates the existing button's text and icon
    // size but makes no new button and keeps the original group.
    bar.addBtn(strSecond, QSize(22, 22), QStringLiteral("#222222"), QStringLiteral("二"), QStringLiteral("x"), 2,
               strSecond, strSecond, QStringLiteral("#222222"), QStringLiteral("#222222"));
    QCOMPARE(bar.getButton(QStringLiteral("x")), pButton);
    QCOMPARE(pButton->text(), QStringLiteral("二"));
    QCOMPARE(pButton->iconSize(), QSize(22, 22));
    bar.buildCationBar();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    // Kept at the first call's place, the left group.
    QVERIFY(pButton->x() < bar.width() / 2);
    // A count of four KToolButtons confirms that the second addBtn made no additional button.
    QCOMPARE(bar.findChildren<KToolButton *>().size(), 4);
}

void TestBars::captionFreesUnbuiltButtons()
{
    // A QPointer turns null once the button is deleted, so it can watch the button after the bar
    // has gone.
    QPointer<KToolButton> pButton;
    {
        KCaptionBar bar;
        bar.addBtn(QString(), QSize(16, 16), QString(), QStringLiteral("t"), QStringLiteral("t"), 0, QString(),
                   QString(), QString(), QString());
        pButton = bar.getButton(QStringLiteral("t"));
        // Before buildCationBar the button has no parent, so deleting it falls to the bar's
        // destructor rather than to Qt's parent chain.
        QVERIFY(pButton && !pButton->parent());
    }
    // Polled for up to five seconds, so a deletion that is deferred still passes.
    TW_TRY_VERIFY(pButton.isNull(), 5000);
}

// Without a picture the icon label takes no room: the title starts at the bar's margin.
void TestBars::captionIconTakesRoomOnlyWithPicture()
{
    QTemporaryDir dir;
    const QString strIcon = writeFlat(dir, QStringLiteral("icon.png"), Qt::red);
    QWidget window;
    window.resize(600, 60);
    auto *pLayout = new QHBoxLayout(&window);
    // With zero window margins the bar starts at x 0, and the title's x equals the bar's own left
    // margin of 10.
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto *pBar = new KCaptionBar(&window);
    pBar->setCaptionTitle(QStringLiteral("课堂"));
    pBar->buildCationBar();
    pLayout->addWidget(pBar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, tw::testkit::scaledMs(5000)));
    QLabel *pTitle = pBar->findChild<QLabel *>(QStringLiteral("lbl_title"));
    // Polled because the layout settles after the window is shown.
    TW_TRY_COMPARE(pTitle->x(), 10, 5000);

    pBar->setCaptionIconPath(strIcon, QSize(16, 16));
    QLabel *pIcon = nullptr;
    // Only the icon label and the title are expected to be visible labels, so the visible one that
    // is not the title is the icon.
    for (QLabel *pLabel : pBar->findChildren<QLabel *>()) {
        if (pLabel != pTitle && pLabel->isVisible())
            pIcon = pLabel;
    }
    QVERIFY(pIcon);
    QCOMPARE(pIcon->size(), QSize(16, 16));
    // Margin 10 plus the 16 px icon plus 10 px spacing puts the title at 36.
    TW_TRY_COMPARE(pTitle->x(), 10 + 16 + 10, 5000);

    // Hiding the icon gives its room back; showing it again takes the same 26 px.
    pBar->setTitleIconVisible(false);
    TW_TRY_COMPARE(pTitle->x(), 10, 5000);
    pBar->setTitleIconVisible(true);
    TW_TRY_COMPARE(pTitle->x(), 10 + 16 + 10, 5000);
    // A picture that does not load is no icon either.
    pBar->setCaptionIconPath(dir.filePath(QStringLiteral("missing.png")), QSize(16, 16));
    TW_TRY_COMPARE(pTitle->x(), 10, 5000);
}

void TestBars::textBarSelection()
{
    KFunSelectBarTextStyle bar;
    buildTextBar(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    // The cancel signal's name is spelt sigCancleBtnClicked in the bar.
    QSignalSpy selected(&bar, &KFunSelectBarTextStyle::sigBtnClicked);
    QSignalSpy ok(&bar, &KFunSelectBarTextStyle::sigOKBtnClicked);
    QSignalSpy cancel(&bar, &KFunSelectBarTextStyle::sigCancleBtnClicked);
    // Before any click nothing is selected, and the data is an empty string.
    QCOMPARE(bar.getCurrentSelectedBtnData(), QString());

    // Repeated data gives a button of its own that reports the shared string.
    QPushButton *pRepeat = functionButton(bar, QStringLiteral("重复"));
    QVERIFY(pRepeat);
    QTest::mouseClick(pRepeat, Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("1"));
    QCOMPARE(bar.getCurrentSelectedBtnData(), QStringLiteral("1"));
    // Selection is exclusive: selecting the button with data "2" unchecks the repeated button.
    QTest::mouseClick(functionButton(bar, QStringLiteral("数学")), Qt::LeftButton);
    QCOMPARE(bar.getCurrentSelectedBtnData(), QStringLiteral("2"));
    QVERIFY(!pRepeat->isChecked());
    QVERIFY_REPAINTED(&bar);

    // With a selection made, OK emits its signal and shows no warning toast.
    QTest::mouseClick(toolButton(bar, QStringLiteral("确定")), Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    QVERIFY(visibleToasts().isEmpty());
    QTest::mouseClick(toolButton(bar, QStringLiteral("取消")), Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    // No close override: a close request closes it.
    QVERIFY(bar.close());
}

void TestBars::textBarWarningToast()
{
    QPointer<KToastWidget> pFirst;
    {
        KFunSelectBarTextStyle bar;
        buildTextBar(bar);
        // The bar is a top-level window here, so its screen position is fixed and the toast's
        // position can be compared with it.
        bar.move(600, 700);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
        QSignalSpy ok(&bar, &KFunSelectBarTextStyle::sigOKBtnClicked);
        QToolButton *pOK = toolButton(bar, QStringLiteral("确定"));

        // With nothing selected, OK emits nothing and shows the warning toast instead.
        QTest::mouseClick(pOK, Qt::LeftButton);
        QCOMPARE(ok.count(), 0);
        QList<KToastWidget *> toasts = visibleToasts();
        QCOMPARE(toasts.size(), 1);
        pFirst = toasts.first();
        // The toast has no parent, so it floats on the screen as a top-level window, apart from
        // the bar.
        QVERIFY(!pFirst->parent());
        QCOMPARE(pFirst->findChild<QLabel *>(QStringLiteral("KToastWidget_lbl_text"))->text(), QStringLiteral("请选择学科"));
        const QPoint ptBarTopRight = bar.mapToGlobal(QPoint(bar.width(), 0));
        // QRect::right and bottom are inclusive, hence the +1. The toast's right edge lines up
        // with the bar's right edge, and its bottom sits 5 px above the bar's top: if the bar's
        // top right maps to (X, Y), the toast covers up to x = X-1 and y = Y-6.
        QCOMPARE(pFirst->geometry().right() + 1, ptBarTopRight.x());
        QCOMPARE(pFirst->geometry().bottom() + 1, ptBarTopRight.y() - 5);
        QCOMPARE(pFirst->height(), 32);

        // A second warning replaces the first.
        QTest::mouseClick(pOK, Qt::LeftButton);
        QVERIFY(pFirst.isNull());
        toasts = visibleToasts();
        QCOMPARE(toasts.size(), 1);
        pFirst = toasts.first();
    }
    // Without a parent nobody else would free it: it goes with the bar.
    QVERIFY(pFirst.isNull());
}

void TestBars::textBarToastInsideWindow()
{
    QWidget window;
    // The bar is a child widget here. The toast is still parentless and is placed from the bar's
    // mapped global corner, just as when the bar is top-level.
    window.setGeometry(200, 300, 800, 400);
    auto *pBar = new KFunSelectBarTextStyle(&window);
    buildTextBar(*pBar);
    window.show();
    pBar->move(250, 650);
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(toolButton(*pBar, QStringLiteral("确定")), Qt::LeftButton);
    const QList<KToastWidget *> toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    QVERIFY(!toasts.first()->parent());
    const QPoint ptBarTopRight = pBar->mapToGlobal(QPoint(pBar->width(), 0));
    QCOMPARE(toasts.first()->geometry().right() + 1, ptBarTopRight.x());
    QCOMPARE(toasts.first()->geometry().bottom() + 1, ptBarTopRight.y() - 5);

    // The warning closes itself after a second, which a busy machine may spend before the check
    // is done: a check that lost its toast is made again on a fresh warning.
    tw::testkit::RepaintResult shown;
    // Up to five tries. Each takes the current toast, runs the repaint check, and keeps the result
    // only if the toast still exists and is visible afterwards; otherwise OK is clicked again to
    // raise a fresh warning. After five misses the last result is asserted.
    for (int i = 0; i < 5; ++i) {
        QPointer<KToastWidget> pToast = visibleToasts().value(0);
        shown = tw::testkit::checkRepaint(pToast);
        if (pToast && pToast->isVisible())
            break;
        QTest::mouseClick(toolButton(*pBar, QStringLiteral("确定")), Qt::LeftButton);
    }
    QVERIFY_REPAINT_RESULT(shown);
}

void TestBars::textBarLooks()
{
    KFunSelectBarTextStyle bar;
    buildTextBar(bar);
    // The bar's default sheet already uses #457ae6 as the selected background.
    const QString strInitial = bar.styleSheet();
    QVERIFY(strInitial.contains(QStringLiteral("background-color:#457ae6")));
    // Passing the same colours as the defaults leaves the sheet text unchanged, and each function
    // button carries the bar's sheet as well.
    bar.setFunBtnStyle(QStringLiteral("#333333"), QStringLiteral("#ffffff"), QStringLiteral("#ffffff"), QStringLiteral("#457ae6"));
    QCOMPARE(bar.styleSheet(), strInitial);
    QCOMPARE(functionButton(bar, QStringLiteral("语文"))->styleSheet(), strInitial);

    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QToolButton *pOK = toolButton(bar, QStringLiteral("确定"));
    // Before any selection OK is greyed with #999999 and not auto-raised. After a selection it
    // turns #457ae6 and auto-raised.
    QVERIFY(pOK->styleSheet().contains(QStringLiteral("color:#999999")));
    QVERIFY(!pOK->autoRaise());
    QPushButton *pMaths = functionButton(bar, QStringLiteral("数学"));
    // The pixel at (3, 3) gives the button's background: white when unselected, #457ae6 when
    // checked.
    QCOMPARE(QColor(pMaths->grab().toImage().pixel(3, 3)), QColor("#ffffff"));
    QTest::mouseClick(pMaths, Qt::LeftButton);
    QCOMPARE(QColor(pMaths->grab().toImage().pixel(3, 3)), QColor("#457ae6"));
    QVERIFY(pOK->styleSheet().contains(QStringLiteral("color:#457ae6")));
    QVERIFY(pOK->autoRaise());
    QVERIFY_REPAINTED(&bar);
    // At design scale 1 and the fixed height of 40, OK is 90 wide, cancel 70 and each function
    // button 64.
    QCOMPARE(pOK->size(), QSize(90, 40));
    QCOMPARE(toolButton(bar, QStringLiteral("取消"))->size(), QSize(70, 40));
    QCOMPARE(pMaths->size(), QSize(64, 40));
}

void TestBars::textBarBuildTwice()
{
    KFunSelectBarTextStyle bar;
    buildTextBar(bar);
    const int nItems = bar.layout()->count();
    // A button added after the first build shows up only after another buildUI, which adds exactly
    // one layout item and places it ahead of cancel.
    bar.addFunButton(QStringLiteral("英语"), QStringLiteral("3"));
    bar.buildUI();
    QCOMPARE(bar.layout()->count(), nItems + 1);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QPushButton *pEnglish = functionButton(bar, QStringLiteral("英语"));
    QVERIFY(pEnglish->isVisible());
    QVERIFY(pEnglish->x() < toolButton(bar, QStringLiteral("取消"))->x());
}

void TestBars::listItemRows()
{
    KLIconRTitleWidget left;
    left.resize(600, 100);
    // Empty colour and family with size -1 fall back to the default title look (see
    // listItemTitles_data).
    left.setMainTitle(QStringLiteral("主标题"), QString(), -1, QString());
    left.setSubTitle(QStringLiteral("副标题"), QString(), -1, QString());
    left.show();
    QVERIFY(QTest::qWaitForWindowExposed(&left, tw::testkit::scaledMs(5000)));
    QLabel *pIcon = left.findChild<QLabel *>(QStringLiteral("QLabel_LeftImage"));
    QLabel *pMain = left.findChild<QLabel *>(QStringLiteral("QLabel_Title"));
    QLabel *pSub = left.findChild<QLabel *>(QStringLiteral("QLabel_StateContentScd"));
    QPushButton *pButton = left.findChild<QPushButton *>(QStringLiteral("QPushButton_Right"));
    // Default sizes at design scale 1: a 56x56 icon and a 58x28 button.
    QCOMPARE(pIcon->size(), QSize(56, 56));
    QCOMPARE(pButton->size(), QSize(58, 28));
    QVERIFY(pIcon->geometry().right() < pMain->x());
    // right() + 1 is the first column after the icon, so the title starts 24 px past it.
    QCOMPARE(pMain->x(), pIcon->geometry().right() + 1 + 24);
    QVERIFY(pMain->geometry().bottom() < pSub->y());
    // right() is inclusive: on the 600-wide item the button's last column is 598, one pixel short
    // of the edge.
    QCOMPARE(pButton->geometry().right(), left.width() - 2);
    QCOMPARE(left.getMainTitle(), QStringLiteral("主标题"));

    for (int nPos : {0, 1, 2}) {
        // The int is cast to the icon position enum. Position 0 puts the icon left of the title;
        // positions 1 and 2 put it far to the right.
        KLTitleRIconWidget item(KEIconTitleWidgetIconPos(nPos), nullptr);
        item.resize(600, 100);
        item.setMainTitle(QStringLiteral("主标题"), QString(), -1, QString());
        item.setMainTitleComment(QStringLiteral("(注)"), QString(), -1, QString());
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item, tw::testkit::scaledMs(5000)));
        QLabel *pItemIcon = item.findChild<QLabel *>(QStringLiteral("QLabel_LeftImage"));
        QLabel *pItemMain = item.findChild<QLabel *>(QStringLiteral("QLabel_Title"));
        QLabel *pComment = item.findChild<QLabel *>(QStringLiteral("KLIRTW_lbl_maintitlecomment"));
        // The icon's position is mapped into item coordinates before it is compared with the
        // title's x.
        const QPoint ptIcon = pItemIcon->mapTo(&item, QPoint());
        if (nPos == 0)
            QVERIFY2(ptIcon.x() < pItemMain->x(), qPrintable(QString::number(nPos)));
        else
            QVERIFY2(ptIcon.x() > pItemMain->geometry().right() + 100, qPrintable(QString::number(nPos)));
        // The comment label starts 8 px after the title's last column.
        QCOMPARE(pComment->x(), pItemMain->geometry().right() + 1 + 8);
        QLabel *pWarning = item.findChild<QLabel *>(QStringLiteral("QLabel_warningImage"));
        // Even with no button call, the warning label already holds a 14x14 picture while the
        // button stays hidden.
        QVERIFY(!pWarning->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(pWarning->size(), QSize(14, 14));
        QVERIFY(item.findChild<QPushButton *>(QStringLiteral("QPushButton_Right"))->isHidden());
    }
}

// Rows of colour, size, font family and the title sheet each widget is expected to set.
void TestBars::listItemTitles_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("sheet");
    // If any field is missing (empty colour, size -1 or empty family), the whole default sheet is
    // used, not a per-field fallback. In "no colour", for example, the given 18 and family are
    // dropped for 16px and the default family.
    const QString strDefault = QStringLiteral("QLabel#QLabel_Title{color:#404040;;font-size:16px; font-family:微软雅黑;}");
    QTest::newRow("all given") << "#ff0000" << 18 << "Arial" << "QLabel#QLabel_Title{color:#ff0000;;font-size:18px; font-family:Arial;}";
    QTest::newRow("no colour") << "" << 18 << "Arial" << strDefault;
    QTest::newRow("size -1") << "#ff0000" << -1 << "Arial" << strDefault;
    QTest::newRow("no family") << "#ff0000" << 18 << "" << strDefault;
}

// Both list item types must produce the same title sheet from the same arguments.
void TestBars::listItemTitles()
{
    QFETCH(QString, colour);
    QFETCH(int, size);
    QFETCH(QString, family);
    QFETCH(QString, sheet);
    KLIconRTitleWidget left;
    KLTitleRIconWidget right(KEITWIP_RIGHT, nullptr);
    left.setMainTitle(QStringLiteral("新标题"), colour, size, family);
    right.setMainTitle(QStringLiteral("新标题"), colour, size, family);
    for (QWidget *pItem : {static_cast<QWidget *>(&left), static_cast<QWidget *>(&right)}) {
        QLabel *pMain = pItem->findChild<QLabel *>(QStringLiteral("QLabel_Title"));
        QCOMPARE(pMain->text(), QStringLiteral("新标题"));
        QCOMPARE(pMain->styleSheet(), sheet);
    }
}

// Rows of icon position, button visibility, and whether the left image should stay shown.
void TestBars::listItemButtonInfo_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("iconShown");
    // Only at position 1 does a shown button take the left image's place. At positions 0 and 2 the
    // image stays.
    QTest::newRow("pos 1, button shown: icon hidden") << 1 << true << false;
    QTest::newRow("pos 1, button hidden: icon shown") << 1 << false << true;
    QTest::newRow("pos 2, button shown: icon stays") << 2 << true << true;
    QTest::newRow("pos 0, button shown: icon stays") << 0 << true << true;
}

void TestBars::listItemButtonInfo()
{
    QFETCH(int, pos);
    QFETCH(bool, visible);
    QFETCH(bool, iconShown);
    KLTitleRIconWidget item(KEIconTitleWidgetIconPos(pos), nullptr);
    // The first call sets the opposite visibility, so the second call also shows that each state
    // can be reversed.
    item.setButtonInfo(!visible, QStringLiteral("先反"), true, QSize(-1, -1), QString());
    // A size with width -1 leaves the default 58x28, and enabled false disables the button.
    item.setButtonInfo(visible, QStringLiteral("修复"), false, QSize(-1, 10), QString());
    QPushButton *pButton = item.findChild<QPushButton *>(QStringLiteral("QPushButton_Right"));
    QCOMPARE(!item.findChild<QLabel *>(QStringLiteral("QLabel_LeftImage"))->isHidden(), iconShown);
    QCOMPARE(!pButton->isHidden(), visible);
    // The warning image is shown exactly when the button is.
    QCOMPARE(!item.findChild<QLabel *>(QStringLiteral("QLabel_warningImage"))->isHidden(), visible);
    QCOMPARE(pButton->text(), QStringLiteral("修复"));
    QVERIFY(!pButton->isEnabled());
    QCOMPARE(pButton->size(), QSize(58, 28));
    // Disabled grey, enabled white.
    QCOMPARE(QColor(pButton->grab().toImage().pixel(4, 4)), QColor("#cccccc"));
    item.setButtonInfo(visible, QStringLiteral("修复"), true, QSize(-1, -1), QString());
    QCOMPARE(QColor(pButton->grab().toImage().pixel(4, 4)), QColor("#ffffff"));
    // An explicit size and a non-empty sheet replace the defaults exactly.
    item.setButtonInfo(visible, QStringLiteral("修复"), true, QSize(80, 30), QStringLiteral("color:red;"));
    QCOMPARE(pButton->size(), QSize(80, 30));
    QCOMPARE(pButton->styleSheet(), QStringLiteral("color:red;"));
}

void TestBars::listItemClickable()
{
    QWidget window;
    window.resize(700, 150);
    auto *pItem = new KLTitleRIconWidget(KEITWIP_LEFT, &window);
    pItem->setGeometry(0, 0, 600, 100);
    pItem->setButtonInfo(true, QStringLiteral("修复"), true, QSize(-1, -1), QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, tw::testkit::scaledMs(5000)));
    // The spy on QPushButton::clicked only compiles because this list item is itself a
    // QPushButton, so a click on the row body emits clicked.
    QSignalSpy rowClicked(pItem, &QPushButton::clicked);
    QSignalSpy buttonClicked(pItem, &KLTitleRIconWidget::sigBtnClicked);

    QTest::mouseClick(pItem, Qt::LeftButton, Qt::NoModifier, QPoint(200, 50));
    QCOMPARE(rowClicked.count(), 1);
    QVERIFY_REPAINTED(&window);
    // Once the item is unclickable, a click on the row body emits nothing, while its inner button
    // still emits sigBtnClicked.
    pItem->setClickable(false);
    QTest::mouseClick(pItem, Qt::LeftButton, Qt::NoModifier, QPoint(200, 50));
    QCOMPARE(rowClicked.count(), 1);
    QTest::mouseClick(pItem->findChild<QPushButton *>(QStringLiteral("QPushButton_Right")), Qt::LeftButton);
    QCOMPARE(buttonClicked.count(), 1);

    // In KLIconRTitleWidget the right button answers a click without any setButtonInfo call.
    KLIconRTitleWidget left;
    QSignalSpy leftButton(&left, &KLIconRTitleWidget::sigBtnClicked);
    left.show();
    QVERIFY(QTest::qWaitForWindowExposed(&left, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(left.findChild<QPushButton *>(QStringLiteral("QPushButton_Right")), Qt::LeftButton);
    QCOMPARE(leftButton.count(), 1);
}

// Builds the QApplication and runs every private slot as a test, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(TestBars)
#include "tst_widgetry_bars.moc"
