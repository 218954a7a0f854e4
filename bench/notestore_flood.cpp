// Devices flooding the model through the IoT channel: Corvane with the real model and the IoT
// bridge, a real iotcored, and n devices (IoT clients in this process) each sending a picture
// and waiting for its "addStickerResult". Reported per case: stickers per second and Corvane's
// peak resident memory (a fresh Corvane for every case, so the peak is the case's own).
//   BM_JpegDevices/n: n devices at once, 1920x1080 JPEG pictures of a screen, several rounds.
//   BM_LargePngBurst: eight devices at once, one 7900x7900 one-colour PNG each.
//   BM_OversizedSenders: 64 "getLesson" requests whose SenderID is 12 MB, then one from a
//     normal device: how long its answer takes and Corvane's memory.
//   BM_DeadClients: one process announces 50 names on the sticker channel and is killed
//     (SIGKILL, so its semaphores stay), then 4 x 1 MB go to that channel: iotcored's resident
//     memory at the start, its peak, and at the end once its sweep (every 5 s) forgot them.
#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "Beaconlink.h"
#include "tw/iotcore.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const char *const Channel = "KStickerSDKServer8218C908DF154EC987EF875FAD014F93";

std::string request(const QString &device, const QByteArray &picture)
{
    const QJsonObject o{{"Category", "Sticker"}, {"Action", "addSticker"}, {"SenderID", device}, {"Type", "QImage"},
                        {"Data", QString::fromLatin1(picture.toBase64())},
                        {"Extra", QJsonObject{{"lessonId", 1}, {"lessonName", QStringLiteral("语文")},
                                              {"stickerData", device + ";bench"}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Corvane with the model and the bridge in a profile of its own, and the IoT service.
struct Classroom
{
    QTemporaryDir root;
    QProcess service, corvane;
    QString error;

    bool start()
    {
        const QString r = root.path();
        twbench::useTemporaryProfile(r);
        QDir(r).mkpath("app");
        // The product's own logging set-up, as an installed classroom has it.
        const QString config = r + "/data/Veyra/Tarnwell/config/";
        QDir().mkpath(config);
        QFile::copy(QStringLiteral(TW_SOURCE_DIR "/resources/config/log4j.properties"), config + "log4j.properties");

        const QString app = r + "/app";
        QFile::copy(QStringLiteral(TW_BIN_DIR "/Corvane"), app + "/Corvane");
        QFile::setPermissions(app + "/Corvane", QFile::permissions(QStringLiteral(TW_BIN_DIR "/Corvane")));
        QFile::link(QStringLiteral(TW_BIN_DIR "/libNotestore.so"), app + "/libNotestore.so");
        QFile::link(QStringLiteral(TW_BIN_DIR "/libNotelink.so"), app + "/libNotelink.so");

        service.setStandardOutputFile(QProcess::nullDevice());
        service.start(QStringLiteral(TW_BIN_DIR "/iotcored"), {"--journal", ""});
        if (!service.waitForStarted(5000)) {
            error = "iotcored did not start";
            return false;
        }
        corvane.setWorkingDirectory(app);
        corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        corvane.setStandardOutputFile(QProcess::nullDevice());
        corvane.start(app + "/Corvane", QStringList());
        if (!corvane.waitForStarted(5000)) {
            error = "Corvane did not start";
            return false;
        }
        return true;
    }

    ~Classroom()
    {
        for (QProcess *p : {&corvane, &service}) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
};

// n devices on addresses of their own; each counts the sticker results it received.
class Devices
{
public:
    explicit Devices(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto client = iot::Beaconlink::newInstance();
            client->subscribe(address(i).toStdString(), [this](const std::string &, const std::string &data) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (data.find("getLessonResult") != std::string::npos) {
                    ++m_nLessons;
                    m_wake.notify_all();
                    return;
                }
                if (data.find("addStickerResult") == std::string::npos)
                    return;
                ++m_nAnswers;
                if (data.find("\"resultCode\": 6") != std::string::npos)
                    ++m_nRefused;
                m_wake.notify_all();
            });
            m_clients.push_back(client);
        }
    }
    static QString address(int i) { return QStringLiteral("benchdev%1").arg(i); }
    int size() const { return int(m_clients.size()); }
    // A text the service refuses (the bridge's queue is full) goes again.
    void send(int i, const std::string &text)
    {
        for (int attempt = 0; attempt < 6000 && !m_clients.at(std::size_t(i))->sendMessage(Channel, text); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Waits until n lesson lists came in all; false at the deadline.
    bool waitForLessons(int n, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_nLessons >= n; });
    }
    int lessons()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nLessons;
    }
    // Waits until n answers came in all; false at the deadline.
    bool waitForAnswers(int n, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_nAnswers >= n; });
    }
    int answers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nAnswers;
    }
    int refused()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nRefused;
    }

private:
    std::vector<std::shared_ptr<iot::Beaconlink>> m_clients;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_nAnswers = 0;
    int m_nRefused = 0;
    int m_nLessons = 0;
};

// Until the bridge answers: one device's picture comes back with its result (pictures sent
// before the bridge listens are lost). The answers so far; 0 when the bridge never answered.
int warmUp(Devices &devices, const std::string &text)
{
    for (int attempt = 1; attempt <= 40; ++attempt) {
        devices.send(0, text);
        if (devices.waitForAnswers(1, 500)) {
            devices.waitForAnswers(1 << 30, 3000);   // the answers of later attempts
            return devices.answers();
        }
    }
    return 0;
}

void runCase(benchmark::State &state, int nDevices, const std::vector<std::string> &texts, int nRounds)
{
    Classroom room;
    if (!room.start()) {
        state.SkipWithError(qPrintable(room.error));
        return;
    }
    Devices devices(nDevices);
    int nExpected = warmUp(devices, texts.front());
    if (nExpected == 0) {
        state.SkipWithError("the bridge never answered");
        return;
    }
    long long nStickers = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int round = 0; round < nRounds; ++round) {
            for (int i = 0; i < nDevices; ++i)
                devices.send(i, texts.at(std::size_t(i) % texts.size()));
            nExpected += nDevices;
        }
        // Every picture is answered, stored or refused.
        if (!devices.waitForAnswers(nExpected, 600000)) {
            state.SkipWithError("not every picture was answered");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        nStickers += nRounds * nDevices;
    }
    // Stored stickers only: a refused picture is answered at once and stores nothing.
    state.counters["stickers_per_s"] = benchmark::Counter(double(nStickers - devices.refused()), benchmark::Counter::kIsRate);
    state.counters["refused"] = devices.refused();
    state.counters["corvane_peak_MB"] = double(twbench::procStatusKb(room.corvane.processId(), "VmHWM:")) / 1024.0;
}

void BM_JpegDevices(benchmark::State &state)
{
    const int nDevices = int(state.range(0));
    // Each device's own address in its requests.
    std::vector<std::string> own;
    for (int i = 0; i < nDevices; ++i)
        own.push_back(request(Devices::address(i), twbench::encodedPicture(twbench::screenPicture(1920, 1080, false, quint32(i % 8)))));
    runCase(state, nDevices, own, std::max(1, 64 / nDevices));
}

void BM_LargePngBurst(benchmark::State &state)
{
    std::vector<std::string> own;
    for (int i = 0; i < 8; ++i) {
        QImage picture(7900, 7900, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 40, 200, 200));
        own.push_back(request(Devices::address(i), twbench::encodedPicture(picture, "PNG")));
    }
    runCase(state, 8, own, 1);
}

void BM_OversizedSenders(benchmark::State &state)
{
    Classroom room;
    if (!room.start()) {
        state.SkipWithError(qPrintable(room.error));
        return;
    }
    // Device 0 asks as a normal device; the other client sends the oversized requests.
    Devices devices(2);
    QImage small(32, 24, QImage::Format_RGB32);
    small.fill(Qt::blue);
    if (warmUp(devices, request(Devices::address(0), twbench::encodedPicture(small))) == 0) {
        state.SkipWithError("the bridge never answered");
        return;
    }
    const std::string normal = QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Action", "getLesson"},
                                                         {"SenderID", Devices::address(0)}})
                                   .toJson(QJsonDocument::Compact).toStdString();
    const std::string id(12 << 20, 'x');
    double answerMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 64; ++i)
            devices.send(1, R"({"Category":"Sticker","Action":"getLesson","SenderID":"big)" + std::to_string(i) + id + "\"}");
        QElapsedTimer answer;
        answer.start();
        const int nLessons = devices.lessons();
        devices.send(0, normal);
        if (!devices.waitForLessons(nLessons + 1, 120000)) {
            state.SkipWithError("the normal device was not answered within 120 s");
            break;
        }
        answerMs = double(answer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["normal_answer_ms"] = answerMs;
    state.counters["corvane_peak_MB"] = double(twbench::procStatusKb(room.corvane.processId(), "VmHWM:")) / 1024.0;
    state.counters["corvane_rss_MB"] = double(twbench::procStatusKb(room.corvane.processId(), "VmRSS:")) / 1024.0;
}

void BM_DeadClients(benchmark::State &state)
{
    QTemporaryDir root;
    twbench::useTemporaryProfile(root.path());
    const std::string socket = tw::iotcore::socketPath();
    QProcess service;
    service.setStandardOutputFile(QProcess::nullDevice());
    service.start(QStringLiteral(TW_BIN_DIR "/iotcored"), {"--journal", ""});
    tw::iotcore::Binding binding(socket);
    QElapsedTimer started;
    started.start();
    while (!binding.callBool(tw::iotcore::ProcIsConnected, {}) && started.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!service.waitForStarted(5000) || !binding.callBool(tw::iotcore::ProcIsConnected, {})) {
        state.SkipWithError("iotcored did not start");
        return;
    }
    const qint64 pid = service.processId();
    const double startMB = double(twbench::procStatusKb(pid, "VmRSS:")) / 1024.0;
    double forgetS = 0;
    int forgotten = 0;
    for (auto _ : state) {
        QProcess dead;
        dead.start(QStringLiteral(TW_BIN_DIR "/iotcore-names"),
                   {QString::fromStdString(socket), QStringLiteral("Global\\benchdead"), QStringLiteral("50"), QString::fromLatin1(Channel)});
        if (!dead.waitForReadyRead(20000) || !dead.readLine().startsWith("subscribed 50")) {
            state.SkipWithError("the dead client did not subscribe its 50 names");
            break;
        }
        ::kill(pid_t(dead.processId()), SIGKILL);
        dead.waitForFinished(10000);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 4; ++i)
            binding.callBool(tw::iotcore::ProcSendMessage, {Channel, std::string(1 << 20, char('a' + i))});
        // Forgotten once a fetch of its names finds nobody.
        tw::iotcore::Reply reply;
        while (timer.elapsed() < 60000 && binding.call(tw::iotcore::ProcFetch, {"Global\\benchdead49"}, reply)
               && reply.code != tw::iotcore::FetchUnknownClient)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        forgetS = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(forgetS);
        // 0: still known after 60 s.
        forgotten = reply.code == tw::iotcore::FetchUnknownClient ? 1 : 0;
    }
    // Memory given back after the sweep shows a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    state.counters["iotcored_start_MB"] = startMB;
    state.counters["iotcored_peak_MB"] = double(twbench::procStatusKb(pid, "VmHWM:")) / 1024.0;
    state.counters["iotcored_end_MB"] = double(twbench::procStatusKb(pid, "VmRSS:")) / 1024.0;
    state.counters["forgotten_after_s"] = forgetS;
    state.counters["forgotten"] = forgotten;
    service.terminate();
    service.waitForFinished(10000);
}

} // namespace

BENCHMARK(BM_DeadClients)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDevices)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePngBurst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OversizedSenders)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Pictures are drawn here; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
