#pragma once
// What acts on the machine as a whole: power, clock, signals to processes, detached starts, the
// port controller's device and a sound player. Each is a small interface with one real
// implementation and a replaceable instance, so tests install recording fakes. The real ones do
// nothing but log what they would have done while TARNWELL_DRY_RUN=1 (tests run as root: these
// seams are all that stands between a test and the machine).

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>

class QDateTime;

namespace tw::machinectl {

// Error code a refused dry-run action reports (Windows' "not supported").
constexpr int ErrorDryRun = 50;

// Whether TARNWELL_DRY_RUN=1: nothing acts on the machine, it only says what it would have done.
bool dryRun();
// Under the dry run, logs "dry run: not removing "<what>"" (escaped: control characters,
// backslash and bytes that are not UTF-8 as "\n", "\t", "\\", "\xHH") and gives true: the
// caller must then remove nothing. False (and silent) otherwise.
bool refusesRemoval(const QByteArray &what);

// Power off and reboot through logind.
class PowerControl
{
public:
    virtual ~PowerControl() = default;
    // Whether this user may power off or reboot without being asked (logind's "yes").
    virtual bool mayShutdown() = 0;
    // Ask for a power-off or reboot that does not wait for other programs; false with an error
    // code when it was refused.
    virtual bool powerOff(int &error) = 0;
    virtual bool reboot(int &error) = 0;
};

// The system's wall clock.
class SystemClock
{
public:
    virtual ~SystemClock() = default;
    virtual bool maySetTime() = 0;                         // CAP_SYS_TIME held
    virtual bool setTime(const QDateTime &local, int &error) = 0;
};

// Signals to process ids; no command line is ever built.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual bool sendSignal(pid_t pid, int signal, int &error) = 0;
};

// Starts a program detached with exactly these arguments, never through a shell: in a session of
// its own and reaped when it ends (tw::process::startDetached). `pid` receives its process id.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    virtual bool start(const QString &program, const QStringList &args, const QString &workDir,
                       qint64 *pid = nullptr) = 0;
};

// A device that takes I/O control requests (the port controller).
class PortDevice
{
public:
    virtual ~PortDevice() = default;
    // Opens the device for reading and writing, never creating it; -1 with an errno-like code.
    virtual int open(const QString &path, int &error) = 0;
    virtual bool control(int handle, unsigned long code, const unsigned char *in, int inLen,
                         unsigned char *out, int outLen, int &error) = 0;
    virtual void close(int handle) = 0;
};

// One sound file, opened once, rewound and played. The real one plays on the application's
// thread (calls from other threads are handed to it) and needs an application object; destroy
// it before that object goes.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    virtual bool open(const QString &path) = 0;
    virtual void rewind() = 0;
    virtual void play() = 0;
};

// The instances in use. set...(nullptr) restores the real one. The player factory makes a new
// player each call (the caller keeps it).
std::shared_ptr<PowerControl> powerControl();
void setPowerControl(std::shared_ptr<PowerControl> control);
std::shared_ptr<SystemClock> systemClock();
void setSystemClock(std::shared_ptr<SystemClock> clock);
std::shared_ptr<CommandRunner> commandRunner();
void setCommandRunner(std::shared_ptr<CommandRunner> runner);
std::shared_ptr<ProcessLauncher> processLauncher();
void setProcessLauncher(std::shared_ptr<ProcessLauncher> launcher);
std::shared_ptr<PortDevice> portDevice();
void setPortDevice(std::shared_ptr<PortDevice> device);
std::shared_ptr<AudioPlayer> newAudioPlayer();
void setAudioPlayerFactory(std::function<std::shared_ptr<AudioPlayer>()> factory);

// Empties the user's Trash ($XDG_DATA_HOME/Trash, or `trashDir`): everything in its files/,
// info/ and expunged/ folders goes, hidden entries included, walked from open folders so that
// nothing below them is followed (links removed as links, a folder of those three that is a link
// left). Refused under the dry run.
bool emptyTrash(const QString &trashDir = QString());

// A video capture device: its device node and its name.
struct VideoDevice
{
    QString strPath; // "/dev/video0"
    QString strName; // the driver's name of the device; "" when it has none
};
// The video capture devices listed under sys/class/video4linux of the machine readers' root
// (tw::machine::setRoot), by node name.
QList<VideoDevice> videoDevices();

// The port controller's device path: $TARNWELL_PORT_DEVICE, default "/dev/KPortController".
QString portDevicePath();

} // namespace tw::machinectl
