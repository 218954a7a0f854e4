// The about-page and title-bar metrics for every screen, and the title bar in its two looks
// (settings window, guidance windows) on the 1920x1080 virtual display.
#include "KAboutData.h"
#include "KTitleBarWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <testkit/Waits.h>

// Qt Test runs these slots in the order they are declared. guidanceSizeOfThisPlugin changes the
// shared KAboutData instance that instanceOnThisScreen and the widget tests read, so it must stay
// last.
class TestAboutTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void titleBarParas_data();
    void titleBarParas();
    void aboutWidgetParas_data();
    void aboutWidgetParas();
    void instanceOnThisScreen();
    void looks_data();
    void looks();
    void closeButtonSendsOneCloseAndKeepsItsPicture();
    void setSizeChangesOnlyTheOuterBar();
    void guidanceSizeOfThisPlugin();
};

void TestAboutTitleBar::titleBarParas_data()
{
    QTest::addColumn<int>("screenW");
    QTest::addColumn<int>("screenH");
    QTest::addColumn<int>("designW");
    QTest::addColumn<int>("designH");
    // width, height, close w, close h, left, right, radius
    QTest::addColumn<QList<int>>("expected");
    // Each value is a design size scaled by the smaller of screenW/1920 and screenH/1080. For
    // 3840x2160 both ratios are 2, so 800x50 becomes 1600x100, the close button 30 becomes 60,
    // margins 12/14 become 24/28 and the radius 4 becomes 8. For 2560x1080 the ratios are 1.33 and
    // 1, so 1 is used.
    QTest::newRow("settings 1920x1080") << 1920 << 1080 << 800 << 50 << QList<int>{800, 50, 30, 30, 12, 14, 4};
    QTest::newRow("settings 3840x2160") << 3840 << 2160 << 800 << 50 << QList<int>{1600, 100, 60, 60, 24, 28, 8};
    QTest::newRow("guidance 1920x1080") << 1920 << 1080 << 1000 << 66 << QList<int>{1000, 66, 30, 30, 12, 14, 4};
    QTest::newRow("guidance 3840x2160") << 3840 << 2160 << 1000 << 66 << QList<int>{2000, 132, 60, 60, 24, 28, 8};
    // The smaller ratio counts: a wide screen of design height keeps the design sizes.
    QTest::newRow("wide 2560x1080") << 2560 << 1080 << 800 << 50 << QList<int>{800, 50, 30, 30, 12, 14, 4};
}

void TestAboutTitleBar::titleBarParas()
{
    QFETCH(int, screenW);
    QFETCH(int, screenH);
    QFETCH(int, designW);
    QFETCH(int, designH);
    QFETCH(QList<int>, expected);
    // The application folder is passed in rather than taken from the running program, so the
    // picture paths can be compared against a fixed "/opt/app" prefix.
    const TitleBarParas t = KAboutData::titleBarParasFor("/opt/app", screenW, screenH, designW, designH);
    QCOMPARE((QList<int>{t.nWidth, t.nHeight, t.nCloseWidth, t.nCloseHeight, t.nLeftMargin, t.nRightMargin, t.nRadius}),
             expected);
    // Every row, the 1920x1080 ones included, expects the close pictures from the images3840_2160
    // set under the lowercase "resources" folder.
    QCOMPARE(t.strClosePath, QString("/opt/app/resources/images3840_2160/KAboutUI/hid_about_close.png"));
    QCOMPARE(t.strClosePressPath, QString("/opt/app/resources/images3840_2160/KAboutUI/hid_about_close_press.png"));
}

void TestAboutTitleBar::aboutWidgetParas_data()
{
    QTest::addColumn<int>("screenW");
    QTest::addColumn<int>("screenH");
    QTest::addColumn<QList<int>>("expected");
    // The list is width, height, button, logo and mark sizes. The 3840x2160 row is exactly twice
    // the 1920x1080 one, e.g. the 752x430 page becomes 1504x860.
    QTest::newRow("1920x1080") << 1920 << 1080 << QList<int>{752, 430, 208, 40, 88, 65, 12, 12};
    QTest::newRow("3840x2160") << 3840 << 2160 << QList<int>{1504, 860, 416, 80, 176, 130, 24, 24};
}

void TestAboutTitleBar::aboutWidgetParas()
{
    QFETCH(int, screenW);
    QFETCH(int, screenH);
    QFETCH(QList<int>, expected);
    const AboutWidgetParas a = KAboutData::aboutWidgetParasFor("/opt/app", screenW, screenH);
    QCOMPARE((QList<int>{a.nWidth, a.nHeight, a.nBtnWidth, a.nBtnHeight, a.nLogoWidth, a.nLogoHeight,
                         a.nMarkWidth, a.nMarkHeight}),
             expected);
    // The about pictures sit under the capitalised "Resources" tree, always the large set.
    QCOMPARE(a.strLogoPath, QString("/opt/app/Resources/images3840_2160/KAboutUI/hid_about_logo.png"));
    QCOMPARE(a.strMarkPath, QString("/opt/app/Resources/images3840_2160/KAboutUI/hid_copyright.png"));
}

void TestAboutTitleBar::instanceOnThisScreen()
{
    KAboutData *d = KAboutData::getInstance();
    // A second call must return the same pointer, so every later call in this program reads one
    // shared instance.
    QCOMPARE(KAboutData::getInstance(), d);
    const TitleBarParas t = d->getTitleBarParas();
    // On the 1920x1080 display the design size passes through unscaled. This also shows that the
    // default is the 800x50 settings size, not the guidance one.
    QCOMPARE(QSize(t.nWidth, t.nHeight), QSize(800, 50));
    QCOMPARE(t.strClosePath, QCoreApplication::applicationDirPath() + "/resources/images3840_2160/KAboutUI/hid_about_close.png");
    QCOMPARE(QSize(d->getAboutWidgetParas().nWidth, d->getAboutWidgetParas().nHeight), QSize(752, 430));
}

void TestAboutTitleBar::looks_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("innerName");
    QTest::addColumn<QString>("innerStyle");
    QTest::addColumn<int>("titleFont");
    // The looks differ in the inner widget's object name, its style sheet (a gradient whose two
    // stops are the same colour, versus a fully transparent background) and the title font size.
    // The style sheets are compared character for character, tab runs included.
    QTest::newRow("settings") << int(KTitleBarWidget::SettingLook) << "QWidget_titebar"
                              << "QWidget#QWidget_titebar{ background:qlineargradient(spread:pad,x1:1,y1:0,x2:0,y2:0,"
                                 "stop:0 #36c681,stop:1 #36c681);\t\t\t\t\t\t\tborder: 0px;color:white;"
                                 "border-top-left-radius:4px;border-top-right-radius:4px}"
                              << 16;
    QTest::newRow("guidance") << int(KTitleBarWidget::GuidanceLook) << "QWidget_m_pwndTitleBar"
                              << "QWidget#QWidget_m_pwndTitleBar{ background-color: rgba(0, 0, 0, 0);"
                                 "\t\t\t\t\t\t\tborder: 0px;color:white;border-top-left-radius:4px;"
                                 "border-top-right-radius:4px}"
                              << 14;
}

void TestAboutTitleBar::looks()
{
    QFETCH(int, look);
    QFETCH(QString, innerName);
    QFETCH(QString, innerStyle);
    QFETCH(int, titleFont);
    // The data column holds the look as an int, so it is cast back to the enum here.
    KTitleBarWidget bar(nullptr, KTitleBarWidget::Look(look));
    bar.show();
    // Sizes and child positions are compared only once the window is exposed and its layout has
    // been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&bar, tw::testkit::scaledMs(5000)));
    QCOMPARE(bar.size(), QSize(800, 50));
    auto *inner = bar.findChild<QWidget *>(innerName);
    QVERIFY(inner);
    QCOMPARE(inner->size(), QSize(800, 50));
    QCOMPARE(inner->styleSheet(), innerStyle);
    auto *title = bar.findChild<QLabel *>("QLabel_title");
    QVERIFY(title);
    // The bar starts with a fixed title whatever the look; setTitle then changes the text of this
    // same label.
    QCOMPARE(title->text(), QString("设置"));
    QCOMPARE(title->styleSheet(),
             QString("QLabel{color:#FFFFFF; font-size:%1px; font-family:微软雅黑;}").arg(titleFont));
    bar.setTitle("新手引导");
    QCOMPARE(title->text(), QString("新手引导"));
    auto *close = bar.findChild<QPushButton *>("QPushButton_close");
    QVERIFY(close);
    // With a left margin of 12 and a spacing of 12, the title starts at x = 24.
    QCOMPARE(close->size(), QSize(30, 30));
    // Title after the left inset plus the same spacing; close button at the right inset.
    QCOMPARE(title->x(), 24);
    // QRect::right() is x + width - 1, so a right edge of 785 puts the 30-pixel button at x = 756,
    // ending at the 14-pixel right margin.
    QCOMPARE(close->geometry().right(), 800 - 14 - 1);
    if (look == KTitleBarWidget::SettingLook) {
        // The settings look centres the row: the button is at (50 - 30) / 2 = 10, and the label's
        // centre may differ from 25 by one pixel of rounding.
        QCOMPARE(close->y(), (50 - 30) / 2);
        QVERIFY(qAbs(title->geometry().center().y() - 25) <= 1);
    } else {
        // The guidance windows' row sits at the top, r(8) down.
        QCOMPARE(close->y(), 8);
        // In the guidance look the button and the title both sit 8 pixels from the top instead of
        // being centred.
        QCOMPARE(title->y(), 8);
    }
}

void TestAboutTitleBar::closeButtonSendsOneCloseAndKeepsItsPicture()
{
    KTitleBarWidget bar;
    // The spy must exist before the click; one click must give exactly one signal.
    QSignalSpy closed(&bar, &KTitleBarWidget::sigClose);
    auto *close = bar.findChild<QPushButton *>("QPushButton_close");
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    const QString pic = KAboutData::getInstance()->getTitleBarParas().strClosePath;
    // All three button states use strClosePath from the shared instance as the border image, so
    // the picture stays the same on hover and on press.
    QCOMPARE(close->styleSheet(),
             QString("QPushButton{border:0px solid gray;color:gray;border-image:url(%1);}"
                     "QPushButton:hover{border:0px solid gray;color:gray;border-image:url(%1);}"
                     "QPushButton:pressed{border:0px solid gray;color:gray;border-image:url(%1);}")
                 .arg(pic));
}

void TestAboutTitleBar::setSizeChangesOnlyTheOuterBar()
{
    KTitleBarWidget bar;
    bar.setSize(600, 40);
    QCOMPARE(bar.size(), QSize(600, 40));
    QCOMPARE(bar.minimumSize(), QSize(600, 40));
    // A default-built bar uses the settings look, since its inner widget is the one named
    // "QWidget_titebar". That inner widget keeps the 800x50 from the metrics while the outer one
    // shrinks.
    QCOMPARE(bar.findChild<QWidget *>("QWidget_titebar")->size(), QSize(800, 50));
}

void TestAboutTitleBar::guidanceSizeOfThisPlugin()
{
    // Changes this program's instance: last test.
    KAboutData::getInstance()->setTitleBarDesignSize(KAboutData::GuidanceTitleBarDesignWidth,
                                                    KAboutData::GuidanceTitleBarDesignHeight);
    // After the design size becomes 1000x66, the bar metrics follow it unscaled on this display.
    // The close button stays 30x30, as in every row of titleBarParas whatever the design size.
    const TitleBarParas t = KAboutData::getInstance()->getTitleBarParas();
    QCOMPARE(QSize(t.nWidth, t.nHeight), QSize(1000, 66));
    QCOMPARE(QSize(t.nCloseWidth, t.nCloseHeight), QSize(30, 30));
    // A guidance bar built after the change takes 1000x66 for both the outer widget and the inner
    // one.
    KTitleBarWidget bar(nullptr, KTitleBarWidget::GuidanceLook);
    QCOMPARE(bar.size(), QSize(1000, 66));
    QCOMPARE(bar.findChild<QWidget *>("QWidget_m_pwndTitleBar")->size(), QSize(1000, 66));
}

// QTEST_MAIN creates a QApplication here because the tests build widgets.
QTEST_MAIN(TestAboutTitleBar)
#include "tst_gui_about_titlebar.moc"
