// The main thread's longest frame while every animated widget of the library runs at once: the
// gallery's samples of them side by side in one 1920x1080 window (the splash screen in its own),
// each with the timers and pictures the gallery gives it. A frame is one event the event loop
// hands out, with everything it sets off (timer steps, synchronous repaints, the flush to the
// screen); the longest of them is how long the user interface could not answer.
#include <benchmark/benchmark.h>

#include "GallerySamples.h"
#include "ScreenSizes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {
class KFrameTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *pReceiver, QEvent *pEvent) override
    {
        if (m_nDepth++ == 0)
            m_frame.start();
        const bool bResult = QApplication::notify(pReceiver, pEvent);
        if (--m_nDepth == 0) {
            const qint64 nNs = m_frame.nsecsElapsed();
            m_nLongestNs = qMax(m_nLongestNs, nNs);
            m_nTotalNs += nNs;
            ++m_nFrames;
        }
        return bResult;
    }

    void resetFigures()
    {
        m_nLongestNs = 0;
        m_nTotalNs = 0;
        m_nFrames = 0;
    }

    qint64 m_nLongestNs = 0;
    qint64 m_nTotalNs = 0;
    qint64 m_nFrames = 0;

private:
    int m_nDepth = 0;
    QElapsedTimer m_frame;
};

KFrameTimingApplication *timingApp()
{
    return static_cast<KFrameTimingApplication *>(QCoreApplication::instance());
}

void runEventLoop(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_LongestFrameAllAnimations(benchmark::State &state)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("benchWindow"));
    window.setGeometry(0, 0, 1920, 1080);
    window.setStyleSheet(QStringLiteral("#benchWindow{background-color:#f4f1ea;}"));
    // Where each sample goes, in the gallery's order; none covers another.
    const QList<QPoint> lstPlaces{{20, 20},   {300, 20},   {640, 40},   {1300, 700}, {20, 360},
                                  {20, 560},  {1100, 20},  {1100, 300}, {1420, 300}};
    QList<QWidget *> lstOwnWindows;
    const GallerySampleList lstSamples = animationSamples();
    for (int i = 0; i < lstSamples.size(); ++i) {
        QWidget *pWidget = lstSamples.at(i).create(&window);
        pWidget->adjustSize();
        pWidget->move(lstPlaces.value(i, QPoint(0, 0)));
        if (pWidget->isWindow())
            lstOwnWindows << pWidget;
    }
    window.show();
    for (QWidget *pWidget : lstOwnWindows) {
        pWidget->show();
        pWidget->raise();
    }
    runEventLoop(1000); // shown, laid out, every animation under way

    qint64 nLongestNs = 0;
    double dMeanUs = 0;
    for (auto _ : state) {
        timingApp()->resetFigures();
        runEventLoop(3000);
        nLongestNs = qMax(nLongestNs, timingApp()->m_nLongestNs);
        dMeanUs = timingApp()->m_nFrames ? timingApp()->m_nTotalNs / 1000.0 / timingApp()->m_nFrames : 0;
    }
    state.counters["longest_frame_ms"] = nLongestNs / 1e6;
    state.counters["mean_frame_us"] = dMeanUs;
    state.SetLabel(nLongestNs < 16000000 ? "1920x1080, longest frame under 16 ms"
                                         : "1920x1080, longest frame 16 ms or more");
    qDeleteAll(lstOwnWindows);
}
BENCHMARK(BM_LongestFrameAllAnimations)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TW_BENCH_SCREEN")) {
        const int result = twbench::runOnScreens(argc, argv, {"1920x1080"});
        if (result >= 0)
            return result;
    }
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    KFrameTimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
