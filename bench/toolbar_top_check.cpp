// The toolbar's stay-on-top check: every 10 s during the first 20 minutes it walks the process
// table for the boot program. Measured on the machine's own process table and on a fixture
// table of a busy machine (1000 processes), plus the restyling a topic change costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <tw/process.h>

#include "KToolbar.h"
#include "KToolbarData.h"

static void BM_BootCheckRealProc(benchmark::State &state)
{
    tw::process::setProcRoot("");
    const std::string name = KToolbar::bootProgramName().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::process::findByName(name));
}
BENCHMARK(BM_BootCheckRealProc)->Unit(benchmark::kMicrosecond);

static void BM_BootCheckThousandProcesses(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int pid = 1000; pid < 2000; ++pid) {
        QDir(dir.path()).mkpath(QString::number(pid));
        QFile f(dir.path() + "/" + QString::number(pid) + "/status");
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("Name:\tproc%1\nState:\tS\n").arg(pid).toUtf8());
    }
    tw::process::setProcRoot(dir.path().toStdString());
    const std::string name = KToolbar::bootProgramName().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::process::findByName(name));
    tw::process::setProcRoot("");
}
BENCHMARK(BM_BootCheckThousandProcesses)->Unit(benchmark::kMicrosecond);

static void BM_TopicRestyle(benchmark::State &state)
{
    QWidget container;
    container.setFixedSize(262, 48);
    KToolbar toolbar(&container);
    int i = 0;
    for (auto _ : state) {
        toolbar.setBackgroundColor(QStringLiteral("ff2196f3"), QString::number(10 + (i++ % 80)));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TopicRestyle)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
