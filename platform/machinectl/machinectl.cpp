/*
 * Puts the machine's privileged actions behind replaceable objects: power off and reboot, setting
 * the clock, signalling processes, starting detached programs, opening and driving a port device
 * by ioctl, and playing sound. It also empties the Trash and lists video devices. Each kind has a
 * real implementation, built on first request and kept in a slot guarded by one mutex. A setter
 * can put in another object or null, and after null the next request builds the real one again.
 * The actions look at the dry run first: under it they log a "dry run: not …" line, set
 * ErrorDryRun and return without acting.
 */
#include "tw/machinectl.h"

#include <tw/filetree.h>
#include <tw/machine.h>
#include <tw/process.h>
#include <tw/repeatlog.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/reboot.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tw::machinectl {

bool dryRun()
{
    // Only the exact value "1" turns the dry run on; an unset variable, "0" or "true" all leave it
    // off.
    return qEnvironmentVariable("TARNWELL_DRY_RUN") == QLatin1String("1");
}

namespace {

// Refuses an action under the dry run, saying what it would have done; a text from outside in
// it is escaped, so it stays on the one line.
bool refusedByDryRun(const QString &what, int &error)
{
    if (!dryRun())
        return false;
    const QByteArray text = what.toUtf8();
    qInfo().noquote() << "dry run: not" << QString::fromStdString(tw::log::escapeText(text.constData(), size_t(text.size())));
    // error is written only when refusing, so a caller's earlier value survives a false return.
    error = ErrorDryRun;
    return true;
}

// The same for an action on a path (bytes, as the file system names it), which the line quotes;
// what follows the path (a program's arguments) is escaped.
bool refusedByDryRun(const char *verb, const QByteArray &path, int &error, const QString &rest = QString())
{
    if (!dryRun())
        return false;
    // QDebug sends its text when it is destroyed, so the verb, path and escaped rest come out as
    // one info line at the end of the block.
    QDebug line = qInfo().noquote();
    line << "dry run: not" << verb << QString::fromStdString(tw::log::quoteText(path.toStdString()));
    if (!rest.isEmpty()) {
        const QByteArray text = rest.toUtf8();
        line << QString::fromStdString(tw::log::escapeText(text.constData(), size_t(text.size())));
    }
    error = ErrorDryRun;
    return true;
}

// Capability numbers handed to hasCapability: the boot one only when logind cannot answer, the
// time one as the sole test for setting the clock.
constexpr int kCapSysBoot = 22;
constexpr int kCapSysTime = 25;

class LogindPowerControl : public PowerControl
{
public:
    // Any logind answer decides, so "challenge" or "no" gives false even for a process holding the
    // capability; the capability counts only when the bus or the call fails.
    bool mayShutdown() override
    {
        QString answer;
        if (ask(QStringLiteral("CanPowerOff"), answer))
            return answer == QLatin1String("yes");
        return tw::process::hasCapability(kCapSysBoot);
    }
    bool powerOff(int &error) override { return act(QStringLiteral("PowerOff"), RB_POWER_OFF, error); }
    bool reboot(int &error) override { return act(QStringLiteral("Reboot"), RB_AUTOBOOT, error); }

private:
    static QDBusInterface *manager()
    {
        // Created once, on first use, on the system bus, and never deleted here; a function-local
        // static is initialised once even with concurrent first calls.
        static QDBusInterface *pManager = new QDBusInterface(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
        return pManager;
    }

    // Returns false, leaving answer untouched, when the bus is down, logind is not on it, or the
    // reply is an error.
    static bool ask(const QString &method, QString &answer)
    {
        if (!QDBusConnection::systemBus().isConnected() || !manager()->isValid())
            return false;
        QDBusReply<QString> reply = manager()->call(method);
        if (!reply.isValid())
            return false;
        answer = reply.value();
        return true;
    }

    // logind when it runs (not interactive: never a password prompt); without it, the kernel
    // call, which only a process with CAP_SYS_BOOT may make.
    static bool act(const QString &method, int kernelCommand, int &error)
    {
        if (refusedByDryRun(method == QLatin1String("Reboot") ? QStringLiteral("rebooting")
                                                               : QStringLiteral("powering off"),
                            error))
            return false;
        // The kernel call is reached only when logind is unreachable; when logind answers with an
        // error the result is EPERM whatever the cause, and the kernel is not tried.
        if (QDBusConnection::systemBus().isConnected() && manager()->isValid()) {
            QDBusMessage reply = manager()->call(method, false);
            if (reply.type() != QDBusMessage::ErrorMessage)
                return true;
            error = EPERM;
            return false;
        }
        ::sync();
        if (::reboot(kernelCommand) == 0)
            return true;
        error = errno;
        return false;
    }
};

class RealSystemClock : public SystemClock
{
public:
    bool maySetTime() override { return tw::process::hasCapability(kCapSysTime); }
    bool setTime(const QDateTime &local, int &error) override
    {
        // An impossible date such as 30 February gives an invalid QDateTime, refused with EINVAL
        // before the dry run is even asked.
        if (!local.isValid()) {
            error = EINVAL;
            return false;
        }
        if (refusedByDryRun(QStringLiteral("setting the clock to ") + local.toString(Qt::ISODateWithMs), error))
            return false;
        // Milliseconds split into seconds and nanoseconds: 12345 ms becomes tv_sec 12 and tv_nsec
        // 345000000.
        const qint64 ms = local.toMSecsSinceEpoch();
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        if (::clock_settime(CLOCK_REALTIME, &ts) == 0)
            return true;
        error = errno;
        return false;
    }
};

class SignalCommandRunner : public CommandRunner
{
public:
    bool sendSignal(pid_t pid, int signal, int &error) override
    {
        // Checked before the dry run, so a group target gets ESRCH in either mode.
        if (pid <= 0) { // 0 and -1 would reach whole process groups
            error = ESRCH;
            return false;
        }
        if (refusedByDryRun(QStringLiteral("sending signal %1 to %2").arg(signal).arg(pid), error))
            return false;
        if (::kill(pid, signal) == 0)
            return true;
        error = errno;
        return false;
    }
};

class DetachedProcessLauncher : public ProcessLauncher
{
public:
    bool start(const QString &program, const QStringList &args, const QString &workDir,
               qint64 *pid) override
    {
        int error = 0;
        // start has no error out-parameter, so a dry-run refusal looks to callers just like a
        // failed start.
        if (refusedByDryRun("starting", QFile::encodeName(program), error, args.join(QLatin1Char(' '))))
            return false;
        // A bare name is looked up in PATH, as it always was here.
        QString file = program;
        // A name that contains '/' is used as given; a bare name that PATH does not hold stays
        // bare and goes to the spawn as it is.
        if (!file.contains(QLatin1Char('/'))) {
            const QString found = QStandardPaths::findExecutable(file);
            if (!found.isEmpty())
                file = found;
        }
        tw::process::SpawnRequest request;
        request.program = QFile::encodeName(file).toStdString();
        // The first argument is the program as the caller wrote it, not the path found for it.
        request.args.push_back(QFile::encodeName(program).toStdString());
        for (const QString &arg : args)
            request.args.push_back(arg.toStdString());
        request.workDir = QFile::encodeName(workDir).toStdString();
        const pid_t started = tw::process::startDetached(request);
        // Zero or a negative value means no process; *pid is then left untouched.
        if (started <= 0)
            return false;
        if (pid)
            *pid = started;
        return true;
    }
};

class IoctlPortDevice : public PortDevice
{
public:
    int open(const QString &path, int &error) override
    {
        if (refusedByDryRun("opening", QFile::encodeName(path), error))
            return -1;
        // Never created: a missing device must stay missing, so the caller can start its service.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            error = errno;
        return fd;
    }
    bool control(int handle, unsigned long code, const unsigned char *in, int inLen,
                 unsigned char *out, int outLen, int &error) override
    {
        // One buffer both ways, large enough for either direction and for the size the code
        // itself encodes, which a driver may read or write in full; the rest stays zero.
        const size_t encoded = _IOC_SIZE(code);
        // With an encoded size of 2, inLen 5 and outLen 10 the buffer is 10 bytes; if all three
        // are 0 it is still 1 byte, so data() is never null.
        const size_t size = std::max({encoded, static_cast<size_t>(qMax(inLen, 0)),
                                      static_cast<size_t>(qMax(outLen, 0)), size_t(1)});
        std::vector<unsigned char> buffer(size, 0);
        if (in && inLen > 0)
            std::copy(in, in + inLen, buffer.begin());
        if (::ioctl(handle, code, buffer.data()) < 0) {
            error = errno;
            return false;
        }
        if (out && outLen > 0)
            std::copy(buffer.begin(), buffer.begin() + outLen, out);
        return true;
    }
    void close(int handle) override
    {
        // A negative handle, as returned by a failed open, is ignored.
        if (handle >= 0)
            ::close(handle);
    }
};

// Runs `work` on the application's thread: at once when called there, else queued to it (a
// thread that is not Qt's may not drive a media player's timers). False without an application.
bool onApplicationThread(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        work();
        return true;
    }
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// The Qt player lives on the application's thread, made there on first use and deleted there;
// this object may be used and destroyed from any thread.
class MediaAudioPlayer : public AudioPlayer
{
public:
    ~MediaAudioPlayer() override
    {
        // The lambda holds its own reference to the state, so the state outlives this object until
        // the queued release runs; bReleased then stops any open or play queued earlier from
        // making a new player.
        onApplicationThread([state = m_state] { state->release(); });
    }
    bool open(const QString &path) override
    {
        // Only existence is checked; the file is not read here, so an empty file still opens.
        if (!QFileInfo::exists(path))
            return false;
        // Kept so the dry-run line in play can name the file; it stays empty if no open succeeded.
        m_strPath = path;
        const QUrl url = QUrl::fromLocalFile(path);
        onApplicationThread([state = m_state, url] {
            if (QMediaPlayer *player = state->player())
                player->setMedia(url);
        });
        return true;
    }
    void rewind() override
    {
        onApplicationThread([state = m_state] {
            if (QMediaPlayer *player = state->player())
                player->setPosition(0);
        });
    }
    void play() override
    {
        int error = 0;
        // Refused on the calling thread, before anything is queued.
        if (refusedByDryRun("playing", QFile::encodeName(m_strPath), error))
            return;
        onApplicationThread([state = m_state] {
            if (QMediaPlayer *player = state->player())
                player->play();
        });
    }

private:
    // Touched on the application's thread only.
    struct State
    {
        std::unique_ptr<QMediaPlayer> pPlayer;
        bool bReleased = false;
        QMediaPlayer *player()
        {
            // Built on first use; after release it is never rebuilt, and null comes back, which
            // every caller checks.
            if (!pPlayer && !bReleased)
                pPlayer = std::make_unique<QMediaPlayer>();
            return pPlayer.get();
        }
        void release()
        {
            bReleased = true;
            pPlayer.reset();
        }
    };
    // Shared between this object and every lambda queued for it.
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QString m_strPath;
};

// One mutex guards every slot and the player factory.
QMutex g_mutex;

template <typename T>
struct Slot
{
    std::shared_ptr<T> current;
};

Slot<PowerControl> g_power;
Slot<SystemClock> g_clock;
Slot<CommandRunner> g_runner;
Slot<ProcessLauncher> g_launcher;
Slot<PortDevice> g_port;
std::function<std::shared_ptr<AudioPlayer>()> g_playerFactory;

template <typename T, typename Real>
std::shared_ptr<T> get(Slot<T> &slot)
{
    QMutexLocker lock(&g_mutex);
    // The real object is built on the first request, and again after a setter put in null.
    if (!slot.current)
        slot.current = std::make_shared<Real>();
    // The caller gets its own reference, so an object replaced later stays alive for callers still
    // holding it.
    return slot.current;
}

template <typename T>
void set(Slot<T> &slot, std::shared_ptr<T> value)
{
    QMutexLocker lock(&g_mutex);
    slot.current = std::move(value);
}

} // namespace

// True only under the dry run, after logging the path, so other code can ask before removing.
bool refusesRemoval(const QByteArray &what)
{
    int error = 0;
    return refusedByDryRun("removing", what, error);
}

std::shared_ptr<PowerControl> powerControl() { return get<PowerControl, LogindPowerControl>(g_power); }
void setPowerControl(std::shared_ptr<PowerControl> control) { set(g_power, std::move(control)); }
std::shared_ptr<SystemClock> systemClock() { return get<SystemClock, RealSystemClock>(g_clock); }
void setSystemClock(std::shared_ptr<SystemClock> clock) { set(g_clock, std::move(clock)); }
std::shared_ptr<CommandRunner> commandRunner() { return get<CommandRunner, SignalCommandRunner>(g_runner); }
void setCommandRunner(std::shared_ptr<CommandRunner> runner) { set(g_runner, std::move(runner)); }
std::shared_ptr<ProcessLauncher> processLauncher() { return get<ProcessLauncher, DetachedProcessLauncher>(g_launcher); }
void setProcessLauncher(std::shared_ptr<ProcessLauncher> launcher) { set(g_launcher, std::move(launcher)); }
std::shared_ptr<PortDevice> portDevice() { return get<PortDevice, IoctlPortDevice>(g_port); }
void setPortDevice(std::shared_ptr<PortDevice> device) { set(g_port, std::move(device)); }

std::shared_ptr<AudioPlayer> newAudioPlayer()
{
    QMutexLocker lock(&g_mutex);
    // The factory runs while g_mutex is held, so it must not call any getter or setter here: the
    // mutex is not recursive.
    if (g_playerFactory)
        return g_playerFactory();
    return std::make_shared<MediaAudioPlayer>();
}

void setAudioPlayerFactory(std::function<std::shared_ptr<AudioPlayer>()> factory)
{
    QMutexLocker lock(&g_mutex);
    g_playerFactory = std::move(factory);
}

bool emptyTrash(const QString &trashDir)
{
    const QString trash = trashDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash")
        : trashDir;
    int error = 0;
    const QByteArray path = QFile::encodeName(trash);
    if (refusedByDryRun("emptying", path, error))
        return false;
    // The Trash is named by the user's data folder and followed; its three folders are not:
    // one that is a link is left, and below them nothing is followed.
    const tw::filetree::Fd folder = tw::filetree::openFolder(path.toStdString(), false);
    // A Trash that cannot be opened, for instance one that does not exist, counts as emptied.
    if (!folder.valid())
        return true;
    // A Trash that is the root (a link to "/", or "/" mounted there) would empty the machine.
    const auto rootLeft = [](const QByteArray &where) {
        qInfo().noquote() << "emptyTrash: not emptying" << QString::fromStdString(tw::log::quoteText(where.toStdString()))
                          << "(the root of the file system)";
        return false;
    };
    if (tw::filetree::isRoot(folder.get()))
        return rootLeft(path);
    bool ok = true;
    for (const char *part : {"files", "info", "expunged"}) {
        // With O_NOFOLLOW a subfolder that is a link fails to open and is skipped by the continue
        // below.
        const tw::filetree::Fd dir(::openat(folder.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dir.valid())
            continue;
        if (tw::filetree::isRoot(dir.get()))
            ok = rootLeft(path + '/' + part);
        else
            ok = tw::filetree::removeContents(dir.get(), tw::filetree::Listing::Everything) && ok;
    }
    return ok;
}

QList<VideoDevice> videoDevices()
{
    QList<VideoDevice> lst;
    // The machine root comes first so that a fixture tree can stand in for /sys.
    QDir classDir(QString::fromStdString(tw::machine::root()) + QStringLiteral("/sys/class/video4linux"));
    // Names sort by plain comparison, so video10 comes before video2.
    const QStringList nodes = classDir.entryList({QStringLiteral("video*")},
                                                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                 QDir::Name);
    for (const QString &node : nodes) {
        QFile nameFile(classDir.filePath(node + QStringLiteral("/name")));
        VideoDevice device;
        // The /dev path is built from the node's name alone, whatever the root, so a fixture still
        // yields /dev paths.
        device.strPath = QStringLiteral("/dev/") + node;
        if (nameFile.open(QIODevice::ReadOnly))
            device.strName = QString::fromUtf8(nameFile.read(4096)).trimmed();
        lst << device;
    }
    return lst;
}

QString portDevicePath()
{
    const QString path = qEnvironmentVariable("TARNWELL_PORT_DEVICE");
    // An empty value counts as unset and gives the default path.
    return path.isEmpty() ? QStringLiteral("/dev/KPortController") : path;
}

} // namespace tw::machinectl
