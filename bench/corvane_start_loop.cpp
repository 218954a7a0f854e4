// Corvane's start, many times over, beside busy loops on every core: each start runs the real
// program with its real modules, waits for its start-up line, asks it to quit (SIGTERM, which
// its event loop answers) and counts how it ended. A start must never crash or hang, however
// the machine is loaded.
//
//   corvane_start_loop [--starts N] [--workers W] [--busy B] [--bin DIR]
//
// --starts: starts in all (1000); --workers: Corvanes starting at once, each in a profile of its
// own (nproc / 2); --busy: CPU-bound loops beside them (nproc); --bin: the folder holding Corvane
// and its plug-ins (this build's). Without DISPLAY the offscreen platform is used. Prints the
// figures and exits 1 when any start crashed or never answered.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Figures
{
    QMutex mutex;
    int nStarts = 0;
    int nCrashed = 0;      // ended by a signal or with a status other than 0
    int nNoStartup = 0;    // no start-up line within the bound
    int nNoQuit = 0;       // did not end within the bound after SIGTERM
    std::vector<qint64> lstStartupMs;
    QStringList lstFailures;
};

constexpr int kStartupBoundMs = 60000;
constexpr int kQuitBoundMs = 60000;

QString describeEnd(const QProcess &p)
{
    if (p.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("killed by a signal");
    return QStringLiteral("exit status %1").arg(p.exitCode());
}

bool preparedProfile(const QString &root, QProcessEnvironment &env)
{
    const QString config = root + "/data/Veyra/Tarnwell/config";
    const QString runtime = root + "/runtime";
    if (!QDir().mkpath(config) || !QDir().mkpath(runtime))
        return false;
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir defaults(TW_SOURCE_DIR "/resources/config");
    for (const QString &name : defaults.entryList(QDir::Files))
        QFile::copy(defaults.filePath(name), config + "/" + name);
    // The model fetches its service configuration at once, on its own thread, through the
    // object-storage client: from a loopback port where nobody listens, so the fetch fails at
    // once and nothing leaves the machine.
    QFile request(config + "/requestConfig.json");
    if (!request.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    request.write(R"({"network": {"configURL": "http://127.0.0.1:1/tarnwell.dat", "serverURL": "http://127.0.0.1:1/"}})");
    request.close();
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("TARNWELL_REGISTRY_ROOT", root + "/registry");
    env.insert("TARNWELL_IOTCORE_SOCKET", runtime + "/iotcore");
    env.insert("TARNWELL_DRY_RUN", "1");
    env.insert("LANG", "C.UTF-8");
    env.insert("LC_ALL", "C.UTF-8");
    if (!env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// One start: true when it reached its start-up line and ended with 0 after SIGTERM.
void startOnce(const QString &program, const QProcessEnvironment &env, const QString &workDir, Figures &figures)
{
    QProcess p;
    p.setProgram(program);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start();
    QString strFailure;
    bool bStarted = p.waitForStarted(kStartupBoundMs);
    QByteArray output;
    bool bSeen = false;
    while (bStarted && !bSeen && t.elapsed() < kStartupBoundMs && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        output += p.readAll();
        bSeen = output.contains("Tarnwell.exe  startup.");
    }
    const qint64 nStartupMs = t.elapsed();
    int nKind = 0;   // 0 ok, 1 crashed, 2 no start-up line, 3 no quit
    if (!bSeen) {
        if (p.state() == QProcess::Running) {
            nKind = 2;
            strFailure = QStringLiteral("no start-up line within %1 ms").arg(kStartupBoundMs);
            p.kill();
            p.waitForFinished(kQuitBoundMs);
        } else {
            p.waitForFinished(kQuitBoundMs);
            nKind = 1;
            strFailure = QStringLiteral("ended before its start-up line: ") + describeEnd(p);
        }
    } else {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(kQuitBoundMs)) {
            nKind = 3;
            strFailure = QStringLiteral("still running %1 ms after SIGTERM").arg(kQuitBoundMs);
            p.kill();
            p.waitForFinished(kQuitBoundMs);
        } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            nKind = 1;
            strFailure = QStringLiteral("ended after SIGTERM with ") + describeEnd(p);
        }
    }
    output += p.readAll();
    QMutexLocker lock(&figures.mutex);
    ++figures.nStarts;
    if (nKind == 0)
        figures.lstStartupMs.push_back(nStartupMs);
    else if (nKind == 1)
        ++figures.nCrashed;
    else if (nKind == 2)
        ++figures.nNoStartup;
    else
        ++figures.nNoQuit;
    if (nKind != 0) {
        // The last lines it wrote, to see where it stood.
        const QList<QByteArray> lines = output.split('\n');
        QStringList tail;
        for (int i = std::max(0, int(lines.size()) - 6); i < lines.size(); ++i)
            tail << QString::fromUtf8(lines.at(i));
        figures.lstFailures << QStringLiteral("start %1: %2\n    %3").arg(figures.nStarts).arg(strFailure, tail.join("\n    "));
    }
}

int argValue(const QStringList &args, const QString &name, int nDefault)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : nDefault;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int nCores = std::max(1, QThread::idealThreadCount());
    const int nStarts = argValue(args, "--starts", 1000);
    const int nWorkers = std::max(1, argValue(args, "--workers", std::max(1, nCores / 2)));
    const int nBusy = std::max(0, argValue(args, "--busy", nCores));
    const int nBin = args.indexOf("--bin");
    const QString bin = nBin >= 0 && nBin + 1 < args.size() ? QDir(args.at(nBin + 1)).absolutePath() : QStringLiteral(TW_BIN_DIR);
    const QString program = bin + "/Corvane";
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "no Corvane in %s\n", qPrintable(bin));
        return 2;
    }

    std::atomic<bool> bStop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < nBusy; ++i)
        busy.emplace_back([&bStop] {
            volatile unsigned long n = 0;
            while (!bStop.load(std::memory_order_relaxed))
                n = n + 1;
        });

    Figures figures;
    std::atomic<int> nNext{0};
    QTemporaryDir tmp;
    std::vector<std::thread> workers;
    QElapsedTimer total;
    total.start();
    for (int w = 0; w < nWorkers; ++w) {
        const QString root = tmp.path() + QStringLiteral("/worker%1").arg(w);
        QProcessEnvironment env;
        if (!preparedProfile(root, env)) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(root));
            return 2;
        }
        workers.emplace_back([&, env, root] {
            while (nNext.fetch_add(1) < nStarts)
                startOnce(program, env, root, figures);
        });
    }
    for (std::thread &t : workers)
        t.join();
    bStop = true;
    for (std::thread &t : busy)
        t.join();

    std::sort(figures.lstStartupMs.begin(), figures.lstStartupMs.end());
    auto percentile = [&](double q) -> qint64 {
        if (figures.lstStartupMs.empty())
            return -1;
        return figures.lstStartupMs[size_t(q * double(figures.lstStartupMs.size() - 1))];
    };
    QTextStream out(stdout);
    for (const QString &failure : figures.lstFailures)
        out << failure << "\n";
    out << "Corvane " << program << "\n"
        << figures.nStarts << " starts (" << nWorkers << " at once, " << nBusy << " busy loops, " << nCores << " cores, "
        << total.elapsed() / 1000 << " s): " << figures.nCrashed << " crashed, " << figures.nNoStartup
        << " without start-up line, " << figures.nNoQuit << " not quitting; start-up line after " << percentile(0.5)
        << " ms (median), " << percentile(0.95) << " ms (95 %), " << percentile(1.0) << " ms (max)\n";
    return figures.nCrashed + figures.nNoStartup + figures.nNoQuit == 0 ? 0 : 1;
}
