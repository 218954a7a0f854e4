// Memory, processor load and disk space.
#include "Hostkit.h"
#include "HostkitText.h"

#include "tw/machine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every call reads memory afresh. The values that one getMemmary call reports come from a single
// read, so they agree with each other.
tw::machine::MemoryInfo memoryNow()
{
    tw::machine::MemoryInfo info;
    tw::machine::memory(info); // unreadable: all zero, as the memory methods report no failure
    return info;
}

// Shifting by 10 divides by 1024 and rounds down: 8589934592 bytes gives 8388608 KiB.
int kib(std::uint64_t bytes)
{
    return static_cast<int>(bytes >> 10);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString Hostkit::getMemmary()
{
    const auto info = memoryNow();
    QJsonObject object;
    object.insert("Total", kib(info.totalBytes));
    // Used is taken from the two rounded KiB figures, so Used plus Free always equals Total. With
    // 1536 bytes in total and 1023 available, that gives Total 1, Free 0 and Used 1.
    object.insert("Used", kib(info.totalBytes) - kib(info.availableBytes));
    object.insert("Free", kib(info.availableBytes));
    return compact(object);
}

// Kind 0 gives the total in KiB, 1 the used amount, 2 the available amount, and any other kind
// gives 0.
int Hostkit::getMemmary(int kind)
{
    const auto info = memoryNow();
    switch (kind) {
    case 0:
        return kib(info.totalBytes);
    case 1:
        return kib(info.totalBytes) - kib(info.availableBytes);
    case 2:
        return kib(info.availableBytes);
    default:
        return 0;
    }
}

int Hostkit::getMemmaryUsedPercent()
{
    const auto info = memoryNow();
    // An unreadable memory read leaves every field at zero, and this check keeps that case from
    // dividing by zero.
    if (info.totalBytes == 0)
        return 0;
    // The percentage is worked out in bytes before the division and truncated: 1000 in total with
    // 250 available gives 75.
    return static_cast<int>((info.totalBytes - info.availableBytes) * 100 / info.totalBytes);
}

QString Hostkit::getCpuUsage()
{
    tw::machine::CpuTimes first, second;
    const bool firstRead = tw::machine::cpuTimes(first);
    // The call blocks for this wait between the two samples, so every call to getCpuUsage takes at
    // least that long.
    tw::machine::waitInterval(1000);
    const bool secondRead = tw::machine::cpuTimes(second);
    std::uint64_t load = 0;
    // No elapsed time, unreadable or running backwards: nothing was measured, so 0.
    if (firstRead && secondRead && second.idle >= first.idle && second.kernel >= first.kernel
        && second.user >= first.user) {
        const std::uint64_t idle = second.idle - first.idle;
        // Load is the non-idle share of kernel plus user time. Kernel 600, user 400 and idle 700
        // give a total of 1000 and a load of (1000 - 700) * 100 / 1000 = 30. The check idle <=
        // total keeps the unsigned subtraction from wrapping.
        const std::uint64_t total = (second.kernel - first.kernel) + (second.user - first.user);
        if (total != 0 && idle <= total)
            load = (total - idle) * 100 / total;
    }
    return QString("%1%").arg(load);
}

int Hostkit::getDisk(QString path, int kind)
{
    tw::machine::DiskSpace space;
    QByteArray bytes;
    // A path refused by exactPath and a failed space query both log the same line and return 0.
    if (!hostkit::exactPath("getDisk", path, bytes) || !tw::machine::diskSpace(bytes.toStdString(), space)) {
        qDebug("%s %s", "FleetdeskInfo:", "ERROR: Call to GetDiskFreeSpaceEx() failed.");
        return 0;
    }
    // Shifting by 30 gives whole GiB, rounded down. Free here comes from freeBytes, whereas
    // getDiskUsage uses availableBytes.
    const int total = static_cast<int>(space.totalBytes >> 30);
    const int free = static_cast<int>(space.freeBytes >> 30);
    switch (kind) {
    case 0:
        return total;
    case 1:
        return total - free;
    case 2:
        return free;
    default:
        return 0;
    }
}

// Returns the available space in MiB. A refused path or a failed query gives -1, which a caller
// can tell apart from a full disk's 0.
int Hostkit::getDiskFree(const QString &path)
{
    tw::machine::DiskSpace space;
    QByteArray bytes;
    if (!hostkit::exactPath("getDiskFree", path, bytes))
        return -1;
    if (!tw::machine::diskSpace(bytes.toStdString(), space)) {
        hostkit::debugMessage("GetDiskFreeSpaceEx failed of %s", path.toUtf8());
        return -1;
    }
    return static_cast<int>(space.availableBytes >> 20);
}

QString Hostkit::getDiskUsage(const QString &path)
{
    tw::machine::DiskSpace space;
    QByteArray bytes;
    if (!hostkit::exactPath("getDiskUsage", path, bytes))
        return QString();
    if (!tw::machine::diskSpace(bytes.toStdString(), space)) {
        hostkit::debugMessage("GetDiskFreeSpaceEx failed of %s", path.toUtf8());
        return QString();
    }
    const quint64 total = space.totalBytes >> 30;
    const quint64 available = space.availableBytes >> 30;
    QJsonObject figures;
    figures.insert("Total", QString::number(total));
    figures.insert("Used", QString::number(total - available));
    figures.insert("Free", QString::number(available));
    // The figures appear twice: at the top level, and again nested under the path's first
    // character. The path "/data" gives Total, Used and Free plus a "/" key that holds the same
    // three strings.
    QJsonObject object = figures;
    object.insert(path.left(1), figures);
    return compact(object);
}
