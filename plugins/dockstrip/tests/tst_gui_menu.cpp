// The more-menu and its icon buttons.
#include "KMenu.h"

#include <QLabel>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>

// Qt Test case for KMenu and its KHblBtnWithIcons buttons. Each private slot runs as one test
// function, and a slot ending in _data supplies the rows for the test slot of the same name.
class TestMenu : public QObject
{
    Q_OBJECT
private slots:
    void itemStylesByPosition_data();
    void itemStylesByPosition();
    void buildsItemsInOrder();
    void clickReportsTheKey();
    void buttonTextSizes();
};

// Builds n items from the four fixed keys, so n must not exceed 4. Each item is a 120x48 button
// with an 18x18 icon whose file path is made from its key, and the text "item i".
static QList<KMenuItem> items(int n)
{
    const QStringList keys{"setting", "update", "guide", "minimize"};
    QList<KMenuItem> out;
    for (int i = 0; i < n; ++i)
        out << KMenuItem(keys[i], QSize(120, 48), QString(TW_BIN_DIR "/resources/images3840_2160/ToolBar/hid_more_%1.png").arg(keys[i]),
                         QSize(18, 18), QString("item %1").arg(i));
    return out;
}

// A single item is both first and last, yet it gets the top style, so the first-item case wins
// over the last-item case.
void TestMenu::itemStylesByPosition_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::newRow("one item: first style") << 1 << 0 << "top";
    QTest::newRow("four: first") << 4 << 0 << "top";
    QTest::newRow("four: second") << 4 << 1 << "middle";
    QTest::newRow("four: third") << 4 << 2 << "middle";
    QTest::newRow("four: last") << 4 << 3 << "bottom";
}

void TestMenu::itemStylesByPosition()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, kind);
    KMenu menu(items(count));
    // items(count) is called again only to read the key, which comes out the same each time;
    // buttons carry their key as object name, so findChild locates the item at index.
    auto *btn = menu.findChild<QPushButton *>(items(count)[index].key());
    QVERIFY(btn);
    const QString style = btn->styleSheet();
    QCOMPARE(style, KMenu::itemStyle(index, count, 1, 4));
    QCOMPARE(style.contains("border-top-right-radius:4px;border-top-left-radius:4px;"), kind == "top");
    QCOMPARE(style.contains("border-bottom-right-radius:4px;border-bottom-left-radius:4px;"), kind == "bottom");
    // Every item except the first drops its top border, so index 1 of 4 has it and index 0 does
    // not.
    QCOMPARE(style.contains("border-top:0px solid gray;"), kind != "top");
    // The runs of blanks are part of the texts.
    if (kind != "middle")
        QVERIFY(style.contains("border-radius:0px;                 border-"));
}

void TestMenu::buildsItemsInOrder()
{
    KMenu menu(items(4));
    QCOMPARE(menu.objectName(), QString("QWidget_Main"));
    QVERIFY(menu.windowFlags() & Qt::Popup);
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    // findChildren returns the buttons in creation order, so index 0 being setting and index 3
    // being minimize proves the items were built in list order.
    const QList<KHblBtnWithIcons *> buttons = menu.findChildren<KHblBtnWithIcons *>();
    QCOMPARE(buttons.size(), 4);
    QCOMPARE(buttons[0]->objectName(), QString("setting"));
    QCOMPARE(buttons[3]->objectName(), QString("minimize"));
    QCOMPARE(buttons[2]->size(), QSize(120, 48));
    auto *icon = buttons[2]->findChild<QLabel *>("QLabel_Image");
    QCOMPARE(icon->size(), QSize(18, 18));
    // The icon file was loaded and scaled to the label size, not left at its own size.
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(18, 18));
    QCOMPARE(buttons[2]->findChild<QLabel *>("QLabel_text")->text(), QString("item 2"));
}

void TestMenu::clickReportsTheKey()
{
    KMenu menu(items(4));
    // 192 is four item heights of 48 stacked.
    menu.setFixedSize(120, 192);
    menu.move(800, 400);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu, tw::testkit::scaledMs(5000)));
    QSignalSpy spy(&menu, &KMenu::sigCellItemClicked);
    // Passing over the items repaints them whole.
    for (QPushButton *b : menu.findChildren<QPushButton *>()) {
        QTest::mouseMove(b);
        QVERIFY_REPAINTED(&menu);
    }
    QTest::mouseClick(menu.findChild<QPushButton *>("guide"), Qt::LeftButton);
    // Exactly one emission, with the clicked item's key as the signal's first argument.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("guide"));
}

void TestMenu::buttonTextSizes()
{
    // The second argument scales the default 16px font: at 1.0 it stays 16px, at 1.5 it becomes
    // 24px (16 × 1.5).
    KHblBtnWithIcons btn(nullptr, 1.0f);
    auto *text = btn.findChild<QLabel *>("QLabel_text");
    QCOMPARE(text->styleSheet(), QString("QLabel#QLabel_text{color:#404040; font-size:16px; font-family:微软雅黑;}"));
    btn.setTextStyle("#404040", 14);
    QCOMPARE(text->styleSheet(), QString("QLabel#QLabel_text{color:#404040; font-size:14px; font-family:微软雅黑;}"));
    // A fractional size is written into the style as it is, giving 13.5px.
    btn.setTextStyle("#123456", 13.5f);
    QVERIFY(text->styleSheet().contains("font-size:13.5px"));
    KHblBtnWithIcons scaled(nullptr, 1.5f);
    QVERIFY(scaled.findChild<QLabel *>("QLabel_text")->styleSheet().contains("font-size:24px"));
    // A missing picture leaves the icon label empty.
    btn.setIconLabelSize(QSize(18, 18));
    // The load fails, and no earlier pixmap is kept.
    btn.setIconImage("/nonexistent.png");
    QVERIFY(btn.findChild<QLabel *>("QLabel_Image")->pixmap(Qt::ReturnByValue).isNull());
}

QTEST_MAIN(TestMenu)
#include "tst_gui_menu.moc"
