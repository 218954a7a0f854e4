// Screenmetrics against a real 1920x1080 display: the screen queries, centring, the
// configuration folder, the font and the shadow.
#include <QtTest>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QWidget>

#include "Screenmetrics.h"

class TestScreenmetricsScreen : public QObject
{
    Q_OBJECT
private slots:
    void screenQueries();
    void scaledAtDesignSize_data();
    void scaledAtDesignSize();
    void moveWindowToCenter_data();
    void moveWindowToCenter();
    void configPathIsProductFolder();
    void fontBySize();
    void shadowRings_data();
    void shadowRings();
    void taskbarEntry();
};

// These exact comparisons only pass when the primary screen is 1920x1080.
void TestScreenmetricsScreen::screenQueries()
{
    QCOMPARE(Screenmetrics::getScreenWidth(), 1920);
    QCOMPARE(Screenmetrics::getScreenHeight(), 1080);
    // The available height depends on the desktop's panels, so only its bounds are checked.
    QVERIFY(Screenmetrics::getAvilableScreenHeight() > 0);
    QVERIFY(Screenmetrics::getAvilableScreenHeight() <= 1080);
    QCOMPARE(Screenmetrics::getXRatio(), 1.0f);
    QCOMPARE(Screenmetrics::getYRatio(), 1.0f);
    QCOMPARE(Screenmetrics::getRatio(), 1.0f);
}

void TestScreenmetricsScreen::scaledAtDesignSize_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("ratioValue");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<float>("fontRatio");
    QTest::newRow("toolbar width") << 262 << 262 << 262 << 1.0f;
    // 10 is lifted by 2 to 12, so the font ratio is 12 / 10 = 1.2 rather than 1.
    QTest::newRow("small font") << 10 << 10 << 12 << 1.2f;
    QTest::newRow("font 20") << 20 << 20 << 20 << 1.0f;
}

void TestScreenmetricsScreen::scaledAtDesignSize()
{
    QFETCH(int, n);
    QFETCH(int, ratioValue);
    QFETCH(int, fontSize);
    QFETCH(float, fontRatio);
    QCOMPARE(Screenmetrics::getRatioValue(n), ratioValue);
    QCOMPARE(Screenmetrics::getFontSize(n), fontSize);
    QCOMPARE(Screenmetrics::getFontRatio(n), fontRatio);
}

void TestScreenmetricsScreen::moveWindowToCenter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("panel") << QSize(842, 624) << QPoint(539, 228);
    // Both axes are larger than the screen, so both are clamped to 0.
    QTest::newRow("larger than the screen") << QSize(2400, 1300) << QPoint(0, 0);
}

// Centring only happens under a QApplication, which QTEST_MAIN creates here; otherwise the widget
// would land at (100, 100).
void TestScreenmetricsScreen::moveWindowToCenter()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QWidget w;
    w.resize(size);
    Screenmetrics::moveWindowToCenter(&w);
    QCOMPARE(w.pos(), expected);
    Screenmetrics::moveWindowToCenter(nullptr); // no widget, no crash
}

void TestScreenmetricsScreen::configPathIsProductFolder()
{
    // The test expects the parent of the first application-data location to be the XDG_DATA_HOME
    // folder, so the product path is appended directly to it.
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config";
    QCOMPARE(Screenmetrics::getConfigPath("/Veyra/Tarnwell/config"), expected);
    // sub is appended as given, without a separator.
    QCOMPARE(Screenmetrics::getConfigPath("x"), qEnvironmentVariable("XDG_DATA_HOME") + "x");
}

void TestScreenmetricsScreen::fontBySize()
{
    // ignoreMessage also makes the test fail if the expected debug line is not printed.
    QTest::ignoreMessage(QtDebugMsg, "nFontSize is: 10");
    const QFont small = Screenmetrics::getFontBySize(10);
    // The cut value 10 is raised to the 12-pixel floor.
    QCOMPARE(small.pixelSize(), 12);
    QCOMPARE(small.family(), QStringLiteral("微软雅黑"));
    QVERIFY(small.styleStrategy() & QFont::PreferAntialias);

    QTest::ignoreMessage(QtDebugMsg, "nFontSize is: 24");
    QCOMPARE(Screenmetrics::getFontBySize(24).pixelSize(), 24);
}

void TestScreenmetricsScreen::shadowRings_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("outerAlpha");   // alpha of the corner pixel
    QTest::addColumn<bool>("innerShaded"); // a pixel just outside the filled rectangle is shaded
    // With width 0 the loop draws no ring and the fill covers the whole image, so even the corner
    // is opaque.
    QTest::newRow("no shadow, only the fill") << 0.0 << 255 << false;
    // Rings 16..19 are fully transparent: the outer four pixels stay untouched.
    QTest::newRow("20 rings") << 20.0 << 0 << true;
}

void TestScreenmetricsScreen::shadowRings()
{
    QFETCH(double, width);
    QFETCH(int, outerAlpha);
    QFETCH(bool, innerShaded);

    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Screenmetrics::addShadow(image.size(), width, QColor(Qt::red), &painter);
    }
    // For the 20-ring row, w - 2 = 18 lies on ring i = 2, next to the fill; pixel 3 lies among the
    // outer rings the data comment describes.
    const int w = int(width);
    QCOMPARE(qAlpha(image.pixel(0, 0)), outerAlpha);
    QCOMPARE(qAlpha(image.pixel(1, 40)), outerAlpha);
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::red));
    if (innerShaded) {
        QVERIFY(qAlpha(image.pixel(w - 2, 40)) > 0);
        // A red value of 0 there shows the pixel comes from a ring shade, not from the red fill.
        QCOMPARE(qRed(image.pixel(w - 2, 40)), 0);
        QCOMPARE(qAlpha(image.pixel(3, 40)), 0);
    }
}

void TestScreenmetricsScreen::taskbarEntry()
{
#ifndef TW_HAVE_PLATFORM
    QSKIP("built without the platform layer");
#else
    QWidget window;
    window.show();
    QCOMPARE(Screenmetrics::ShowInTaskbar(&window, 0), 1);
    // In this test, hiding the taskbar entry turns the window into a tool window, and it stays
    // visible.
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(window.isVisible());
    QCOMPARE(Screenmetrics::ShowInTaskbar(&window, 1), 1);
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(window.isVisible());
    // With no window, the call reports failure.
    QCOMPARE(Screenmetrics::ShowInTaskbar(nullptr, 1), 0);
#endif
}

QTEST_MAIN(TestScreenmetricsScreen)
#include "tst_screenmetrics_screen.moc"
