// Corvane's start-up: from starting the process to the first turn of its event loop, with
// three trivial module plug-ins beside it (the test plug-ins in their quiet mode: the first
// one prints "loop" when the loop turns and ends the program).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Setup
{
    QTemporaryDir tmp;
    QString program;
    QProcessEnvironment env;

    // Returns false only when copying Corvane or one of the three plug-ins fails; the folders, the
    // permissions and the log configuration are not checked. The plug-ins sit in the same folder
    // as the copied program, all under a temporary folder that lives as long as this Setup.
    bool prepare()
    {
        const QString app = tmp.path() + "/app";
        QDir().mkpath(app);
        program = app + "/Corvane";
        if (!QFile::copy(TW_BIN_DIR "/Corvane", program))
            return false;
        for (const char *m : {"Notestore", "Notedeck", "Notelink"}) {
            if (!QFile::copy(QString(TW_CORVANE_FIXTURES "/lib%1.so").arg(m), QString(app + "/lib%1.so").arg(m)))
                return false;
        }
        const QString runtime = tmp.path() + "/runtime";
        QDir().mkpath(runtime);
        // Owner-only access, as the XDG base directory rules ask of a runtime directory.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(tmp.path() + "/data/Veyra/Tarnwell/config");
        QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties",
                    tmp.path() + "/data/Veyra/Tarnwell/config/log4j.properties");
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp.path() + "/data");
        env.insert("XDG_CONFIG_HOME", tmp.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("TARNWELL_REGISTRY_ROOT", tmp.path() + "/registry");
        env.insert("TARNWELL_DRY_RUN", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TW_FIXTURE_BENCH", "1");
        env.remove("TW_FIXTURE_JOURNAL");
        return true;
    }
};

void BM_CorvaneStartup(benchmark::State &state)
{
    Setup s;
    if (!s.prepare()) {
        state.SkipWithError("cannot install Corvane and the plug-ins");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setProgram(s.program);
        p.setProcessEnvironment(s.env);
        p.setWorkingDirectory(s.tmp.path());
        // Stdout and stderr are kept apart, so only standard output is searched for "loop".
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        p.start();
        bool seen = false;
        // Reading stops once a chunk of standard output holds "loop", or when no output arrives
        // for 10 s; the second case leaves seen false.
        while (!seen && p.waitForReadyRead(10000))
            seen = p.readAllStandardOutput().contains("loop");
        // The time is taken as soon as the line is seen, so the program's exit is not part of the
        // figure.
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        // Waits for the exit outside the timed span, so the next repetition does not overlap this
        // process.
        p.waitForFinished(10000);
        if (!seen) {
            state.SkipWithError("Corvane did not reach its event loop");
            return;
        }
    }
}
// Each repetition calls the function afresh, so every one of the 40 single-iteration runs has its
// own Setup and freshly copied files. Only the aggregates over the repetitions are reported.
BENCHMARK(BM_CorvaneStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(40)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // A core application exists for as long as the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
