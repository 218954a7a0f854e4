// Base dialog (bottom bars of every style, names, signals, dragging, title layout, painting)
// and the screen-size message panel (window, panel sizes at this and at other screen sizes,
// check state, mask and shadow), on the 1920x1080 virtual display (design scale 1).
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <widgetry/KBaseDialog.h>
#include <widgetry/KSkipWidget.h>
#include <widgetry/KSkipWidgetToast.h>
#include <widgetry/Screenmetrics.h>

#include "KSkipPanelParts_p.h"
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// Returns the first child named "bottomwidget", or null when the style builds no bottom bar; with
// several custom bottoms only the first one is found.
QWidget *bottomBar(const QWidget &dialog)
{
    return dialog.findChild<QWidget *>(QStringLiteral("bottomwidget"));
}

// Looks the title panel up by the name the dialog reports now, so it follows setTitleObjectName,
// and takes the first push button inside it; the tests treat that button as the close button.
QPushButton *closeButton(const KBaseDialog &dialog)
{
    return dialog.findChild<QWidget *>(dialog.getTitleObjectName())->findChild<QPushButton *>();
}

// Searches every label of the dialog, title or not, and returns the first whose text matches
// exactly, or null; the tests use it for the title, the bottom label and custom bottom labels
// alike.
QLabel *titleLabel(const KBaseDialog &dialog, const QString &text)
{
    for (QLabel *pLabel : dialog.findChildren<QLabel *>()) {
        if (pLabel->text() == text)
            return pLabel;
    }
    return nullptr;
}

// Delivers the event straight to pWidget with sendEvent, so no hit testing takes place; the local
// position is derived from the global one with mapFromGlobal.
void sendMouse(QWidget *pWidget, QEvent::Type type, QPoint ptGlobal, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pWidget->mapFromGlobal(ptGlobal), ptGlobal, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

// Press at the widget's middle, then move the pointer by (dx, dy) in two steps.
void drag(QWidget *pWidget, QPoint delta, Qt::MouseButton button)
{
    // The drag starts at the widget's centre in global coordinates, so the press lands on the
    // widget whatever its size.
    const QPoint ptStart = pWidget->mapToGlobal(pWidget->rect().center());
    sendMouse(pWidget, QEvent::MouseButtonPress, ptStart, button, button);
    // The halfway move gives the drag handler an intermediate step; the last move lands exactly on
    // ptStart + delta, so the expected window position does not depend on how the half is rounded.
    sendMouse(pWidget, QEvent::MouseMove, ptStart + delta / 2, Qt::NoButton, button);
    sendMouse(pWidget, QEvent::MouseMove, ptStart + delta, Qt::NoButton, button);
    // The release reports no buttons held, which ends the drag.
    sendMouse(pWidget, QEvent::MouseButtonRelease, ptStart + delta, button, Qt::NoButton);
}

// Event filter that only counts Leave events on the object it is installed on; it returns the base
// result, so every event still reaches that object.
class LeaveCounter : public QObject
{
public:
    int m_nLeaves = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Leave)
            ++m_nLeaves;
        return QObject::eventFilter(watched, event);
    }
};

// Renders the widget on its own with grab(), so pt is in that widget's coordinates, not the
// dialog's.
QRgb pixelOf(QWidget *pWidget, QPoint pt)
{
    return pWidget->grab().toImage().pixel(pt);
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private slots:
    void dialogStyles_data();
    void dialogStyles();
    void dialogButtonsOnlySignal();
    void dialogOKDropsHover();
    void dialogDrag_data();
    void dialogDrag();
    void dialogTitlePos_data();
    void dialogTitlePos();
    void dialogWithoutIcon();
    void dialogCustomBottom();
    void dialogPainting();

    void skipWidgetWindow();
    void skipWidgetPanelSize_data();
    void skipWidgetPanelSize();
    void skipPanelHeightAtScreenSizes_data();
    void skipPanelHeightAtScreenSizes();
    void skipWidgetCheckState();
    void skipWidgetButtons();
    void skipWidgetMaskAndShadow();
};

// Style numbers 0 to 5 are cast to DIALOGSTYLE by the test; an empty name means the style builds
// no such button, and hasLabel marks the one style that shows the text set with
// setBottomLabelText.
void TestDialog::dialogStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("hasBar");
    QTest::addColumn<QString>("okName");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("cancelName");
    QTest::addColumn<bool>("hasLabel");

    QTest::newRow("0 none") << 0 << false << QString() << QString() << QString() << false;
    QTest::newRow("1 OK") << 1 << true << "okBtn" << "OK" << QString() << false;
    QTest::newRow("2 Cancel") << 2 << true << QString() << QString() << "cancelBtn" << false;
    QTest::newRow("3 OK Cancel") << 3 << true << "okBtn" << "OK" << "cancelBtn" << false;
    QTest::newRow("4 Insert") << 4 << true << "okBtn" << "Insert" << "cancelBtn" << true;
    // Style 5 starts without a bottom bar; its bottoms come only from addCustomBottom, as
    // dialogCustomBottom checks.
    QTest::newRow("5 custom") << 5 << false << QString() << QString() << QString() << false;
}

// QCOMPARE uses QLabel's derivation from QFrame: subtracting the labels from all frames leaves
// only the plain separator lines.
void TestDialog::dialogStyles()
{
    QFETCH(int, style);
    QFETCH(bool, hasBar);
    QFETCH(QString, okName);
    QFETCH(QString, okText);
    QFETCH(QString, cancelName);
    QFETCH(bool, hasLabel);

    KBaseDialog dialog(nullptr, false, DIALOGSTYLE(style));
    QCOMPARE(dialog.getTitleObjectName(), QStringLiteral("mainTitlePanel"));
    QCOMPARE(dialog.getTitleBarWndObjectName(), QStringLiteral("mainTitlePanel"));
    // In every style the dialog's own name getter gives an empty string, while the title and title
    // bar getters report the same panel name.
    QVERIFY(dialog.getBaseDialogDlgObjectName().isEmpty());
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The line under the title bar and the one above the bottom part.
    QCOMPARE(dialog.findChildren<QFrame *>().size() - dialog.findChildren<QLabel *>().size(), 2);

    QCOMPARE(bottomBar(dialog) != nullptr, hasBar);
    QCOMPARE(dialog.getOKButtonPbObjectName(), okName);
    QCOMPARE(dialog.getCancelButtonPbObjectName(), cancelName);
    // The leading 1 is the close button in the title panel, present in every style; OK and Cancel
    // each add one when their name is non-empty, so style 3 expects three push buttons and style 0
    // one.
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1 + int(!okName.isEmpty()) + int(!cancelName.isEmpty()));
    if (hasBar)
        QCOMPARE(bottomBar(dialog)->height(), 56);

    QPushButton *pOK = dialog.findChild<QPushButton *>(QStringLiteral("okBtn"));
    if (pOK) {
        QCOMPARE(pOK->text(), okText);
        QCOMPARE(pOK->height(), 32);
        QVERIFY(pOK->minimumWidth() >= 108);
        // Disabling goes through the dialog, which must reach the button it built itself.
        dialog.setOkbtnEnable(false);
        QVERIFY(!pOK->isEnabled());
    } else {
        dialog.setOkbtnEnable(false); // nothing to change, nothing to crash
    }
    if (QPushButton *pCancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelBtn"))) {
        QCOMPARE(pCancel->text(), QStringLiteral("Cancel"));
        dialog.setCancelBtnEnbale(false);
        QVERIFY(!pCancel->isEnabled());
    }
    // The text is set in every style, but only the Insert style shows it in a label; in the others
    // no label with that text exists.
    dialog.setBottomLabelText(QStringLiteral("已选 3 张"));
    QCOMPARE(titleLabel(dialog, QStringLiteral("已选 3 张")) != nullptr, hasLabel);
}

void TestDialog::dialogButtonsOnlySignal()
{
    KBaseDialog dialog(nullptr, true, DIALOGSTYLE_INSERT);
    dialog.setTitle(QStringLiteral("标题"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, tw::testkit::scaledMs(5000)));
    // Spies on the three button signals and on QDialog::finished, to show that a click only emits
    // its signal.
    QSignalSpy ok(&dialog, &KBaseDialog::sigOKbtnClicked);
    QSignalSpy cancel(&dialog, &KBaseDialog::sigCancelBtnClicked);
    QSignalSpy closed(&dialog, &KBaseDialog::sigCloseClicked);
    QSignalSpy finished(&dialog, &QDialog::finished);

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okBtn")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancelBtn")), Qt::LeftButton);
    QTest::mouseClick(closeButton(dialog), Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(closed.count(), 1);
    // No finished signal and the dialog still visible: OK, Cancel and close report their clicks
    // but leave accepting, rejecting or hiding to whoever listens.
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY_REPAINTED(&dialog);
}

void TestDialog::dialogOKDropsHover()
{
    KBaseDialog dialog(nullptr, false, DIALOGSTYLE_OK);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, tw::testkit::scaledMs(5000)));
    QPushButton *pOK = dialog.findChild<QPushButton *>(QStringLiteral("okBtn"));
    // The filter sits on the OK button only, so the count covers the Leave events that reach that
    // button during the click.
    LeaveCounter counter;
    pOK->installEventFilter(&counter);
    QSignalSpy ok(&dialog, &KBaseDialog::sigOKbtnClicked);
    QTest::mouseClick(pOK, Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    // Exactly one Leave arrives although the synthetic pointer never moved off the button, so the
    // click itself has to take the hover away from OK.
    QCOMPARE(counter.m_nLeaves, 1);
    QVERIFY_REPAINTED(&dialog);
}

void TestDialog::dialogDrag_data()
{
    // delta is the pointer's travel; button is the mouse button held, stored as int for the data
    // column.
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << QPoint(40, 30) << int(Qt::LeftButton);
    // The second row drags up and left with the right button, so the move is tied neither to the
    // left button nor to positive offsets.
    QTest::newRow("right button, up and left") << QPoint(-25, -12) << int(Qt::RightButton);
}

void TestDialog::dialogDrag()
{
    QFETCH(QPoint, delta);
    QFETCH(int, button);
    KBaseDialog dialog(nullptr, false, DIALOGSTYLE_OK_CANCEL);
    auto *pContent = new QLabel(QStringLiteral("content"));
    pContent->setMinimumSize(300, 120);
    dialog.setContentWidget(pContent);
    // setContentWidget names the widget "content" and makes the dialog its direct parent.
    QCOMPARE(pContent->objectName(), QStringLiteral("content"));
    QCOMPARE(pContent->parentWidget(), static_cast<QWidget *>(&dialog));
    dialog.move(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, tw::testkit::scaledMs(5000)));

    // The start is read after showing, so the expectation is relative to where the window actually
    // lands; the first row expects a move of (40, 30).
    const QPoint ptBefore = dialog.pos();
    // Dragging the content area must leave the window where it is.
    drag(pContent, delta, Qt::MouseButton(button));
    QCOMPARE(dialog.pos(), ptBefore);

    // Only a drag that starts on the title panel moves the dialog, by exactly the pointer's
    // travel.
    drag(dialog.findChild<QWidget *>(QStringLiteral("mainTitlePanel")), delta, Qt::MouseButton(button));
    QCOMPARE(dialog.pos(), ptBefore + delta);
    QVERIFY_REPAINTED(&dialog);
}

void TestDialog::dialogTitlePos_data()
{
    // The row as letters: S stretch, I icon, T title, C close button. The widgets move to the
    // end in the given order; stretches already in the row stay where they are.
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("row");
    // -1 leaves setTitlePos uncalled, so this row shows the title row as the constructor builds
    // it.
    QTest::newRow("as built") << -1 << "ITSC";
    QTest::newRow("left") << 0 << "SITSC";
    QTest::newRow("right") << 1 << "SISTC";
    QTest::newRow("centre") << 2 << "SISTSC";
    // The unknown value 7 gives the same row as left (0).
    QTest::newRow("unknown as left") << 7 << "SITSC";
}

void TestDialog::dialogTitlePos()
{
    QFETCH(int, pos);
    QFETCH(QString, row);
    KBaseDialog dialog(nullptr, true, DIALOGSTYLE_NONE);
    dialog.setTitle(QStringLiteral("Title"));
    if (pos >= 0)
        dialog.setTitlePos(TITLEPOS(pos));

    // Reads the title panel's layout items in order; the title label is told apart by identity,
    // found by its text.
    QLayout *pRow = dialog.findChild<QWidget *>(QStringLiteral("mainTitlePanel"))->layout();
    QLabel *pTitle = titleLabel(dialog, QStringLiteral("Title"));
    QString strRow;
    for (int i = 0; i < pRow->count(); ++i) {
        QWidget *pWidget = pRow->itemAt(i)->widget();
        // Items without a widget count as stretches, the close button is the only push button, and
        // any other widget is taken for the icon label.
        strRow += !pWidget ? QLatin1Char('S')
            : pWidget == pTitle ? QLatin1Char('T')
            : qobject_cast<QPushButton *>(pWidget) ? QLatin1Char('C')
                                                  : QLatin1Char('I');
    }
    QCOMPARE(strRow, row);

    // Right: the title ends where the close button begins.
    if (pos == 1) {
        // The fixed width and a real show are needed because the geometry is laid out only once
        // the window exists.
        dialog.setFixedWidth(600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, tw::testkit::scaledMs(5000)));
        // QRect::right() is inclusive, so right() + 1 is the first pixel after the title; equality
        // means the title ends with no gap before the close button.
        QCOMPARE(pTitle->geometry().right() + 1, closeButton(dialog)->x());
    }
}

void TestDialog::dialogWithoutIcon()
{
    // Built with false: neither a pixmap nor a resource path passed below puts a pixmap into any
    // label.
    KBaseDialog dialog(nullptr, false, DIALOGSTYLE_OK);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::red);
    dialog.setTitleIcon(pixmap);
    dialog.setTitleIcon(QStringLiteral(":/nothing.png"));
    dialog.setIconMargin(1, 1, 1, 1);
    for (QLabel *pLabel : dialog.findChildren<QLabel *>())
        QVERIFY(pLabel->pixmap(Qt::ReturnByValue).isNull());
    // The title height is fixed at 50, and the close button follows it as a 50x50 square.
    dialog.setTitleFixedHeight(50);
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("mainTitlePanel"))->height(), 50);
    QCOMPARE(closeButton(dialog)->size(), QSize(50, 50));

    // Built with true, the same pixmap shows up in exactly one label, resized to the 50-pixel
    // title height.
    KBaseDialog withIcon(nullptr, true, DIALOGSTYLE_OK);
    withIcon.setTitleIcon(pixmap);
    withIcon.setTitleFixedHeight(50);
    int nIcons = 0;
    for (QLabel *pLabel : withIcon.findChildren<QLabel *>()) {
        if (!pLabel->pixmap(Qt::ReturnByValue).isNull()) {
            ++nIcons;
            QCOMPARE(pLabel->size(), QSize(50, 50));
        }
    }
    QCOMPARE(nIcons, 1);

    // Renaming the title panel changes both name getters; closeButton() follows because it looks
    // up the current name.
    withIcon.setTitleObjectName(QStringLiteral("myTitle"));
    QCOMPARE(withIcon.getTitleObjectName(), QStringLiteral("myTitle"));
    QCOMPARE(withIcon.getTitleBarWndObjectName(), QStringLiteral("myTitle"));
}

void TestDialog::dialogCustomBottom()
{
    KBaseDialog custom(nullptr, false, DIALOGSTYLE_CUSTOM);
    // The custom style has no bottom bar until addCustomBottom is called.
    QVERIFY(!bottomBar(custom));
    custom.addCustomBottom(new QLabel(QStringLiteral("one")));
    custom.addCustomBottom(new QLabel(QStringLiteral("two")));
    // Each call adds another widget named "bottomwidget" instead of replacing the first, so two
    // calls give two, and the later label can be found by its text.
    QCOMPARE(custom.findChildren<QWidget *>(QStringLiteral("bottomwidget")).size(), 2);
    QVERIFY(titleLabel(custom, QStringLiteral("two")));

    KBaseDialog ok(nullptr, false, DIALOGSTYLE_OK);
    auto *pIgnored = new QLabel(QStringLiteral("ignored"));
    // In a non-custom style the widget is left unparented and unused, so the test deletes it
    // itself.
    ok.addCustomBottom(pIgnored);
    QCOMPARE(ok.findChildren<QWidget *>(QStringLiteral("bottomwidget")).size(), 1);
    QVERIFY(!pIgnored->parent());
    delete pIgnored;
}

void TestDialog::dialogPainting()
{
    KBaseDialog dialog(nullptr, false, DIALOGSTYLE_INSERT);
    auto *pContent = new QWidget;
    pContent->setMinimumSize(300, 100);
    dialog.setContentWidget(pContent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, tw::testkit::scaledMs(5000)));
    // One grab of the whole dialog; the samples below are in dialog coordinates except where a
    // child is grabbed on its own.
    const QImage image = dialog.grab().toImage();
    QWidget *pBar = bottomBar(dialog);
    QPushButton *pOK = dialog.findChild<QPushButton *>(QStringLiteral("okBtn"));
    QPushButton *pCancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelBtn"));
    // Title white, bottom bar grey, "Insert" green like OK, Cancel white, lines grey.
    QCOMPARE(QColor(image.pixel(dialog.width() / 2, 5)), QColor("#ffffff"));
    QCOMPARE(QColor(image.pixel(pBar->x() + 5, pBar->y() + pBar->height() / 2)), QColor("#f7f7f7"));
    // The OK button's geometry is relative to the bottom bar, so adding the bar's position turns
    // it into dialog coordinates before sampling 10 pixels below its centre.
    QCOMPARE(QColor(image.pixel(pOK->geometry().center() + QPoint(0, 10) + pBar->pos() - QPoint(0, 0))).name(),
             QColor("#51b627").name());
    // Cancel is sampled from its own grab near its corner, in its own coordinates.
    QCOMPARE(QColor(pixelOf(pCancel, QPoint(4, 4))), QColor("#ffffff"));
    QCOMPARE(QColor(image.pixel(dialog.width() / 2, 38)), QColor("#d9d9d9"));
}

void TestDialog::skipWidgetWindow()
{
    QWidget parent;
    // Even with a parent the panel is a window of its own: of Tool type, frameless and kept on
    // top.
    KSkipWidget panel(&parent);
    QCOMPARE(panel.objectName(), QStringLiteral("KSkipWidget"));
    QVERIFY(panel.isWindow());
    const Qt::WindowFlags flags = panel.windowFlags();
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    // It fills the whole 1920x1080 virtual screen, and so does its background child.
    QCOMPARE(panel.size(), QSize(1920, 1080));
    QCOMPARE(panel.findChild<QWidget *>(QStringLiteral("Mainbg"))->size(), QSize(1920, 1080));
}

void TestDialog::skipWidgetPanelSize_data()
{
    // Each bool shows or hides one group of parts; button adds a single button.
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("height");
    // Heights of the "Main" panel, whose width is always 464: 330 with everything shown, 141 with
    // everything hidden; the line edit alone adds 32 to 141, tips and a button together add 107.
    QTest::newRow("everything hidden, no button") << false << false << false << false << false << 141;
    QTest::newRow("everything shown, a button") << true << true << true << true << true << 330;
    QTest::newRow("tips and a button") << true << false << false << false << true << 248;
    QTest::newRow("line edit only") << false << false << true << false << false << 173;
}

void TestDialog::skipWidgetPanelSize()
{
    QFETCH(bool, tips);
    QFETCH(bool, check);
    QFETCH(bool, edit);
    QFETCH(bool, bottom);
    QFETCH(bool, button);
    QFETCH(int, height);
    KSkipWidget panel;
    panel.setWarning(QStringLiteral("屏幕尺寸已改变"), true);
    panel.setTips0(QStringLiteral("a"), tips);
    panel.setTips1(QStringLiteral("b"), tips);
    panel.setTips2(QStringLiteral("c"), tips);
    panel.setCheckBoxInfo(QStringLiteral("不再提示"), check);
    panel.setLineEditPlaceHolderText(QStringLiteral("密码"), edit, true);
    panel.setWarningBottom(QStringLiteral("错误"), bottom);
    if (button)
        panel.addButton(QStringLiteral("确定"), QString(), QStringLiteral("ok"), QSize(-1, -1));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tw::testkit::scaledMs(5000)));
    // "Main" is the panel inside the full-screen window; it is centred, so its centre equals the
    // centre of the 1920x1080 rectangle.
    QWidget *pPanel = panel.findChild<QWidget *>(QStringLiteral("Main"));
    QCOMPARE(pPanel->size(), QSize(464, height));
    QCOMPARE(pPanel->geometry().center(), QRect(0, 0, 1920, 1080).center());
}

void TestDialog::skipPanelHeightAtScreenSizes_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("allHidden");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    // 1366x768: factor 11/14; each step is cut: 259, 239, 219, 199, 179, 153, 127, 107.
    QTest::newRow("1366x768 hidden") << QSize(1366, 768) << true << 107 << 364;
    QTest::newRow("1366x768 shown") << QSize(1366, 768) << false << 259 << 364;
    // At 3840x2160 the design values double: 141 x 2 = 282 hidden, 330 x 2 = 660 shown, 464 x 2 =
    // 928 wide.
    QTest::newRow("3840x2160 hidden") << QSize(3840, 2160) << true << 282 << 928;
    QTest::newRow("3840x2160 shown") << QSize(3840, 2160) << false << 660 << 928;
}

void TestDialog::skipPanelHeightAtScreenSizes()
{
    QFETCH(QSize, screen);
    QFETCH(bool, allHidden);
    QFETCH(int, height);
    QFETCH(int, width);
    // The ratio is computed for the given screen size rather than the current one, so no window is
    // needed.
    const float fRatio = Screenmetrics::getRatioV2For(screen);
    // int() truncates, so at 1366x768 the start is int(330 x 11/14) = 259 and the width int(464 x
    // 11/14) = 364.
    const int nStart = int(330 * fRatio);
    const bool h = allHidden;
    // All seven flags get the same value, so each row checks either the fully shrunk or the
    // unshrunk height.
    QCOMPARE(KSkipPanelParts::shrinkFor(fRatio, nStart, h, h, h, h, h, h, h), height);
    QCOMPARE(int(464 * fRatio), width);
}

void TestDialog::skipWidgetCheckState()
{
    KSkipWidget panel;
    KSkipWidgetToast toast;
    panel.setCheckBoxInfo(QStringLiteral("不再提示"), true);
    toast.setCheckBoxInfo(QStringLiteral("不再提示"), true);
    // Before any interaction the state is Unchecked.
    QCOMPARE(panel.getCheckState(), Qt::Unchecked);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tw::testkit::scaledMs(5000)));
    QCheckBox *pBox = panel.findChild<QCheckBox *>();
    // The panel's box is checked by a real click at mid-height, the toast's in code; both paths
    // must show up in getCheckState.
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, pBox->height() / 2));
    toast.findChild<QCheckBox *>()->setChecked(true);
    QCOMPARE(panel.getCheckState(), Qt::Checked);
    QCOMPARE(toast.getCheckState(), Qt::Checked);
    QVERIFY_REPAINTED(&panel);
}

void TestDialog::skipWidgetButtons()
{
    KSkipWidget panel;
    // A size of (-1, -1) leaves the default size, 120x32; an explicit size such as 150x40 is kept.
    panel.addButton(QStringLiteral("稍后"), QString(), QStringLiteral("later"), QSize(-1, -1));
    panel.addButton(QStringLiteral("重新打开"), QString(), QStringLiteral("reopen"), QSize(150, 40));
    // With SW_LEFT the buttons keep the order in which they were added, from left to right.
    panel.setButtonPosType(SW_LEFT);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(&panel, &KSkipWidget::sigButtonClicked);
    QPushButton *pLater = panel.findChild<QPushButton *>(QStringLiteral("later"));
    QPushButton *pReopen = panel.findChild<QPushButton *>(QStringLiteral("reopen"));
    QCOMPARE(pLater->size(), QSize(120, 32));
    QCOMPARE(pReopen->size(), QSize(150, 40));
    QVERIFY(pLater->x() < pReopen->x());
    QTest::mouseClick(pReopen, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The signal carries the object name given as third argument to addButton, not the caption.
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("reopen"));
    // A click does not hide the panel.
    QVERIFY(panel.isVisible());
    QVERIFY_REPAINTED(&panel);
}

void TestDialog::skipWidgetMaskAndShadow()
{
    KSkipWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tw::testkit::scaledMs(5000)));
    QWidget *pPanel = panel.findChild<QWidget *>(QStringLiteral("Main"));
    // Style-sheet background: white up to the edge.
    QCOMPARE(QColor(pixelOf(pPanel, QPoint(1, 1))), QColor("#ffffff"));

    panel.setMaskBGVisible(false);
    // With the mask off the panel paints its own shadow in the margin; the pixels 1 and 9 from the
    // left edge at mid-height are compared below.
    QImage shadowed = pPanel->grab().toImage();
    // Own shadow: rings darkening towards the white body inside the 10-pixel margin.
    const int nOuter = qGray(shadowed.pixel(1, pPanel->height() / 2));
    const int nInner = qGray(shadowed.pixel(9, pPanel->height() / 2));
    // The inner ring must be darker than the outer and the outer not white; on failure the message
    // prints both grey values.
    QVERIFY2(nInner < nOuter && nOuter < 255, qPrintable(QStringLiteral("%1 %2").arg(nOuter).arg(nInner)));
    // 20 pixels down at mid-width already lies in the white body.
    QCOMPARE(QColor(shadowed.pixel(pPanel->width() / 2, 20)), QColor("#ffffff"));

    panel.setMaskBGVisible(true);
    // With the mask on again the corner pixel is white once more.
    QCOMPARE(QColor(pixelOf(pPanel, QPoint(1, 1))), QColor("#ffffff"));
}

QTEST_MAIN(TestDialog)
#include "tst_widgetry_dialog.moc"
