// The screenshot tool's two waits a teacher feels, against what the machine needs at least:
//   request:  the toolbar's screenshot request (UI message 1, lesson list answered at once)
//             until the capture animation paints its picture for the first time;
//   store:    OK on the lesson bar until the model has stored the sticker (file and row;
//             the host's JPEG and Base64 step and the real model module in this process);
//   floor:    a bare grab of the screen, and a QImage JPEG save of the same region to a file.
//
// The figures depend on the screen size, so the program runs itself once per size on a
// virtual display of that size (xvfb-run); TW_BENCH_SCREEN=WxH measures on the current display.
// Everything it writes goes to a temporary folder (its own XDG folders and registry root).
#include <benchmark/benchmark.h>

#include "ScreenSizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include "BaseModule.h"
#include "KScreenshotViewController.h"
#include "NotedeckManager.h"
#include "Snapgrab.h"

namespace {
const char *const kLessons = "{\"lessonList\":[{\"id\":1,\"lesson\":\"语文\"},{\"id\":2,\"lesson\":\"数学\"}]}";

// The host: answers the lesson request at once and hands a new sticker to the model the way
// the UI host does.
class BenchHost : public QObject
{
    Q_OBJECT
public:
    BenchHost()
    {
        m_pPlugin = new Snapgrab;
        m_pPlugin->connectToKUIEventDispatcher(this);
        m_pPlugin->connectFromKUIEventDispatcherHelper(this);
    }
    ~BenchHost() override { delete m_pPlugin; }

    Snapgrab *m_pPlugin = nullptr;
    BaseModule *m_pModel = nullptr;

signals:
    void sigSendUIMessage(TProtocol protocol);

public slots:
    void sltReceiveEvent(TProtocol protocol)
    {
        if (protocol.major == EKRequestLessonForScreenshot)
            emit sigSendUIMessage(TProtocol(EKPluginIdManager, EKPluginIdScreenshot, EKLessonListForScreenshot,
                                            QString::fromUtf8(kLessons)));
        else if (protocol.major == EKAddSticker && m_pModel)
            m_pModel->sltHandleEvent(NotedeckManager::addStickerEvent(protocol.image, protocol.string));
    }
};

// Sees the first paint of the animation's picture.
class FirstFrame : public QObject
{
public:
    bool m_bSeen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("QWidget_Main"))
            m_bSeen = true;
        return false;
    }
};

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename Done>
bool spin(Done done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void label(benchmark::State &state)
{
    state.SetLabel(QStringLiteral("%1x%2").arg(screenSize().width()).arg(screenSize().height()).toStdString());
}

void BM_RequestToFirstAnimationFrame(benchmark::State &state)
{
    BenchHost host;
    FirstFrame filter;
    qApp->installEventFilter(&filter);
    for (auto _ : state) {
        filter.m_bSeen = false;
        QElapsedTimer timer;
        timer.start();
        emit host.sigSendUIMessage(TProtocol(EKPluginIdToolbar, EKPluginIdScreenshot, EKScreenshotUIShow));
        if (!spin([&] { return filter.m_bSeen; })) {
            state.SkipWithError("no animation frame");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Back to idle as a teacher would leave it: the capture opened fully, then cancelled.
        KScreenshotViewController *c = host.m_pPlugin->viewController();
        spin([&] { return c->funSelectBar() && c->funSelectBar()->isVisible(); });
        for (QAbstractButton *b : c->funSelectBar()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("取消")) {
                b->click();
                break;
            }
        settle(100);
    }
    qApp->removeEventFilter(&filter);
    label(state);
}
BENCHMARK(BM_RequestToFirstAnimationFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_OkToStickerStored(benchmark::State &state)
{
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/libNotestore.so"));
    BenchHost host;
    host.m_pModel = qobject_cast<BaseModule *>(loader.instance());
    if (!host.m_pModel) {
        state.SkipWithError(loader.errorString().toStdString().c_str());
        return;
    }
    bool bStored = false;
    QObject::connect(host.m_pModel, &BaseModule::sigDispatcherEvent, &host, [&](QJsonObject json) {
        if (json.value(QStringLiteral("Action")).toString() == QLatin1String("addStickerResult"))
            bStored = true;
    });
    KScreenshotViewController *c = host.m_pPlugin->viewController();
    for (auto _ : state) {
        state.PauseTiming();
        emit host.sigSendUIMessage(TProtocol(EKPluginIdToolbar, EKPluginIdScreenshot, EKScreenshotUIShow));
        spin([&] { return c->funSelectBar() && c->funSelectBar()->isVisible(); });
        QAbstractButton *pLesson = nullptr;
        QAbstractButton *pOk = nullptr;
        for (QAbstractButton *b : c->funSelectBar()->findChildren<QAbstractButton *>()) {
            if (b->text() == QStringLiteral("数学"))
                pLesson = b;
            else if (b->text() == QStringLiteral("发作业"))
                pOk = b;
        }
        pLesson->click();
        bStored = false;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        pOk->click();
        if (!spin([&] { return bStored; })) {
            state.SkipWithError("no sticker stored");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        spin([&] { return !c->moveImageWidget(); });
        settle(20);
        state.ResumeTiming();
    }
    label(state);
    // The model goes now, while logging still works (not among the exit-time destructors).
    host.m_pModel = nullptr;
    loader.unload();
}
BENCHMARK(BM_OkToStickerStored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

QPixmap grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(QApplication::desktop()->winId(), 0, 0, screenSize().width(),
                                                        screenSize().height());
}

void BM_FloorGrab(benchmark::State &state)
{
    for (auto _ : state) {
        const QImage image = grabScreen().toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    label(state);
}
BENCHMARK(BM_FloorGrab)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloorJpegSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QImage image = grabScreen().toImage();
    for (auto _ : state) {
        const bool saved = image.copy(QRect(QPoint(0, 0), screenSize())).save(dir.filePath(QStringLiteral("floor.jpg")), "JPG");
        benchmark::DoNotOptimize(saved);
    }
    label(state);
}
BENCHMARK(BM_FloorJpegSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloorGrabAndJpegSave(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const QImage image = grabScreen().toImage();
        const bool saved = image.copy(QRect(QPoint(0, 0), screenSize())).save(dir.filePath(QStringLiteral("floor.jpg")), "JPG");
        benchmark::DoNotOptimize(saved);
    }
    label(state);
}
BENCHMARK(BM_FloorGrabAndJpegSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TW_BENCH_SCREEN")) {
        const int result = twbench::runOnScreens(argc, argv);
        if (result >= 0)
            return result;
    }
    // A home of its own: the model writes its database, files and log there.
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TARNWELL_REGISTRY_ROOT"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    qputenv("TARNWELL_DRY_RUN", "1");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // As the installed log configuration has it: information and above.
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "snapgrab_capture.moc"
