// The scaling rules as pure functions of the screen size, at the sizes the panels ship with.
#include <QtTest>

#include "ScreenmetricsCalc.h"

using namespace ScreenmetricsCalc;

// Checks the pure functions with chosen screen sizes; it needs no screen and no application
// object.
class TestScreenmetricsCalc : public QObject
{
    Q_OBJECT
private slots:
    void ratios_data();
    void ratios();
    void scaledSizes_data();
    void scaledSizes();
    void fontSizeAgainstFontBySize_data();
    void fontSizeAgainstFontBySize();
    void centeredPosition_data();
    void centeredPosition();
};

void TestScreenmetricsCalc::ratios_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("xRatio");
    QTest::addColumn<float>("yRatio");
    QTest::addColumn<int>("fontSize14");
    QTest::addColumn<float>("ratio");

    // At the design size every ratio is exactly 1, so scaled sizes equal their inputs.
    QTest::newRow("1920x1080") << 1920 << 1080 << 1.0f << 1.0f << 14 << 1.0f;
    QTest::newRow("3840x2160") << 3840 << 2160 << 2.0f << 2.0f << 28 << 2.0f;
    // 14 x 1.333 = 18.67, cut to 18: the factor is 18/14, not the screen ratio.
    QTest::newRow("2560x1440") << 2560 << 1440 << float(2560.0 / 1920.0) << float(1440.0 / 1080.0)
                               << 18 << float(18.0 / 14.0);
    // The vertical ratio is the smaller; 9.96 is cut to 9 and lifted by 2.
    QTest::newRow("1366x768") << 1366 << 768 << float(1366.0 / 1920.0) << float(768.0 / 1080.0)
                              << 11 << float(11.0 / 14.0);
}

void TestScreenmetricsCalc::ratios()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, xRatio);
    QFETCH(float, yRatio);
    QFETCH(int, fontSize14);
    QFETCH(float, ratio);

    QCOMPARE(ScreenmetricsCalc::xRatio(width), xRatio);
    QCOMPARE(ScreenmetricsCalc::yRatio(height), yRatio);
    QCOMPARE(fontSize(14, width, height), fontSize14);
    QCOMPARE(fontRatio(14, width, height), ratio);
    QCOMPARE(ScreenmetricsCalc::ratio(width, height), ratio);
}

void TestScreenmetricsCalc::scaledSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("ratioValue");
    QTest::addColumn<int>("fontSize");

    // Each row holds a screen size, an input n, the expected ratioValue and the expected fontSize.
    // ratioValue scales by the cut 14-point factor, while fontSize scales by the smaller screen
    // ratio and lifts results below 12 by 2.
    struct Row { const char *name; int w, h, n, rv, fs; };
    // 2560x1440 with n = 262: ratioValue is 262 x 18/14 = 336.86, cut to 336, while fontSize is
    // 262 x 1.333 = 349.33, cut to 349. At 1366x768 the vertical ratio 0.711 gives fontSize 186.3,
    // cut to 186. Negative 262 gives -186, below 12, so it is lifted to -184.
    const Row rows[] = {
        {"1920 toolbar width", 1920, 1080, 262, 262, 262},
        {"1920 small font lifted", 1920, 1080, 10, 10, 12},
        {"1920 font 20", 1920, 1080, 20, 20, 20},
        {"1920 zero", 1920, 1080, 0, 0, 2},
        {"1920 negative", 1920, 1080, -8, -8, -6},
        {"3840 toolbar width", 3840, 2160, 262, 524, 524},
        {"3840 font 10", 3840, 2160, 10, 20, 20},
        {"2560 toolbar width", 2560, 1440, 262, 336, 349},
        {"2560 one", 2560, 1440, 1, 1, 3},
        {"2560 font 20", 2560, 1440, 20, 25, 26},
        {"1366 toolbar width", 1366, 768, 262, 205, 186},
        {"1366 one never scales to zero", 1366, 768, 1, 1, 2},
        {"1366 minus one never scales to zero", 1366, 768, -1, -1, 2},
        {"1366 zero", 1366, 768, 0, 0, 2},
        {"1366 negative width", 1366, 768, -262, -205, -184},
        {"1366 font 10", 1366, 768, 10, 7, 9},
        {"1366 font 20", 1366, 768, 20, 15, 14},
    };
    // Each row name must be unique because it becomes the data tag.
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.w << r.h << r.n << r.rv << r.fs;
}

void TestScreenmetricsCalc::scaledSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, n);
    QFETCH(int, ratioValue);
    QFETCH(int, fontSize);

    QCOMPARE(ScreenmetricsCalc::ratioValue(n, width, height), ratioValue);
    QCOMPARE(ScreenmetricsCalc::fontSize(n, width, height), fontSize);
}

void TestScreenmetricsCalc::fontSizeAgainstFontBySize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("fontBySize");

    // getFontSize adds 2 below 12, getFontBySize raises to 12.
    QTest::newRow("1280x720 n=12") << 1280 << 720 << 12 << 10 << 12;
    // 10 x 0.667 = 6.67 is cut to 6; fontSize lifts it to 8, while fontBySizePixels raises it to
    // 12.
    QTest::newRow("1280x720 n=10") << 1280 << 720 << 10 << 8 << 12;
    // At the design size 11 stays 11: below 12, so fontSize makes it 13, while fontBySizePixels
    // makes it 12.
    QTest::newRow("1920x1080 n=11") << 1920 << 1080 << 11 << 13 << 12;
    QTest::newRow("1920x1080 n=30") << 1920 << 1080 << 30 << 30 << 30;
    QTest::newRow("3840x2160 n=16") << 3840 << 2160 << 16 << 32 << 32;
}

void TestScreenmetricsCalc::fontSizeAgainstFontBySize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, n);
    QFETCH(int, fontSize);
    QFETCH(int, fontBySize);

    QCOMPARE(ScreenmetricsCalc::fontSize(n, width, height), fontSize);
    QCOMPARE(fontBySizePixels(n, width, height), fontBySize);
}

void TestScreenmetricsCalc::centeredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QPoint>("expected");

    // (1920 - 842) / 2 = 539 and (1080 - 624) / 2 = 228.
    QTest::newRow("fits") << QSize(1920, 1080) << QSize(842, 624) << QPoint(539, 228);
    // (1366 - 101) / 2 = 632.5 and (768 - 51) / 2 = 358.5, both cut down.
    QTest::newRow("odd remainder cut") << QSize(1366, 768) << QSize(101, 51) << QPoint(632, 358);
    QTest::newRow("larger than the screen") << QSize(1920, 1080) << QSize(2000, 1200) << QPoint(0, 0);
    QTest::newRow("wider only") << QSize(1920, 1080) << QSize(2000, 80) << QPoint(0, 500);
}

void TestScreenmetricsCalc::centeredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, widget);
    QFETCH(QPoint, expected);
    QCOMPARE(ScreenmetricsCalc::centeredPosition(screen, widget), expected);
}

// No application object is created, since the functions under test never touch the screen.
QTEST_APPLESS_MAIN(TestScreenmetricsCalc)
#include "tst_screenmetrics_calc.moc"
