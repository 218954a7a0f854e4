// Scaling rules of the widget library, as pure functions of the screen size and on the
// 1920x1080 virtual display; the compiled-in picture sets; the soft shadow; font families.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <widgetry/Screenmetrics.h>

using WIDGETRY_NAMESPACE::Screenmetrics;

// Pins the widget library's screen-scaling rules by running Screenmetrics' pure ...For functions
// over a table of screen sizes, then checks that the live-screen getters on the test's display
// equal the 1920x1080 design values. The same path function picks the compiled-in picture folder
// that pictureSets loads from, so if 3840x2160 stops mapping to the large folder, both tests fail.
// The shadow, font-family and log-name tests each build their own state. logNameDefault puts the
// singleton's name back as it found it.
class TestWidgetryMetrics : public QObject
{
    Q_OBJECT
private slots:
    void scalingTable_data();
    void scalingTable();
    void currentScreenIsDesign();
    void pictureSets_data();
    void pictureSets();
    void shadowRings();
    void missingFontFamily();
    void logNameDefault();
};

// By the rows, the ratio is the smaller of width/1920 and height/1080. A font size F(n) is n times
// the ratio, cut to an integer, with 2 added when that is below 12. ratioV2 is F(14)/14. R(v) is v
// times ratioV2, cut to an integer but kept at least 1 in size for non-zero v. For 1366x768,
// R(100) = 100 × 11/14 = 78.57, cut to 78, while R(1) = 0.79 stays 1.
void TestWidgetryMetrics::scalingTable_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("ratioV2");
    QTest::addColumn<QList<int>>("fontSizes");   // F(10), F(11), F(12), F(14)
    QTest::addColumn<QList<int>>("ratioValues"); // R(100), R(1), R(-1), R(0)
    QTest::addColumn<bool>("largeSet");

    // At ratio 1 the add-2 rule still applies: F(10) becomes 12 and F(11) becomes 13, while F(12)
    // and F(14) stay as they are.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.0 << 1.0 << QList<int>{12, 13, 12, 14}
                               << QList<int>{100, 1, -1, 0} << false;
    // The Y ratio is the smaller; F(14) falls below 12 and gets 2 added.
    QTest::newRow("1366x768") << QSize(1366, 768) << 768 / 1080.0 << 11 / 14.0 << QList<int>{9, 9, 10, 11}
                              << QList<int>{78, 1, -1, 0} << false;
    // F(14) = 18.67 cut to 18: the pixel factor is 18/14, not the screen ratio 4/3.
    QTest::newRow("2560x1440") << QSize(2560, 1440) << 1440 / 1080.0 << 18 / 14.0 << QList<int>{13, 14, 16, 18}
                               << QList<int>{128, 1, -1, 0} << true;
    QTest::newRow("3840x2160") << QSize(3840, 2160) << 2.0 << 2.0 << QList<int>{20, 22, 24, 28}
                               << QList<int>{200, 2, -2, 0} << true;
    QTest::newRow("1920x1200") << QSize(1920, 1200) << 1.0 << 1.0 << QList<int>{12, 13, 12, 14}
                               << QList<int>{100, 1, -1, 0} << false;
    // Here the width limits: 800/1920 = 0.417 is below 600/1080 = 0.556, so F(10) = 4.17 is cut to
    // 4, and adding 2 gives 6.
    QTest::newRow("800x600") << QSize(800, 600) << 800 / 1920.0 << 7 / 14.0 << QList<int>{6, 6, 7, 7}
                             << QList<int>{50, 1, -1, 0} << false;
}

void TestWidgetryMetrics::scalingTable()
{
    QFETCH(QSize, screen);
    QFETCH(double, ratio);
    QFETCH(double, ratioV2);
    QFETCH(QList<int>, fontSizes);
    QFETCH(QList<int>, ratioValues);
    QFETCH(bool, largeSet);

    // The getters return float, so the double columns are cast; QCOMPARE compares floats fuzzily,
    // which absorbs rounding in values like 768/1080.
    QCOMPARE(Screenmetrics::getRatioFor(screen), float(ratio));
    QCOMPARE(Screenmetrics::getRatioV2For(screen), float(ratioV2));
    QCOMPARE(Screenmetrics::getFontSizeFor(screen, 10), fontSizes.at(0));
    QCOMPARE(Screenmetrics::getFontSizeFor(screen, 11), fontSizes.at(1));
    QCOMPARE(Screenmetrics::getFontSizeFor(screen, 12), fontSizes.at(2));
    QCOMPARE(Screenmetrics::getFontSizeFor(screen, 14), fontSizes.at(3));
    QCOMPARE(Screenmetrics::getRatioValueFor(screen, 100), ratioValues.at(0));
    QCOMPARE(Screenmetrics::getRatioValueFor(screen, 1), ratioValues.at(1));
    QCOMPARE(Screenmetrics::getRatioValueFor(screen, -1), ratioValues.at(2));
    QCOMPARE(Screenmetrics::getRatioValueFor(screen, 0), ratioValues.at(3));
    // Across the rows, only screens whose ratio is above 1 get the 3840x2160 folder; 1920x1200, at
    // ratio 1, keeps the small one.
    QCOMPARE(Screenmetrics::getResourcePathFor(screen),
             largeSet ? QStringLiteral(":/Widgetry/images/images3840_2160/")
                      : QStringLiteral(":/Widgetry/images/images1920_1080/"));
}

// Reads the live screen rather than a passed size, so it holds only when the test's display is
// 1920x1080; the available height is only bounded from above.
void TestWidgetryMetrics::currentScreenIsDesign()
{
    QCOMPARE(Screenmetrics::getScreenWidth(), 1920);
    QCOMPARE(Screenmetrics::getScreenHeight(), 1080);
    QVERIFY(Screenmetrics::getAvilableScreenHeight() <= 1080);
    QCOMPARE(Screenmetrics::getXRatio(), 1.0f);
    QCOMPARE(Screenmetrics::getYRatio(), 1.0f);
    QCOMPARE(Screenmetrics::getRatio(), 1.0f);
    QCOMPARE(Screenmetrics::getRatioV2(), 1.0f);
    // F(11) is 13 at ratio 1, so the font ratio for 11 is 13/11 rather than 1.
    QCOMPARE(Screenmetrics::getFontRatio(11), 13 / 11.0f);
    QCOMPARE(Screenmetrics::getRatioValue(37), 37);
    QCOMPARE(Screenmetrics::getResourcePath(), QStringLiteral(":/Widgetry/images/images1920_1080/"));
    QCOMPARE(Screenmetrics::getQMLPath(), QStringLiteral(":/Widgetry/qml/"));
    QVERIFY(Screenmetrics::getConfigPath().endsWith(QStringLiteral("/config/appConfig.json")));
}

// The sizes are the files' real pixels and are not always exactly doubled: the teacher arm is
// 147x248 in the large set against 74x125.
void TestWidgetryMetrics::pictureSets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("small");
    QTest::addColumn<QSize>("large");
    QTest::newRow("toast icon") << "hid_toast_icon.png" << QSize(20, 20) << QSize(40, 40);
    QTest::newRow("toast ok") << "hid_toast_icon_ok.png" << QSize(20, 20) << QSize(40, 40);
    QTest::newRow("toast close") << "hid_toast_close.png" << QSize(12, 12) << QSize(24, 24);
    QTest::newRow("ok normal") << "hid_funSelectBarTextStyle_ok_nor.png" << QSize(15, 15) << QSize(30, 30);
    QTest::newRow("ok disabled") << "hid_funSelectBarTextStyle_ok_dis.png" << QSize(15, 15) << QSize(30, 30);
    // The icon bar's cancel icon has one size in both sets.
    QTest::newRow("icon bar cancel") << "hid_funSelectBarIconTextStyle_cancel.png" << QSize(56, 56) << QSize(56, 56);
    QTest::newRow("panel icon") << "hid_SkipWidget_Icon.png" << QSize(40, 40) << QSize(80, 80);
    QTest::newRow("box checked") << "BoxCheck.png" << QSize(28, 28) << QSize(56, 56);
    QTest::newRow("box unchecked") << "BoxUNCheck.png" << QSize(28, 28) << QSize(56, 56);
    QTest::newRow("teacher arm") << "KTeacherSelectWidget/hid_teacher_arm.png" << QSize(74, 125) << QSize(147, 248);
}

void TestWidgetryMetrics::pictureSets()
{
    QFETCH(QString, file);
    QFETCH(QSize, small);
    QFETCH(QSize, large);
    // A file missing from a set loads as a null QImage of size 0x0, so the comparison fails
    // instead of the test crashing.
    const QImage smallPicture(Screenmetrics::getResourcePathFor(QSize(1920, 1080)) + file);
    const QImage largePicture(Screenmetrics::getResourcePathFor(QSize(3840, 2160)) + file);
    QCOMPARE(smallPicture.size(), small);
    QCOMPARE(largePicture.size(), large);
}

void TestWidgetryMetrics::shadowRings()
{
    const QColor fill(10, 20, 30);
    QImage zero(40, 40, QImage::Format_ARGB32);
    zero.fill(Qt::transparent);
    {
        // Each painter lives in its own block, so its painting has ended before the pixels are
        // read.
        QPainter painter(&zero);
        Screenmetrics::addShadow(zero.size(), 0, fill, &painter);
    }
    QCOMPARE(zero.pixel(0, 0), fill.rgb());
    QCOMPARE(zero.pixel(39, 39), fill.rgb());

    // Width 20: ring i lies i pixels outside the filled rectangle (inset 20); the innermost
    // ring is the darkest shade, rings 16 to 19 are fully transparent.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Screenmetrics::addShadow(image.size(), 20, fill, &painter);
    }
    QCOMPARE(image.pixel(50, 50), fill.rgb());
    QCOMPARE(qAlpha(image.pixel(50, 20)), 255); // the fill's own edge
    // Row 19 is one row outside the fill and row 12 is eight rows out, so alpha must fall going
    // outward yet still be above zero there; rows 0 to 3 are the outermost four of the 20-row
    // margin.
    QVERIFY(qAlpha(image.pixel(50, 19)) > qAlpha(image.pixel(50, 12)));
    QVERIFY(qAlpha(image.pixel(50, 12)) > 0);
    for (int y = 0; y <= 3; ++y)
        QCOMPARE(qAlpha(image.pixel(50, y)), 0);
}

void TestWidgetryMetrics::missingFontFamily()
{
    // No font files beside the test program: an empty family every time, nothing cached.
    QCOMPARE(Screenmetrics::getFontFamily(WIDGETRY_NAMESPACE::KEUIFT_Chinese), QString());
    QCOMPARE(Screenmetrics::getFontFamily(WIDGETRY_NAMESPACE::KEUIFT_Chinese), QString());
    QCOMPARE(Screenmetrics::getFontFamily(static_cast<WIDGETRY_NAMESPACE::KEUIFontType>(7)), QString());
}

void TestWidgetryMetrics::logNameDefault()
{
    // getInstance returns the same object each time, and a copy made from it holds its own log
    // name, so renaming the instance leaves the copy at the default.
    Screenmetrics *pMetrics = Screenmetrics::getInstance();
    QCOMPARE(pMetrics, Screenmetrics::getInstance());
    QCOMPARE(pMetrics->getLogName(), QStringLiteral("Widgetry"));
    Screenmetrics copy(*pMetrics);
    pMetrics->setLogName(QStringLiteral("Other"));
    QCOMPARE(copy.getLogName(), QStringLiteral("Widgetry"));
    QCOMPARE(pMetrics->getLogName(), QStringLiteral("Other"));
    // Restores the default, so the shared instance leaves this test as it entered.
    pMetrics->setLogName(QStringLiteral("Widgetry"));
}

QTEST_MAIN(TestWidgetryMetrics)
#include "tst_widgetry_metrics.moc"
