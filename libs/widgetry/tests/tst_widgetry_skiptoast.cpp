// Message panel with countdown: panel heights, centring, mask, button ids, countdown texts
// and the single time-out, on the 1920x1080 virtual display (design scale 1).
#include <QCheckBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <widgetry/KSkipWidgetToast.h>
#include <testkit/Waits.h>

using WIDGETRY_NAMESPACE::KSkipWidgetToast;

namespace {
// Looks up the toast's child named "Main", which every test here treats as the message panel whose
// size and geometry it measures. findChild returns nullptr when no such child exists, and callers
// dereference the result unchecked.
QWidget *panelOf(KSkipWidgetToast &toast)
{
    return toast.findChild<QWidget *>(QStringLiteral("Main"));
}

// Buttons are found by object name, which addButton takes from its id argument. When two buttons
// share an id, findChild returns only one of them, so buttonIds scans all the buttons to reach
// both.
QPushButton *buttonOf(KSkipWidgetToast &toast, const QString &id)
{
    return toast.findChild<QPushButton *>(id);
}
} // namespace

// Each slot builds its own toast on the stack, so no state carries over from one slot to the next.
// Each *_data slot feeds rows to the slot of the same name.
class TestSkipWidgetToast : public QObject
{
    Q_OBJECT
private slots:
    void panelHeight_data();
    void panelHeight();
    void centredOnWidgetAndMasked();
    void maskSwitchedOff();
    void buttonIds();
    void buttonRowAlignment_data();
    void buttonRowAlignment();
    void countdownTextsAndSingleTimeOut();
    void countdownFollowsUpdatedButton();
    void noCountdownWithoutPositiveValue();
    void checkStateFollowsTheBox();
    void windowFlagsByParent();
};

void TestSkipWidgetToast::panelHeight_data()
{
    // Each bool column shows or hides one optional row of the panel. buttons is how many buttons
    // are added, and height is the panel height expected from that mix.
    QTest::addColumn<bool>("warning1");
    QTest::addColumn<bool>("tips0");
    QTest::addColumn<bool>("tips1");
    QTest::addColumn<bool>("tips2");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<bool>("lineEdit");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("height");

    // 365 design pixels, less 35 for a hidden second warning, 25 for each hidden tips line,
    // check box and bottom line, 32 without buttons and 32 without the line edit.
    QTest::newRow("everything hidden, no button") << false << false << false << false << false << false << false << 0 << 141;
    // With every row shown, the panel is the full 365. Rows 62 and 65 show that one button costs
    // the same height as two, so only whether there are any buttons matters.
    QTest::newRow("everything shown, one button") << true << true << true << true << true << true << true << 1 << 365;
    // 365 - 35 - 3 * 25 - 25 - 25 - 32 = 173: only the line edit is subtracted from the
    // button-less total, because buttons are present.
    QTest::newRow("plain message, two buttons") << false << false << false << false << false << false << false << 2 << 173;
    // Tips1, tips2 and the check box are hidden: 365 - 35 - 50 - 25 = 255.
    QTest::newRow("password prompt") << false << true << false << false << false << true << true << 2 << 255;
    // 365 - 25 - 25 - 25 - 25 - 32 - 32 = 201: tips1, tips2, the check box and the bottom line are
    // hidden, and there are neither buttons nor a line edit.
    QTest::newRow("two warnings and tips, no button") << true << true << false << false << false << false << false << 0 << 201;
    // 365 - 35 - 75 - 25 - 32 = 198: the bottom line and the line edit are hidden, and one button
    // keeps the 32 for the button row.
    QTest::newRow("check box only") << false << false << false << false << true << false << false << 1 << 198;
}

// The first warning is always shown, so it belongs to the base height. The width is checked to be
// 464 in every row.
void TestSkipWidgetToast::panelHeight()
{
    QFETCH(bool, warning1);
    QFETCH(bool, tips0);
    QFETCH(bool, tips1);
    QFETCH(bool, tips2);
    QFETCH(bool, checkBox);
    QFETCH(bool, lineEdit);
    QFETCH(bool, bottom);
    QFETCH(int, buttons);
    QFETCH(int, height);

    KSkipWidgetToast toast;
    toast.setWarning0(QStringLiteral("发送失败"), true);
    toast.setWarning1(QStringLiteral("第二行"), warning1);
    toast.setTips0(QStringLiteral("提示一"), tips0);
    toast.setTips1(QStringLiteral("提示二"), tips1);
    toast.setTips2(QStringLiteral("提示三"), tips2);
    toast.setCheckBoxInfo(QStringLiteral("不再提示"), checkBox);
    // The third argument selects password mode; checkStateFollowsTheBox shows it switching the
    // echo mode and the object name.
    toast.setLineEditPlaceHolderText(QStringLiteral("密码"), lineEdit, true);
    toast.setWarningBottom(QStringLiteral("密码错误"), bottom);
    // Each button gets the id "B0", "B1", ... A size of (-1, -1) gives the default 120 x 32 (see
    // buttonIds), and the final false keeps it out of the countdown.
    for (int i = 0; i < buttons; ++i)
        toast.addButton(QStringLiteral("按钮%1").arg(i), QString(), QStringLiteral("B%1").arg(i), QSize(-1, -1), false);
    toast.setFixedSize(1920, 1080);
    toast.show();
    // Sizes are read only after the window is exposed, once the layout has taken its final shape.
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));

    QCOMPARE(panelOf(toast)->size(), QSize(464, height));
}

void TestSkipWidgetToast::centredOnWidgetAndMasked()
{
    // The first constructor argument is the countdown in seconds (3 shows as "(3s)" below); -1
    // starts none.
    KSkipWidgetToast toast(-1, 4);
    toast.setWarning0(QStringLiteral("确定删除吗？"), true);
    toast.addButton(QStringLiteral("确定"), QString(), QStringLiteral("OK"), QSize(-1, -1), false);
    toast.setFixedSize(1920, 1080);
    toast.move(0, 0);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));

    QWidget *pPanel = panelOf(toast);
    // The panel is centred in the toast: (1920 - 464) / 2 = 728 and (1080 - 173) / 2 = 453 after
    // integer division. 173 is the height for one warning plus a button row.
    QCOMPARE(pPanel->geometry(), QRect((1920 - 464) / 2, (1080 - 173) / 2, 464, 173));
    // "Mainbg" is the mask layer and covers the whole toast.
    QCOMPARE(toast.findChild<QWidget *>(QStringLiteral("Mainbg"))->size(), QSize(1920, 1080));

    // grab() renders the widget with its translucent parts, so alpha values can be read from the
    // image.
    const QImage picture = toast.grab().toImage();
    // Outside the panel: black at 40 % (alpha 102) over nothing.
    for (const QPoint &pt : {QPoint(5, 5), QPoint(1900, 1070), QPoint(pPanel->x() - 3, 540)}) {
        const QRgb pixel = picture.pixel(pt);
        // 40 % of 255 is 102. One step of tolerance allows for rounding in the blend.
        QVERIFY2(qAbs(qAlpha(pixel) - 102) <= 1, qPrintable(QString::number(qAlpha(pixel))));
        QCOMPARE(qRed(pixel), 0);
    }
    // Inside the panel, clear of its children: white.
    QCOMPARE(picture.pixel(pPanel->x() + 8, pPanel->y() + pPanel->height() / 2), qRgb(255, 255, 255));
}

// setMaskBGVisible is called twice on purpose: the repeat must not stack a second drop shadow, and
// with the mask off the corner pixel must be fully transparent.
void TestSkipWidgetToast::maskSwitchedOff()
{
    KSkipWidgetToast toast;
    toast.setMaskBGVisible(false);
    toast.setMaskBGVisible(false);
    toast.setFixedSize(800, 600);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));
    QWidget *pPanel = panelOf(toast);
    QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(pPanel->graphicsEffect()));
    QCOMPARE(toast.findChildren<QGraphicsDropShadowEffect *>().size(), 1);
    QCOMPARE(qAlpha(toast.grab().toImage().pixel(2, 2)), 0);
}

void TestSkipWidgetToast::buttonIds()
{
    KSkipWidgetToast toast;
    toast.addButton(QStringLiteral("取消"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), false);
    toast.addButton(QStringLiteral("重新发送"), QString(), QStringLiteral("OK"), QSize(150, 40), false);
    // Same id twice: updateButton changes the first only; both report the id.
    toast.addButton(QStringLiteral("另一个"), QString(), QStringLiteral("OK"), QSize(-1, -1), false);
    // The id "OK" already exists, so only the first button with that id changes its text. The
    // unknown id "NEW" on the next line adds a new button instead, as the count of 4 below shows.
    toast.updateButton(QStringLiteral("再发一次"), QString(), QStringLiteral("OK"), QSize(-1, -1), false);
    toast.updateButton(QStringLiteral("新按钮"), QString(), QStringLiteral("NEW"), QSize(-1, -1), false);
    toast.setFixedSize(1920, 1080);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));

    const QList<QPushButton *> buttons = panelOf(toast)->findChildren<QPushButton *>();
    // The four buttons: CANCLE, two with the id OK, and NEW.
    QCOMPARE(buttons.size(), 4);
    QPushButton *pCancel = buttonOf(toast, QStringLiteral("CANCLE"));
    // A size of (-1, -1) gives the default 120 x 32. The 150 x 40 given for the first OK button is
    // not checked here.
    QCOMPARE(pCancel->size(), QSize(120, 32));
    QList<QPushButton *> okButtons;
    for (QPushButton *pButton : buttons) {
        if (pButton->objectName() == QLatin1String("OK"))
            okButtons << pButton;
    }
    QCOMPARE(okButtons.size(), 2);
    // Both lists are sorted so the comparison does not depend on the order findChildren returns.
    QStringList texts{okButtons.at(0)->text(), okButtons.at(1)->text()};
    texts.sort();
    QStringList expected{QStringLiteral("另一个"), QStringLiteral("再发一次")};
    expected.sort();
    QCOMPARE(texts, expected);
    QVERIFY(buttonOf(toast, QStringLiteral("NEW")));

    QSignalSpy spy(&toast, &KSkipWidgetToast::sigButtonClicked);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    QTest::mouseClick(okButtons.at(0), Qt::LeftButton);
    QTest::mouseClick(okButtons.at(1), Qt::LeftButton);
    // Each click emits sigButtonClicked with the clicked button's id as its first argument, and
    // duplicate ids are reported as they are.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("CANCLE"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("OK"));
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("OK"));
}

void TestSkipWidgetToast::buttonRowAlignment_data()
{
    // atLeft is true when the first button's left edge lines up with the warning label. atRight is
    // true when the second button's right edge meets the panel's right margin.
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("atLeft");
    QTest::addColumn<bool>("atRight");
    QTest::newRow("left") << int(WIDGETRY_NAMESPACE::SWT_LEFT) << true << false;
    QTest::newRow("right") << int(WIDGETRY_NAMESPACE::SWT_RIGHT) << false << true;
    QTest::newRow("centre") << int(WIDGETRY_NAMESPACE::SWT_CENTER) << false << false;
    QTest::newRow("spread") << int(WIDGETRY_NAMESPACE::SWT_SPREAD) << true << true;
    // 7 is no enum value and is expected to fall back to right alignment.
    QTest::newRow("unknown value as right") << 7 << false << true;
}

void TestSkipWidgetToast::buttonRowAlignment()
{
    QFETCH(int, align);
    QFETCH(bool, atLeft);
    QFETCH(bool, atRight);
    KSkipWidgetToast toast;
    toast.setWarning0(QStringLiteral("提示"), true);
    toast.addButton(QStringLiteral("取消"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), false);
    toast.addButton(QStringLiteral("确定"), QString(), QStringLiteral("OK"), QSize(-1, -1), false);
    toast.setFixedSize(1000, 800);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));
    // Changed while shown: the row follows at the next show.
    toast.setButtonPosType(static_cast<WIDGETRY_NAMESPACE::KSWTButtonAlign>(align));
    QPushButton *pFirst = buttonOf(toast, QStringLiteral("CANCLE"));
    QPushButton *pSecond = buttonOf(toast, QStringLiteral("OK"));
    // Before the re-show the row is still right-aligned by default. QRect::right() is x + width -
    // 1, hence 464 - 24 - 1 = 439.
    const int nRightBefore = pSecond->geometry().right();
    QCOMPARE(nRightBefore, 464 - 24 - 1);
    toast.hide();
    toast.show();
    // The short wait lets the layout settle after the re-show before positions are read.
    QTest::qWait(50);

    const int nLeft = toast.findChild<QLabel *>(QStringLiteral("QLabel_Warning"))->x();
    const int nRight = 464 - 24; // panel width less its right margin
    // The buttons are 120 wide and 16 apart in every mode except spread, which pushes them to
    // opposite ends.
    QCOMPARE(pSecond->x() - pFirst->x() == 120 + 16, !(atLeft && atRight));
    QCOMPARE(pFirst->x() == nLeft, atLeft);
    QCOMPARE(pSecond->x() + pSecond->width() == nRight, atRight);
    // In centre mode the free space on the left and on the right may differ by at most one pixel
    // of rounding.
    if (!atLeft && !atRight)
        QVERIFY(qAbs((pFirst->x() - nLeft) - (nRight - pSecond->x() - pSecond->width())) <= 1);
}

void TestSkipWidgetToast::countdownTextsAndSingleTimeOut()
{
    KSkipWidgetToast toast(3, 4);
    toast.addButton(QStringLiteral("关闭"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), true);
    // buttonOf finds the button only after this first show.
    toast.show(); // buttons join the panel at the first show
    QPushButton *pButton = buttonOf(toast, QStringLiteral("CANCLE"));
    QVERIFY(pButton);
    // The button shows the full count before startCountDown is called.
    QCOMPARE(pButton->text(), QStringLiteral("关闭(3s)"));

    QSignalSpy spy(&toast, &KSkipWidgetToast::sigTimeOut);
    QElapsedTimer clock;
    clock.start();
    toast.startCountDown();
    // Starting the countdown does not tick at once; the first change comes about a second later.
    QCOMPARE(pButton->text(), QStringLiteral("关闭(3s)"));
    // One tick per second. Each TW_TRY_COMPARE allows up to 2000 ms for the next text.
    TW_TRY_COMPARE(pButton->text(), QStringLiteral("关闭(2s)"), 2000);
    TW_TRY_COMPARE(pButton->text(), QStringLiteral("关闭(1s)"), 2000);
    QVERIFY(spy.isEmpty());
    TW_TRY_COMPARE(spy.size(), 1, 2000);
    // Three whole seconds, never fewer.
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
    // The time-out does not rewrite the text, so it stays at the last shown count.
    QCOMPARE(pButton->text(), QStringLiteral("关闭(1s)"));
    // A second start does not restart a finished countdown.
    toast.startCountDown();
    // 1300 ms is longer than one tick, so a restarted countdown would have had time to tick.
    QTest::qWait(1300);
    QCOMPARE(spy.size(), 1);
}

void TestSkipWidgetToast::countdownFollowsUpdatedButton()
{
    KSkipWidgetToast toast(2);
    toast.addButton(QStringLiteral("取消"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), true);
    // Not a countdown update: the role stays and the next tick writes the base text back.
    toast.updateButton(QStringLiteral("放弃"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), false);
    // Buttons join the panel at this first show, so buttonOf must come after it.
    toast.show();
    QPushButton *pButton = buttonOf(toast, QStringLiteral("CANCLE"));
    QVERIFY(pButton);
    // Before the countdown starts, the button shows the text from updateButton.
    QCOMPARE(pButton->text(), QStringLiteral("放弃"));
    toast.startCountDown();
    // startCountDown builds its text from the text given to addButton plus the count of 2, not
    // from the text of the later update.
    QCOMPARE(pButton->text(), QStringLiteral("取消(2s)"));
    TW_TRY_COMPARE(pButton->text(), QStringLiteral("取消(1s)"), 2000);
}

// A countdown value of 0 still writes "(0s)" on the countdown button, but no time-out is emitted
// within 1200 ms.
void TestSkipWidgetToast::noCountdownWithoutPositiveValue()
{
    KSkipWidgetToast toast(0);
    toast.addButton(QStringLiteral("关闭"), QString(), QStringLiteral("CANCLE"), QSize(-1, -1), true);
    toast.show();
    QSignalSpy spy(&toast, &KSkipWidgetToast::sigTimeOut);
    toast.startCountDown();
    QVERIFY(buttonOf(toast, QStringLiteral("CANCLE")));
    QCOMPARE(buttonOf(toast, QStringLiteral("CANCLE"))->text(), QStringLiteral("关闭(0s)"));
    QTest::qWait(1200);
    QVERIFY(spy.isEmpty());
}

void TestSkipWidgetToast::checkStateFollowsTheBox()
{
    KSkipWidgetToast toast;
    toast.setCheckBoxInfo(QStringLiteral("不再提示"), true);
    // getCheckState reports the box's state as it is now: unchecked at first, then checked once
    // the box itself is ticked.
    QCOMPARE(toast.getCheckState(), Qt::Unchecked);
    toast.findChild<QCheckBox *>()->setChecked(true);
    QCOMPARE(toast.getCheckState(), Qt::Checked);

    // The line edit turns password mode on and off through the third argument. The same QLineEdit
    // is reused, so pEdit stays valid after the second call.
    toast.setLineEditPlaceHolderText(QStringLiteral("名称"), true, false);
    QLineEdit *pEdit = toast.findChild<QLineEdit *>();
    QCOMPARE(pEdit->objectName(), QStringLiteral("QLineEdit"));
    QCOMPARE(pEdit->echoMode(), QLineEdit::Normal);
    pEdit->setText(QStringLiteral("abc"));
    QCOMPARE(toast.getLineEditText(), QStringLiteral("abc"));
    toast.setLineEditPlaceHolderText(QStringLiteral("密码"), true, true);
    // Password mode renames the edit to "Password" and sets the Password echo mode; normal mode
    // names it "QLineEdit".
    QCOMPARE(pEdit->objectName(), QStringLiteral("Password"));
    QCOMPARE(pEdit->echoMode(), QLineEdit::Password);
}

void TestSkipWidgetToast::windowFlagsByParent()
{
    // Without a parent the toast is a frameless, always-on-top Tool window with a translucent
    // background.
    KSkipWidgetToast window;
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.windowType(), Qt::Tool);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(window.objectName(), QStringLiteral("KSkipWidgetToast"));

    QWidget host;
    // With a parent it is an embedded child rather than a window, and it has no translucent
    // background.
    KSkipWidgetToast child(-1, 0, &host);
    QVERIFY(!child.isWindow());
    QVERIFY(!child.testAttribute(Qt::WA_TranslucentBackground));
}

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSkipWidgetToast)
#include "tst_widgetry_skiptoast.moc"
