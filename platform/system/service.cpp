/*
 * Starts a system service through a replaceable ServiceControl; the default implementation drives
 * systemctl. startService calls openManager, openService, optionally queryRunning, then start, and
 * prints a debug line and stops at the first failure. The systemd implementation keeps the states
 * read in openService, so queryRunning is meaningful only afterwards on the same object. Without
 * an installed control, each serviceControl call returns a fresh systemd object.
 */
#include "tw/service.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

namespace tw::service {
namespace {

// systemd through systemctl. One "show" call answers opening the manager, finding the unit and
// querying its state; the answer is kept for the calls that follow.
class SystemdServiceControl : public ServiceControl
{
public:
    bool openManager(int &error) override
    {
        // findExecutable searches PATH, so whichever systemctl comes first on PATH is the one run.
        m_strSystemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
        if (m_strSystemctl.isEmpty()) {
            error = ErrorFileNotFound;
            return false;
        }
        int code = 0;
        // The exit code is ignored because systemctl is-system-running exits nonzero for states
        // such as "degraded" while still printing the state. Only the printed word decides.
        if (!run({QStringLiteral("is-system-running")}, code, &m_strSystemState)) {
            error = ErrorManagerUnavailable;
            return false;
        }
        // "offline" (or an error text) means no manager runs; every other state is one.
        const QString state = m_strSystemState.trimmed();
        // A result that contains a space is taken as a message rather than a single state word.
        if (state.isEmpty() || state == QLatin1String("offline") || state.contains(QLatin1Char(' '))) {
            error = ErrorManagerUnavailable;
            return false;
        }
        return true;
    }

    bool openService(const QString &name, int &error) override
    {
        int code = 0;
        QString out;
        // The "--" argument keeps a name that begins with "-" from being read as an option. A run
        // failure and a nonzero exit are both reported as access denied.
        if (!run({QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState"),
                  QStringLiteral("--"), unit(name)},
                 code, &out)
            || code != 0) {
            error = ErrorAccessDenied;
            return false;
        }
        m_strLoadState.clear();
        m_strActiveState.clear();
        // Each output line has the form Key=value. mid(10) skips "LoadState=" and mid(12) skips
        // "ActiveState=".
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("LoadState=")))
                m_strLoadState = line.mid(10).trimmed();
            else if (line.startsWith(QLatin1String("ActiveState=")))
                m_strActiveState = line.mid(12).trimmed();
        }
        // An empty LoadState means the property line was missing, which is treated like an unknown
        // unit.
        if (m_strLoadState.isEmpty() || m_strLoadState == QLatin1String("not-found")) {
            error = ErrorServiceDoesNotExist;
            return false;
        }
        return true;
    }

    bool queryRunning(const QString &, bool &running) override
    {
        // Returns false until openService has filled ActiveState. startService then goes on to
        // start.
        if (m_strActiveState.isEmpty())
            return false;
        running = m_strActiveState == QLatin1String("active");
        return true;
    }

    bool start(const QString &name, int &error) override
    {
        int code = 0;
        // --no-ask-password stops systemctl from waiting for an authentication prompt, which would
        // otherwise run into the 10-second limit in run.
        if (!run({QStringLiteral("start"), QStringLiteral("--no-ask-password"), QStringLiteral("--"), unit(name)},
                 code, nullptr)) {
            error = ErrorServiceRequestTimeout;
            return false;
        }
        if (code == 0)
            return true;
        // Exit status 4 becomes access denied. Every other nonzero status, such as 1, becomes a
        // request timeout.
        error = code == 4 ? ErrorAccessDenied : ErrorServiceRequestTimeout;  // 4: no permission
        return false;
    }

private:
    static QString unit(const QString &name)
    {
        // Example: "VeskAppLoaderService" becomes "VeskAppLoaderService.service", while
        // "x.service" is left as it is.
        return name.endsWith(QLatin1String(".service")) ? name : name + QStringLiteral(".service");
    }

    // Runs systemctl with an argument list; false when it does not start or end in time.
    bool run(const QStringList &args, int &code, QString *out)
    {
        QProcess p;
        p.setProgram(m_strSystemctl);
        p.setArguments(args);
        // When output is parsed, stderr is kept separate so that it cannot mix into the property
        // lines. Otherwise stderr is forwarded so systemctl's messages stay visible.
        p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        p.start();
        if (!p.waitForStarted(3000))
            return false;
        // After 10 seconds the process is killed, and the short wait lets it finish before the
        // QProcess goes out of scope.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        // A crash yields -1, which can never be taken as success (0) or as the permission status
        // (4).
        code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }

    QString m_strSystemctl;
    QString m_strSystemState;
    QString m_strLoadState;
    QString m_strActiveState;
};

std::shared_ptr<ServiceControl> &installed()
{
    // Stays empty until setServiceControl is called. Passing nullptr returns it to empty.
    static std::shared_ptr<ServiceControl> control;
    return control;
}

} // namespace

void setServiceControl(std::shared_ptr<ServiceControl> control)
{
    installed() = std::move(control);
}

std::shared_ptr<ServiceControl> serviceControl()
{
    if (auto c = installed())
        return c;
    return std::make_shared<SystemdServiceControl>();
}

bool startService(const QString &name, bool queryFirst)
{
    const auto control = serviceControl();
    int error = 0;
    if (!control->openManager(error)) {
        qDebug("Open SC Manager failed! Error = %d \n", error);
        return false;
    }
    if (!control->openService(name, error)) {
        qDebug("OpenService failed!  Error = %d \n", error);
        return false;
    }
    bool running = false;
    // When queryFirst is false, or the query fails, the code goes on to start.
    if (queryFirst && control->queryRunning(name, running) && running) {
        qDebug("QueryServiceStatusEx ok! SERVICE_RUNNING\r\n");
        return true;
    }
    if (control->start(name, error))
        return true;
    // A start that reports the service is already running still counts as success.
    if (error == ErrorServiceAlreadyRunning)
        return true;
    qDebug("StartService failure! Error = %d \n", error);
    return false;
}

} // namespace tw::service
