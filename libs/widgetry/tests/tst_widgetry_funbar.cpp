// Caption tool button, draggable function bar and tabbed page stack on the 1920x1080 virtual
// display (design scale 1). The bar reads the pointer from the cursor seam.
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <tw/seams.h>
#include <widgetry/KCustomToolBtn.h>
#include <widgetry/KFunSelectBar.h>
#include <widgetry/KStackWidget.h>
#include <widgetry/Screenmetrics.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

using StretchCalls = QList<QPair<int, int>>; // (index, stretch)

namespace {
// The caption is the first label whose text equals the button's Text(), or null if no label
// matches.
QLabel *captionOf(KCustomToolBtn &button)
{
    for (QLabel *pLabel : button.findChildren<QLabel *>()) {
        if (pLabel->text() == button.Text())
            return pLabel;
    }
    return nullptr;
}

// The box stays unparented until a button takes it as title widget.
QWidget *fixedBox(int w, int h)
{
    auto *pWidget = new QWidget;
    pWidget->setFixedSize(w, h);
    return pWidget;
}

// The buttons' bounding rectangle in bar coordinates.
QRect buttonsRect(const QList<KCustomToolBtn *> &buttons)
{
    // A default QRect is null and united() with a null rectangle returns the other one, so the
    // first button's geometry starts the union.
    QRect rect;
    for (KCustomToolBtn *pButton : buttons)
        rect = rect.united(pButton->geometry());
    return rect;
}

// A window-level event, so Qt picks the widget under the point (mouse-transparent ones pass).
void windowMouse(QWidget &top, QEvent::Type type, QPoint ptLocal)
{
    // Goes through the window handle, so Qt picks the target itself; only the left button is
    // pressed or released, and any other type is sent as a move.
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(top.windowHandle(), Qt::LeftButton, {}, ptLocal);
    else if (type == QEvent::MouseButtonRelease)
        QTest::mouseRelease(top.windowHandle(), Qt::LeftButton, {}, ptLocal);
    else
        QTest::mouseMove(top.windowHandle(), ptLocal);
}

void writePicture(const QString &strPath, QColor colour)
{
    // A 16x16 picture in one colour, saved in the format of the path's suffix after its folder has
    // been created.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(QDir().mkpath(QFileInfo(strPath).path()));
    QVERIFY(image.save(strPath));
}

QColor labelCentre(QLabel *pLabel)
{
    // Samples the middle pixel of the pixmap the label holds, not the painted widget.
    const QImage image = pLabel->pixmap(Qt::ReturnByValue).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
} // namespace

class TestFunBar : public QObject
{
    Q_OBJECT
private:
    // The position the cursor seam returns; tests move it together with the events they send,
    // because the bar reads the pointer from the seam.
    QPoint m_ptCursor;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toolButtonPlacements_data();
    void toolButtonPlacements();
    void toolButtonHeightAndColour();
    void toolButtonNewTitleWidget();

    void barLayouts_data();
    void barLayouts();
    void barRebuildKeepsOneSetOfItems();
    void barStretches_data();
    void barStretches();
    void barChecking_data();
    void barChecking();
    void barClickReportsIndexThenData();
    void barSwitchedOffButton();
    void barDragReportsSteps_data();
    void barDragReportsSteps();
    void barFreesItsButtons();

    void stackSides_data();
    void stackSides();
    void stackButtonWithoutPage();
};

void TestFunBar::initTestCase()
{
    // Confirms design scale 1, so the pixel numbers below apply unscaled.
    QCOMPARE(Screenmetrics::getRatioValue(100), 100);
    // From here on the cursor seam returns m_ptCursor.
    tw::setCursorPosSource([this]() { return m_ptCursor; });
}

void TestFunBar::cleanupTestCase()
{
    // Removes the lambda, which captures this, before the test object goes away.
    tw::setCursorPosSource(nullptr);
}

void TestFunBar::toolButtonPlacements_data()
{
    // place is an ECustomButtonTextPlace stored as int; shown says whether caption and title
    // widget are visible.
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("shown");
    // Where the caption stands from the title widget: 'r' right, 'l' left, 'b' below, 'a' above.
    QTest::addColumn<char>("side");
    QTest::newRow("title left") << int(ECBTP_TITLE_LEFT) << true << 'r';
    QTest::newRow("text left") << int(ECBTP_TEXT_LEFT) << true << 'l';
    QTest::newRow("text top") << int(ECBTP_TEXT_TOP) << true << 'a';
    QTest::newRow("title top") << int(ECBTP_TITLE_TOP) << true << 'b';
    // ECBTP_NONE hides both caption and title widget, so no side is checked.
    QTest::newRow("none") << int(ECBTP_NONE) << false << ' ';
}

void TestFunBar::toolButtonPlacements()
{
    QFETCH(int, place);
    QFETCH(bool, shown);
    QFETCH(char, side);

    QWidget host;
    QWidget *pTitle = fixedBox(30, 30);
    KCustomToolBtn button(&host, QStringLiteral("作业"), pTitle, ECustomButtonTextPlace(place));
    button.setFixedSize(200, 120);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // The button draws only its icon; its text appears through the word-wrapping caption label.
    QCOMPARE(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The title widget is reparented into the button.
    QCOMPARE(pTitle->parentWidget(), &button);
    QLabel *pCaption = captionOf(button);
    QVERIFY(pCaption);
    QVERIFY(pCaption->wordWrap());
    QCOMPARE(pCaption->isVisible(), shown);
    QCOMPARE(pTitle->isVisible(), shown);
    if (!shown)
        return;

    const QRect title = pTitle->geometry();
    const QRect caption = pCaption->geometry();
    switch (side) {
    case 'r':
        // Spacing getRatioV2() x 8 after the left margin R(16).
        QCOMPARE(title.left(), 16);
        // At design scale 1 this spacing is 8 pixels.
        QCOMPARE(caption.left() - title.right() - 1, int(Screenmetrics::getRatioV2() * 8));
        break;
    case 'l':
        QCOMPARE(title.left() - caption.right() - 1, 5);
        break;
    case 'a':
        QCOMPARE(title.top() - caption.bottom() - 1, 3);
        break;
    case 'b':
        // Below the title only the order is checked, not the gap.
        QVERIFY(caption.top() > title.bottom());
        break;
    }
}

void TestFunBar::toolButtonHeightAndColour()
{
    QWidget host;
    // The empty sheet on the host keeps the palette check below from being overruled by a style
    // sheet.
    host.setStyleSheet(QString());
    KCustomToolBtn withTitle(&host, QStringLiteral("语文"), fixedBox(40, 40), ECBTP_TITLE_TOP);
    withTitle.setFixedSize(120, 120);
    captionOf(withTitle)->setFixedHeight(20);
    KCustomToolBtn withoutTitle(&host, QStringLiteral("数学"), nullptr, ECBTP_TITLE_TOP);
    KCustomToolBtn otherPlace(&host, QStringLiteral("外语"), fixedBox(40, 40), ECBTP_TEXT_TOP);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Only title-top with a title widget gives a non-zero height, here 75 with a 40-pixel title
    // and a 20-pixel caption; without a title widget, or with another placement, it is 0.
    QCOMPARE(withTitle.getHight(), 75);
    QCOMPARE(withoutTitle.getHight(), 0);
    QCOMPARE(otherPlace.getHight(), 0);

    // The colour goes into the caption's palette, not into a style sheet on the button.
    withTitle.setFontColor(QStringLiteral("white"));
    QLabel *pCaption = captionOf(withTitle);
    pCaption->ensurePolished();
    QCOMPARE(pCaption->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(withTitle.styleSheet().isEmpty());

    // setText changes both Text() and the caption, so captionOf still finds the label.
    withTitle.setText(QStringLiteral("英语"));
    QCOMPARE(withTitle.Text(), QStringLiteral("英语"));
    QCOMPARE(pCaption->text(), QStringLiteral("英语"));

    // The caption goes at once with its button.
    QPointer<QLabel> pGone = pCaption;
    {
        // A parentless button in its own scope; the QPointer shows that its caption is deleted
        // with it at once, without waiting for the event loop.
        KCustomToolBtn temporary(nullptr, QStringLiteral("x"), nullptr, ECBTP_TITLE_LEFT);
        pGone = captionOf(temporary);
        QVERIFY(pGone);
    }
    QVERIFY(!pGone);
}

void TestFunBar::toolButtonNewTitleWidget()
{
    QWidget host;
    QWidget *pOld = fixedBox(20, 20);
    KCustomToolBtn button(&host, QStringLiteral("作业"), pOld, ECBTP_TITLE_LEFT);
    button.setFixedSize(200, 60);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));

    QWidget *pNew = fixedBox(36, 36);
    // Swapping the title widget shows the new one at the left margin 16 and hides the old one; the
    // caption stays to its right.
    button.setTitleWidget(pNew);
    QCOMPARE(button.getTitleWidget(), pNew);
    // The TW_TRY macros wait up to 5000 ms for the new layout to settle.
    TW_TRY_VERIFY(pNew->isVisible(), 5000);
    QVERIFY(!pOld->isVisible());
    TW_TRY_COMPARE(pNew->geometry().left(), 16, 5000);
    QVERIFY(captionOf(button)->geometry().left() > pNew->geometry().right());

    // Another arrangement only remembers the widget.
    KCustomToolBtn column(&host, QStringLiteral("x"), nullptr, ECBTP_TEXT_TOP);
    // In the text-top arrangement the new widget is only stored, not placed.
    QWidget *pRemembered = fixedBox(10, 10);
    column.setTitleWidget(pRemembered);
    QCOMPARE(column.getTitleWidget(), pRemembered);
    // The getter returns null once the widget is deleted, so the button follows the widget's
    // lifetime.
    delete pRemembered;
    QVERIFY(!column.getTitleWidget());
}

void TestFunBar::barLayouts_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("align");
    // Every alignment from FSBA_LEFT up to one past FSBA_BOTTOM, in a row and in a column; the
    // value past the end checks the fallback.
    for (int nDirection : {int(FSBD_HORIZONTAL), int(FSBD_VERTICAL)}) {
        const char *pszDirection = nDirection == FSBD_HORIZONTAL ? "row" : "column";
        for (int nAlign = FSBA_LEFT; nAlign <= FSBA_BOTTOM + 1; ++nAlign)
            QTest::addRow("%s, align %d", pszDirection, nAlign) << nDirection << nAlign;
    }
}

void TestFunBar::barLayouts()
{
    QFETCH(int, direction);
    QFETCH(int, align);

    KFunSelectBar bar;
    // Before buildUI the installed row carries top/centre whatever the stored alignment.
    QVERIFY(qobject_cast<QHBoxLayout *>(bar.layout()));
    QCOMPARE(bar.layout()->alignment(), Qt::AlignTop | Qt::AlignHCenter);

    for (int i = 0; i < 3; ++i)
        bar.addButton(QString(), QStringLiteral("按钮%1").arg(i), QString::number(i), QSize(24, 24));
    bar.setDirection(FunSelectBarDirection(direction));
    bar.setAlign(FunSelectBarAlign(align));
    bar.buildUI();
    bar.setFixedSize(900, 500);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));

    const QList<KCustomToolBtn *> buttons = bar.findChildren<KCustomToolBtn *>();
    QCOMPARE(buttons.size(), 3);
    for (int i = 1; i < 3; ++i) {
        const QRect prev = buttons.at(i - 1)->geometry();
        const QRect cur = buttons.at(i)->geometry();
        // Every button is 144x62 and neighbours are 10 pixels apart along the box, whatever the
        // alignment.
        QCOMPARE(cur.size(), QSize(144, 62));
        if (direction == FSBD_HORIZONTAL) {
            QCOMPARE(cur.top(), prev.top());
            QCOMPARE(cur.left(), prev.right() + 1 + 10);
        } else {
            QCOMPARE(cur.left(), prev.left());
            QCOMPARE(cur.top(), prev.bottom() + 1 + 10);
        }
    }
    // buildUI installs a column layout only for the vertical direction.
    QCOMPARE(bool(qobject_cast<QVBoxLayout *>(bar.layout())), direction == FSBD_VERTICAL);
    QCOMPARE(bar.sizePolicy().horizontalPolicy(),
             direction == FSBD_VERTICAL ? QSizePolicy::Fixed : QSizePolicy::Expanding);

    // The closing stretch takes the free room along the box, so the buttons start at the
    // margin there; the alignment places them across the box.
    const QRect group = buttonsRect(buttons);
    // 10 is the bar's margin on each side, as the constructor sets it.
    const QRect area = bar.rect().marginsRemoved(QMargins(10, 10, 10, 10));
    const bool bRow = direction == FSBD_HORIZONTAL;
    QCOMPARE(bRow ? group.left() : group.top(), bRow ? area.left() : area.top());
    // In a row, top and bottom align to that edge and every other value centres vertically; in a
    // column, right aligns right, left and the value past FSBA_BOTTOM align left, and the rest
    // centre horizontally.
    const int nAcross = bRow ? (align == FSBA_TOP ? group.top() - area.top()
                                : align == FSBA_BOTTOM ? area.bottom() - group.bottom()
                                : (group.center().y() - area.center().y()))
                             : (align == FSBA_RIGHT ? area.right() - group.right()
                                : align == FSBA_LEFT || align > FSBA_BOTTOM ? group.left() - area.left()
                                : (group.center().x() - area.center().x()));
    // One pixel of slack allows for centring an odd difference.
    QVERIFY2(qAbs(nAcross) <= 1, qPrintable(QStringLiteral("off by %1").arg(nAcross)));
}

void TestFunBar::barRebuildKeepsOneSetOfItems()
{
    KFunSelectBar bar;
    bar.addButton(QString(), QStringLiteral("一"), QStringLiteral("1"), QSize(24, 24));
    bar.addButton(QString(), QStringLiteral("二"), QStringLiteral("2"), QSize(24, 24));
    // A stretch with factor 3 is stored at position 1.
    bar.insertStretch(1, 3);
    // These margins go to the row only.
    bar.setMargin(4, 5, 6, 7);
    bar.buildUI();
    // Building twice must not add the items a second time.
    bar.buildUI();
    // Two buttons, the stored stretch and the closing one: nothing doubled by the second build.
    QCOMPARE(bar.layout()->count(), 4);

    // The column takes over; it kept the margins of the constructor.
    bar.setDirection(FSBD_VERTICAL);
    bar.buildUI();
    QBoxLayout *pColumn = qobject_cast<QVBoxLayout *>(bar.layout());
    QVERIFY(pColumn);
    QCOMPARE(pColumn->count(), 4);
    // The column keeps 10 on each side, not the margins set for the row.
    QCOMPARE(pColumn->contentsMargins(), QMargins(10, 10, 10, 10));
    bar.addButton(QString(), QStringLiteral("三"), QStringLiteral("3"), QSize(24, 24));
    bar.buildUI();
    // Rebuilding picks up the third button: three buttons plus the two stretches.
    QCOMPARE(pColumn->count(), 5);

    // Back to the row, the same box as before with its own margins.
    bar.setDirection(FSBD_HORIZONTAL);
    bar.buildUI();
    QVERIFY(qobject_cast<QHBoxLayout *>(bar.layout()));
    QCOMPARE(bar.layout()->contentsMargins(), QMargins(4, 5, 6, 7));
    QCOMPARE(bar.layout()->count(), 5);
    // The items moved back into the row, leaving the column empty.
    QCOMPARE(pColumn->count(), 0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    for (KCustomToolBtn *pButton : bar.findChildren<KCustomToolBtn *>()) {
        // After all the rebuilding every button is still a direct child of the bar and visible.
        QCOMPARE(pButton->parentWidget(), &bar);
        QVERIFY(pButton->isVisible());
    }
    QVERIFY_REPAINTED(&bar);
}

void TestFunBar::barStretches_data()
{
    // Each call is an (index, stretch) pair passed to insertStretch in order.
    QTest::addColumn<StretchCalls>("calls");
    // Expected stretch factors along the box, buttons as 0.
    QTest::addColumn<QList<int>>("factors");
    // The index counts positions in the built box, so a stretch at 1 sits after button 0; the same
    // index twice keeps only the later factor: button, 5, button, button, closing stretch.
    QTest::newRow("second call wins") << StretchCalls{{1, 2}, {1, 5}} << QList<int>{0, 5, 0, 0, 0};
    // Index 0 comes before the first button and index 2 right after it: stretch 1, button, stretch
    // 4, two buttons, closing stretch.
    QTest::newRow("two indexes") << StretchCalls{{0, 1}, {2, 4}} << QList<int>{1, 0, 4, 0, 0, 0};
    // An index past the last button, or a negative one, puts the stretch after all buttons, just
    // before the closing stretch.
    QTest::newRow("past the end goes last") << StretchCalls{{99, 3}} << QList<int>{0, 0, 0, 3, 0};
    QTest::newRow("negative goes last") << StretchCalls{{-1, 2}} << QList<int>{0, 0, 0, 2, 0};
}

void TestFunBar::barStretches()
{
    QFETCH(StretchCalls, calls);
    QFETCH(QList<int>, factors);

    KFunSelectBar bar;
    for (int i = 0; i < 3; ++i)
        bar.addButton(QString(), QString::number(i), QString::number(i), QSize(24, 24));
    for (const auto &call : calls)
        bar.insertStretch(call.first, call.second);
    bar.buildUI();
    auto *pBox = qobject_cast<QBoxLayout *>(bar.layout());
    QCOMPARE(pBox->count(), factors.size());
    for (int i = 0; i < factors.size(); ++i) {
        const bool bSpacer = pBox->itemAt(i)->spacerItem() != nullptr;
        // Each non-zero factor and the final closing stretch are spacer items; the closing one has
        // factor 0.
        QCOMPARE(bSpacer, factors.at(i) != 0 || i == factors.size() - 1);
        QCOMPARE(pBox->stretch(i), factors.at(i));
    }
}

void TestFunBar::barChecking_data()
{
    QTest::addColumn<QString>("call");        // "i:<n>" by index, "d:<data>" by data
    QTest::addColumn<bool>("result");         // of the data variant
    QTest::addColumn<int>("checked");         // index of the checked button, -1 none
    QTest::newRow("index 0") << "i:0" << true << 0;
    QTest::newRow("last index") << "i:2" << true << 2;
    // An index out of range in either direction checks no button.
    QTest::newRow("index past the end") << "i:5" << true << -1;
    QTest::newRow("negative index") << "i:-1" << true << -1;
    QTest::newRow("data") << "d:b" << true << 1;
    // Data "a" belongs to buttons 0 and 4; only the first is checked.
    QTest::newRow("repeated data takes the first") << "d:a" << true << 0;
    QTest::newRow("unknown data") << "d:zz" << false << -1;
    // A button disabled through setEnabled cannot be checked by data, and the call returns false.
    QTest::newRow("Qt-disabled button") << "d:c" << false << -1;
    // A button switched off with setButtonEnable is still checked, and the call returns true.
    QTest::newRow("switched-off button") << "d:off" << true << 3;
}

void TestFunBar::barChecking()
{
    QFETCH(QString, call);
    QFETCH(bool, result);
    QFETCH(int, checked);

    KFunSelectBar bar;
    for (const char *data : {"a", "b", "c", "off", "a"})
        bar.addButton(QString(), QString::fromLatin1(data), QString::fromLatin1(data), QSize(24, 24));
    bar.buildUI();
    QList<KCustomToolBtn *> buttons = bar.findChildren<KCustomToolBtn *>();
    // Button 2 ("c") is disabled through Qt while "off" is switched off through the bar; the rows
    // below show the two states behave differently.
    buttons.at(2)->setEnabled(false);
    bar.setButtonEnable(QStringLiteral("off"), false);
    // The signal is given as a string because sigBtnClicked is overloaded.
    QSignalSpy clickedIndex(&bar, SIGNAL(sigBtnClicked(int)));

    if (call.startsWith(QLatin1String("i:")))
        bar.setBtnChecked(call.mid(2).toInt());
    else
        QCOMPARE(bar.setBtnChecked(call.mid(2)), result);
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons.at(i)->isChecked(), i == checked);
    // None of these checking calls emits the index click signal.
    QCOMPARE(clickedIndex.size(), 0);

    // The look-ups by data.
    QVERIFY(bar.isButtonEnabled(QStringLiteral("a")));
    QVERIFY(!bar.isButtonEnabled(QStringLiteral("c")));
    // A switched-off button still counts as enabled; only the Qt-disabled one and unknown data
    // count as not.
    QVERIFY(bar.isButtonEnabled(QStringLiteral("off")));
    QVERIFY(!bar.isButtonEnabled(QStringLiteral("zz")));
}

void TestFunBar::barClickReportsIndexThenData()
{
    KFunSelectBar bar;
    for (const char *data : {"chinese", "maths", "language"})
        bar.addButton(QString(), QString::fromLatin1(data), QString::fromLatin1(data), QSize(24, 24));
    bar.buildUI();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));

    QStringList events;
    // The overloads are picked with qOverload, and both lambdas log to one list so their order can
    // be compared.
    connect(&bar, qOverload<int>(&KFunSelectBar::sigBtnClicked), this,
            [&events](int nIndex) { events << QStringLiteral("index %1").arg(nIndex); });
    connect(&bar, qOverload<const QString &>(&KFunSelectBar::sigBtnClicked), this,
            [&events](const QString &strData) { events << QStringLiteral("data %1").arg(strData); });
    const QList<KCustomToolBtn *> buttons = bar.findChildren<KCustomToolBtn *>();
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    // One click gives the index signal first, then the data signal.
    QCOMPARE(events, QStringList({QStringLiteral("index 2"), QStringLiteral("data language")}));
    QVERIFY(buttons.at(2)->isChecked());

    // Exclusive: the next click moves the check.
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QVERIFY(buttons.at(0)->isChecked());
    QVERIFY(!buttons.at(2)->isChecked());
}

void TestFunBar::barSwitchedOffButton()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The icon lies in a temporary folder next to a second picture with a _DISABLE suffix; red and
    // blue tell them apart.
    const QString strIcon = dir.filePath(QStringLiteral("icons/x.png"));
    writePicture(strIcon, Qt::red);
    writePicture(dir.filePath(QStringLiteral("icons/x_DISABLE.png")), Qt::blue);

    KFunSelectBar bar;
    bar.addButton(strIcon, QStringLiteral("语文"), QStringLiteral("x"), QSize(24, 24));
    bar.addButton(strIcon, QStringLiteral("数学"), QStringLiteral("y"), QSize(24, 24));
    bar.buildUI();
    bar.setFixedSize(600, 100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    KCustomToolBtn *pButton = bar.findChildren<KCustomToolBtn *>().first();
    auto *pIcon = qobject_cast<QLabel *>(pButton->getTitleWidget());
    QVERIFY(pIcon);
    QCOMPARE(labelCentre(pIcon), QColor(Qt::red));

    // Switching off swaps the label's picture for the blue _DISABLE file.
    bar.setButtonEnable(QStringLiteral("x"), false);
    QCOMPARE(labelCentre(pIcon), QColor(Qt::blue));
    QVERIFY_REPAINTED(&bar);
    // The button still counts as enabled after being switched off.
    QVERIFY(bar.isButtonEnabled(QStringLiteral("x")));

    // A click passes through the switched-off button to the bar: no click, a drag instead.
    QSignalSpy clicked(&bar, SIGNAL(sigBtnClicked(QString)));
    QSignalSpy moved(&bar, &KFunSelectBar::sigMoveDistance);
    const QPoint ptOnButton = pButton->geometry().center();
    // The seam is set before each event, because the bar takes the move from it.
    m_ptCursor = bar.mapToGlobal(ptOnButton);
    windowMouse(bar, QEvent::MouseButtonPress, ptOnButton);
    m_ptCursor += QPoint(4, 1);
    windowMouse(bar, QEvent::MouseMove, ptOnButton + QPoint(4, 1));
    windowMouse(bar, QEvent::MouseButtonRelease, ptOnButton + QPoint(4, 1));
    QCOMPARE(clicked.size(), 0);
    // One move of (4, 1) gives one sigMoveDistance carrying exactly that step.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0), QVariantList({4, 1}));

    // Switched on again: its own picture and clicks.
    bar.setButtonEnable(QStringLiteral("x"), true);
    QCOMPARE(labelCentre(pIcon), QColor(Qt::red));
    // Press and release sit at the same point, so the seam needs no update for this click.
    windowMouse(bar, QEvent::MouseButtonPress, ptOnButton);
    windowMouse(bar, QEvent::MouseButtonRelease, ptOnButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("x"));
}

void TestFunBar::barDragReportsSteps_data()
{
    QTest::addColumn<QList<QPoint>>("steps");
    // Each entry is one cursor move after the press; the rows differ in count and direction.
    QTest::newRow("one move") << QList<QPoint>{{5, -3}};
    QTest::newRow("three moves") << QList<QPoint>{{2, 0}, {0, -4}, {3, 1}};
    QTest::newRow("there and back") << QList<QPoint>{{9, -9}, {-4, 6}};
}

void TestFunBar::barDragReportsSteps()
{
    QFETCH(QList<QPoint>, steps);

    KFunSelectBar bar;
    bar.addButton(QString(), QStringLiteral("语文"), QStringLiteral("x"), QSize(24, 24));
    bar.buildUI();
    bar.setFixedSize(600, 100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QSignalSpy moved(&bar, &KFunSelectBar::sigMoveDistance);

    // A move without a press reports nothing.
    const QPoint ptBackground(580, 50);
    // (580, 50) lies right of the only button, which spans x 10 to 153 (margin 10, width 144), so
    // the press hits the bar's background.
    m_ptCursor = bar.mapToGlobal(ptBackground);
    windowMouse(bar, QEvent::MouseMove, ptBackground);
    QCOMPARE(moved.size(), 0);

    windowMouse(bar, QEvent::MouseButtonPress, ptBackground);
    QPoint ptLocal = ptBackground;
    for (const QPoint &step : steps) {
        // The bar reads the system cursor, not the event; the event may lag behind.
        m_ptCursor += step;
        ptLocal += step;
        windowMouse(bar, QEvent::MouseMove, ptLocal);
    }
    windowMouse(bar, QEvent::MouseButtonRelease, ptLocal);
    // Each move gives one signal, and the reported steps add up to the pointer's total travel.
    QCOMPARE(moved.size(), steps.size());
    QPoint total;
    QPoint expected;
    for (int i = 0; i < steps.size(); ++i) {
        total += QPoint(moved.at(i).at(0).toInt(), moved.at(i).at(1).toInt());
        expected += steps.at(i);
    }
    QCOMPARE(total, expected);

    // Released: further moves report nothing.
    m_ptCursor += QPoint(7, 7);
    // After the release a move reports no further distance.
    windowMouse(bar, QEvent::MouseMove, ptLocal + QPoint(7, 7));
    QCOMPARE(moved.size(), steps.size());
}

void TestFunBar::barFreesItsButtons()
{
    // Guarded pointers turn null once the buttons are destroyed.
    QList<QPointer<KCustomToolBtn>> buttons;
    {
        KFunSelectBar bar;
        bar.addButton(QString(), QStringLiteral("一"), QStringLiteral("1"), QSize(24, 24));
        bar.addButton(QString(), QStringLiteral("二"), QStringLiteral("2"), QSize(24, 24));
        bar.buildUI();
        // The buttons move into the column before the bar is destroyed.
        bar.setDirection(FSBD_VERTICAL);
        bar.buildUI();
        for (KCustomToolBtn *pButton : bar.findChildren<KCustomToolBtn *>())
            buttons << pButton;
    }
    QCOMPARE(buttons.size(), 2);
    // Deferred deletions are flushed, so buttons freed through deleteLater also count as gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &pButton : buttons)
        QVERIFY(!pButton);
}

void TestFunBar::stackSides_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<char>("side"); // where the bar stands from the stack
    QTest::newRow("left") << int(SWTP_LEFT) << 'l';
    QTest::newRow("top") << int(SWTP_TOP) << 't';
    QTest::newRow("right") << int(SWTP_RIGHT) << 'r';
    QTest::newRow("bottom") << int(SWTP_BOTTOM) << 'b';
    // The out-of-range value 7 falls back to top.
    QTest::newRow("out of range is top") << 7 << 't';
}

void TestFunBar::stackSides()
{
    QFETCH(int, position);
    QFETCH(char, side);

    KStackWidget widget;
    QList<QLabel *> pages;
    for (int i = 0; i < 3; ++i) {
        pages << new QLabel(QStringLiteral("页%1").arg(i));
        widget.addWidget(QString(), QStringLiteral("第%1页").arg(i), QStringLiteral("p%1").arg(i), pages.last(), QSize(24, 24));
    }
    widget.setDirection(StackWidgetTitlePositon(position));
    widget.buildUI();
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, tw::testkit::scaledMs(5000)));

    auto *pBar = widget.findChild<KFunSelectBar *>();
    auto *pStack = widget.findChild<QStackedWidget *>();
    QVERIFY(pBar && pStack);
    const QList<KCustomToolBtn *> buttons = pBar->findChildren<KCustomToolBtn *>();
    QCOMPARE(buttons.size(), 3);
    // After buildUI the first button is checked and page 0 is shown.
    QVERIFY(buttons.at(0)->isChecked());
    QCOMPARE(pStack->currentIndex(), 0);
    QVERIFY(pages.at(0)->isVisible());

    const QRect bar = pBar->geometry();
    const QRect stack = pStack->geometry();
    const bool bColumn = side == 'l' || side == 'r';
    switch (side) {
    case 'l': QVERIFY(bar.right() < stack.left()); break;
    case 'r': QVERIFY(bar.left() > stack.right()); break;
    case 't': QVERIFY(bar.bottom() < stack.top()); break;
    case 'b': QVERIFY(bar.top() > stack.bottom()); break;
    }
    // The stack gets at least 900x600.
    QVERIFY(stack.width() >= 900 && stack.height() >= 600);
    // Every button lies inside the bar, in a column or a row.
    for (int i = 0; i < buttons.size(); ++i) {
        QVERIFY(pBar->rect().contains(buttons.at(i)->geometry()));
        if (i > 0) {
            if (bColumn)
                QVERIFY(buttons.at(i)->y() > buttons.at(i - 1)->y());
            else
                QVERIFY(buttons.at(i)->x() > buttons.at(i - 1)->x());
        }
    }

    QSignalSpy changed(&widget, &KStackWidget::sigCurrentChanged);
    // Clicking 1 twice changes the page only once, so four clicks give three signals, the first
    // carrying index 2.
    for (int i : {2, 1, 1, 0}) {
        QTest::mouseClick(buttons.at(i), Qt::LeftButton);
        QCOMPARE(pStack->currentIndex(), i);
        TW_TRY_VERIFY(pages.at(i)->isVisible(), 5000);
        QVERIFY(buttons.at(i)->isChecked());
    }
    QVERIFY_REPAINTED(&widget);
    // Only clicks that showed another page are reported.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
}

void TestFunBar::stackButtonWithoutPage()
{
    KStackWidget widget;
    widget.addWidget(QString(), QStringLiteral("一"), QStringLiteral("1"), new QLabel, QSize(24, 24));
    widget.addWidget(QString(), QStringLiteral("二"), QStringLiteral("2"), new QLabel, QSize(24, 24));
    auto *pBar = widget.findChild<KFunSelectBar *>();
    // A button added straight on the bar has no page of its own.
    pBar->addButton(QString(), QStringLiteral("多余"), QStringLiteral("extra"), QSize(24, 24));
    widget.buildUI();
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, tw::testkit::scaledMs(5000)));

    auto *pStack = widget.findChild<QStackedWidget *>();
    QSignalSpy changed(&widget, &KStackWidget::sigCurrentChanged);
    QTest::mouseClick(pBar->findChildren<KCustomToolBtn *>().at(1), Qt::LeftButton);
    QCOMPARE(pStack->currentIndex(), 1);
    // Clicking it leaves page 1 shown and emits no change.
    QTest::mouseClick(pBar->findChildren<KCustomToolBtn *>().at(2), Qt::LeftButton);
    QCOMPARE(pStack->currentIndex(), 1);
    QCOMPARE(changed.size(), 1);
}

QTEST_MAIN(TestFunBar)
#include "tst_widgetry_funbar.moc"
