// Acting on the machine as a whole: power, clock, software, cameras, the ring sound and the
// port controller. Everything goes through the platform's machine seams.
#include "Hostkit.h"
#include "HostkitText.h"

#include <tw/machinectl.h>
#include <tw/process.h>
#include <tw/registry.h>
#include <tw/service.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QRecursiveMutex>

#include <log4cxx/logger.h>

#include <cstdio>
#include <memory>

// ---- power and clock ----

bool Hostkit::getSysPrivilege()
{
    return tw::machinectl::powerControl()->mayShutdown();
}

bool Hostkit::getSysTimePrivilege()
{
    return tw::machinectl::systemClock()->maySetTime();
}

namespace {

// Powers off or restarts; on a refusal, `failure` with the error code.
bool powerAction(bool restart, const char *failure)
{
    const auto power = tw::machinectl::powerControl();
    int error = 0;
    if (restart ? power->reboot(error) : power->powerOff(error))
        return true;
    qDebug(failure, error);
    return false;
}

} // namespace

bool Hostkit::shutdown()
{
    return getSysPrivilege() && powerAction(false, "turn of error:%d");
}

bool Hostkit::reboot()
{
    return getSysPrivilege() && powerAction(true, "reboot error:%d");
}

QString Hostkit::updateDatetime(QMap<QString, QString> values)
{
    if (!getSysTimePrivilege())
        return QString();
    int parts[6] = {};
    const char *const keys[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    for (int i = 0; i < 6; ++i)
        parts[i] = values.value(QLatin1String(keys[i])).toInt(nullptr, 10);
    const QDate date(parts[0], parts[1], parts[2]);
    // The current milliseconds are kept, as the clock record they overwrite held them.
    const QTime time(parts[3], parts[4], parts[5], QTime::currentTime().msec());
    if (!date.isValid() || !time.isValid()) {
        qDebug("updateDatetime: refused the impossible time %04d-%02d-%02d %02d:%02d:%02d",
               parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
        return QStringLiteral("");
    }
    int error = 0;
    tw::machinectl::systemClock()->setTime(QDateTime(date, time), error);
    return QStringLiteral("");
}

// ---- software ----

void Hostkit::installSoftware(const QString &path)
{
    QByteArray bytes;
    if (!hostkit::exactPath("installSoftware", path, bytes))
        return; // it would start another file
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const QString folder = info.absolutePath();
    tw::machinectl::processLauncher()->start(folder + QLatin1Char('/') + info.fileName(),
                                          {QStringLiteral("/quiet")}, folder);
}

void Hostkit::oneKeyUninstall(const QString &name)
{
    // An empty name would be contained in every display name: it chooses nothing.
    if (name.isEmpty()) {
        qDebug("oneKeyUninstall: no program name given");
        return;
    }
    static const char *const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    static const char *const kSkipped[] = {"Microsoft", "C++", "Security", "Cisco", "Intel(R)", "Trusted Connect"};
    const auto hive = tw::registry::Hive::LocalMachine;
    QString uninstall;
    for (const std::string &sub : tw::registry::subKeys(hive, kUninstallKey)) {
        const std::string key = std::string(kUninstallKey) + "\\" + sub;
        std::string displayName, uninstallString;
        tw::registry::readString(hive, key, "DisplayName", displayName);
        tw::registry::readString(hive, key, "UninstallString", uninstallString);
        const QString display = QString::fromStdString(displayName);
        if (display.isEmpty() || uninstallString.empty())
            continue;
        bool skipped = false;
        for (const char *word : kSkipped)
            skipped = skipped || display.contains(QLatin1String(word));
        if (skipped)
            continue;
        if (display.contains(name) || name.contains(display)) {
            uninstall = QString::fromStdString(uninstallString);
            break;
        }
    }
    if (uninstall.isEmpty()) {
        qDebug("oneKeyUninstall: no installed program matches; there is no program list to open here");
        return;
    }
    // The uninstall text is started as the program with itself as its one argument, detached
    // so it outlives this call; no shell ever reads it.
    const auto launcher = tw::machinectl::processLauncher();
    launcher->start(uninstall, {uninstall}, QString());
    if (uninstall.contains(QLatin1String("MsiExec.exe /X{"))) {
        const std::vector<std::string> words = tw::process::splitCommandLine(uninstall.toStdString());
        if (!words.empty()) {
            QStringList args;
            for (size_t i = 1; i < words.size(); ++i)
                args << QString::fromStdString(words[i]);
            launcher->start(QString::fromStdString(words.front()), args, QString());
        }
    }
}

// ---- cameras ----

QHash<QString, QString> Hostkit::getCameraInfo()
{
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KDeviceControlManager");
    QHash<QString, QString> cameras;
    const QList<tw::machinectl::VideoDevice> devices = tw::machinectl::videoDevices();
    if (devices.isEmpty()) {
        LOG4CXX_INFO(logger, "GetCameraName" << " ********EnumerateDevices error$*********");
        return cameras;
    }
    for (const auto &device : devices) {
        if (!device.strPath.isEmpty())
            cameras.insert(device.strPath, device.strName);
    }
    return cameras;
}

// ---- ring sound ----

namespace {

QRecursiveMutex &ringMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// The player is kept for the life of the application and released when the application object
// goes. A process that ends without that (std::exit, an application object never destroyed)
// leaves the player to the process: the holder is never destroyed, since exit handlers would
// destroy the player after Qt's own state is gone. It stays reachable, so it is no leak.
std::shared_ptr<tw::machinectl::AudioPlayer> &ringPlayer()
{
    static auto *s_pPlayer = new std::shared_ptr<tw::machinectl::AudioPlayer>();
    return *s_pPlayer;
}

void releaseRingPlayer()
{
    QMutexLocker lock(&ringMutex());
    ringPlayer().reset();
}

// A library unloaded before the application ends must not leave its routine behind.
struct RingReleaseGuard
{
    ~RingReleaseGuard() { qRemovePostRoutine(releaseRingPlayer); }
} g_ringReleaseGuard;

} // namespace

bool Hostkit::doRing()
{
    QMutexLocker lock(&ringMutex());
    std::shared_ptr<tw::machinectl::AudioPlayer> &player = ringPlayer();
    if (!player) {
        // Two levels above the program's folder, left unresolved.
        const QString path = QCoreApplication::applicationDirPath()
                             + QStringLiteral("/../..") + QStringLiteral("/resource/audio/Ring.mp3");
        if (!QFileInfo::exists(path)) {
            hostkit::debugMessage("%s no such file or directory", path.toUtf8());
            return false;
        }
        auto created = tw::machinectl::newAudioPlayer();
        if (!created)
            return false;
        created->open(path);
        player = created;
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseRingPlayer);
    }
    player->rewind();
    player->play();
    return true;
}

// ---- port controller ----

namespace {
constexpr unsigned long kPortControlCode = 0x9C402400UL;
constexpr int kNotFound = 2; // the device node is missing
} // namespace

bool Hostkit::startDriverService(const QString &name)
{
    return tw::service::startService(name, false);
}

bool Hostkit::sendPortCommand(unsigned char selector, unsigned char value)
{
    const auto device = tw::machinectl::portDevice();
    const QString path = tw::machinectl::portDevicePath();
    int error = 0;
    int handle = device->open(path, error);
    if (handle < 0) {
        if (error != kNotFound) {
            qDebug() << "CreateFile(\\\\.\\KPortController error! code is" << error;
            return false;
        }
        if (!startDriverService(QStringLiteral("KPortCtrl")))
            return false;
        error = 0;
        handle = device->open(path, error);
        if (handle < 0) {
            qDebug() << "2.CreateFile(\\\\.\\KPortController error! code is" << error;
            return false;
        }
    }
    const unsigned char steps[2][5] = {{0x00, 0x00, 0x00, 0x70, selector},
                                       {0x00, 0x00, 0x00, 0x71, value}};
    for (int i = 0; i < 2; ++i) {
        unsigned char out[10] = {};
        if (!device->control(handle, kPortControlCode, steps[i], 5, out, 10, error)) {
            qDebug() << (i == 0 ? "1.DeviceIoControl error! code is " : "2.DeviceIoControl error! code is ")
                     << error;
            device->close(handle);
            return false;
        }
    }
    device->close(handle);
    return true;
}

bool Hostkit::forceRestart()
{
    return getSysPrivilege() && powerAction(true, "ExitWindowsEx error! code is %d");
}

bool Hostkit::doSystemBackup()
{
    if (!sendPortCommand(0x51, 0x5A))
        return false;
    std::fputs("kvtSysOperation(0x51, 0x5a)!\n", stderr);
    return forceRestart();
}

bool Hostkit::doSystemRestore()
{
    if (!sendPortCommand(0x51, 0xA5))
        return false;
    std::fputs("kvtSysOperation(0x51, 0xa5) Ok!\n", stderr);
    return forceRestart();
}
