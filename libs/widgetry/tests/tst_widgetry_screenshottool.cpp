// Cut tool on the 1920x1080 virtual display (design scale 1): starting frame, drags of each
// corner and side with their limits and the minimum size, moving the whole frame, the
// signals, the cut against a picture that encodes each pixel's position, and the painting.
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

#include <tw/seams.h>
#include <widgetry/KScreenshotTool.h>
#include <testkit/Waits.h>

using WIDGETRY_NAMESPACE::KScreenshotTool;

// A drag presses at a global point, moves by each relative step in turn, then releases. The helper
// drag() carries this out.
struct Drag
{
    QPoint press;
    QList<QPoint> steps; // cursor moves, relative to the previous position
};
using DragList = QList<Drag>;
// Registered as metatypes so that DragList and Frame can be used as QTest data columns.
Q_DECLARE_METATYPE(DragList)

struct Frame
{
    // The four corners as returned by getCutRect.
    QPoint lt, rt, lb, rb;
};
Q_DECLARE_METATYPE(Frame)

namespace {
// Reduced picture of a 1920x1080 source: 1344x756 at (288, 162).
const QPoint kLT(288, 162), kRT(1632, 162), kLB(288, 918), kRB(1632, 918);

Frame frameOf(const KScreenshotTool &tool)
{
    Frame f;
    tool.getCutRect(f.lt, f.rt, f.lb, f.rb);
    return f;
}

// Builds an axis-aligned frame from two opposite corners. For example, (288, 162) and (1632, 918)
// give rt (1632, 162) and lb (288, 918).
Frame frame(QPoint lt, QPoint rb)
{
    return Frame{lt, QPoint(rb.x(), lt.y()), QPoint(lt.x(), rb.y()), rb};
}

// Each pixel carries its own position: red/green the low bytes, blue the high nibbles.
QImage positionPicture(int width, int height)
{
    // Packs x and y into 12 bits each, so sources up to 4096 pixels in each direction decode
    // without ambiguity. For example, pixel (300, 1000) gets red 44, green 232 and blue 0x13.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
    }
    return image;
}

// Reverses positionPicture. With red 44 and blue 0x13, x = 44 | (1 << 8) = 300.
QPoint positionIn(QRgb pixel)
{
    return QPoint(qRed(pixel) | ((qBlue(pixel) >> 4) << 8), qGreen(pixel) | ((qBlue(pixel) & 0xf) << 8));
}
} // namespace

class TestScreenshotTool : public QObject
{
    Q_OBJECT
private:
    // The simulated global cursor. initTestCase installs it as the cursor source, so the tool
    // reads the same position that the sent events carry.
    QPoint m_cursor;
    // The local position comes from mapFromGlobal. A release reports no buttons held, while press
    // and move report the left button. sendEvent delivers the event before returning.
    void send(KScreenshotTool &tool, QEvent::Type type)
    {
        QMouseEvent event(type, tool.mapFromGlobal(m_cursor), m_cursor, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tool, &event);
    }
    void drag(KScreenshotTool &tool, const Drag &d)
    {
        // Steps add up from the press point. A refused step still moves m_cursor.
        m_cursor = d.press;
        send(tool, QEvent::MouseButtonPress);
        for (const QPoint &step : d.steps) {
            m_cursor += step;
            send(tool, QEvent::MouseMove);
        }
        send(tool, QEvent::MouseButtonRelease);
    }
    void compareFrame(const Frame &actual, const Frame &expected)
    {
        QCOMPARE(actual.lt, expected.lt);
        QCOMPARE(actual.rt, expected.rt);
        QCOMPARE(actual.lb, expected.lb);
        QCOMPARE(actual.rb, expected.rb);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startingFrame();
    void drags_data();
    void drags();
    void signalsOfADrag();
    void overlappingAreasPreferTheCorner();
    void cutMatchesTheSource_data();
    void cutMatchesTheSource();
    void painting();
    void closeRequestIgnored();
    void backdropFollowsTheTool();
    void emptyPicture();
};

void TestScreenshotTool::initTestCase()
{
    // The lambda captures this. cleanupTestCase clears it so the source never outlives the test
    // object.
    tw::setCursorPosSource([this]() { return m_cursor; });
}

void TestScreenshotTool::cleanupTestCase()
{
    tw::setCursorPosSource(nullptr);
}

// A fresh tool frames the whole reduced picture, 1344x756 at (288, 162). Cutting that untouched
// frame returns the full source pixel for pixel.
void TestScreenshotTool::startingFrame()
{
    KScreenshotTool tool;
    tool.setSourceImage(positionPicture(1920, 1080));
    compareFrame(frameOf(tool), frame(kLT, kRB));
    const QImage whole = tool.cut();
    QCOMPARE(whole.size(), QSize(1920, 1080));
    QCOMPARE(whole, positionPicture(1920, 1080));
}

void TestScreenshotTool::drags_data()
{
    QTest::addColumn<DragList>("drags");
    QTest::addColumn<Frame>("expected");

    // The midpoints of the starting frame's four sides.
    const QPoint midL(288, 540), midT(960, 162), midR(1632, 540), midB(960, 918);
    // Starting at kLT and moving by (50, 40) gives a left-top corner of (338, 202).
    QTest::newRow("left-top corner") << DragList{{kLT, {{50, 40}}}} << frame({338, 202}, kRB);
    QTest::newRow("left-top corner outside the picture") << DragList{{kLT, {{-100, -100}}}} << frame(kLT, kRB);
    // A corner drag may return onto the picture's edge. A whole-frame move may not (see the
    // refused move row below).
    QTest::newRow("left-top back onto the picture's edge")
        << DragList{{kLT, {{10, 10}, {-10, -10}}}} << frame(kLT, kRB);
    QTest::newRow("right-top corner") << DragList{{kRT, {{-50, 30}}}} << frame({288, 192}, {1582, 918});
    // The right edge must stay below the picture rectangle's x + width.
    QTest::newRow("right-top corner past the edge") << DragList{{kRT, {{1, 0}}}} << frame(kLT, kRB);
    QTest::newRow("right-bottom corner") << DragList{{kRB, {{-100, -100}}}} << frame(kLT, {1532, 818});
    // x goes from 1632 to 1532 and is accepted. y would go from 918 to 923, past the edge, and is
    // refused alone.
    QTest::newRow("right-bottom corner, one coordinate refused")
        << DragList{{kRB, {{-100, 5}}}} << frame(kLT, {1532, 918});
    QTest::newRow("left-bottom corner") << DragList{{kLB, {{20, -20}}}} << frame({308, 162}, {1632, 898});
    QTest::newRow("left side") << DragList{{midL, {{30, 50}}}} << frame({318, 162}, kRB);
    QTest::newRow("top side") << DragList{{midT, {{-40, 25}}}} << frame({288, 187}, kRB);
    QTest::newRow("right side") << DragList{{midR, {{-60, 9}}}} << frame(kLT, {1572, 918});
    QTest::newRow("bottom side") << DragList{{midB, {{13, -70}}}} << frame(kLT, {1632, 848});
    // More than 100 wide stays allowed; the step that would reach 100 is refused whole.
    QTest::newRow("left side to the minimum width")
        << DragList{{midL, {{1243, 0}, {1, 0}, {5, 0}}}} << frame({1531, 162}, kRB);
    // 918 - 655 = 263 leaves a height of 101, so the further -1 step is refused.
    QTest::newRow("bottom side to the minimum height")
        << DragList{{midB, {{0, -655}, {0, -1}}}} << frame(kLT, {1632, 263});
    // The corner would reach (332, 218), a 44x56 frame. Both coordinates are below the minimum, so
    // nothing moves.
    QTest::newRow("right-bottom corner to the minimum size")
        << DragList{{kRB, {{-1300, -700}}}} << frame(kLT, kRB);
    // The first drag shrinks the frame to end at (1232, 618). A press at (700, 400) falls inside
    // the frame, and the (100, 50) move shifts the whole frame.
    QTest::newRow("move the inside")
        << DragList{{kRB, {{-400, -300}}}, {{700, 400}, {{100, 50}}}} << frame({388, 212}, {1332, 668});
    // The left edge would reach 287, so x is refused. The y step of 10 is kept, giving lt (288,
    // 172).
    QTest::newRow("move against the left edge keeps the vertical step")
        << DragList{{kRB, {{-400, -300}}}, {{700, 400}, {{-1, 10}}}} << frame({288, 172}, {1232, 628});
    // A move may not bring the frame onto the picture's left or top edge.
    QTest::newRow("move back onto the edge refused")
        << DragList{{kRB, {{-400, -300}}}, {{700, 400}, {{10, 10}, {-10, -10}}}} << frame({298, 172}, {1242, 628});
    // The full frame already touches every side of the picture, so any move pushes it past an
    // edge.
    QTest::newRow("move of the full frame refused") << DragList{{{960, 540}, {{10, 10}}}} << frame(kLT, kRB);
    // Hot areas follow the frame after the release: the old corner place is now outside.
    QTest::newRow("old corner place is dead after the release")
        << DragList{{kRB, {{-400, -300}}}, {kRB, {{-50, -50}}}} << frame(kLT, {1232, 618});
    QTest::newRow("new corner place drags")
        << DragList{{kRB, {{-400, -300}}}, {{1232, 618}, {{-50, -50}}}} << frame(kLT, {1182, 568});
    QTest::newRow("press outside every area") << DragList{{{40, 40}, {{300, 300}}}} << frame(kLT, kRB);
}

// Applies the row's drags in order to a fresh tool, then compares the final frame.
void TestScreenshotTool::drags()
{
    QFETCH(DragList, drags);
    QFETCH(Frame, expected);
    KScreenshotTool tool;
    tool.setSourceImage(positionPicture(1920, 1080));
    for (const Drag &d : drags)
        drag(tool, d);
    compareFrame(frameOf(tool), expected);
}

// sigAreaChanged carries the right-bottom corner as its fourth argument. sigAreaChangeFinished
// carries lt, rt, lb and rb.
void TestScreenshotTool::signalsOfADrag()
{
    KScreenshotTool tool;
    tool.setSourceImage(positionPicture(1920, 1080));
    QSignalSpy changed(&tool, &KScreenshotTool::sigAreaChanged);
    QSignalSpy finished(&tool, &KScreenshotTool::sigAreaChangeFinished);

    // Press and release without a move: one finish, no change.
    drag(tool, {kLT, {}});
    QCOMPARE(changed.size(), 0);
    QCOMPARE(finished.size(), 1);

    // Three steps, the middle one refused in both directions (past the picture's edges).
    drag(tool, {kRB, {{-10, -10}, {50, 20}, {-5, -5}}});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(changed.at(0).at(3).toPoint(), QPoint(1622, 908));
    QCOMPARE(changed.at(1).at(3).toPoint(), QPoint(1617, 903));
    const QList<QVariant> last = finished.last();
    QCOMPARE(last.at(0).toPoint(), kLT);
    QCOMPARE(last.at(1).toPoint(), QPoint(1617, 162));
    QCOMPARE(last.at(2).toPoint(), QPoint(288, 903));
    QCOMPARE(last.at(3).toPoint(), QPoint(1617, 903));

    // A press outside every area still finishes on release.
    drag(tool, {{30, 30}, {{100, 100}}});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(finished.size(), 3);

    // Moves without a press do nothing.
    m_cursor = QPoint(960, 540);
    send(tool, QEvent::MouseMove);
    QCOMPARE(changed.size(), 2);
}

void TestScreenshotTool::overlappingAreasPreferTheCorner()
{
    // A frame 101 pixels wide, away from the picture's left edge: the top midpoint's square
    // overlaps both top corners. (528, 162) lies in the left-top corner, the right-top corner
    // and the top midpoint area; the left-top corner wins, every time: its drag moves x too.
    for (int run = 0; run < 3; ++run) {
        KScreenshotTool tool;
        tool.setSourceImage(positionPicture(1920, 1080));
        // The left side moves to 488, and the right side moves to 1632 - 1043 = 589. That leaves a
        // width of 101, and the top midpoint is at 538.
        drag(tool, {{288, 540}, {{200, 0}}});
        drag(tool, {{1632, 540}, {{-1043, 0}}});
        compareFrame(frameOf(tool), frame({488, 162}, {589, 918}));
        // (528, 162) picks the left-top corner. The (-10, 10) step moves lt from (488, 162) to
        // (478, 172). The loop repeats the whole case three times on fresh tools.
        drag(tool, {{528, 162}, {{-10, 10}}});
        compareFrame(frameOf(tool), frame({478, 172}, {589, 918}));
    }
}

void TestScreenshotTool::cutMatchesTheSource_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<DragList>("drags");
    const QPoint midL(288, 540), midT(960, 162);
    QTest::newRow("full frame, 1920x1080") << QSize(1920, 1080) << DragList{};
    QTest::newRow("corners moved in") << QSize(1920, 1080)
                                      << DragList{{kLT, {{77, 51}}}, {kRB, {{-313, -199}}}};
    QTest::newRow("moved frame") << QSize(1920, 1080)
                                 << DragList{{kRB, {{-600, -400}}}, {{500, 400}, {{123, 77}}}};
    // 2400x1300 gives a 1680x910 display picture. The side presses are remapped below to the real
    // midpoints.
    QTest::newRow("sides, larger source") << QSize(2400, 1300)
                                          << DragList{{midL, {{40, 0}}}, {midT, {{0, 31}}}};
}

void TestScreenshotTool::cutMatchesTheSource()
{
    QFETCH(QSize, source);
    QFETCH(DragList, drags);
    const QImage picture = positionPicture(source.width(), source.height());
    KScreenshotTool tool;
    tool.setSourceImage(picture);
    Frame start = frameOf(tool);
    // The display picture is 70 % of the source, centred on the screen.
    QCOMPARE(start.rb - start.lt, QPoint(int(source.width() * 0.7f), int(source.height() * 0.7f)));
    for (const Drag &d : drags) {
        // Side drags are given for a 1920x1080 source; follow the frame's real midpoints.
        Drag adjusted = d;
        // Only the two side-midpoint presses are remapped. Corner and inside presses are used as
        // given.
        if (d.press == QPoint(288, 540))
            adjusted.press = QPoint(start.lt.x(), (start.lt.y() + start.lb.y()) / 2);
        else if (d.press == QPoint(960, 162))
            adjusted.press = QPoint((start.lt.x() + start.rt.x()) / 2, start.lt.y());
        drag(tool, adjusted);
    }
    const Frame f = frameOf(tool);
    const QImage part = tool.cut();
    QVERIFY(!part.isNull());

    // Where the cut starts and how large it is, in source pixels, within a pixel of the
    // frame's position divided by 0.7.
    const QPoint origin = positionIn(part.pixel(0, 0));
    // For example, in "corners moved in", lt moved by (77, 51), which means 110 and about 72.9
    // source pixels.
    const double expectedLeft = (f.lt.x() - start.lt.x()) / 0.7;
    const double expectedTop = (f.lt.y() - start.lt.y()) / 0.7;
    QVERIFY2(qAbs(origin.x() - expectedLeft) <= 1.0, qPrintable(QString::number(origin.x())));
    QVERIFY2(qAbs(origin.y() - expectedTop) <= 1.0, qPrintable(QString::number(origin.y())));
    QVERIFY(qAbs(part.width() - (f.rt.x() - f.lt.x()) / 0.7) <= 1.0);
    QVERIFY(qAbs(part.height() - (f.lb.y() - f.lt.y()) / 0.7) <= 1.0);
    // An exact comparison against the source region at origin shows the cut is an unscaled copy.
    QCOMPARE(part, picture.copy(QRect(origin, part.size())));
}

void TestScreenshotTool::painting()
{
    QImage blue(1920, 1080, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    KScreenshotTool tool;
    // The fixed 1920x1080 size makes grabbed pixels line up with the frame coordinates.
    tool.setFixedSize(1920, 1080);
    tool.setSourceImage(blue);
    drag(tool, {kLT, {{200, 100}}});
    drag(tool, {kRB, {{-300, -200}}});
    const Frame f = frameOf(tool);
    // 288 + 200 = 488 and 162 + 100 = 262. 1632 - 300 = 1332 and 918 - 200 = 718.
    QCOMPARE(f.lt, QPoint(488, 262));
    QCOMPARE(f.rb, QPoint(1332, 718));

    // Converted to ARGB32 so that qAlpha reads the mask's translucency.
    const QImage shot = tool.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Each channel and the alpha may differ by up to 2.
    auto near = [](QRgb pixel, QRgb expected, int alpha) {
        return qAbs(qRed(pixel) - qRed(expected)) <= 2 && qAbs(qGreen(pixel) - qGreen(expected)) <= 2
            && qAbs(qBlue(pixel) - qBlue(expected)) <= 2 && qAbs(qAlpha(pixel) - alpha) <= 2;
    };
    auto describe = [](QRgb pixel) {
        return QStringLiteral("#%1").arg(pixel, 8, 16, QLatin1Char('0'));
    };
    const QRgb green = qRgb(0x36, 0xc6, 0x81);
    const struct {
        QPoint pt;
        QRgb colour;
        int alpha;
        const char *what;
    } probes[] = {
        {{900, 500}, qRgb(0, 0, 255), 255, "inside the frame: the picture itself"},
        {{350, 200}, qRgb(0, 0, 153), 255, "picture outside the frame: darkened by 40 %"},
        {{1500, 800}, qRgb(0, 0, 153), 255, "picture right of and below the frame: darkened"},
        {{100, 100}, qRgb(0, 0, 0), 102, "outside the picture: only the mask"},
        {{900, 261}, green, 255, "top border"},
        {{1333, 500}, green, 255, "right border"},
        {{530, 258}, green, 255, "left-top corner line"},
        {{483, 490}, green, 255, "left side marker"},
    };
    for (const auto &probe : probes) {
        const QRgb pixel = shot.pixel(probe.pt);
        QVERIFY2(near(pixel, probe.colour, probe.alpha),
                 qPrintable(QStringLiteral("%1 at (%2,%3): %4").arg(QLatin1String(probe.what))
                                .arg(probe.pt.x()).arg(probe.pt.y()).arg(describe(pixel))));
    }
}

void TestScreenshotTool::closeRequestIgnored()
{
    KScreenshotTool tool;
    tool.setSourceImage(positionPicture(640, 360));
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool, tw::testkit::scaledMs(5000)));
    // close() returns false and the tool stays visible, so the close request is refused.
    QVERIFY(!tool.close());
    QVERIFY(tool.isVisible());
}

void TestScreenshotTool::backdropFollowsTheTool()
{
    // Finds the backdrop as the top-level QLabel that has a graphics effect.
    auto backdrop = []() -> QLabel * {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            auto *pLabel = qobject_cast<QLabel *>(pWidget);
            if (pLabel && pLabel->graphicsEffect())
                return pLabel;
        }
        return nullptr;
    };
    KScreenshotTool tool;
    tool.setSourceImage(positionPicture(640, 360));
    QLabel *pBackdrop = backdrop();
    QVERIFY(pBackdrop);
    QVERIFY(pBackdrop->isVisible());
    // The backdrop and its pixmap are 1920x1080, although the source is only 640x360. The blur
    // radius is expected to be 30.
    QCOMPARE(pBackdrop->size(), QSize(1920, 1080));
    QCOMPARE(pBackdrop->pixmap(Qt::ReturnByValue).size(), QSize(1920, 1080));
    QCOMPARE(qobject_cast<QGraphicsBlurEffect *>(pBackdrop->graphicsEffect())->blurRadius(), 30.0);
    // Hiding the tool hides the backdrop.
    tool.show();
    tool.hide();
    QVERIFY(!pBackdrop->isVisible());
    // Shown again, the backdrop stays hidden until the next picture.
    tool.show();
    QVERIFY(!pBackdrop->isVisible());
    tool.setSourceImage(positionPicture(640, 360));
    QVERIFY(pBackdrop->isVisible());
}

// With an empty source, cut() stays null even after a drag.
void TestScreenshotTool::emptyPicture()
{
    KScreenshotTool tool;
    tool.setSourceImage(QImage());
    QVERIFY(tool.cut().isNull());
    drag(tool, {{960, 540}, {{10, 10}}});
    QVERIFY(tool.cut().isNull());
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    tool.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // The mask is still painted, with the same alpha of 102 found outside the picture in
    // painting().
    QCOMPARE(qAlpha(canvas.pixel(100, 100)), 102);
}

QTEST_MAIN(TestScreenshotTool)
#include "tst_widgetry_screenshottool.moc"
