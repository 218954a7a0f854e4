// Paint time of the cut tool per drag step: one cursor step on the frame's corner, then the
// whole tool painted as the window system's backing store would (a screen-size ARGB image,
// cleared, then the widget's painting).
//
// The figure depends on the screen size, so the program runs itself once per size on a
// virtual display of that size (xvfb-run); TW_BENCH_SCREEN=WxH (set for those runs) measures
// on the current display only.
#include <benchmark/benchmark.h>

#include "ScreenSizes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <tw/seams.h>
#include <widgetry/KScreenshotTool.h>
#include <widgetry/Screenmetrics.h>

using WIDGETRY_NAMESPACE::KScreenshotTool;
using WIDGETRY_NAMESPACE::Screenmetrics;

namespace {
QPoint g_cursor;

void send(KScreenshotTool &tool, QEvent::Type type)
{
    QMouseEvent event(type, g_cursor, g_cursor, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tool, &event);
}

QImage screenshotLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::black);
    for (int y = 0; y < size.height(); y += 40)
        painter.drawText(20, y + 30, QStringLiteral("课堂笔记 lesson notes %1").arg(y));
    return image;
}

void BM_CutToolPaintPerDragStep(benchmark::State &state)
{
    const QSize screen(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    KScreenshotTool tool;
    tool.setFixedSize(screen);
    tool.setSourceImage(screenshotLike(screen));
    tool.ensurePolished();

    QPoint lt, rt, lb, rb;
    tool.getCutRect(lt, rt, lb, rb);
    g_cursor = rb;
    send(tool, QEvent::MouseButtonPress);

    QImage backing(screen, QImage::Format_ARGB32_Premultiplied);
    int step = -4;
    for (auto _ : state) {
        g_cursor += QPoint(step, step);
        step = -step;
        send(tool, QEvent::MouseMove);
        backing.fill(Qt::transparent);
        tool.render(&backing, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(backing.constBits());
    }
    send(tool, QEvent::MouseButtonRelease);
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}
BENCHMARK(BM_CutToolPaintPerDragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TW_BENCH_SCREEN")) {
        const int result = twbench::runOnScreens(argc, argv);
        if (result >= 0)
            return result;
    }
    tw::setCursorPosSource([]() { return g_cursor; });
    // The cut tool writes diagnostic lines on every press and release; keep them out.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
