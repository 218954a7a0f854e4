#include "BaseApplication.h"
#include "AppLimits.h"

#include <tw/logsetup.h>
#include <tw/paths.h>
#include <tw/service.h>
#include <tw/singleinstance.h>

#include <QFileInfo>
#include <QSocketNotifier>

#include <log4cxx/logger.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler only writes the signal's number: the event loop reads it and quits outside the
// signal; once quitting, the teardown watchdog reads what follows.
int g_signalPipe[2] = {-1, -1};

const int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The bridge's bound for its last answers, after the model's teardown wait.
constexpr qint64 kBridgeTeardownMs = 2000;
// The model's bounded steps after its wait (a row being committed 2 s, the usage reporter 1.5 s,
// its own threads 2 s), with room to spare.
constexpr qint64 kTeardownMarginMs = 8000;

void onTerminationSignal(int nSignal)
{
    const int nSavedErrno = errno;
    const char c = char(nSignal);
    (void)!::write(g_signalPipe[0], &c, 1);
    errno = nSavedErrno;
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

// The log while the application object exists; after it, the process's static objects (the
// loggers among them) may be going, and standard error takes the line.
std::mutex g_logMutex;
bool g_bLogging = false;
std::string g_strLogger;
qint64 g_nTeardownBoundMs = 0;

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

// Under g_logMutex: the signals that came since the pipe was last read.
void logLaterSignals()
{
    char buffer[16];
    ssize_t n;
    while ((n = ::read(g_signalPipe[1], buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            writeLine(false, std::string(signalName(buffer[i])) + " while quitting: the teardown goes on (at most "
                                 + std::to_string(g_nTeardownBoundMs) + " ms in all)");
    }
}

// From the first termination signal on: logs each further one, and ends the process by the
// first one should the teardown still run when its bound has passed. Never joined; it goes
// with the process.
void watchTeardown(int nFirstSignal, qint64 nBoundMs)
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
        logLaterSignals();
    }
    watchdogLine(true, "teardown still running " + std::to_string(nBoundMs) + " ms after " + signalName(nFirstSignal)
                           + ": the process ends now");
    ::signal(nFirstSignal, SIG_DFL);
    ::kill(::getpid(), nFirstSignal);
    ::_exit(128 + nFirstSignal);
}
} // namespace

BaseApplication::BaseApplication(int &argc, char **argv) : QApplication(argc, argv) {}

BaseApplication::~BaseApplication()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    // What came during the teardown is in the log before logging may go.
    if (g_bLogging)
        logLaterSignals();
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
    if (g_signalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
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
    return teardownWaitMs() + kBridgeTeardownMs + kTeardownMarginMs;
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
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(m_strAppName.toStdString());
    const qint64 nBoundMs = teardownBoundMs();
    LOG4CXX_INFO(logger, signalName(nFirstSignal) << ": quitting (teardown bound " << nBoundMs << " ms)");
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_bLogging = true;
        g_strLogger = m_strAppName.toStdString();
        g_nTeardownBoundMs = nBoundMs;
        for (ssize_t i = 1; i < n; ++i)
            writeLine(false, std::string(signalName(buffer[i])) + " while quitting: the teardown goes on (at most "
                                 + std::to_string(nBoundMs) + " ms in all)");
    }
    std::thread(watchTeardown, nFirstSignal, nBoundMs).detach();
    exit(0);
}
