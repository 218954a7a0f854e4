// Major 14's picture handling (JPEG into memory, Base64, the module event) against a bare
// JPEG save of the same picture, at 1920x1080 and 3840x2160.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "NotedeckManager.h"

namespace {
// Something like a screenshot: gradients, panels and text.
QImage screenshot(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(200, 220, 240));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect((i * 97) % width, (i * 53) % height, width / 6, height / 9),
                         QColor::fromHsv((i * 37) % 360, 120, 230));
        painter.drawText(QPoint((i * 131) % width, (i * 71) % height + 20), QStringLiteral("Lesson %1").arg(i));
    }
    return image;
}

void BM_BareJpegSave(benchmark::State &state)
{
    const QImage image = screenshot(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg");
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_AddStickerEvent(benchmark::State &state)
{
    const QImage image = screenshot(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QJsonObject event = NotedeckManager::addStickerEvent(image, QStringLiteral("5,Maths"));
        benchmark::DoNotOptimize(event);
    }
}

BENCHMARK(BM_BareJpegSave)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddStickerEvent)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the text in the picture
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
