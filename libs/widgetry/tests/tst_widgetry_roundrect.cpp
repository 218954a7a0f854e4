// Rounded animated picture: radius, size, geometry and position animations end on their
// targets with their signals and stop the step timer; painting checked by pixels.
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <widgetry/KRoundRectImageWidget.h>
#include <testkit/Waits.h>

using WIDGETRY_NAMESPACE::KRoundRectImageWidget;

namespace {
// Returns the widget's child QTimer, found with findChild. The tests treat it as the animation
// step timer and check that it has stopped once an animation ends.
QTimer *stepTimer(KRoundRectImageWidget &widget)
{
    return widget.findChild<QTimer *>();
}
} // namespace

class TestRoundRectImageWidget : public QObject
{
    Q_OBJECT
private slots:
    void radius_data();
    void radius();
    void equalRadiusOnlySetsIt();
    void sizeZoom_data();
    void sizeZoom();
    void geometryZoomEndsOnTarget();
    void moveEndsOnTarget();
    void receiverMayDeleteTheWidget_data();
    void receiverMayDeleteTheWidget();
    void painting_data();
    void painting();
};

// Each row gives a start radius, an end radius, a duration, and the earliest time in ms at which
// the finish signal may come. A minMs of 0 turns off both the start-value check and the timing
// check.
void TestRoundRectImageWidget::radius_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("minMs"); // earliest end
    QTest::newRow("10 to 20 in a second") << 10 << 20 << 1000 << 900;
    // Steps of 7/3 do not add up to the target in floating point.
    QTest::newRow("uneven steps") << 10 << 17 << 150 << 100;
    // The radius falls here (20 to 4), so the steps must also work in the negative direction.
    QTest::newRow("counting down") << 20 << 4 << 200 << 150;
    // 30 ms is below one step, so minMs is 0. Neither the first radius nor the elapsed time is
    // checked for this row.
    QTest::newRow("shorter than one step") << 10 << 20 << 30 << 0;
}

void TestRoundRectImageWidget::radius()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, duration);
    QFETCH(int, minMs);
    QWidget host;
    KRoundRectImageWidget widget(&host);
    widget.setGeometry(0, 0, 120, 80);
    // The host is shown and the test waits until it is exposed, so the radius animation runs on a
    // visible window. The 5000 ms limit goes through tw::testkit::scaledMs.
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // The spy exists before startRoundAnimation, so even a signal emitted inside that call would
    // be counted.
    QSignalSpy finished(&widget, &KRoundRectImageWidget::sigRadiusFinished);
    QElapsedTimer clock;
    clock.start();
    widget.startRoundAnimation(from, to, duration);
    // Right after the start the radius must still equal from. Rows with minMs 0 skip this, so the
    // widget may already have moved there.
    if (minMs > 0)
        QCOMPARE(widget.currentRadius(), float(from));
    // Waits up to duration + 1000 ms for exactly one sigRadiusFinished.
    TW_TRY_COMPARE(finished.size(), 1, duration + 1000);
    // For example, the first row (10 to 20 over 1000 ms) must not finish before 900 ms.
    QVERIFY(clock.elapsed() >= minMs);
    // An exact float comparison. In the 10 to 17 row, summing the steps would miss 17, so the last
    // step must land exactly on the target.
    QCOMPARE(widget.currentRadius(), float(to));
    // The mask is expected to be non-empty once the corners are rounded.
    QVERIFY(!stepTimer(widget)->isActive());
    QVERIFY(!widget.mask().isEmpty());
    // Waits 150 ms more to prove that no later tick emits a second signal or moves the radius.
    QTest::qWait(150);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(widget.currentRadius(), float(to));
}

// When start and end are equal, the radius is set at once. No timer runs and no finish signal is
// emitted, whatever the duration.
void TestRoundRectImageWidget::equalRadiusOnlySetsIt()
{
    KRoundRectImageWidget widget;
    widget.resize(100, 100);
    QSignalSpy finished(&widget, &KRoundRectImageWidget::sigRadiusFinished);

    widget.startRoundAnimation(0, 0, 500);
    QCOMPARE(widget.currentRadius(), 0.0f);
    // A radius of 0 leaves the mask empty. A radius of 30 gives a mask that leaves out the corner
    // pixel (0, 0) and keeps the centre.
    QVERIFY(widget.mask().isEmpty());
    QVERIFY(!stepTimer(widget)->isActive());

    widget.startRoundAnimation(30, 30, 1);
    QCOMPARE(widget.currentRadius(), 30.0f);
    QVERIFY(!widget.mask().isEmpty());
    QVERIFY(!widget.mask().contains(QPoint(0, 0)));     // corner cut away
    QVERIFY(widget.mask().contains(QPoint(50, 50)));
    QVERIFY(!stepTimer(widget)->isActive());
    // 120 ms later the spy is still empty: an equal-radius start never reports a finish.
    QTest::qWait(120);
    QVERIFY(finished.isEmpty());
}

// Each row gives start and end sizes and a duration. The signalled column is true in all four
// rows.
void TestRoundRectImageWidget::sizeZoom_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("signalled");
    // Growth of 51 and 27 pixels does not split evenly into steps. The final size must still be
    // exactly 101x77.
    QTest::newRow("grow, uneven steps") << QSize(50, 50) << QSize(101, 77) << 200 << true;
    QTest::newRow("shrink") << QSize(100, 100) << QSize(40, 60) << 150 << true;
    QTest::newRow("only the width") << QSize(50, 50) << QSize(90, 50) << 100 << true;
    QTest::newRow("shorter than one step") << QSize(50, 50) << QSize(70, 80) << 20 << true;
}

void TestRoundRectImageWidget::sizeZoom()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, duration);
    QFETCH(bool, signalled);
    QWidget host;
    host.resize(400, 400);
    KRoundRectImageWidget widget(&host);
    // Centres the widget on (200, 200). For a 50x50 start this gives a top-left corner of (175,
    // 175).
    widget.setGeometry(QRect(QPoint(200, 200) - QPoint(from.width() / 2, from.height() / 2), from));
    QSignalSpy finished(&widget, &KRoundRectImageWidget::sigZoomFinished);
    widget.startZoomAnimation(from, to, duration);
    // Waits up to duration + 1000 ms for one sigZoomFinished.
    TW_TRY_COMPARE(finished.size(), signalled ? 1 : 0, duration + 1000);
    QCOMPARE(widget.size(), to);
    // Grown or shrunk around the centre it had.
    QVERIFY(qAbs(widget.geometry().center().x() - 200) <= 1);
    QVERIFY(qAbs(widget.geometry().center().y() - 200) <= 1);
    QVERIFY(!stepTimer(widget)->isActive());
    // After 120 ms more, the count must still be 1 and the size must be unchanged, so no stray
    // step has run.
    QTest::qWait(120);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(widget.size(), to);
}

void TestRoundRectImageWidget::geometryZoomEndsOnTarget()
{
    QWidget host;
    host.resize(800, 600);
    KRoundRectImageWidget widget(&host);
    // The target has an odd size (413x287) and a different position, so both position and size
    // must end exactly on the target.
    const QRect from(100, 100, 50, 40), to(300, 200, 413, 287);
    widget.setGeometry(from);
    QSignalSpy finished(&widget, &KRoundRectImageWidget::sigZoomFinished);
    widget.startZoomAnimation(from, to, 200);
    TW_TRY_COMPARE(finished.size(), 1, 1500);
    QCOMPARE(widget.geometry(), to);
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);

    // A geometry animation after a size zoom reaches its rectangle although the size zoom
    // fixed the widget's size.
    widget.startZoomAnimation(QSize(413, 287), QSize(200, 100), 100);
    TW_TRY_COMPARE(finished.size(), 2, 1500);
    // Zooms from the current geometry back to the first rectangle. The exact match on from shows
    // that the earlier size zoom does not keep the widget at 200x100.
    widget.startZoomAnimation(widget.geometry(), from, 100);
    TW_TRY_COMPARE(finished.size(), 3, 1500);
    QCOMPARE(widget.geometry(), from);
}

void TestRoundRectImageWidget::moveEndsOnTarget()
{
    QWidget host;
    host.resize(800, 600);
    KRoundRectImageWidget widget(&host);
    widget.setGeometry(10, 10, 60, 60);
    QSignalSpy finished(&widget, &KRoundRectImageWidget::sigMoveFinished);
    // The widget travels 507 by 323 pixels in 200 ms. It must end exactly on (517, 333) with its
    // 60x60 size untouched.
    widget.startMoveAnimation(QPoint(10, 10), QPoint(517, 333), 200);
    TW_TRY_COMPARE(finished.size(), 1, 1500);
    QCOMPARE(widget.pos(), QPoint(517, 333));
    QCOMPARE(widget.size(), QSize(60, 60));
}

// Each row names the animation to run. The "both" row runs a size zoom and a radius animation at
// the same time.
void TestRoundRectImageWidget::receiverMayDeleteTheWidget_data()
{
    QTest::addColumn<QString>("animation");
    QTest::newRow("size zoom") << "size";
    QTest::newRow("radius") << "radius";
    QTest::newRow("size zoom and radius together") << "both";
    QTest::newRow("geometry zoom") << "geometry";
    QTest::newRow("move") << "move";
}

// As a caller: the flying picture is deleted by the slot its end signal reaches (a direct
// connection), and the program goes on.
void TestRoundRectImageWidget::receiverMayDeleteTheWidget()
{
    QFETCH(QString, animation);
    QWidget host;
    host.resize(400, 400);
    // The QPointer becomes null when the slot deletes the widget. That lets the test wait on
    // isNull() without touching freed memory.
    QPointer<KRoundRectImageWidget> pWidget = new KRoundRectImageWidget(&host);
    pWidget->setGeometry(150, 150, 60, 60);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    int nDeletes = 0;
    // nDeletes counts slot calls. With a direct connection the delete runs inside the widget's own
    // emit.
    auto deleteIt = [&pWidget, &nDeletes] {
        ++nDeletes;
        delete pWidget.data();
    };
    // For "both", only the zoom signal deletes the widget. The radius animation lasts 400 ms
    // against the zoom's 200 ms, so it is still running when the widget goes.
    if (animation == QLatin1String("size") || animation == QLatin1String("geometry") || animation == QLatin1String("both"))
        connect(pWidget.data(), &KRoundRectImageWidget::sigZoomFinished, this, deleteIt, Qt::DirectConnection);
    if (animation == QLatin1String("radius"))
        connect(pWidget.data(), &KRoundRectImageWidget::sigRadiusFinished, this, deleteIt, Qt::DirectConnection);
    if (animation == QLatin1String("move"))
        connect(pWidget.data(), &KRoundRectImageWidget::sigMoveFinished, this, deleteIt, Qt::DirectConnection);

    if (animation == QLatin1String("size") || animation == QLatin1String("both"))
        pWidget->startZoomAnimation(QSize(60, 60), QSize(100, 100), 200);
    if (animation == QLatin1String("radius") || animation == QLatin1String("both"))
        pWidget->startRoundAnimation(4, 20, animation == QLatin1String("both") ? 400 : 200);
    if (animation == QLatin1String("geometry"))
        pWidget->startZoomAnimation(QRect(150, 150, 60, 60), QRect(100, 100, 160, 160), 200);
    if (animation == QLatin1String("move"))
        pWidget->startMoveAnimation(QPoint(150, 150), QPoint(20, 20), 200);
    // Waits up to 3000 ms for the slot to delete the widget.
    TW_TRY_VERIFY(pWidget.isNull(), 3000);
    // Timers and animations of the deleted widget have nothing left to run.
    QTest::qWait(200);
    // 200 ms after the deletion the slot has still run only once, so no second finish signal was
    // sent.
    QCOMPARE(nDeletes, 1);
}

// Each row sets the outline width, the picture's visibility and whether a picture is given, then
// gives the colours expected at the centre, in the margin and at the edge.
void TestRoundRectImageWidget::painting_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("pictureVisible");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QRgb>("centre");  // (50, 50)
    QTest::addColumn<QRgb>("margin");  // (5, 50): inside the margin, clear of the outline
    QTest::addColumn<QRgb>("edge");    // (0, 50)
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    QTest::newRow("picture and outline") << 4 << true << true << red << white << blue;
    // With a border of 0 the edge is expected white, like the margin. So the widget is expected to
    // paint white wherever neither picture nor outline lands.
    QTest::newRow("no outline") << 0 << true << true << red << white << white;
    // A hidden picture and a missing picture both leave the centre white, while the blue outline
    // is still drawn.
    QTest::newRow("picture hidden") << 4 << false << true << white << white << blue;
    QTest::newRow("no picture") << 4 << true << false << white << white << blue;
}

void TestRoundRectImageWidget::painting()
{
    QFETCH(int, border);
    QFETCH(bool, pictureVisible);
    QFETCH(bool, withPicture);
    QFETCH(QRgb, centre);
    QFETCH(QRgb, margin);
    QFETCH(QRgb, edge);

    KRoundRectImageWidget widget;
    widget.resize(100, 100);
    // Equal radii of 0 take effect at once, as equalRadiusOnlySetsIt shows. No corner is cut, so
    // the edge pixel at x = 1 can show the outline.
    widget.startRoundAnimation(0, 0, 0);
    widget.setBorderInfo(border, Qt::blue);
    // A 10-pixel margin on every side keeps the margin probe at x = 6 outside the picture area.
    // The centre (50, 50) is expected to show the red picture.
    widget.setImageMargin(10, 10, 10, 10);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (withPicture)
        widget.setImageToDraw(picture);
    widget.setImageToDrawVisible(pictureVisible);

    // render paints into a transparent 100x100 canvas without showing the widget. Every pixel read
    // afterwards comes from the widget's own painting.
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    widget.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(canvas.pixel(50, 50), centre);
    QCOMPARE(canvas.pixel(6, 50), margin);
    QCOMPARE(canvas.pixel(1, 50), edge);
}

QTEST_MAIN(TestRoundRectImageWidget)
#include "tst_widgetry_roundrect.moc"
