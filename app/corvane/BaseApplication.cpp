#include "BaseApplication.h"

#include <tw/logsetup.h>
#include <tw/paths.h>
#include <tw/service.h>
#include <tw/singleinstance.h>

#include <QFileInfo>
#include <QSocketNotifier>

#include <log4cxx/logger.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler only writes a byte: the event loop reads it and quits outside the signal.
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const int nSavedErrno = errno;
    const char c = 1;
    (void)!::write(g_signalPipe[0], &c, 1);
    errno = nSavedErrno;
}
} // namespace

BaseApplication::BaseApplication(int &argc, char **argv) : QApplication(argc, argv) {}

BaseApplication::~BaseApplication() = default;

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
    auto *pNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &BaseApplication::sltTerminationSignal);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int nSignal : {SIGTERM, SIGINT})
        ::sigaction(nSignal, &action, nullptr);
    return true;
}

void BaseApplication::sltTerminationSignal()
{
    char buffer[16];
    while (::read(g_signalPipe[1], buffer, sizeof buffer) > 0) {
    }
    LOG4CXX_INFO(log4cxx::Logger::getLogger(m_strAppName.toStdString()), "termination signal: quitting");
    // Should the shutdown hang, a second signal ends the process at once.
    for (int nSignal : {SIGTERM, SIGINT})
        ::signal(nSignal, SIG_DFL);
    exit(0);
}
