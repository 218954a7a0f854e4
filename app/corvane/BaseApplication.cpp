#include "BaseApplication.h"
#include "AppLimits.h"
#include "BaseModule.h"

#include <tw/iotcore.h>
#include <tw/logsetup.h>
#include <tw/paths.h>
#include <tw/service.h>
#include <tw/singleinstance.h>

#include <QFileInfo>
#include <QSocketNotifier>

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// The handler only writes the signal's number: the event loop reads it and quits outside the
// signal; once quitting, the teardown watchdog reads what follows.
int g_signalPipe[2] = {-1, -1};

const int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The bridge's bound for its last answers, after the model's teardown wait.
constexpr qint64 kBridgeTeardownMs = 2000;
// The bridge then joins its receiving thread, its sending thread and its sending client's own
// thread; each may be in an IoT call, which the client gives up after its call limit.
constexpr qint64 kBridgeJoinsMs = 3 * qint64(tw::iotcore::CallLimitMs);
// The model's bounded steps after its wait (a row being committed 2 s, the usage reporter 1.5 s,
// its own threads 2 s, its event threads 1 s), with room to spare.
constexpr qint64 kTeardownMarginMs = 8000;
// Written to the pipe when the teardown has ended; no signal has the number 0.
constexpr char kTeardownEnded = 0;

void onTerminationSignal(int nSignal)
{
    const int nSavedErrno = errno;
    const char c = char(nSignal);
    (void)!::write(g_signalPipe[0], &c, 1);
    errno = nSavedErrno;
}

bool makeSignalPipe()
{
    return g_signalPipe[0] >= 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) == 0;
}

const char *signalName(int nSignal)
{
    switch (nSignal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

// How the run stands, for an exit() called while it goes on. Ended: the modules are released
// and left no thread running; the C library's exit() may run.
enum RunState { NotGuarded, Running, Ending, Ended };
std::atomic<int> g_runState{NotGuarded};
pid_t g_runPid = 0;

// The log while the application object exists; after it, the process's static objects (the
// loggers among them) may be going, and standard error takes the line.
std::mutex g_logMutex;
bool g_bLogging = false;
std::string g_strLogger;
qint64 g_nTeardownBoundMs = 0;

// The teardown's watchdog. Never destroyed: no static destructor may wait for it.
std::mutex g_watchMutex;
std::thread *g_pWatchdog = nullptr;

// Under g_logMutex.
void writeLine(bool bError, const std::string &line)
{
    if (g_bLogging) {
        const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(g_strLogger);
        if (bError)
            LOG4CXX_ERROR(logger, line);
        else
            LOG4CXX_WARN(logger, line);
        return;
    }
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

void watchdogLine(bool bError, const std::string &line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    writeLine(bError, line);
}

// Under g_logMutex: logs the signals that came since the pipe was last read; true when the end
// of the teardown came among them.
bool takeLaterSignals()
{
    bool bEnded = false;
    char buffer[16];
    ssize_t n;
    while ((n = ::read(g_signalPipe[1], buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == kTeardownEnded)
                bEnded = true;
            else
                writeLine(false, std::string(signalName(buffer[i])) + " while quitting: the teardown goes on (at most "
                                     + std::to_string(g_nTeardownBoundMs) + " ms in all)");
        }
    }
    return bEnded;
}

// Ends the process with nStatus once the log and the standard streams are flushed, without the
// exit handlers: no static object is destroyed under a thread that may still use it.
[[noreturn]] void endNow(int nStatus)
{
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_bLogging = false;
    }
    log4cxx::LogManager::shutdown();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check is one of the exit handlers.
    __lsan_do_leak_check();
#endif
    ::_exit(nStatus);
}

// From the start of the teardown on: logs each termination signal that comes, and ends the
// process should the teardown still run when its bound has passed, by the signal that started
// it or else with the exit status that did. Returns when the teardown has ended.
void watchTeardown(int nSignal, int nStatus, const std::string &strCause, qint64 nBoundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nBoundMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd = {g_signalPipe[1], POLLIN, 0};
        if (::poll(&fd, 1, int(std::min<qint64>(left.count(), 1000))) <= 0)
            continue;
        std::lock_guard<std::mutex> lock(g_logMutex);
        if (takeLaterSignals())
            return;
    }
    watchdogLine(true, "teardown still running " + std::to_string(nBoundMs) + " ms after " + strCause
                           + ": the process ends now");
    if (nSignal != 0) {
        ::signal(nSignal, SIG_DFL);
        ::kill(::getpid(), nSignal);
        ::_exit(128 + nSignal);
    }
    endNow(nStatus);
}

// One watchdog for the run: the first cause of the teardown keeps it.
void startTeardownWatch(int nSignal, int nStatus, const std::string &strCause, const std::string &strLogger,
                        qint64 nBoundMs)
{
    std::lock_guard<std::mutex> watchLock(g_watchMutex);
    if (g_pWatchdog)
        return;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_bLogging = true;
        g_strLogger = strLogger;
        g_nTeardownBoundMs = nBoundMs;
    }
    g_pWatchdog = new std::thread(watchTeardown, nSignal, nStatus, strCause, nBoundMs);
}

void stopTeardownWatch()
{
    std::lock_guard<std::mutex> watchLock(g_watchMutex);
    if (!g_pWatchdog)
        return;
    (void)!::write(g_signalPipe[0], &kTeardownEnded, 1);
    g_pWatchdog->join();
    delete g_pWatchdog;
    g_pWatchdog = nullptr;
}
} // namespace

BaseApplication::BaseApplication(int &argc, char **argv) : QApplication(argc, argv) {}

BaseApplication::~BaseApplication()
{
    stopTeardownWatch();
    std::lock_guard<std::mutex> lock(g_logMutex);
    // What came during the teardown is in the log before logging may go.
    if (g_bLogging)
        takeLaterSignals();
    g_bLogging = false;
}

bool BaseApplication::checkSingleInstance(const QString &strMutexName)
{
    return tw::acquireNamedMutex(strMutexName, 100);
}

void BaseApplication::setAppName(const QString &strName)
{
    setApplicationName(strName);
    m_strAppName = strName;
}

QString BaseApplication::appName() const
{
    return m_strAppName;
}

bool BaseApplication::startService(const QString &strServiceName)
{
    return tw::service::startService(strServiceName);
}

QString BaseApplication::logDirectory()
{
    // The user's data folder + "/Veyra/": the parent of the product folder, so that
    // <this> + "Tarnwell" is the product folder whatever the organisation name is.
    return QFileInfo(tw::paths::productDir()).path() + QLatin1Char('/');
}

void BaseApplication::initLog()
{
    const QString strPath = logDirectory() + m_strAppName + QStringLiteral("/config/log4j.properties");
    tw::log::configure(strPath);
}

void BaseApplication::logStartup()
{
    LOG4CXX_INFO(log4cxx::Logger::getLogger(m_strAppName.toStdString()), "Tarnwell.exe  startup.");
}

bool BaseApplication::quitOnTerminationSignals()
{
    if (m_pSignalNotifier)
        return true;
    if (!makeSignalPipe()) {
        LOG4CXX_WARN(log4cxx::Logger::getLogger("main"), "no pipe for termination signals: " << std::strerror(errno));
        return false;
    }
    m_pSignalNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_pSignalNotifier, &QSocketNotifier::activated, this, &BaseApplication::sltTerminationSignal);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int nSignal : kTerminationSignals)
        ::sigaction(nSignal, &action, nullptr);
    return true;
}

qint64 BaseApplication::teardownBoundMs()
{
    // The model's own reader: the bound always covers the wait the model takes.
    return teardownWaitMs() + kBridgeTeardownMs + kBridgeJoinsMs + kTeardownMarginMs;
}

void BaseApplication::sltTerminationSignal()
{
    char buffer[16];
    const ssize_t n = ::read(g_signalPipe[1], buffer, sizeof buffer);
    if (n <= 0)
        return;
    // From now on the watchdog reads the pipe; the event loop is about to end.
    m_pSignalNotifier->setEnabled(false);
    const int nFirstSignal = buffer[0];
    const std::string strLogger = m_strAppName.toStdString();
    const qint64 nBoundMs = teardownBoundMs();
    LOG4CXX_INFO(log4cxx::Logger::getLogger(strLogger),
                 signalName(nFirstSignal) << ": quitting (teardown bound " << nBoundMs << " ms)");
    startTeardownWatch(nFirstSignal, 128 + nFirstSignal, signalName(nFirstSignal), strLogger, nBoundMs);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        for (ssize_t i = 1; i < n; ++i)
            writeLine(false, std::string(signalName(buffer[i])) + " while quitting: the teardown goes on (at most "
                                 + std::to_string(nBoundMs) + " ms in all)");
    }
    exit(0);
}

void BaseApplication::guardExit()
{
    makeSignalPipe();
    g_runPid = ::getpid();
    // The modules' own steps for the end run on aboutToQuit, after this: from there on the
    // teardown has begun.
    connect(this, &QCoreApplication::aboutToQuit, this, [] {
        int nState = Running;
        g_runState.compare_exchange_strong(nState, Ending);
    });
    g_runState = Running;
}

void BaseApplication::endRun(int nExitCode)
{
    int nState = Running;
    g_runState.compare_exchange_strong(nState, Ending);
    releaseModules();
    const int nLeft = BaseModule::threadsLeftRunning();
    stopTeardownWatch();
    if (nLeft <= 0) {
        g_runState = Ended;
        return;
    }
    // The exit handlers would destroy the loggers and the libraries' static objects under them.
    LOG4CXX_WARN(log4cxx::Logger::getLogger(m_strAppName.toStdString()),
                 nLeft << " thread(s) of the modules still running at the end: the process ends now, with status "
                       << nExitCode << ", without destroying its static objects under them");
    endNow(nExitCode);
}

void BaseApplication::beforeExit(int nStatus)
{
    // A child that a library forked goes its own way.
    if (g_runPid == 0 || ::getpid() != g_runPid)
        return;
    int nState = g_runState;
    if (nState == NotGuarded || nState == Ended)
        return;
    const bool bMainThread = ::gettid() == g_runPid;
    auto *pApp = qobject_cast<BaseApplication *>(QCoreApplication::instance());
    if (bMainThread && nState == Running && pApp && g_runState.compare_exchange_strong(nState, Ending)) {
        pApp->tearDownForExit(nStatus);
        endNow(nStatus);
    }
    // On another thread, or while the teardown runs (main has not returned: logging still works):
    // the process ends at once, its log flushed.
    const QString strLogger = pApp ? pApp->appName() : QString();
    const char *where = bMainThread ? "during the teardown" : "on a thread other than the main thread";
    LOG4CXX_ERROR(log4cxx::Logger::getLogger(strLogger.isEmpty() ? std::string("main") : strLogger.toStdString()),
                  "exit(" << nStatus << ") called " << where << ": the process ends now");
    endNow(nStatus);
}

void BaseApplication::releaseModules() {}

void BaseApplication::tearDownForExit(int nStatus)
{
    const std::string strCause = "exit(" + std::to_string(nStatus) + ")";
    const std::string strLogger = m_strAppName.toStdString();
    const qint64 nBoundMs = teardownBoundMs();
    LOG4CXX_WARN(log4cxx::Logger::getLogger(strLogger),
                 strCause << " called inside the run (Qt's X11 platform does so when its display has gone): the modules "
                          << "are torn down first (teardown bound " << nBoundMs << " ms)");
    // The event loop is not entered again: a signal that comes now is the watchdog's.
    if (m_pSignalNotifier)
        m_pSignalNotifier->setEnabled(false);
    startTeardownWatch(0, nStatus, strCause, strLogger, nBoundMs);
    // As after the event loop: the modules' own steps for the end, then the modules.
    QMetaObject::invokeMethod(this, "aboutToQuit", Qt::DirectConnection);
    endRun(nStatus);
}
