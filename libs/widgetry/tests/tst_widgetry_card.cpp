// The card on a background: which items exist and where for each combination of its optional
// parts, repeated builds, alignment, sizes, colours and the button, on the 1920x1080 virtual
// display (design scale 1).
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "WidgetryTestPictures.h"

#include <testkit/RepaintCheck.h>
#include <widgetry/KVerticalListWithBackGroundWidget.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// Powers of two, so any combination of parts is a distinct int, and a data row is the OR of the
// parts it wants.
enum EPart { Icon = 1, Title = 2, Des = 4, Button = 8, Warning = 16 };

// The object names the card gives its items. Every lookup goes by these names, so a renamed item
// makes part() return null.
const QString kIconName = QStringLiteral("QLabel_KVLW_icon");
const QString kTitleName = QStringLiteral("QLabel_KVLW_Title");
const QString kDesName = QStringLiteral("QLabel_KVLW_Des");
const QString kButtonName = QStringLiteral("QPushButton_KVLW_btn");
const QString kWarningName = QStringLiteral("QLabel_KVLW_Warning");

// Members are initialised in declaration order, so dir exists before the two saves write into it.
// The icon is 64x32 red and the background 50x50 blue.
struct Pictures
{
    QTemporaryDir dir;
    QString strIcon = save(QStringLiteral("icon.png"), QSize(64, 32), QColor(200, 30, 30));
    QString strBackground = save(QStringLiteral("bg.png"), QSize(50, 50), QColor(30, 30, 200));

    QString save(const QString &strName, QSize size, const QColor &colour)
    {
        return saveFlatPicture(dir, strName, size, colour);
    }
};

// A part that is left out is set to an empty string, not skipped, so a second call with fewer
// parts hands the card empty texts for the rest. The icon size is always 48x48.
void setParts(KVerticalListWithBackGroundWidget &card, int nParts, const Pictures &pictures)
{
    card.setIconPath(nParts & Icon ? pictures.strIcon : QString());
    card.setIconSize(QSize(48, 48));
    card.setTitle(nParts & Title ? QStringLiteral("标题") : QString());
    card.setDes(nParts & Des ? QStringLiteral("说明文字") : QString());
    card.setButtonTitle(nParts & Button ? QStringLiteral("确定") : QString());
    card.setWarning(nParts & Warning ? QStringLiteral("提示") : QString());
}

// Returns null when the card has no item with that name. layoutForCombinations uses this to check
// that left-out parts were never created.
QWidget *part(KVerticalListWithBackGroundWidget &card, const QString &strName)
{
    return card.findChild<QWidget *>(strName);
}

} // namespace

class TstWidgetryCard : public QObject
{
    Q_OBJECT

private slots:
    void layoutForCombinations_data();
    void layoutForCombinations();
    void laterBuildAddsAfterStretch();
    void emptiedTextsHideOnlyDescriptionAndButton();
    void leftAlignment();
    void buttonSize_data();
    void buttonSize();
    void buttonEnableAndClick();
    void colours();
    void backgroundPicture();
};

void TstWidgetryCard::layoutForCombinations_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("every part") << (Icon | Title | Des | Button | Warning);
    // With no parts the loop below expects no items at all.
    QTest::newRow("none") << 0;
    QTest::newRow("title") << int(Title);
    QTest::newRow("icon, button") << (Icon | Button);
    QTest::newRow("description, warning") << (Des | Warning);
    QTest::newRow("title, description, button") << (Title | Des | Button);
    QTest::newRow("icon, title, warning") << (Icon | Title | Warning);
    QTest::newRow("button") << int(Button);
}

void TstWidgetryCard::layoutForCombinations()
{
    QFETCH(int, parts);

    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    // setListSize fixes the card's size, which is checked to be 400 x 500 after showing.
    card.setListSize(QSize(400, 500));
    setParts(card, parts, pictures);
    card.buildUI();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));
    QCOMPARE(card.size(), QSize(400, 500));

    // Top to bottom, each after its spacer: icon 25, the others 24.
    const QList<QPair<EPart, QString>> order = {
        {Icon, kIconName}, {Title, kTitleName}, {Des, kDesName}, {Button, kButtonName}, {Warning, kWarningName}};
    // nBottom is one past the bottom edge of the last present part. For example, a title at y 24
    // that is 20 high ends at 43, so the next part must start at 44 + 24 = 68.
    int nBottom = 0;
    for (const auto &entry : order) {
        QWidget *pPart = part(card, entry.second);
        if (!(parts & entry.first)) {
            // On a first build, parts without content are not created at all, not merely hidden.
            QVERIFY2(!pPart, qPrintable(entry.second));
            continue;
        }
        QVERIFY2(pPart && pPart->isVisible(), qPrintable(entry.second));
        const int nSpacer = entry.first == Icon ? 25 : 24;
        QCOMPARE(pPart->y(), nBottom + nSpacer);
        nBottom = pPart->geometry().bottom() + 1;
    }
    if (parts & Icon) {
        auto *pIcon = static_cast<QLabel *>(part(card, kIconName));
        // 64x32 into 48x48, keeping the shape.
        QCOMPARE(pIcon->pixmap(Qt::ReturnByValue).size(), QSize(48, 24));
    }
    if (parts & Button) {
        // The button keeps its own size, centred.
        QWidget *pButton = part(card, kButtonName);
        QCOMPARE(pButton->size(), QSize(216, 48));
        // The button is centred: (400 - 216) / 2 = 92.
        QCOMPARE(pButton->x(), (400 - 216) / 2);
    }
}

void TstWidgetryCard::laterBuildAddsAfterStretch()
{
    Pictures pictures;
    KVerticalListWithBackGroundWidget once;
    once.setListSize(QSize(400, 500));
    setParts(once, Title | Warning, pictures);
    once.buildUI();

    KVerticalListWithBackGroundWidget twice;
    twice.setListSize(QSize(400, 500));
    setParts(twice, Title, pictures);
    twice.buildUI();
    setParts(twice, Title | Warning, pictures);
    twice.buildUI();

    once.show();
    twice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&once, tw::testkit::scaledMs(5000)));
    QVERIFY(QTest::qWaitForWindowExposed(&twice, tw::testkit::scaledMs(5000)));
    // The title lands in the same place whether the card was built once or twice.
    QCOMPARE(part(twice, kTitleName)->geometry(), part(once, kTitleName)->geometry());
    // Built at once, the warning follows the title; added later it comes after the first
    // build's stretch, which shares the free space with the second one.
    const int nTight = part(once, kWarningName)->y();
    // In a single build the warning follows the title directly, 24 px below the title's bottom
    // edge.
    QCOMPARE(nTight, part(once, kTitleName)->geometry().bottom() + 1 + 24);
    QVERIFY2(part(twice, kWarningName)->y() > nTight + 100, "the warning was not placed after the first stretch");
    QVERIFY_REPAINTED(&twice);
}

void TstWidgetryCard::emptiedTextsHideOnlyDescriptionAndButton()
{
    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    card.setListSize(QSize(400, 500));
    setParts(card, Icon | Title | Des | Button | Warning, pictures);
    card.buildUI();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));

    setParts(card, 0, pictures);
    card.buildUI();
    // A rebuild with every text empty hides only the description and the button. The icon and
    // warning stay visible, and the title keeps its earlier text.
    QVERIFY(!part(card, kDesName)->isVisible());
    QVERIFY(!part(card, kButtonName)->isVisible());
    QVERIFY(part(card, kIconName)->isVisible());
    QVERIFY(part(card, kWarningName)->isVisible());
    QCOMPARE(static_cast<QLabel *>(part(card, kTitleName))->text(), QStringLiteral("标题"));
    QVERIFY_REPAINTED(&card);

    // They come back with texts, without a second button.
    setParts(card, Des | Button, pictures);
    card.buildUI();
    QVERIFY(part(card, kDesName)->isVisible());
    QVERIFY(part(card, kButtonName)->isVisible());
    // Showing the button again reuses the existing one, so the card still holds exactly one
    // QPushButton.
    QCOMPARE(card.findChildren<QPushButton *>().size(), 1);
    QVERIFY_REPAINTED(&card);
}

void TstWidgetryCard::leftAlignment()
{
    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    card.setListSize(QSize(400, 500));
    card.setListAlignment(Qt::AlignLeft);
    setParts(card, Title | Des | Button, pictures);
    card.buildUI();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));

    // Left alignment gives the layout a 20 px left margin and none elsewhere.
    QCOMPARE(card.layout()->contentsMargins(), QMargins(20, 0, 0, 0));
    // The description is 400 - 40 = 360 wide and starts at x = 20.
    QCOMPARE(part(card, kDesName)->width(), 400 - 40);
    QCOMPARE(part(card, kDesName)->x(), 20);
    QCOMPARE(part(card, kButtonName)->x(), 20);
    QVERIFY(static_cast<QLabel *>(part(card, kTitleName))->alignment() & Qt::AlignLeft);
}

void TstWidgetryCard::buttonSize_data()
{
    QTest::addColumn<QSize>("requested"); // invalid: not set
    QTest::addColumn<QSize>("shown");
    QTest::newRow("default") << QSize() << QSize(216, 48);
    QTest::newRow("200x40, unscaled") << QSize(200, 40) << QSize(200, 40);
    // A size with a zero side is ignored, and the default 216x48 stays.
    QTest::newRow("empty is ignored") << QSize(0, 40) << QSize(216, 48);
}

void TstWidgetryCard::buttonSize()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, shown);

    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    // An invalid size marks the rows where setButtonSize is not called at all.
    if (requested.isValid())
        card.setButtonSize(requested);
    setParts(card, Button, pictures);
    card.buildUI();
    QCOMPARE(part(card, kButtonName)->size(), shown);
}

void TstWidgetryCard::buttonEnableAndClick()
{
    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    QSignalSpy clicked(&card, &KVerticalListWithBackGroundWidget::sigBtnClicked);

    // No button yet: nothing happens.
    card.setButtonEnable(false);
    // With no button built yet, setButtonEnable creates nothing.
    QVERIFY(card.findChildren<QPushButton *>().isEmpty());

    card.setListSize(QSize(400, 300));
    setParts(card, Button, pictures);
    card.buildUI();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));
    auto *pButton = static_cast<QPushButton *>(part(card, kButtonName));
    // The button takes no focus and carries a drop shadow in the enabled green with a blur radius
    // of 20.
    QCOMPARE(pButton->focusPolicy(), Qt::NoFocus);
    auto *pShadow = qobject_cast<QGraphicsDropShadowEffect *>(pButton->graphicsEffect());
    QVERIFY(pShadow);
    QCOMPARE(pShadow->color(), QColor(54, 198, 129));
    QCOMPARE(pShadow->blurRadius(), 20.0);

    card.setButtonEnable(false);
    QVERIFY(!pButton->isEnabled());
    // Disabling also turns the shadow grey, and a click on the disabled button emits nothing.
    QCOMPARE(pShadow->color(), QColor(204, 204, 204));
    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY_REPAINTED(&card);

    card.setButtonEnable(true);
    QCOMPARE(pShadow->color(), QColor(54, 198, 129));
    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY_REPAINTED(&card);

    // A rebuild connects nothing twice.
    card.buildUI();
    QTest::mouseClick(static_cast<QPushButton *>(part(card, kButtonName)), Qt::LeftButton);
    // The count rises from 1 to 2, one per click, so the rebuild left a single connection.
    QCOMPARE(clicked.count(), 2);
}

void TstWidgetryCard::colours()
{
    Pictures pictures;
    KVerticalListWithBackGroundWidget card;
    card.setTitleColor(QStringLiteral("#ff0000"));
    card.setDesColor(QStringLiteral("#00ff00"));
    card.setListBackGroundColor(QColor(10, 20, 30));
    card.setButtonShadowColor(QColor(40, 50, 60));
    card.setButtonShadowColor(QColor()); // invalid: ignored
    card.setListSize(QSize(400, 400));
    setParts(card, Title | Des | Button, pictures);
    card.buildUI();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));

    // The sheets were composed before the colours came.
    for (const QString &strName : {kTitleName, kDesName}) {
        const QString strSheet = part(card, strName)->styleSheet();
        QVERIFY2(strSheet.startsWith(QStringLiteral("QLabel#%1{color:#333333;").arg(strName)), qPrintable(strSheet));
    }
    // Both colour setters write the list's background; the button's shadow keeps its colour.
    QCOMPARE(card.palette().color(QPalette::Window), QColor(40, 50, 60));
    // The palette colour is never filled in, because autoFillBackground stays off.
    QVERIFY(!card.autoFillBackground());
    auto *pShadow = qobject_cast<QGraphicsDropShadowEffect *>(part(card, kButtonName)->graphicsEffect());
    QCOMPARE(pShadow->color(), QColor(54, 198, 129));

    // A sheet of the caller's replaces the composed one unchanged.
    const QString strOwn = QStringLiteral("QLabel{color:blue;}");
    card.setTitleSytle(strOwn);
    // The caller's sheet takes effect at the next build.
    card.buildUI();
    QCOMPARE(part(card, kTitleName)->styleSheet(), strOwn);
}

void TstWidgetryCard::backgroundPicture()
{
    Pictures pictures;
    QWidget host;
    host.resize(500, 500);
    // The host paints itself white, so any pixel not covered by the card's picture shows white.
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto *pCard = new KVerticalListWithBackGroundWidget(&host);
    pCard->setListSize(QSize(300, 200));
    pCard->setListBackGroundColor(QColor(10, 20, 30));
    // A 250x150 background inside a list of 300x200.
    pCard->setListBackGroundSize(QSize(250, 150));
    setParts(*pCard, Title, pictures);
    pCard->buildUI();
    // A background added by a later build still lies behind the items.
    pCard->setBackGroundImagePath(pictures.strBackground);
    pCard->buildUI();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));

    QWidget *pBackground = nullptr;
    // The background is the direct child that has no object name and fills its background. The
    // loop keeps the last such child it finds.
    for (QWidget *pChild : pCard->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pChild->objectName().isEmpty() && pChild->autoFillBackground())
            pBackground = pChild;
    }
    QVERIFY(pBackground);
    // The background keeps the requested 250x150 and sits on the card's top edge.
    QCOMPARE(pBackground->geometry(), QRect(13, 0, 250, 150));
    // Qt paints later sibling widgets on top, so an earlier index in children() means the
    // background lies behind the title.
    QVERIFY(pCard->children().indexOf(pBackground) < pCard->children().indexOf(part(*pCard, kTitleName)));

    const QImage shot = host.grab().toImage();
    // The card sits at the host's origin, and the background covers x 13 to 262 and y 0 to 149, so
    // (100, 140) falls inside it and (280, 180) falls outside.
    QCOMPARE(shot.pixelColor(100, 140), QColor(30, 30, 200)); // the picture, stretched to 250x150
    // Outside it the card's colour is only in its palette (no fill): the host shows through.
    QCOMPARE(shot.pixelColor(280, 180), QColor(Qt::white));
    QVERIFY_REPAINTED(&host);
}

QTEST_MAIN(TstWidgetryCard)
#include "tst_widgetry_card.moc"
