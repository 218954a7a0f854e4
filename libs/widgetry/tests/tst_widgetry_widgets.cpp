// State tool button, icon-and-text select bar with its warning toast, rounded text toolbar
// with an injected clock, toast widget and image display widget, on the 1920x1080 virtual
// display (design scale 1).
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "WidgetryTestUtil.h"

#include <testkit/Waits.h>

#include <tw/seams.h>
#include <widgetry/KFunSelectBarIconTextStyle.h>
#include <widgetry/KImageDisplayWidget.h>
#include <widgetry/KToastWidget.h>
#include <widgetry/KToolBarTextStyle.h>
#include <widgetry/KToolButton.h>

using namespace WIDGETRY_NAMESPACE;

// One pixel check for the rendered image: the point in widget coordinates and the exact colour
// expected there.
struct Probe
{
    // Widget coordinates, which are also canvas coordinates, since the render targets the canvas
    // origin.
    QPoint pt;
    // Compared with ==, so alpha must match too; qRgb values carry alpha 0xff.
    QRgb colour;
};
using ProbeList = QList<Probe>;
// QFETCH and addColumn need these types registered as metatypes; without them the data-driven
// tests do not compile.
Q_DECLARE_METATYPE(ProbeList)
Q_DECLARE_METATYPE(QList<qint64>)
Q_DECLARE_METATYPE(QMargins)
Q_DECLARE_METATYPE(QList<WIDGETRY_NAMESPACE::KTRectInfo>)

namespace {
// Shared by the bar setup and the checks on the toast label, so both always use the same text.
const QString kWarning = QStringLiteral("请选择类型");

// ARGB32 keeps the exact fill value, so pixels read back from a saved or drawn copy can be
// compared with qRgb colours bit for bit.
QImage flat(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Builds one function button description: normal and hover share one icon, pressed and checked
// share another, always at 28x28.
KTFunSelectBarButtonInfo subject(const QString &text, const QString &data)
{
    KTFunSelectBarButtonInfo info;
    info.strText = text;
    info.strData = data;
    info.strNormalIcon = info.strHoverIcon = QStringLiteral(":/none_nor.png");
    info.strPressedIcon = info.strCheckedIcon = QStringLiteral(":/none_checked.png");
    info.iconSize = QSize(28, 28);
    return info;
}

// The third entry repeats data "1" under another text, so the bar has to drop it. The text
// colours, labels and warning must all be set before buildUI, which lays everything out; the
// height is fixed afterwards.
void buildBar(KFunSelectBarIconTextStyle &bar)
{
    bar.addFunButton(subject(QStringLiteral("语文"), QStringLiteral("1")));
    bar.addFunButton(subject(QStringLiteral("数学"), QStringLiteral("2")));
    bar.addFunButton(subject(QStringLiteral("重复"), QStringLiteral("1")));
    bar.setFunButtonTextColor(QStringLiteral("#333333"), QStringLiteral("#333333"),
                              QStringLiteral("#ffffff"), QStringLiteral("#ffffff"));
    bar.setCancelText(QStringLiteral("取消"));
    bar.setOKText(QStringLiteral("确定"));
    bar.setWarningText(kWarning);
    bar.setWarningStyle(QStringLiteral("QWidget#KToastWidget{background-color:#cc000000;}"));
    bar.buildUI();
    bar.setFixedHeight(64);
}

// Finds a plain tool button, such as OK or Cancel, by its text. It skips KToolButton children, so
// a function button with the same text can never match. Returns null when none matches.
QToolButton *textButton(QWidget &bar, const QString &text)
{
    for (QToolButton *pButton : bar.findChildren<QToolButton *>()) {
        if (pButton->text() == text && !qobject_cast<KToolButton *>(pButton))
            return pButton;
    }
    return nullptr;
}

// Finds a function button by its text; returns null when no KToolButton child has that text.
KToolButton *functionButton(QWidget &bar, const QString &text)
{
    for (KToolButton *pButton : bar.findChildren<KToolButton *>()) {
        if (pButton->text() == text)
            return pButton;
    }
    return nullptr;
}

// When each toast was first painted, that is, when it reached the screen.
class FirstPaints : public QObject
{
public:
    // Filters events for the whole application, so a toast's paints are seen wherever it lives and
    // whoever owns it. The destructor removes the filter again, so an instance must not outlive
    // the test that owns it.
    FirstPaints() { qApp->installEventFilter(this); }
    ~FirstPaints() override { qApp->removeEventFilter(this); }
    // Milliseconds since that toast's first paint; -1 before it.
    qint64 sincePaint(QObject *pToast) const
    {
        // Keys are the watched objects' addresses; a toast that was never painted has no entry and
        // gives -1.
        const auto it = m_hashPainted.constFind(pToast);
        return it == m_hashPainted.constEnd() ? -1 : it->elapsed();
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        // Only the first paint of each KToastWidget starts its timer; later repaints find the key
        // already present and leave the start time alone.
        if (pEvent->type() == QEvent::Paint && qobject_cast<KToastWidget *>(pWatched)
            && !m_hashPainted.contains(pWatched)) {
            m_hashPainted[pWatched].start();
        }
        // Returning false lets every event continue to its widget, so watching never changes what
        // is drawn.
        return false;
    }

private:
    // One started timer per toast that has been painted at least once.
    QHash<QObject *, QElapsedTimer> m_hashPainted;
};

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private:
    // Tick count handed to the widgets through the injected clock; the response-interval rows set
    // it before each click, so timing depends only on the data and not on the machine.
    qint64 m_nNow = 0;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toolButtonSize();
    void toolButtonStates();

    void selectBarButtons();
    void selectBarBuildTwice();
    void selectBarWarningToast();
    void selectBarConfirmAndCancel();
    void selectBarFreesItsToast();
    void selectBarToastOfParent();

    void toolBarResponseInterval_data();
    void toolBarResponseInterval();
    void toolBarChecksAndLooks();

    void toastLayout();
    void toastAutoClose();
    void toastCloseButtonAndLink();

    void imagePainting_data();
    void imagePainting();
    void imageAreaTitles();
    void imageClick();
};

// Every tick the widgets read comes from m_nNow from here on. The lambda captures this, so the
// clock must be reset before the test object goes away.
void TestWidgets::initTestCase()
{
    tw::setTickCountSource([this]() { return m_nNow; });
}

// Both injected sources go back to null, so widgets created after the tests no longer read test
// state.
void TestWidgets::cleanupTestCase()
{
    tw::setTickCountSource(nullptr);
    tw::setCursorPosSource(nullptr);
}

// A 14 px font makes the text metrics below independent of the platform's default font size.
void TestWidgets::toolButtonSize()
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);

    KToolButton iconOnly;
    iconOnly.setTextFont(font);
    // With empty text the button becomes icon-only. Its size is the icon width by the taller of
    // icon and font height, so with a 24x24 icon and a 17 px line it is 24x24.
    iconOnly.setButtonInfo(QString(), QString(), QString(), QString(), QStringLiteral("d"), QSize(24, 24), QString());
    QCOMPARE(iconOnly.toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(iconOnly.size(), QSize(24, qMax(24, metrics.height())));
    QCOMPARE(iconOnly.getData(), QStringLiteral("d"));

    // Icon + text + margin 5 + spacing 10 wide; the taller of icon and text plus the margin high.
    KToolButton withText;
    withText.setTextFont(font);
    const QString text = QStringLiteral("数学作业");
    withText.setButtonInfo(QString(), QString(), QString(), text, QString(), QSize(24, 24), QString());
    QCOMPARE(withText.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Default margin 5: if the text advance is 56, the width is 24 + 56 + 5 + 10 = 95, and the
    // height is max(24, line height) + 5.
    QCOMPARE(withText.size(), QSize(24 + metrics.horizontalAdvance(text) + 5 + 10, qMax(24, metrics.height()) + 5));
    // Changing the margin resizes the button straight away; no further call is needed before the
    // size reflects 9.
    withText.setMargin(9);
    QCOMPARE(withText.size(), QSize(24 + metrics.horizontalAdvance(text) + 9 + 10, qMax(24, metrics.height()) + 9));
}

void TestWidgets::toolButtonStates()
{
    // The button needs a shown, exposed window before it will take mouse events.
    QWidget host;
    KToolButton button(&host);
    button.setButtonInfo(QString(), QString(), QString(), QStringLiteral("语文"), QStringLiteral("1"), QSize(20, 20), QString());
    button.setCheckable(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy pressed(&button, &QAbstractButton::pressed);

    // Right button and a release outside change nothing.
    QTest::mouseClick(&button, Qt::RightButton);
    QCOMPARE(clicked.size(), 0);
    // A left press moves the state to BS_Pressed at once, before any release.
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.getCurrentButtonStatus(), BS_Pressed);
    // A release at (-5,-5) is outside the button. No click is counted and the button stays in
    // BS_Pressed instead of falling back.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(button.getCurrentButtonStatus(), BS_Pressed);

    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // The clicked signal carries false even though the button turns checked by this same release.
    QCOMPARE(clicked.at(0).at(0).toBool(), false);
    QCOMPARE(button.getCurrentButtonStatus(), BS_Checked);
    QVERIFY(button.isChecked());

    // A second click keeps the button checked, but it is reported as hovered, not checked.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(button.getCurrentButtonStatus(), BS_Hover);
    QVERIFY(button.isChecked());
    // Neither press above emitted pressed, while clicked fired twice.
    QCOMPARE(pressed.size(), 0);

    // Colours show from the next state change only.
    button.setCurrentButtonStatus(BS_Normal);
    // Argument order as the checks show: the first colour is used for BS_None and the second for
    // BS_Hover.
    button.setTextColor(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff"), QStringLiteral("#ffff00"));
    // Setting colours alone leaves the palette at the earlier #333333; only the next
    // setCurrentButtonStatus applies them.
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(QStringLiteral("#333333")));
    button.setCurrentButtonStatus(BS_Hover);
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(QStringLiteral("#00ff00")));
    button.setCurrentButtonStatus(BS_None);
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(QStringLiteral("#ff0000")));
}

void TestWidgets::selectBarBuildTwice()
{
    // A second layout pass takes the buttons added since and stacks nothing.
    KFunSelectBarIconTextStyle bar;
    buildBar(bar);
    // The count after the first build is the reference; a second buildUI must add exactly one
    // item, not a second copy of the whole row.
    const int nItems = bar.layout()->count();
    bar.addFunButton(subject(QStringLiteral("英语"), QStringLiteral("3")));
    bar.buildUI();
    QCOMPARE(bar.layout()->count(), nItems + 1);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QVERIFY(functionButton(bar, QStringLiteral("英语"))->isVisible());
    // The late button is placed before Cancel, among the function buttons, not appended after the
    // text buttons.
    QVERIFY(functionButton(bar, QStringLiteral("英语"))->x() < textButton(bar, QStringLiteral("取消"))->x());
}

void TestWidgets::selectBarButtons()
{
    KFunSelectBarIconTextStyle bar;
    buildBar(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));

    // The repeated data string was ignored: two function buttons, the first call's text.
    QCOMPARE(bar.findChildren<KToolButton *>().size(), 2);
    QVERIFY(functionButton(bar, QStringLiteral("语文")));
    QVERIFY(!functionButton(bar, QStringLiteral("重复")));
    // Function buttons get a fixed 64x60 size regardless of text.
    QCOMPARE(functionButton(bar, QStringLiteral("语文"))->size(), QSize(64, 60));
    // Nothing is selected before the first click, so the selected data is empty.
    QCOMPARE(bar.getCurrentSelectedBtnData(), QString());

    QToolButton *pOK = textButton(bar, QStringLiteral("确定"));
    QVERIFY(pOK);
    // With nothing selected, OK is drawn without auto-raise and in grey #999999.
    QVERIFY(!pOK->autoRaise());
    QVERIFY(pOK->styleSheet().contains(QStringLiteral("color:#999999")));

    QSignalSpy spy(&bar, &KFunSelectBarIconTextStyle::sigBtnClicked);
    QTest::mouseClick(functionButton(bar, QStringLiteral("数学")), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // The signal carries the button's data string, not its text.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("2"));
    QCOMPARE(bar.getCurrentSelectedBtnData(), QStringLiteral("2"));
    QCOMPARE(functionButton(bar, QStringLiteral("数学"))->getCurrentButtonStatus(), BS_Checked);
    // The unselected button falls to BS_None, not BS_Normal; only the clicked one is BS_Checked.
    QCOMPARE(functionButton(bar, QStringLiteral("语文"))->getCurrentButtonStatus(), BS_None);
    // OK switched to its enabled look.
    QVERIFY(pOK->autoRaise());
    QVERIFY(pOK->styleSheet().contains(QStringLiteral("color:#457ae6")));

    // Selecting another button moves the selection and emits again, so the count becomes 2.
    QTest::mouseClick(functionButton(bar, QStringLiteral("语文")), Qt::LeftButton);
    QCOMPARE(bar.getCurrentSelectedBtnData(), QStringLiteral("1"));
    QCOMPARE(spy.size(), 2);
}

void TestWidgets::selectBarWarningToast()
{
    KFunSelectBarIconTextStyle bar;
    buildBar(bar);
    // The bar is placed well below the top of the 1920x1080 screen, so a toast above it fits
    // without being clamped.
    bar.move(600, 800);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy ok(&bar, &KFunSelectBarIconTextStyle::sigOKBtnClicked);

    // Created before the OK click, so the first paint of every toast that follows is recorded.
    FirstPaints painted;
    QTest::mouseClick(textButton(bar, QStringLiteral("确定")), Qt::LeftButton);
    // OK with no selection emits nothing and shows the warning toast instead.
    QCOMPARE(ok.size(), 0);
    QList<KToastWidget *> toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    QPointer<KToastWidget> first = toasts.first();
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("KToastWidget_lbl_text"))->text(), kWarning);
    // Right edge on the bar's right edge, bottom 5 pixels above the bar's top.
    const QRect barRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());
    const QRect toastRect = first->geometry();
    QCOMPARE(toastRect.height(), 32);
    // Right-aligned to the bar: for a bar from x 600 to 600+w, the toast also ends at 600+w.
    QCOMPARE(toastRect.x() + toastRect.width(), barRect.x() + barRect.width());
    // Worked example: with the bar's top at y 800, the toast's bottom edge is at 795 and its top
    // at 763, for a 32 px high toast.
    QCOMPARE(toastRect.y() + toastRect.height(), barRect.y() - 5);

    // A second OK replaces the toast.
    QElapsedTimer shown;    // started before the click: a slow machine only lengthens what is seen
    shown.start();
    QTest::mouseClick(textButton(bar, QStringLiteral("确定")), Qt::LeftButton);
    // The second warning deletes the first toast outright, so its QPointer is null right after the
    // click.
    QVERIFY(first.isNull());
    toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    QPointer<KToastWidget> second = toasts.first();

    // Gone after a second on the screen (hidden, kept until the next warning or the bar's end).
    qint64 nShownMs = -1;
    // Connected before waiting, so the close time is measured from the toast's first paint, not
    // from show().
    connect(second.data(), &KToastWidget::sigClosed, this, [&] { nShownMs = painted.sincePaint(second); });
    TW_TRY_VERIFY(!second->isVisible(), 3000);
    // At least a full second after the toast first reached the screen; a slow first paint
    // lengthens the visible time, it never shortens it.
    QVERIFY2(nShownMs >= 1000, qPrintable(QString::number(nShownMs)));
    // Hidden, not deleted: the bar keeps the toast until the next warning or its own destruction.
    QVERIFY(!second.isNull());
}

void TestWidgets::selectBarConfirmAndCancel()
{
    KFunSelectBarIconTextStyle bar;
    buildBar(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy ok(&bar, &KFunSelectBarIconTextStyle::sigOKBtnClicked);
    QSignalSpy cancel(&bar, &KFunSelectBarIconTextStyle::sigCancleBtnClicked);

    QTest::mouseClick(functionButton(bar, QStringLiteral("语文")), Qt::LeftButton);
    QTest::mouseClick(textButton(bar, QStringLiteral("确定")), Qt::LeftButton);
    // With a selection made, OK emits its signal and shows no warning toast.
    QCOMPARE(ok.size(), 1);
    QVERIFY(visibleToasts().isEmpty());
    QTest::mouseClick(textButton(bar, QStringLiteral("取消")), Qt::LeftButton);
    QCOMPARE(cancel.size(), 1);
    QCOMPARE(ok.size(), 1);

    // A close request leaves the bar open.
    QVERIFY(!bar.close());
    QVERIFY(bar.isVisible());
}

void TestWidgets::selectBarFreesItsToast()
{
    QPointer<KToastWidget> toast;
    {
        KFunSelectBarIconTextStyle bar;
        buildBar(bar);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
        QTest::mouseClick(textButton(bar, QStringLiteral("确定")), Qt::LeftButton);
        QCOMPARE(visibleToasts().size(), 1);
        toast = visibleToasts().first();
        // A bar without parent gives its toast no parent either.
        QVERIFY(!toast->parent());
    }
    // Leaving the scope destroys the bar, which also deletes its parentless toast.
    QVERIFY(toast.isNull());
}

void TestWidgets::selectBarToastOfParent()
{
    QWidget host;
    // Here the bar lives in a parent widget, and the toast is expected to become a child of that
    // parent.
    host.setGeometry(100, 100, 1200, 800);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QPointer<KToastWidget> toast;
    auto *pBar = new KFunSelectBarIconTextStyle(&host);
    buildBar(*pBar);
    pBar->move(400, 600);
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(textButton(*pBar, QStringLiteral("确定")), Qt::LeftButton);
    toast = host.findChild<KToastWidget *>();
    QVERIFY(toast);
    QCOMPARE(toast->parentWidget(), &host);
    // The bar's right-top corner in its parent's terms.
    const QPoint anchor = pBar->mapTo(&host, QPoint(pBar->width(), 0));
    // Same rule as for top-level bars: the toast's right edge sits on the bar's right edge and its
    // bottom 5 px above the bar's top, worked out in the parent's coordinates.
    QCOMPARE(toast->pos(), QPoint(anchor.x() - toast->width(), anchor.y() - toast->height() - 5));
    delete pBar;
    // Owned by the parent, not by the bar.
    QVERIFY(!toast.isNull());
}

void TestWidgets::toolBarResponseInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QStringList>("clicks");

    // 299 ms after the first press is still inside a 300 ms interval, so the second press is
    // swallowed.
    QTest::newRow("within the interval") << 300 << QList<qint64>{100000, 100299} << QList<int>{0, 0}
                                         << QStringList{QStringLiteral("a")};
    // A gap of exactly 300 ms is accepted, so the interval is an inclusive lower bound.
    QTest::newRow("exactly the interval") << 300 << QList<qint64>{100000, 100300} << QList<int>{0, 1}
                                          << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // A swallowed press does not move the reference time.
    QTest::newRow("swallowed press keeps the reference") << 300 << QList<qint64>{100000, 100200, 100300}
                                                         << QList<int>{0, 0, 0}
                                                         << QStringList{QStringLiteral("a"), QStringLiteral("a")};
    // One reference time serves every button: a different button 100 ms later is swallowed too.
    QTest::newRow("shared by all buttons") << 300 << QList<qint64>{100000, 100100} << QList<int>{0, 1}
                                           << QStringList{QStringLiteral("a")};
    // A negative interval turns filtering off; presses 1 ms apart on alternating buttons all get
    // through.
    QTest::newRow("filter off") << -1 << QList<qint64>{100000, 100001, 100002} << QList<int>{0, 1, 0}
                                << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    // With an interval of zero, two presses at the same tick both pass.
    QTest::newRow("zero interval") << 0 << QList<qint64>{100000, 100000} << QList<int>{1, 1}
                                   << QStringList{QStringLiteral("b"), QStringLiteral("b")};
    // 32-bit tick counter: 272 ms across the wrap-around is still within the interval.
    QTest::newRow("across the wrap-around") << 300 << QList<qint64>{0xFFFFFF00LL, 0x100000010LL}
                                            << QList<int>{0, 1} << QStringList{QStringLiteral("a")};
    // 0x100000068 - 0xFFFFFF00 = 0x168 = 360 ms, beyond 300, so the press after the wrap-around is
    // accepted.
    QTest::newRow("after the wrap-around") << 300 << QList<qint64>{0xFFFFFF00LL, 0x100000068LL}
                                           << QList<int>{0, 1} << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

void TestWidgets::toolBarResponseInterval()
{
    QFETCH(int, interval);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, buttons);
    QFETCH(QStringList, clicks);

    // The second argument selects the drop-shadow look, as the checks below show; shadowed or not,
    // filtering is the same.
    KToolBarTextStyle bar(nullptr, true);
    bar.addFunButton(QStringLiteral("全部"), QStringLiteral("a"));
    bar.addFunButton(QStringLiteral("语文"), QStringLiteral("b"));
    // Set after adding the buttons; the interval applies to every button added before it.
    bar.setBtnResponseTimeInterval(interval);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy spy(&bar, &KToolBarTextStyle::sigBtnClicked);
    const auto list = bar.getButtons();
    for (int i = 0; i < times.size(); ++i) {
        // The injected clock is set before each click, so the widget reads exactly this tick when
        // it handles the press.
        m_nNow = times.at(i);
        QTest::mouseClick(list.at(buttons.at(i)).second, Qt::LeftButton);
    }
    QStringList seen;
    for (const auto &args : spy)
        seen << args.at(0).toString();
    QCOMPARE(seen, clicks);
}

void TestWidgets::toolBarChecksAndLooks()
{
    // Built without the shadow flag, so no graphics effect is installed.
    KToolBarTextStyle bar(nullptr, false);
    QVERIFY(!bar.graphicsEffect());
    bar.addFunButton(QStringLiteral("语文"), QStringLiteral("1"));
    // Measured when added, in the font the new button has then; 40 high.
    const int nAdded = QFontMetrics(QPushButton().font()).horizontalAdvance(QStringLiteral("语文"));
    // For a text advance of 28 the first button is 76 x 40: 24 px of padding on each side.
    QCOMPARE(bar.getButtons().at(0).second->size(), QSize(nAdded + 48, 40));
    bar.addFunButton(QStringLiteral("数学"), QStringLiteral("2"));
    bar.addFunButton(QStringLiteral("数学二"), QStringLiteral("2"));
    QSignalSpy spy(&bar, &KToolBarTextStyle::sigBtnClicked);

    QCOMPARE(bar.getCurrentSelectedBtnID(), QString());
    // Two buttons share data "2"; checking by data picks only the first of them, at index 1.
    QVERIFY(bar.setCheckedBtn(QStringLiteral("2")));
    QCOMPARE(bar.getCurrentSelectedBtnID(), QStringLiteral("2"));
    QVERIFY(bar.getButtons().at(1).second->isChecked());
    QVERIFY(!bar.getButtons().at(2).second->isChecked());
    // Unknown data returns false and leaves the selection as it was; checking by data emits no
    // clicked signal.
    QVERIFY(!bar.setCheckedBtn(QStringLiteral("9")));
    QCOMPARE(spy.size(), 0);

    // Disabling by data also affects only the first matching button; index 2 stays enabled.
    bar.setBtnEnable(QStringLiteral("2"), false);
    QVERIFY(!bar.getButtons().at(1).second->isEnabled());
    QVERIFY(bar.getButtons().at(2).second->isEnabled());

    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    // The enabled duplicate still emits its data "2" when clicked.
    QTest::mouseClick(bar.getButtons().at(2).second, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("2"));

    // Width: the text in the button's font of the moment plus the margin on both sides.
    QPushButton *pFirst = bar.getButtons().at(0).second;
    bar.setButtonMargin(10);
    // A new margin resizes existing buttons from their current font: text advance plus 10 on each
    // side.
    QCOMPARE(pFirst->width(), QFontMetrics(pFirst->font()).horizontalAdvance(pFirst->text()) + 20);
    // Corners are half the button height, an odd height halved downwards.
    bar.setButtonHeight(43);
    QCOMPARE(pFirst->height(), 43);
    // Worked example: height 43 gives a radius of 43 / 2 = 21 in integer division.
    QVERIFY(bar.styleSheet().contains(QStringLiteral("QWidget#KToolBarTextStyle{background-color:white;border:0px solid #26666666;border-radius:21px;}")));

    KToolBarTextStyle shadowed(nullptr, true);
    auto *pShadow = qobject_cast<QGraphicsDropShadowEffect *>(shadowed.graphicsEffect());
    QVERIFY(pShadow);
    // With the shadow flag, the effect uses a blur radius of 12 and black at alpha 60.
    QCOMPARE(pShadow->blurRadius(), 12.0);
    QCOMPARE(pShadow->color(), QColor(0, 0, 0, 60));
}

void TestWidgets::toastLayout()
{
    KToastWidget closable(QStringLiteral("已发送"), true, true, 1, QString());
    QCOMPARE(closable.objectName(), QStringLiteral("KToastWidget"));
    QCOMPARE(closable.windowType(), Qt::Tool);
    QVERIFY(closable.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(closable.height(), 40);
    // The toast with the close button has a narrower right margin, 17, than the 24 on the left.
    QCOMPARE(closable.layout()->contentsMargins(), QMargins(24, 0, 17, 0));
    QLabel *pText = closable.findChild<QLabel *>(QStringLiteral("KToastWidget_lbl_text"));
    // The text label is sized exactly to the advance of its text, so it never wraps or shows
    // padding.
    QCOMPARE(pText->width(), QFontMetrics(pText->font()).horizontalAdvance(QStringLiteral("已发送")));
    QCOMPARE(pText->font().pixelSize(), 16);
    QPushButton *pClose = closable.findChild<QPushButton *>(QStringLiteral("KToastWidget_btn_close"));
    QVERIFY(pClose);
    QCOMPARE(pClose->size(), QSize(26, 32));

    KToastWidget plain(kWarning, false, false, 0, QString());
    // Without close button or icon, both sides keep 24 px and no push button is created.
    QCOMPARE(plain.layout()->contentsMargins(), QMargins(24, 0, 24, 0));
    QVERIFY(!plain.findChild<QPushButton *>());
    plain.setMargins(15, 0, 15, 0);
    QCOMPARE(plain.layout()->contentsMargins(), QMargins(15, 0, 15, 0));
    // Changing the font size also resizes the label to the new text advance.
    plain.setFontSize(14);
    pText = plain.findChild<QLabel *>(QStringLiteral("KToastWidget_lbl_text"));
    QCOMPARE(pText->font().pixelSize(), 14);
    QCOMPARE(pText->width(), QFontMetrics(pText->font()).horizontalAdvance(kWarning));

    // The icon follows a new OK picture; a toast without icon only stores the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.png"));
    // A small green picture saved to a temporary file, so loading it from disk is part of what is
    // tested.
    QVERIFY(flat(QSize(8, 8), qRgb(0, 200, 0)).save(path));
    closable.setToastOKIcon(path);
    const QList<QLabel *> labels = closable.findChildren<QLabel *>();
    bool iconFollowed = false;
    for (QLabel *pLabel : labels) {
        // Looks for a 20x20 label, other than the text, that holds a pixmap; the centre pixel
        // (10,10) must show the new green picture.
        if (pLabel != pText && pLabel->size() == QSize(20, 20) && !pLabel->pixmap(Qt::ReturnByValue).isNull())
            iconFollowed = pLabel->pixmap(Qt::ReturnByValue).toImage().pixel(10, 10) == qRgb(0, 200, 0);
    }
    QVERIFY(iconFollowed);
    // On a toast built with both flags off, the call is only exercised; there is no icon label to
    // check.
    plain.setToastOKIcon(path);
}

void TestWidgets::toastAutoClose()
{
    KToastWidget toast(QStringLiteral("提示"), false, false, 0, QString());
    // 300 ms keeps the test short while staying well inside the 2000 ms waits below.
    toast.setDuration(300);
    QSignalSpy closed(&toast, &KToastWidget::sigClosed);
    toast.show();
    QVERIFY(toast.isVisible());
    // After the duration the toast hides itself and emits sigClosed once.
    TW_TRY_COMPARE(closed.size(), 1, 2000);
    QVERIFY(!toast.isVisible());

    // Shown again: a new timer; never deleted by itself.
    toast.show();
    // A second show() starts a fresh timer, so a second close follows, and the object is still
    // valid for it.
    TW_TRY_COMPARE(closed.size(), 2, 2000);
    QVERIFY(!toast.isVisible());

    // Reaching the screen late, as on a busy machine: nothing is handled for longer than the
    // duration after show(). The toast is still on the screen for the whole duration.
    {
        FirstPaints painted;
        KToastWidget late(kWarning, false, false, 0, QString());
        late.setDuration(300);
        qint64 nShownMs = -1;
        connect(&late, &KToastWidget::sigClosed, this, [&] { nShownMs = painted.sincePaint(&late); });
        late.show();
        // Blocks the event loop for twice the duration, so the toast cannot paint until the sleep
        // ends.
        QThread::msleep(600);   // the busy moment, not a wait for anything
        TW_TRY_VERIFY(!late.isVisible(), 2000);
        // Measured from the first paint: the toast must still be visible for about the full 300 ms
        // after it finally reaches the screen, not closed at once because 600 ms have passed since
        // show(). 280 leaves 20 ms of slack.
        QVERIFY2(nShownMs >= 280, qPrintable(QString::number(nShownMs)));
    }

    KToastWidget lasting(QStringLiteral("一直显示"), false, false, 0, QString());
    // A negative duration means no automatic close at all.
    lasting.setDuration(-1);
    QSignalSpy lastingClosed(&lasting, &KToastWidget::sigClosed);
    lasting.show();
    // Nothing may happen: the only check there is is to let time pass.
    QTest::qWait(400);
    QVERIFY(lasting.isVisible());
    QVERIFY(lastingClosed.isEmpty());
}

void TestWidgets::toastCloseButtonAndLink()
{
    KToastWidget toast(QStringLiteral("发送失败"), true, true, 0, QStringLiteral("重新发送"));
    toast.setDuration(300);
    QSignalSpy closed(&toast, &KToastWidget::sigClosed);
    QSignalSpy function(&toast, &KToastWidget::sigFunClicked);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast, tw::testkit::scaledMs(5000)));

    QLabel *pLink = nullptr;
    for (QLabel *pLabel : toast.findChildren<QLabel *>()) {
        if (pLabel->text().contains(QStringLiteral("重新发送")))
            pLink = pLabel;
    }
    QVERIFY(pLink);
    // Emitting the signal directly reaches the toast's handler without depending on where the link
    // text lies within the label.
    emit pLink->linkActivated(QStringLiteral("toast:function"));
    QCOMPARE(function.size(), 1);
    // The function link emits sigFunClicked and leaves the toast open.
    QVERIFY(toast.isVisible());

    QTest::mouseClick(toast.findChild<QPushButton *>(QStringLiteral("KToastWidget_btn_close")), Qt::LeftButton);
    // The close button hides the toast at once and emits sigClosed.
    QVERIFY(!toast.isVisible());
    QCOMPARE(closed.size(), 1);
    // The timer of that show was stopped: no second signal (nothing to wait for but time).
    QTest::qWait(500);
    QCOMPARE(closed.size(), 1);
}

void TestWidgets::imagePainting_data()
{
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("keepRatio");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QList<KTRectInfo>>("areas");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("rim");
    QTest::addColumn<ProbeList>("probes");

    // none equals the canvas fill, so a probe expecting it proves that nothing was painted at that
    // pixel.
    const QRgb red = qRgb(255, 0, 0), bg = qRgb(0xf2, 0xf6, 0xff), none = qRgb(1, 2, 3);
    const QRgb green = qRgb(0, 255, 0), yellow = qRgb(255, 255, 0), cover = qRgb(200, 0, 200),
               rimColour = qRgb(0, 0, 255);
    const QList<KTRectInfo> noAreas;
    const QSize wide(400, 100), square(100, 100);

    // A 100x100 picture in a 400x100 widget is scaled to 100x100 and centred, covering x 150 to
    // 249; the rest is filled with the background colour.
    QTest::newRow("kept ratio, centred on the background")
        << wide << square << true << QMargins() << noAreas << false << false
        << ProbeList{{{10, 50}, bg}, {{149, 50}, bg}, {{150, 0}, red}, {{249, 99}, red}, {{250, 50}, bg}};
    // A 100x50 picture in a 100x300 widget is centred vertically: (300 - 50) / 2 = 125, so rows
    // 125 to 174 are red.
    QTest::newRow("kept ratio, tall widget")
        << QSize(100, 300) << QSize(100, 50) << true << QMargins() << noAreas << false << false
        << ProbeList{{{50, 10}, bg}, {{50, 125}, red}, {{0, 174}, red}, {{50, 180}, bg}};
    // Without kept ratio the picture fills the whole widget and no background colour is painted.
    QTest::newRow("stretched, no background")
        << wide << square << false << QMargins() << noAreas << false << false
        << ProbeList{{{0, 0}, red}, {{399, 99}, red}};
    // With margins 10,20,30,40 the picture covers x 10 to 369 and y 20 to 59 (100 - 20 - 40 = 40
    // rows); the margins themselves stay unpainted.
    QTest::newRow("stretched into the margins")
        << wide << square << false << QMargins(10, 20, 30, 40) << noAreas << false << false
        << ProbeList{{{5, 50}, none}, {{10, 20}, red}, {{369, 59}, red}, {{370, 50}, none}, {{200, 70}, none}};
    // The outline sits at x 10 to 29 even though the picture starts at x 150, so area coordinates
    // are shifted by the margins only.
    QTest::newRow("area offset by the margins only, not the centring")
        << wide << square << true << QMargins() << QList<KTRectInfo>{{QRect(10, 10, 20, 20), QString(), 1}} << false << false
        << ProbeList{{{10, 20}, green}, {{20, 10}, green}, {{20, 20}, bg}, {{160, 20}, red}};
    // A state without its own colour is drawn in yellow.
    QTest::newRow("unknown state takes the area pen")
        << wide << square << true << QMargins() << QList<KTRectInfo>{{QRect(10, 10, 20, 20), QString(), 5}} << false << false
        << ProbeList{{{10, 20}, yellow}, {{20, 20}, bg}};
    // Stretched 4x horizontally: the area's x 10 to 30 becomes 40 to 120, so the cover fills x 40
    // to 119 and rows 10 to 29, with the picture's red right next to it.
    QTest::newRow("cover picture instead of outlines")
        << wide << square << false << QMargins() << QList<KTRectInfo>{{QRect(10, 10, 20, 20), QString(), 1}} << true << false
        << ProbeList{{{50, 20}, cover}, {{40, 10}, cover}, {{119, 29}, cover}, {{38, 20}, red}, {{120, 20}, red}};
    // The rim picture is drawn over both the background and the picture.
    QTest::newRow("rim over everything")
        << wide << square << true << QMargins() << noAreas << false << true
        << ProbeList{{{10, 50}, rimColour}, {{200, 50}, rimColour}};
    // Without a picture, nothing at all is drawn, not even the background.
    QTest::newRow("no picture: nothing but the rim")
        << wide << QSize() << true << QMargins() << noAreas << false << false
        << ProbeList{{{10, 50}, none}, {{200, 50}, none}};
    QTest::newRow("no picture with rim")
        << wide << QSize() << true << QMargins() << noAreas << false << true
        << ProbeList{{{10, 50}, rimColour}};
}

void TestWidgets::imagePainting()
{
    QFETCH(QSize, widgetSize);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, keepRatio);
    QFETCH(QMargins, margins);
    QFETCH(QList<KTRectInfo>, areas);
    QFETCH(bool, cover);
    QFETCH(bool, rim);
    QFETCH(ProbeList, probes);

    KImageDisplayWidget widget;
    widget.resize(widgetSize);
    widget.setKeepRatio(keepRatio);
    widget.setImageMargin(margins.left(), margins.top(), margins.right(), margins.bottom());
    widget.setRectList(areas);
    // The cover picture is set before the image, so its order relative to setImage does not matter
    // for the result.
    if (cover)
        widget.setRectCoverImage(flat(QSize(5, 5), qRgb(200, 0, 200)));
    if (pictureSize.isValid())
        widget.setImage(flat(pictureSize, qRgb(255, 0, 0)));
    if (rim)
        widget.setRimImage(flat(QSize(10, 10), qRgb(0, 0, 255)));

    QImage canvas(widgetSize, QImage::Format_ARGB32);
    canvas.fill(qRgb(1, 2, 3));
    // Rendering without DrawWindowBackground leaves the widget's palette background unpainted, so
    // only what the paint code draws lands on the canvas.
    widget.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const Probe &probe : probes) {
        QVERIFY2(canvas.pixel(probe.pt) == probe.colour,
                 qPrintable(QStringLiteral("(%1,%2): #%3").arg(probe.pt.x()).arg(probe.pt.y())
                                .arg(canvas.pixel(probe.pt), 8, 16, QLatin1Char('0'))));
    }
    // Without a picture, getImage returns an empty 0x0 image.
    QCOMPARE(widget.getImage().size(), pictureSize.isValid() ? pictureSize : QSize(0, 0));
}

void TestWidgets::imageAreaTitles()
{
    // A title is written above its area, in the area's colour, only when titles are shown.
    auto yellowAboveArea = [](bool showTitles) {
        KImageDisplayWidget widget;
        widget.resize(400, 100);
        widget.setKeepRatio(false);
        // State 2 is expected to draw its title in a yellowish colour; the pixel scan below counts
        // exactly that.
        widget.setRectList({{QRect(100, 50, 40, 20), QStringLiteral("WWW"), 2}});
        widget.setShowRectTitle(showTitles);
        widget.setImage(flat(QSize(400, 100), qRgb(0, 0, 255)));
        QImage canvas(400, 100, QImage::Format_ARGB32);
        canvas.fill(qRgb(0, 0, 255));
        widget.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        int count = 0;
        // Text base point (85, 40): (100 + (40 - 10) / 2) - 30 and (50 - 5) - 5.
        for (int y = 20; y <= 41; ++y) {
            for (int x = 80; x < 180; ++x) {
                const QRgb pixel = canvas.pixel(x, y);
                // Picks strong yellow on the blue canvas; with titles off, not one such pixel may
                // appear.
                if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 100)
                    ++count;
            }
        }
        return count;
    };
    QVERIFY(yellowAboveArea(true) > 10);
    QCOMPARE(yellowAboveArea(false), 0);
}

void TestWidgets::imageClick()
{
    QPoint cursor(500, 400);
    // The widget reads the cursor through this source. Press and release events carry their own
    // positions, but the click decision uses the injected cursor.
    tw::setCursorPosSource([&cursor]() { return cursor; });
    KImageDisplayWidget widget;
    widget.resize(200, 200);
    widget.setData(QStringLiteral("sticker-7"));
    QSignalSpy clicked(&widget, &KImageDisplayWidget::sigVideoWidgetClicked);
    QSignalSpy closed(&widget, &KImageDisplayWidget::sigWidgetClosed);

    // The press records cursor (500,400); the release sees (501,400). One pixel apart, so this is
    // not a click.
    QTest::mousePress(&widget, Qt::LeftButton);
    cursor = QPoint(501, 400);
    QTest::mouseRelease(&widget, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);

    // This press records (501,400), left over from the step before. The move to (502,400) in
    // between does not cancel it, because the release is back on the press pixel.
    QTest::mousePress(&widget, Qt::LeftButton);
    cursor = QPoint(502, 400);
    QTest::mouseMove(&widget, QPoint(11, 10));
    cursor = QPoint(501, 400); // back onto the press pixel
    QTest::mouseRelease(&widget, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // The click signal carries the string set with setData.
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("sticker-7"));

    widget.show();
    // Closing the shown widget emits sigWidgetClosed once.
    widget.close();
    QCOMPARE(closed.size(), 1);
    // Reset here because the lambda captures a local that goes out of scope at the end of this
    // test.
    tw::setCursorPosSource(nullptr);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgetry_widgets.moc"
