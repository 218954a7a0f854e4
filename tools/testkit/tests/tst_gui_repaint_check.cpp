// The repaint check on the 1920x1080 virtual display: a row of swatches that can be built with
// the faults the check is for (a partial paint that blanks, a change shown without an update)
// and with an area that changes on every paint, like an animation.
#include <testkit/RepaintCheck.h>

#include <QPaintEvent>
#include <QPainter>
#include <QtTest>
#include <testkit/Waits.h>

using tw::testkit::RepaintOptions;

namespace {
enum class Fault {
    None,
    BlankOnPartialPaint,   // paints its swatches only when painting itself whole
    NoUpdateOnChange,      // a click changes the selection but asks for no paint
};

class Swatches : public QWidget
{
public:
    Swatches(Fault fault, bool animated)
        : m_fault(fault)
        , m_bAnimated(animated)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setFixedSize(4 * 60, 80);
    }
    static QRect swatch(int i) { return QRect(10 + i * 60, 20, 40, 40); }
    static QRect moving() { return QRect(0, 0, 10, 10); }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        for (int i = 0; i < 4; ++i)
            if (swatch(i).contains(e->pos())) {
                const int old = m_nSelected;
                m_nSelected = i;
                if (m_fault != Fault::NoUpdateOnChange) {
                    update(swatch(old).adjusted(-4, -4, 4, 4));
                    update(swatch(i).adjusted(-4, -4, 4, 4));
                }
            }
    }
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        if (m_fault == Fault::BlankOnPartialPaint && e->rect() != rect())
            return;
        for (int i = 0; i < 4; ++i) {
            p.fillRect(swatch(i), QColor::fromHsv(i * 80, 200, 220));
            if (i == m_nSelected) {
                p.setPen(QPen(Qt::black, 3));
                p.drawRect(swatch(i).adjusted(-2, -2, 2, 2));
            }
        }
        if (m_bAnimated)
            p.fillRect(moving(), QColor::fromHsv((++m_nFrame * 37) % 360, 255, 255));
    }

private:
    Fault m_fault;
    bool m_bAnimated;
    int m_nSelected = 0;
    int m_nFrame = 0;
};
} // namespace

class TestRepaintCheck : public QObject
{
    Q_OBJECT
private slots:
    void findsWhatAClickLeavesUnpainted_data();
    void findsWhatAClickLeavesUnpainted();
    void toleranceOfNearColours_data();
    void toleranceOfNearColours();
    void otherProgramsWindowPaintsWholeWhenNudged();
    void slowFirstGrabIsNotTheSteadyPicture();
    void windowGoneDuringTheCheck_data();
    void windowGoneDuringTheCheck();
};

void TestRepaintCheck::findsWhatAClickLeavesUnpainted_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<int>("whole");
    QTest::addColumn<QList<QRect>>("ignored");
    QTest::addColumn<int>("maxChanged");
    QTest::addColumn<bool>("passes");

    const int repaint = int(RepaintOptions::Whole::Repaint);
    const int hideShow = int(RepaintOptions::Whole::HideShow);
    const QList<QRect> none;
    const QList<QRect> moving{Swatches::moving()};
    QTest::newRow("sound") << int(Fault::None) << false << repaint << none << 0 << true;
    QTest::newRow("sound, hidden and shown") << int(Fault::None) << false << hideShow << none << 0 << true;
    QTest::newRow("partial paint blanks") << int(Fault::BlankOnPartialPaint) << false << repaint << none << 0 << false;
    QTest::newRow("partial paint blanks, hidden and shown")
        << int(Fault::BlankOnPartialPaint) << false << hideShow << none << 0 << false;
    QTest::newRow("change without update") << int(Fault::NoUpdateOnChange) << false << repaint << none << 0 << false;
    QTest::newRow("animation counted") << int(Fault::None) << true << repaint << none << 0 << false;
    QTest::newRow("animation ignored") << int(Fault::None) << true << repaint << moving << 0 << true;
    QTest::newRow("animation within the allowance") << int(Fault::None) << true << repaint << none << 100 << true;
    QTest::newRow("blank swatch beside an ignored animation")
        << int(Fault::BlankOnPartialPaint) << true << repaint << moving << 0 << false;
    QTest::newRow("blank swatch larger than the allowance")
        << int(Fault::BlankOnPartialPaint) << false << repaint << none << 100 << false;
}

void TestRepaintCheck::findsWhatAClickLeavesUnpainted()
{
    QFETCH(int, fault);
    QFETCH(bool, animated);
    QFETCH(int, whole);
    QFETCH(QList<QRect>, ignored);
    QFETCH(int, maxChanged);
    QFETCH(bool, passes);

    Swatches w(Fault(fault), animated);
    w.move(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    QVERIFY(tw::testkit::waitFor([&w] { return tw::testkit::countNear(tw::testkit::screenshot(),
                                                                   Swatches::swatch(2).translated(w.pos()),
                                                                   QColor::fromHsv(160, 200, 220)) > 1000; },
                            10000));

    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, Swatches::swatch(2).center());
    RepaintOptions o;
    o.whole = RepaintOptions::Whole(whole);
    o.lstIgnored = ignored;
    o.nMaxChangedPixels = maxChanged;
    const tw::testkit::RepaintResult r = tw::testkit::checkRepaint(&w, o);
    QVERIFY2(r.strProblem.isEmpty(), qPrintable(r.strProblem));
    QCOMPARE(r.bOk, passes);
    QCOMPARE(r.imgOnScreen.size(), w.size());
    if (!passes && !animated) {
        // The difference lies where the click changed something, and it is the whole swatch.
        QVERIFY2(r.rcChanged.intersects(Swatches::swatch(2)) || r.rcChanged.intersects(Swatches::swatch(0)),
                 qPrintable(r.message()));
        QVERIFY(r.nChanged > 100);
        QVERIFY(r.message().contains(QString::number(r.nChanged)));
    }
}

void TestRepaintCheck::toleranceOfNearColours_data()
{
    QTest::addColumn<int>("difference");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("changed");

    QTest::newRow("equal") << 0 << 0 << 0;
    QTest::newRow("one step, none tolerated") << 1 << 0 << 12;
    QTest::newRow("within the tolerance") << 6 << 6 << 0;
    QTest::newRow("beyond the tolerance") << 7 << 6 << 12;
}

void TestRepaintCheck::toleranceOfNearColours()
{
    QFETCH(int, difference);
    QFETCH(int, tolerance);
    QFETCH(int, changed);

    QImage a(20, 10, QImage::Format_RGB32);
    a.fill(QColor(100, 100, 100));
    QImage b = a;
    QPainter(&b).fillRect(QRect(5, 2, 4, 3), QColor(100, 100 + difference, 100));
    RepaintOptions o;
    o.nChannelTolerance = tolerance;
    const tw::testkit::RepaintResult r = tw::testkit::compareRepaint(a, b, o);
    QCOMPARE(r.nChanged, changed);
    QCOMPARE(r.bOk, changed == 0);
    if (changed)
        QCOMPARE(r.rcChanged, QRect(5, 2, 4, 3));
    QVERIFY(!tw::testkit::compareRepaint(a, b.copy(0, 0, 10, 10), o).strProblem.isEmpty());
}

// The check from outside, as the end-to-end tests use it on the programs they start: a stale
// swatch is found, and the grown-and-returned window paints whole.
void TestRepaintCheck::otherProgramsWindowPaintsWholeWhenNudged()
{
    Swatches w(Fault::NoUpdateOnChange, false);
    w.move(700, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tw::testkit::scaledMs(5000)));
    const QRect area(w.pos(), w.size());
    QVERIFY(tw::testkit::windowAt(area) != 0);
    // Asked for one program's windows, only that program's count.
    QVERIFY(tw::testkit::windowAt(area, QCoreApplication::applicationPid()) != 0);
    QVERIFY(tw::testkit::windowsAt(area, 1).isEmpty());

    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, Swatches::swatch(3).center());
    const tw::testkit::RepaintResult stale =
        tw::testkit::checkRepaintOnScreen(area, [&area] { QVERIFY(tw::testkit::nudgeWindowSize(area)); });
    QVERIFY(!stale.bOk);
    QVERIFY(stale.rcChanged.intersects(Swatches::swatch(3)));
    TW_TRY_COMPARE(w.size(), area.size(), 10000);
    QVERIFY_REPAINTED_AT(area);
    const tw::testkit::RepaintResult nowhere = tw::testkit::checkWindowRepaintOnScreen(area.translated(0, 5));
    QVERIFY(!nowhere.bOk);
    QVERIFY(nowhere.message().startsWith("no window shown at"));
}

// A grab that alone outlasts the steady time (a busy machine) shows the screen as it was before
// it: a window shown just before may not have painted yet. Its picture is compared with a later
// one before it counts as steady.
void TestRepaintCheck::slowFirstGrabIsNotTheSteadyPicture()
{
    RepaintOptions o;
    QImage before(64, 48, QImage::Format_RGB32);
    before.fill(Qt::black);
    QImage painted(64, 48, QImage::Format_RGB32);
    painted.fill(Qt::white);
    int nGrabs = 0;
    const QImage steady = tw::testkit::steadyPicture(
        [&] {
            if (nGrabs++ > 0)
                return painted;
            QThread::msleep(ulong(o.nSteadyMs + 100));
            return before;
        },
        o);
    QVERIFY(nGrabs >= 3);
    QCOMPARE(steady, painted);
}

// A window that closes or deletes itself while the check waits for a steady picture (a toast's
// own timer): the check names that, and never reads the window after it was freed.
void TestRepaintCheck::windowGoneDuringTheCheck_data()
{
    QTest::addColumn<bool>("deleted");   // else hidden
    QTest::newRow("deleted") << true;
    QTest::newRow("hidden") << false;
}

void TestRepaintCheck::windowGoneDuringTheCheck()
{
    QFETCH(bool, deleted);
    QPointer<Swatches> w = new Swatches(Fault::None, false);
    w->setObjectName(QStringLiteral("swatches"));
    w->setAttribute(Qt::WA_DeleteOnClose, deleted);
    w->move(300, 200);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, tw::testkit::scaledMs(5000)));
    // The first picture must stay the same far longer than the window lives: the window goes
    // while the check waits, however slow the machine.
    RepaintOptions o;
    o.nSteadyMs = 60000;
    o.nSettleMs = 120000;
    QTimer::singleShot(100, w, [w] { w->close(); });
    const tw::testkit::RepaintResult r = tw::testkit::checkRepaint(w, o);
    QVERIFY(!r.bOk);
    QCOMPARE(r.strProblem, QStringLiteral("the window swatches was %1 during the check").arg(deleted ? "deleted" : "hidden"));
    QCOMPARE(w.isNull(), deleted);
    delete w;
}

QTEST_MAIN(TestRepaintCheck)
#include "tst_gui_repaint_check.moc"
