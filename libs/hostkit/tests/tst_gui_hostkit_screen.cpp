// Screenshots and display size on the test's 1920x1080 virtual display, showing a known
// pattern: the pictures must show that pattern at the asked size.
#include "Hostkit.h"

#include <QtTest>
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <testkit/Waits.h>

namespace {

// Quadrants of four colours, with a band along the right and the bottom edge so that a
// picture cut short or stretched wrongly shows.
class PatternWindow : public QWidget
{
public:
    // Frameless and on top, the window covers the whole display from its origin, so a grab of the
    // screen shows only the pattern.
    PatternWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) { setGeometry(0, 0, 1920, 1080); }

    // The right-hand band is tested first, so at the shared corner the colour is yellow. The
    // sample at 1860,1040 expects exactly that.
    static QColor colourAt(int x, int y)
    {
        if (x >= 1800)
            return QColor(255, 255, 0);
        if (y >= 1000)
            return QColor(0, 255, 255);
        if (y < 540)
            return x < 960 ? QColor(220, 30, 30) : QColor(30, 200, 30);
        return x < 960 ? QColor(30, 30, 220) : QColor(240, 240, 240);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 960, 540, colourAt(0, 0));
        p.fillRect(960, 0, 960, 540, colourAt(960, 0));
        p.fillRect(0, 540, 960, 540, colourAt(0, 540));
        p.fillRect(960, 540, 960, 540, colourAt(960, 540));
        p.fillRect(0, 1000, 1920, 80, colourAt(0, 1000));
        // This band is drawn last so that it covers the bottom band at the corner, matching the
        // order of the tests in colourAt.
        p.fillRect(1800, 0, 120, 1080, colourAt(1800, 0));
    }
};

// Sample points well inside each area of the pattern, in display coordinates.
const QList<QPoint> kSamples = {{480, 270}, {1400, 270}, {480, 800}, {1400, 800}, {900, 1040}, {1860, 500}, {1860, 1040}};

// Each channel may differ by up to tolerance, which leaves room for lossy formats.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Every sample of the pattern found at its place in `picture` (any size: positions scale).
QString patternMismatch(const QImage &picture, int tolerance)
{
    for (const QPoint &p : kSamples) {
        // A sample's position is scaled to the picture's size: 1860,1040 falls at 620,346 in a
        // 640x360 picture.
        const QPoint at(p.x() * picture.width() / 1920, p.y() * picture.height() / 1080);
        const QColor got = picture.pixelColor(at);
        if (!near(got, PatternWindow::colourAt(p.x(), p.y()), tolerance))
            return QString("at %1,%2 of %3x%4: %5").arg(at.x()).arg(at.y()).arg(picture.width()).arg(picture.height()).arg(got.name());
    }
    return QString();
}

// The reader works out the format from the bytes themselves. For JPEG data it reports "jpeg".
QImage decode(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

} // namespace

class TestGuiHostkitScreen : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase.
    PatternWindow *m_pWindow = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void displayMode();
    void physicalSize();
    void pixmapOfTheScreen();
    void defaultScreenshot();
    void scaledScreenshot_data();
    void scaledScreenshot();
};

void TestGuiHostkitScreen::initTestCase()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Every expected size and sample position below assumes this display size.
    QCOMPARE(screen->size(), QSize(1920, 1080));
    m_pWindow = new PatternWindow;
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow, tw::testkit::scaledMs(5000)));
    // Drawn when the display shows it, whatever the window manager does.
    TW_TRY_VERIFY(patternMismatch(screen->grabWindow(0).toImage(), 2).isEmpty(), 20000);
}

void TestGuiHostkitScreen::cleanupTestCase()
{
    delete m_pWindow;
}

void TestGuiHostkitScreen::displayMode()
{
    // The expected text assumes a pixel ratio of 1, so the display size comes back as it is.
    QCOMPARE(Hostkit::getInstance()->getResolutionRatio(), QString("1920*1080"));
}

void TestGuiHostkitScreen::physicalSize()
{
    // The display's own millimetres, read apart from the dots per inch the method divides by.
    const QSizeF mm = QGuiApplication::primaryScreen()->physicalSize();
    QVERIFY(mm.width() > 0 && mm.height() > 0);
    const QStringList parts = Hostkit::getInstance()->getScreenSize().split('*');
    QCOMPARE(parts.size(), 2);
    // getScreenSize truncates to whole centimetres, so a difference of under one centimetre from
    // the display's own size passes.
    QVERIFY2(qAbs(parts[0].toInt() - mm.width() / 10) < 1.0, qPrintable(parts.join('*')));
    QVERIFY2(qAbs(parts[1].toInt() - mm.height() / 10) < 1.0, qPrintable(parts.join('*')));
}

void TestGuiHostkitScreen::pixmapOfTheScreen()
{
    // The unscaled grab is compared with a tight tolerance, since nothing lossy has touched it.
    const QImage shot = Hostkit::getInstance()->getPixmapScreenshot().toImage();
    QCOMPARE(shot.size(), QSize(1920, 1080));
    QCOMPARE(patternMismatch(shot, 2), QString());
}

void TestGuiHostkitScreen::defaultScreenshot()
{
    const QString text = Hostkit::getInstance()->getScreenshot();
    QVERIFY(!text.isEmpty());
    QByteArray format;
    // Base64 that does not decode gives empty bytes, so a bad encoding makes the size check below
    // fail.
    const QImage picture = decode(QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), &format);
    QCOMPARE(format, QByteArray("jpeg"));
    QCOMPARE(picture.size(), QSize(1280, 720));
    // The wider tolerance allows for JPEG's loss of colour accuracy.
    QCOMPARE(patternMismatch(picture, 24), QString());
}

void TestGuiHostkitScreen::scaledScreenshot_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size"); // invalid: no picture at all

    // Zero is outside the accepted range on both sides, so each side falls back to the base size.
    QTest::newRow("0 means 100 %") << QByteArray("jpg") << 0 << QSize(1280, 720);
    QTest::newRow("half") << QByteArray("jpg") << (50 << 16 | 50) << QSize(640, 360);
    // 300 % is still accepted, so the top of the range is inclusive.
    QTest::newRow("largest") << QByteArray("png") << (300 << 16 | 300) << QSize(3840, 2160);
    QTest::newRow("width 301 % falls back alone") << QByteArray("png") << (301 << 16 | 50) << QSize(1280, 360);
    QTest::newRow("height 301 % falls back alone") << QByteArray("png") << (50 << 16 | 301) << QSize(640, 720);
    // 1 * 720 / 100 truncates to 7 and 10 * 1280 / 100 is 128; both stay above zero, so neither
    // side falls back.
    QTest::newRow("tiny height") << QByteArray("png") << (10 << 16 | 1) << QSize(128, 7);
    // -1 sets all 32 bits, which makes each half 65535 % and sends both sides back to the base
    // size.
    QTest::newRow("all bits set") << QByteArray("bmp") << -1 << QSize(1280, 720);
    // The picture cannot be saved in an unknown format, so both overloads must give empty results.
    QTest::newRow("unknown format") << QByteArray("nosuchformat") << 0 << QSize();
}

void TestGuiHostkitScreen::scaledScreenshot()
{
    QFETCH(QByteArray, format);
    QFETCH(int, scale);
    QFETCH(QSize, size);
    Hostkit *h = Hostkit::getInstance();
    // out starts out non-empty, so the unknown-format row shows that the method replaces it rather
    // than leaving it as it was.
    QByteArray out("stale");
    h->getScreenshot(format.constData(), scale, out);
    const QString text = h->getScreenshot(format.constData(), scale);
    if (!size.isValid()) {
        QCOMPARE(out, QByteArray());
        QCOMPARE(text, QString());
        return;
    }
    for (const QByteArray &bytes : {out, QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)}) {
        QByteArray written;
        const QImage picture = decode(bytes, &written);
        // A picture asked for as "jpg" is read back as "jpeg". Every other format is read back
        // under the name it was asked for.
        QCOMPARE(written, format == "jpg" ? QByteArray("jpeg") : format);
        QCOMPARE(picture.size(), size);
        // A few pixels high, smooth scaling blends the bands: only the size counts there.
        if (size.height() >= 100)
            QCOMPARE(patternMismatch(picture, format == "jpg" ? 24 : 2), QString());
    }
}

QTEST_MAIN(TestGuiHostkitScreen)
#include "tst_gui_hostkit_screen.moc"
