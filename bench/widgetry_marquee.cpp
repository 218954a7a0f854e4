// The picture marquee as wide as the screen, fed 3840x2160 pictures by its caller:
//   frame:  one tick of the running strip — every tile moved, the strip painted at once and
//           whatever the event loop then has to do — with 50 pictures. Goal: every frame under
//           8 ms; the counters give the 99th percentile, the slowest frame and how many took
//           8 ms or more.
//   memory: resident memory with 5 and with 50 pictures once this program (the caller) has let
//           go of its own list, the strip shown and run, against the process before the pictures
//           were made (rss_added_MB); the caller's list alone was 33 MB a picture.
//
// The figures depend on the screen size, so the program runs itself once per size on a
// virtual display of that size (xvfb-run); TW_BENCH_SCREEN=WxH measures on the current display.
#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "ScreenSizes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <widgetry/KPicturesMarqueeWidget.h>
#include <widgetry/Screenmetrics.h>

using WIDGETRY_NAMESPACE::KPicturesMarqueeWidget;
using WIDGETRY_NAMESPACE::Screenmetrics;

namespace {
const QSize kPictureSize(3840, 2160);
const double kFrameGoalMs = 8.0;

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

// Decoded photographs as a caller would hold them: distinct pictures, none sharing its pixels.
QList<QImage> pictures(int n)
{
    QList<QImage> lst;
    for (int i = 0; i < n; ++i) {
        QImage image(kPictureSize, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 140, 220));
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, kPictureSize.height() * 2 / 3), kPictureSize), QColor::fromHsv((i * 37 + 120) % 360, 160, 120));
        painter.setBrush(QColor(255, 240, 200));
        painter.drawEllipse(QPoint(kPictureSize.width() / 3, kPictureSize.height() / 4), 300, 300);
        painter.end();
        lst << image;
    }
    return lst;
}

// The strip across the middle of the screen, framed tiles, as the suite would show it.
std::unique_ptr<KPicturesMarqueeWidget> shownMarquee(int nPictures)
{
    auto pMarquee = std::make_unique<KPicturesMarqueeWidget>();
    pMarquee->setWindowFlags(Qt::FramelessWindowHint);
    const int nHeight = Screenmetrics::getRatioValue(320);
    pMarquee->setGeometry(0, (screenSize().height() - nHeight) / 2, screenSize().width(), nHeight);
    pMarquee->setItemRimImage(Screenmetrics::getResourcePath()
                              + QStringLiteral("KPicturesMarqueeWidget/hid_blue_roundedRectangle_rim.png"));
    pMarquee->setMoveStep(4);
    {
        const QList<QImage> lst = pictures(nPictures);
        pMarquee->setImageList(lst);
    }
    pMarquee->show();
    QElapsedTimer t;
    t.start();
    while (!pMarquee->windowHandle()->isExposed() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The run is driven tick by tick below, not by its timer.
    pMarquee->startMove();
    pMarquee->stopMove();
    QCoreApplication::processEvents();
    return pMarquee;
}

QTimer *moveTimer(KPicturesMarqueeWidget &marquee)
{
    return marquee.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

void label(benchmark::State &state)
{
    state.SetLabel(QStringLiteral("%1x%2").arg(screenSize().width()).arg(screenSize().height()).toStdString());
}

void BM_MarqueeFrame(benchmark::State &state)
{
    std::unique_ptr<KPicturesMarqueeWidget> pMarquee = shownMarquee(50);
    QTimer *pTimer = moveTimer(*pMarquee);
    std::vector<double> lstMs;
    lstMs.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(pTimer, "timeout");
        QCoreApplication::processEvents();
        const double fMs = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(fMs / 1e3);
        lstMs.push_back(fMs);
    }
    std::sort(lstMs.begin(), lstMs.end());
    if (!lstMs.empty()) {
        state.counters["p99_ms"] = lstMs.at(lstMs.size() * 99 / 100);
        state.counters["max_ms"] = lstMs.back();
        state.counters["frames_over_8ms"] =
            double(lstMs.end() - std::lower_bound(lstMs.begin(), lstMs.end(), kFrameGoalMs));
    }
    label(state);
}
BENCHMARK(BM_MarqueeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_MarqueeResidentMemory(benchmark::State &state)
{
    const int nPictures = int(state.range(0));
    for (auto _ : state) {
        // Only what is still held counts, not what the allocator keeps for later.
        malloc_trim(0);
        const long nBeforeKb = twbench::procStatusKb(0, "VmRSS:");
        std::unique_ptr<KPicturesMarqueeWidget> pMarquee = shownMarquee(nPictures);
        QTimer *pTimer = moveTimer(*pMarquee);
        for (int i = 0; i < 400; ++i) {
            QMetaObject::invokeMethod(pTimer, "timeout");
            QCoreApplication::processEvents();
        }
        malloc_trim(0);
        const long nAfterKb = twbench::procStatusKb(0, "VmRSS:");
        state.counters["rss_MB"] = double(nAfterKb) / 1024;
        state.counters["rss_added_MB"] = double(nAfterKb - nBeforeKb) / 1024;
        state.counters["caller_list_MB"] = double(nPictures) * kPictureSize.width() * kPictureSize.height() * 4 / (1024 * 1024);
        pMarquee.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    label(state);
}
BENCHMARK(BM_MarqueeResidentMemory)->Arg(5)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TW_BENCH_SCREEN")) {
        const int result = twbench::runOnScreens(argc, argv);
        if (result >= 0)
            return result;
    }
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // As the installed log configuration has it: information and above.
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
