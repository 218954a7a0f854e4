// Round trip of "getLesson": iot-peer sends it through iotcored to Corvane's IoT bridge, the
// model answers, and the lesson list comes back to iot-peer. Everything runs in a temporary
// profile of its own. With no model module in the build, the test model stands in.
#include <benchmark/benchmark.h>

#include "BenchKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Passed to iot-peer as its --target.
const char *const Channel = "KStickerSDKServer8218C908DF154EC987EF875FAD014F93";
// Ends with a newline so it forms one line on iot-peer's standard input.
const QByteArray Request = R"({"Category":"Sticker","Action":"getLesson","SenderID":"bench"})" "\n";

// Owns the profile folder and the three processes; the destructor stops them peer first, then
// Corvane, then iotcored.
struct Classroom
{
    QTemporaryDir root;
    QProcess service, corvane, peer;
    QString error;

    bool start()
    {
        const QString r = root.path();
        // Called before any process is started.
        twbench::useTemporaryProfile(r);

        QString appDir = QStringLiteral(TW_BIN_DIR);
        // Without a built store module, a private app folder gets a copy of Corvane and links to
        // the bridge and to the fixture store module. Permissions are copied so the copy stays
        // executable.
        if (!QFile::exists(appDir + "/libNotestore.so")) {
            appDir = r + "/app";
            QDir().mkpath(appDir);
            QFile::copy(QStringLiteral(TW_BIN_DIR "/Corvane"), appDir + "/Corvane");
            QFile::setPermissions(appDir + "/Corvane", QFile::permissions(QStringLiteral(TW_BIN_DIR "/Corvane")));
            QFile::link(QStringLiteral(TW_BIN_DIR "/libNotelink.so"), appDir + "/libNotelink.so");
            QFile::link(QStringLiteral(TW_BIN_DIR "/../tests/notelink-fixture/libNotestore.so"), appDir + "/libNotestore.so");
        }

        // Its first output is taken as the sign that iotcored is up.
        service.start(QStringLiteral(TW_BIN_DIR "/iotcored"), {"--verbose", "--journal", ""});
        if (!service.waitForReadyRead(5000)) {
            error = "iotcored did not start";
            return false;
        }
        corvane.setWorkingDirectory(appDir);
        // Corvane's stderr reaches this terminal; its stdout stays in the pipe and is never read.
        corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        corvane.start(appDir + "/Corvane", QStringList());
        if (!corvane.waitForStarted(5000)) {
            error = "Corvane did not start";
            return false;
        }
        // Each line written to iot-peer's stdin is sent to the target, and answers come back as
        // lines on its stdout.
        peer.start(QStringLiteral(TW_BIN_DIR "/iot-peer"), {"--channel", "bench", "--target", Channel, "--stdin", "--json"});
        if (!peer.waitForStarted(5000)) {
            error = "iot-peer did not start";
            return false;
        }
        // Ask until the bridge is wired up and answers.
        for (int i = 0; i < 50; ++i) {
            if (roundTrip(300))
                return true;
        }
        error = "no answer to getLesson";
        return false;
    }

    // Returns false when no full line arrives before a wait times out. A line without
    // "getLessonResult" is consumed and also counts as false.
    bool roundTrip(int timeoutMs = 5000)
    {
        peer.write(Request);
        while (!peer.canReadLine()) {
            if (!peer.waitForReadyRead(timeoutMs))
                return false;
        }
        const QByteArray line = peer.readLine();
        return line.contains("getLessonResult");
    }

    ~Classroom()
    {
        for (QProcess *p : {&peer, &corvane, &service}) {
            // Asks politely first, then kills after 3 s.
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
};

void BM_GetLessonRoundTrip(benchmark::State &state)
{
    Classroom room;
    if (!room.start()) {
        state.SkipWithError(qPrintable(room.error));
        return;
    }
    for (auto _ : state) {
        if (!room.roundTrip()) {
            state.SkipWithError("a round trip got no answer");
            break;
        }
    }
}
// Wall time is measured because the work happens in the other processes; 5 repetitions of 200
// round trips each, with the minimum added to the usual statistics.
BENCHMARK(BM_GetLessonRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
