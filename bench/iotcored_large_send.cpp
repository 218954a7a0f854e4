// One send of a large text through iotcored, from the call to its answer: the service reads a
// request in the pieces the socket hands it, and the time must grow with the size, not with its
// square. Each size is sent to a target nobody subscribes to, so nothing is queued. The
// service's own processor time per send is counted too: on a busy machine the wall time says
// more about the other work than about the service.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "tw/iotcore.h"

namespace {

// User and system time of a process in milliseconds (/proc/<pid>/stat, fields 14 and 15).
double cpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces: count the fields from its closing parenthesis.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

struct Service
{
    QTemporaryDir root;
    QProcess process;
    std::string socket;

    bool start()
    {
        socket = (root.path() + QStringLiteral("/iotcore")).toStdString();
        process.start(QStringLiteral(TW_BIN_DIR "/iotcored"),
                      {"--socket", QString::fromStdString(socket), "--journal", root.path() + "/journal"});
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000))
            return false;
        tw::iotcore::Reply reply;
        return tw::iotcore::Binding(socket).call(tw::iotcore::ProcIsConnected, {}, reply);
    }

    ~Service()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }
};

void BM_LargeSend(benchmark::State &state)
{
    Service service;
    if (!service.start()) {
        state.SkipWithError("iotcored did not start");
        return;
    }
    const std::string data(std::size_t(state.range(0)) << 20, 'd');
    const tw::iotcore::Binding binding(service.socket);
    const double nCpuBefore = cpuMs(service.process.processId());
    for (auto _ : state) {
        tw::iotcore::Reply reply;
        if (!binding.call(tw::iotcore::ProcSendMessage, {"nobody", data}, reply, 60000)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
    state.counters["service_cpu_ms"] =
        benchmark::Counter((cpuMs(service.process.processId()) - nCpuBefore) / double(state.iterations()));
}
BENCHMARK(BM_LargeSend)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
