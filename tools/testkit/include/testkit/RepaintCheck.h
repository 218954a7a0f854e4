#pragma once
// The repaint check: after an interaction, what a window shows on screen must equal what it
// shows once it has painted itself whole. A widget that leaves part of the window blank or
// stale after a partial update fails it; a running animation or a blinking caret is let
// through only where the caller says so (ignored areas, a few changed pixels).
//
//   QVERIFY_REPAINTED(&window);                  // a window of this process
//   QVERIFY_REPAINTED_AT(QRect(x, y, w, h));     // another program's window there
//   QVERIFY_REPAINT_RESULT(checkRepaintOnScreen(area, paintWhole));   // ... made whole your way
#include "ScreenProbe.h"
#include "Waits.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <functional>

namespace tw {
namespace testkit {

struct RepaintOptions {
    enum class Whole {
        Repaint,    // one synchronous paint of the whole window
        HideShow,   // hide the window and show it again, as a teacher reopening it
    };
    Whole whole = Whole::Repaint;
    // Areas, in the window's (or the screen area's) coordinates, where something moves by itself.
    QList<QRect> lstIgnored;
    // Per-channel difference a pixel may show without counting (smooth edges of moving parts).
    int nChannelTolerance = 0;
    // Pixels that may differ beyond the tolerance (a caret, an animation frame); missing widgets
    // are far larger than this.
    int nMaxChangedPixels = 0;
    // How long the window may take to come to rest before and after painting itself whole
    // (times TW_TEST_WAIT_SCALE).
    int nSettleMs = 5000;
    // How long a picture must stay the same to count as at rest.
    int nSteadyMs = 250;
    // Another program's window: only a window of this process counts (0: any).
    qint64 nPid = 0;
};

struct RepaintResult {
    QImage imgOnScreen;    // as it was after the interaction
    QImage imgRepainted;   // after the window painted itself whole
    int nChanged = 0;
    QRect rcChanged;       // bounds of the differing pixels
    bool bOk = false;
    QString strProblem;    // set when the check could not be made at all

    QString message() const
    {
        if (!strProblem.isEmpty())
            return strProblem;
        if (bOk)
            return QStringLiteral("the window shows what it paints whole");
        return QStringLiteral("%1 pixels differ from the window's full repaint, within (%2,%3 %4x%5)%6")
            .arg(nChanged)
            .arg(rcChanged.x())
            .arg(rcChanged.y())
            .arg(rcChanged.width())
            .arg(rcChanged.height())
            .arg(savedAt());
    }

private:
    // Keeps both pictures beside the test's other files for a look (TW_KEEP_TESTENV=1).
    QString savedAt() const
    {
        static int s_nSerial = 0;
        const QByteArray home = qgetenv("TW_TEST_HOME");
        const QString dir = home.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(home);
        const QString base = QStringLiteral("%1/repaint-%2-%3").arg(dir).arg(QCoreApplication::applicationPid()).arg(++s_nSerial);
        if (!imgOnScreen.save(base + QStringLiteral("-onscreen.png")) || !imgRepainted.save(base + QStringLiteral("-whole.png")))
            return QString();
        return QStringLiteral("; pictures in %1-onscreen.png and %1-whole.png").arg(base);
    }
};

// Compares two pictures of one area under the options' tolerances.
inline RepaintResult compareRepaint(const QImage &onScreen, const QImage &repainted, const RepaintOptions &o = {})
{
    RepaintResult r;
    r.imgOnScreen = onScreen;
    r.imgRepainted = repainted;
    if (onScreen.size() != repainted.size() || onScreen.isNull()) {
        r.strProblem = QStringLiteral("the two pictures differ in size or are empty");
        return r;
    }
    const QImage a = onScreen.convertToFormat(QImage::Format_RGB32);
    const QImage b = repainted.convertToFormat(QImage::Format_RGB32);
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == pb[x])
                continue;
            if (qAbs(qRed(pa[x]) - qRed(pb[x])) <= o.nChannelTolerance
                && qAbs(qGreen(pa[x]) - qGreen(pb[x])) <= o.nChannelTolerance
                && qAbs(qBlue(pa[x]) - qBlue(pb[x])) <= o.nChannelTolerance)
                continue;
            bool ignored = false;
            for (const QRect &area : o.lstIgnored)
                ignored = ignored || area.contains(x, y);
            if (ignored)
                continue;
            ++r.nChanged;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (r.nChanged > 0)
        r.rcChanged = QRect(QPoint(left, top), QPoint(right, bottom));
    r.bOk = r.nChanged <= o.nMaxChangedPixels;
    return r;
}

// Only the area is read from the display: a whole screen for a small window made each grab slow
// enough, in a sanitized build on a busy machine, to outlast a toast's life.
inline QImage grabScreenArea(const QRect &area)
{
    const QRect onScreen = area.intersected(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
    if (onScreen.isEmpty())
        return QImage();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
        .toImage();
}

// Lets pending paints reach the screen: grabs until the picture has stayed the same (moving
// areas aside) for nSteadyMs, or nSettleMs (scaled like every wait of a run) is up. Returns the
// last picture. The steady time counts from a picture taken, and at least two are compared with
// events handled between them: a grab that alone takes longer than nSteadyMs (a busy machine)
// must not make its picture, taken before the window's first paint maybe, the steady one.
// An empty picture (nothing left to grab) ends the wait at once and is returned.
inline QImage steadyPicture(const std::function<QImage()> &grab, const RepaintOptions &o)
{
    QElapsedTimer t, steady;
    t.start();
    QCoreApplication::processEvents();
    QImage last = grab();
    steady.start();
    bool bCompared = false;
    while (!last.isNull() && t.elapsed() < scaledMs(o.nSettleMs) && (!bCompared || steady.elapsed() < o.nSteadyMs)) {
        QTest::qWait(50);
        QImage next = grab();
        if (next.isNull())
            return next;
        if (!compareRepaint(last, next, o).bOk)
            steady.restart();
        bCompared = true;
        last = next;
    }
    return last;
}

// A window of this process: the picture on screen now, against the same window painted whole.
// The window may close or delete itself while the check waits (a toast's own timer): it is held
// by a guarded pointer, and the check then fails saying so instead of reading a freed widget.
inline RepaintResult checkRepaint(QWidget *pWidget, const RepaintOptions &o = {})
{
    RepaintResult r;
    const QPointer<QWidget> window = pWidget ? pWidget->window() : nullptr;
    if (!window || !window->isVisible()) {
        r.strProblem = QStringLiteral("the window is not shown");
        return r;
    }
    const QString strName = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                           : window->objectName();
    // True, with the reason set, once the window is gone from the screen.
    auto went = [&window, &r, &strName] {
        if (window && window->isVisible())
            return false;
        r.strProblem = QStringLiteral("the window %1 %2 during the check")
                           .arg(strName, window ? QStringLiteral("was hidden") : QStringLiteral("was deleted"));
        return true;
    };
    // Exposed, or gone: waited on through the guarded pointer, never on a freed window.
    auto exposed = [&window, &o] {
        return waitFor([&window] {
            return !window || !window->isVisible() || (window->windowHandle() && window->windowHandle()->isExposed());
        }, o.nSettleMs) && window && window->isVisible();
    };
    // A window just shown may not be on the screen yet, and a busy machine can keep it from
    // there longer than the steady time: what is on the screen before its first paint is no
    // picture of it.
    if (!exposed()) {
        if (!went())
            r.strProblem = QStringLiteral("the window was not exposed on the screen");
        return r;
    }
    auto grab = [&window] {
        return window && window->isVisible() ? grabScreenArea(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()))
                                             : QImage();
    };
    const QImage onScreen = steadyPicture(grab, o);
    if (went())
        return r;
    if (o.whole == RepaintOptions::Whole::HideShow) {
        window->hide();
        QCoreApplication::processEvents();
        if (!window) {
            went();
            return r;
        }
        window->show();
        if (!exposed()) {
            if (!went())
                r.strProblem = QStringLiteral("the window did not come back after hiding");
            return r;
        }
    } else {
        window->repaint();
    }
    const QImage repainted = steadyPicture(grab, o);
    if (went())
        return r;
    return compareRepaint(onScreen, repainted, o);
}

// Another program's window at `area` of the screen: `paintWhole` makes it paint itself whole
// (see nudgeWindowSize).
inline RepaintResult checkRepaintOnScreen(const QRect &area, const std::function<void()> &paintWhole,
                                          const RepaintOptions &o = {})
{
    auto grab = [area] { return grabScreenArea(area); };
    const QImage onScreen = steadyPicture(grab, o);
    paintWhole();
    RepaintResult r = compareRepaint(onScreen, steadyPicture(grab, o), o);
    if (!r.bOk) {
        // A busy machine may hold the other program back longer than a steady moment: a second
        // look, with more patience, before calling it a fault.
        RepaintOptions patient = o;
        patient.nSteadyMs = qMax(1000, o.nSteadyMs * 4);
        r = compareRepaint(onScreen, steadyPicture(grab, patient), o);
    }
    return r;
}

inline QString xdotoolOutput(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput());
}

// A visible X window: its id and where it is on the screen.
struct ShownWindow {
    qulonglong nId = 0;
    QRect rcGeometry;
};

// Whether X window `id` belongs to process `pid` (0: to any).
inline bool windowOf(qulonglong id, qint64 pid)
{
    return !pid || xdotoolOutput({QStringLiteral("getwindowpid"), QString::number(id)}).trimmed() == QString::number(pid);
}

// The visible X windows of process `pid`, or of every program (0), with their geometry.
// (xdotool's own --pid does not narrow a search by name: each window's process is asked.)
inline QList<ShownWindow> shownWindows(qint64 pid = 0)
{
    QList<ShownWindow> found;
    const QString ids = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QString()});
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ShownWindow w;
        w.nId = id.trimmed().toULongLong();
        if (!windowOf(w.nId, pid))
            continue;
        const QString geometry =
            xdotoolOutput({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id.trimmed()});
        for (const QString &line : geometry.split(QLatin1Char('\n'))) {
            const QStringList kv = line.trimmed().split(QLatin1Char('='));
            if (kv.size() != 2)
                continue;
            if (kv[0] == QLatin1String("X"))
                w.rcGeometry.moveLeft(kv[1].toInt());
            else if (kv[0] == QLatin1String("Y"))
                w.rcGeometry.moveTop(kv[1].toInt());
            else if (kv[0] == QLatin1String("WIDTH"))
                w.rcGeometry.setWidth(kv[1].toInt());
            else if (kv[0] == QLatin1String("HEIGHT"))
                w.rcGeometry.setHeight(kv[1].toInt());
        }
        found << w;
    }
    return found;
}

// The X windows whose top-left corner and size are `rect`, of process `pid` or of any program
// (0).
inline QList<qulonglong> windowsAt(const QRect &rect, qint64 pid = 0)
{
    QList<qulonglong> found;
    for (const ShownWindow &w : shownWindows())
        if (w.rcGeometry == rect && windowOf(w.nId, pid))
            found << w.nId;
    return found;
}

inline qulonglong windowAt(const QRect &rect, qint64 pid = 0)
{
    const QList<qulonglong> all = windowsAt(rect, pid);
    return all.isEmpty() ? 0 : all.first();
}

// Makes other programs' windows at `rect` paint themselves whole from outside: a toolkit
// repaints every widget when its window changes size, so each window there grows by a pixel and
// returns. Waits for each step on the windows' own geometry.
inline bool nudgeWindowSize(const QRect &rect, qint64 pid = 0)
{
    const QList<qulonglong> ids = windowsAt(rect, pid);
    if (ids.isEmpty())
        return false;
    auto resize = [&ids](const QSize &s) {
        for (qulonglong id : ids)
            if (QProcess::execute(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowsize"), QString::number(id), QString::number(s.width()),
                                   QString::number(s.height())})
                != 0)
                return false;
        return true;
    };
    auto waitFor = [&ids, pid](const QRect &g) {
        QElapsedTimer t;
        t.start();
        while (windowsAt(g, pid).size() < ids.size()) {
            if (t.elapsed() > scaledMs(10000))
                return false;
            QTest::qWait(50);
        }
        return true;
    };
    const QRect grown(rect.topLeft(), rect.size() + QSize(1, 1));
    if (!resize(grown.size()) || !waitFor(grown))
        return false;
    // Returning at once could reach the program together with the growth, which it would then
    // never see: let it paint the grown window first.
    RepaintOptions atRest;
    atRest.nSteadyMs = 300;
    steadyPicture([grown] { return grabScreenArea(grown); }, atRest);
    return resize(rect.size()) && waitFor(rect);
}

// Another program's window with exactly the geometry `rect`, made to paint whole by a nudge.
inline RepaintResult checkWindowRepaintOnScreen(const QRect &rect, const RepaintOptions &o = {})
{
    bool nudged = false;
    RepaintResult r = checkRepaintOnScreen(rect, [&nudged, &rect, &o] { nudged = nudgeWindowSize(rect, o.nPid); }, o);
    if (!nudged) {
        r.bOk = false;
        r.strProblem = QStringLiteral("no window shown at (%1,%2 %3x%4) to repaint")
                           .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    return r;
}

} // namespace testkit
} // namespace tw

// Fails the test with the check's own account when `result` is not a pass.
#define QVERIFY_REPAINT_RESULT(result)                                                                  \
    do {                                                                                                \
        const tw::testkit::RepaintResult twRepaint_ = (result);                                         \
        QVERIFY2(twRepaint_.bOk, qPrintable(twRepaint_.message()));                                     \
    } while (false)

#define QVERIFY_REPAINTED_WITH(widget, options) QVERIFY_REPAINT_RESULT(tw::testkit::checkRepaint((widget), (options)))
#define QVERIFY_REPAINTED(widget) QVERIFY_REPAINTED_WITH(widget, tw::testkit::RepaintOptions())

// Another program's window with exactly the geometry `rect` (nudged to paint itself whole).
#define QVERIFY_REPAINTED_AT_WITH(rect, options)                                                        \
    QVERIFY_REPAINT_RESULT(tw::testkit::checkWindowRepaintOnScreen((rect), (options)))
#define QVERIFY_REPAINTED_AT(rect) QVERIFY_REPAINTED_AT_WITH(rect, tw::testkit::RepaintOptions())
