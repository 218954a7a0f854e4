// The model's "addSticker": from the event reaching Notestore on the main thread to the
// sticker's file and row being stored (the answer of a computer without the management agent
// comes right after the row), at 1920x1080 and 3840x2160, against a bare QImage JPEG save of
// the same picture in the same run. Also the main thread's longest stall per event.
#include <benchmark/benchmark.h>

#include "BaseModule.h"
#include "BenchKit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPluginLoader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

QTemporaryDir *g_dir = nullptr;

// The longest single delivery of an event on the main thread since the last reset: the time
// the main thread cannot do anything else.
qint64 g_longestDeliveryNs = 0;

class BenchApp : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool done = QGuiApplication::notify(receiver, event);
        g_longestDeliveryNs = std::max(g_longestDeliveryNs, timer.nsecsElapsed());
        return done;
    }
};
BaseModule *g_module = nullptr;

void BM_AddStickerToStored(benchmark::State &state)
{
    if (!g_module) {
        state.SkipWithError("libNotestore.so not loaded");
        return;
    }
    const QImage image = twbench::screenPicture(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    const QJsonObject event{{"Category", "Sticker"},
                            {"Action", "addSticker"},
                            {"Type", "QImage"},
                            {"Data", QString::fromLatin1(twbench::encodedPicture(image).toBase64())},
                            {"Extra", QJsonObject{{"lessonId", 1}, {"lessonName", QStringLiteral("语文")}}}};
    bool answered = false;
    QEventLoop loop;
    const auto c = QObject::connect(g_module, &BaseModule::sigDispatcherEvent, g_module, [&answered, &loop](QJsonObject json) {
        if (json.value("Action").toString() == "addStickerResult") {
            answered = true;
            loop.quit();
        }
    });
    std::vector<qint64> stalls;
    for (auto _ : state) {
        answered = false;
        QElapsedTimer timer;
        timer.start();
        g_module->sltHandleEvent(event);
        qint64 stallNs = timer.nsecsElapsed();
        g_longestDeliveryNs = 0;
        // Wait without spinning: the main thread takes no processor from the event's thread.
        if (!answered)
            loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The event's thread objects go too before the next event.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        stalls.push_back(std::max(stallNs, g_longestDeliveryNs));
    }
    QObject::disconnect(c);
    // Per event: the longest piece of main-thread work it caused (handing it over, the answer,
    // cleaning up its thread).
    std::sort(stalls.begin(), stalls.end());
    if (!stalls.empty()) {
        state.counters["stall_ms_max"] = double(stalls.back()) / 1e6;
        state.counters["stall_ms_p99"] = double(stalls[stalls.size() * 99 / 100]) / 1e6;
        state.counters["stall_ms_median"] = double(stalls[stalls.size() / 2]) / 1e6;
    }
}

void BM_BareJpegSave(benchmark::State &state)
{
    const QImage image = twbench::screenPicture(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    const QString path = g_dir->filePath("bare.jpg");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        image.save(path, "JPG");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

} // namespace

// Arguments: width, height, noisy (0 or 1).
BENCHMARK(BM_AddStickerToStored)->ArgsProduct({{1920}, {1080}, {0, 1}})->Args({3840, 2160, 0})->Args({3840, 2160, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpegSave)->ArgsProduct({{1920}, {1080}, {0, 1}})->Args({3840, 2160, 0})->Args({3840, 2160, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    // A product folder of its own and no management agent: the answer follows the stored row.
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("TARNWELL_REGISTRY_ROOT", (dir.path() + "/registry").toUtf8());
    qputenv("TARNWELL_DRY_RUN", "1");
    QDir().mkpath(dir.path() + "/data/Veyra/Tarnwell/config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // text is drawn into the test pictures
    BenchApp app(argc, argv);
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/libNotestore.so"));
    g_module = qobject_cast<BaseModule *>(loader.instance());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_module;
    return 0;
}
