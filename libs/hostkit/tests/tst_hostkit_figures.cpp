// What Hostkit reports of the machine: against fixture trees (exact figures, missing files,
// odd values, the caches), and on the real machine against readings taken independently in
// the same test (/proc/meminfo, statvfs, getifaddrs, the resolver).
#include "Hostkit.h"
#include "HostkitText.h"
#include "MachineFixture.h"

#include <testkit/Waits.h>

#include <QtTest>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QThreadPool>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

namespace {

// Processor model name written into every fixture processor block; the processor figure from a
// tree built with cpuinfo(kI7) is expected to equal it exactly.
const QString kI7 = "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
const QString kI7Flags = "fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush dts "
                         "acpi mmx fxsr sse sse2 ss ht tm pbe";

// Builds one fixture entry "proc/cpuinfo=<encoded text>" holding a single processor block;
// stepping defaults to 10, the block from which kCpuId is expected.
QString cpuinfo(const QString &name, int stepping = 10)
{
    // The block ends in a blank line, so a second block's text can be appended to the same file by
    // stripping its "proc/cpuinfo=" prefix, as identityText_data does for two processors.
    return "proc/cpuinfo=" + MachineFixture::encoded(QString("processor\t: 0\ncpu family\t: 6\nmodel\t\t: 158\nmodel name\t: %1\n"
                                                             "stepping\t: %2\nflags\t\t: %3\n\n")
                                                         .arg(name).arg(stepping).arg(kI7Flags));
}

// Entries for one non-removable block device whose device entry leads to sys/devices/<name>dev;
// the model and serial files are written only for non-null strings, so a null QString leaves the
// file out while a blank string writes a blank file.
QStringList disk(const QString &name, const QString &model, const QString &serial)
{
    QStringList lines{"sys/block/" + name + "/removable=0", "sys/devices/" + name + "dev/uevent=",
                      "sys/block/" + name + "/device->../../devices/" + name + "dev"};
    if (!model.isNull())
        lines << "sys/devices/" + name + "dev/model=" + MachineFixture::encoded(model);
    if (!serial.isNull())
        lines << "sys/devices/" + name + "dev/serial=" + MachineFixture::encoded(serial);
    return lines;
}

// A network interface named enp0s31f6 whose device entry leads to PCI function 0000:00:1f.6, with
// its vendor, device, subsystem and revision ids; kAdapterId is the identity part expected from
// it.
QStringList pciAdapter()
{
    return QStringList{"sys/class/net/enp0s31f6/device->../../../devices/pci0000:00/0000:00:1f.6"}
        + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:1f.6", "0x8086", "0x15b8", "0x1043", "0x8672", "0x10");
}

// Identity part for pciAdapter(): the function address appears upper-cased here ("1F.6") although
// the tree spells it "1f.6".
const QString kAdapterId = "PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_10\\0000:00:1F.6";
// Identity part expected for a processor block built by cpuinfo() with the default stepping.
const QString kCpuId = "BFEBFBFF000906EA";

// Debug messages while alive.
class MessageLog
{
public:
    // One static pointer routes messages to the log, so only one MessageLog may be alive at a
    // time; the tests create them in scopes that never overlap.
    MessageLog() { s_pLog = this; m_previous = qInstallMessageHandler(handler); }
    // The previous handler is restored before the pointer is cleared, so no message reaches
    // handler() after the log is gone.
    ~MessageLog() { qInstallMessageHandler(m_previous); s_pLog = nullptr; }
    QStringList messages;

private:
    // Type and context are ignored: messages of every level are collected as plain text.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_pLog->messages << msg; }
    static MessageLog *s_pLog;
    QtMessageHandler m_previous;
};
MessageLog *MessageLog::s_pLog = nullptr;

// Standard output of `call`, caught in a file.
template<typename Call>
QByteArray captureStdout(Call call)
{
    QTemporaryFile file;
    // On failure the marker text is returned, which matches no expected output, so the caller's
    // comparison fails instead of passing on an empty capture.
    if (!file.open())
        return "cannot capture";
    // Both the C++ and the C stream are flushed before redirecting, so output buffered earlier
    // cannot land in the capture file.
    std::cout.flush();
    std::fflush(stdout);
    // The real standard output is kept in a duplicate; dup2 then makes descriptor 1 the temporary
    // file, so writes from both stream layers go there.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    call();
    // Flushing again before restoring descriptor 1 makes output still buffered from call() reach
    // the file rather than the terminal.
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The redirected descriptor shares its file offset with file, so after the writes the position
    // is at the end; rewinding is needed to read everything.
    file.seek(0);
    return file.readAll();
}

// Returns the first number after "<key>:", in kB as the file gives it; e.g. "MemTotal:   16303412
// kB" is trimmed to "16303412 kB" and split to 16303412. Returns 0 when the file is unreadable or
// the key absent; the colon keeps "MemFree" from matching a longer key.
quint64 meminfoKib(const char *key)
{
    QFile f("/proc/meminfo");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key) + ':'))
            return line.mid(int(strlen(key)) + 1).trimmed().split(' ').first().toULongLong();
    return 0;
}

// Byte figures of one file system: total, free including space reserved for the superuser, and
// avail for ordinary users; all stay 0 when statvfs fails.
struct Statvfs {
    quint64 total = 0, free = 0, avail = 0;
};

Statvfs statvfsOf(const QString &path)
{
    struct statvfs st {};
    Statvfs s;
    if (statvfs(path.toLocal8Bit().constData(), &st) == 0) {
        // Block counts are multiplied by the fragment size in 64 bits, so large disks cannot
        // overflow a narrower block-count type.
        s.total = quint64(st.f_blocks) * st.f_frsize;
        s.free = quint64(st.f_bfree) * st.f_frsize;
        s.avail = quint64(st.f_bavail) * st.f_frsize;
    }
    return s;
}

// The machine's interfaces as the C library lists them, in index order.
struct Interface {
    QString name;
    unsigned flags = 0;
    QString mac; // upper-case hex, "" without a hardware address
    QStringList ipv4;
};

// getifaddrs yields one entry per address; entries are merged by interface index into one
// Interface each, carrying its flags, link-layer address and every IPv4 address. Returns an empty
// list when getifaddrs fails.
QList<Interface> interfaces()
{
    QMap<unsigned, Interface> byIndex;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        // if_nametoindex gives 0 for a name it cannot find; such entries would all merge under key
        // 0.
        Interface &i = byIndex[if_nametoindex(a->ifa_name)];
        i.name = a->ifa_name;
        i.flags = a->ifa_flags;
        // An entry without an address still records the interface's name and flags.
        if (!a->ifa_addr)
            continue;
        // Link-layer entries give the hardware address: each byte as two upper-case hex digits
        // joined by colons, e.g. bytes 0x0a and 0x1b give "0A:1B".
        if (a->ifa_addr->sa_family == AF_PACKET) {
            auto *ll = reinterpret_cast<sockaddr_ll *>(a->ifa_addr);
            QStringList parts;
            for (int b = 0; b < ll->sll_halen; ++b)
                parts << QString("%1").arg(ll->sll_addr[b], 2, 16, QChar('0')).toUpper();
            i.mac = parts.join(':');
        } else if (a->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(a->ifa_addr)->sin_addr, text, sizeof text);
            i.ipv4 << text;
        }
    }
    // Every string has already been copied into QStrings, so the list can be freed before
    // returning.
    freeifaddrs(list);
    return byIndex.values();
}

// First IPv4 address the resolver gives for this machine's host name; "" when none.
QString hostNameAddress()
{
    char name[256] = {};
    // One byte less than the buffer is passed and the buffer is zeroed, so the name stays
    // terminated even if gethostname truncates it.
    gethostname(name, sizeof name - 1);
    addrinfo hints{}, *result = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Only IPv4 stream results are asked for, and only the first one is used.
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result)
        return QString();
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return text;
}

// Converts Hostkit's std::string lists, read as UTF-8, into a QStringList for QCOMPARE.
QStringList toQt(const std::vector<std::string> &list)
{
    QStringList out;
    for (const auto &s : list)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

// The first group of slots reads figures from MachineFixture trees with exact expectations; from
// identityOnMachine on, the real machine is read and compared with independent readings.
class TestHostkitFigures : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void cachedFigures_data();
    void cachedFigures();
    void copiesCarryTheCaches();
    void identityText_data();
    void identityText();
    void mainBoard_data();
    void mainBoard();
    void graphicsAdapters_data();
    void graphicsAdapters();
    void memory_data();
    void memory();
    void cpuUsage_data();
    void cpuUsage();
    void diskFiguresAgreeWithStatvfs_data();
    void diskFiguresAgreeWithStatvfs();
    void diskFailures_data();
    void diskFailures();
    void identityOnMachine();
    void memoryAgreesWithMeminfo();
    void cpuUsageOnMachine();
    void localAddresses();
    void macAddressAndIpByMac();
    void netInfoByConnect_data();
    void netInfoByConnect();
    void netInfoFromAFullSharedPool_data();
    void netInfoFromAFullSharedPool();
    void screenWithoutGuiApplication();
};

// Runs after every test function: the interval-wait hook is reset so a hook capturing one
// function's locals (cpuUsage) cannot be called after they are gone.
void TestHostkitFigures::cleanup()
{
    tw::machine::setIntervalWait({});
}

// Per figure: a first tree and answer, a changed tree and the answer then, a third tree and
// its answer. Once an answer is non-empty it stays; an empty one is asked again.
void TestHostkitFigures::cachedFigures_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QStringList>("tree1");
    QTest::addColumn<QString>("answer1");
    QTest::addColumn<QStringList>("tree2");
    QTest::addColumn<QString>("answer2");
    QTest::addColumn<QStringList>("tree3");
    QTest::addColumn<QString>("answer3");

    // A tree holding only the proc folder: the figures find nothing in it and answer empty.
    const QStringList nothing{"proc/"};
    // Later trees add to or overwrite earlier files: the processor answer stays kI7 after the
    // model changes to "Other" and after the file is emptied.
    QTest::newRow("processor filled once") << "cpu" << QStringList{cpuinfo(kI7)} << kI7 << QStringList{cpuinfo("Other")} << kI7
                                           << QStringList{"proc/cpuinfo="} << kI7;
    QTest::newRow("processor asked again while empty")
        << "cpu" << nothing << "" << QStringList{cpuinfo(kI7)} << kI7 << QStringList{cpuinfo("Other")} << kI7;
    QTest::newRow("system filled once") << "os" << QStringList{"etc/os-release=PRETTY_NAME=One"} << "One"
                                        << QStringList{"etc/os-release=PRETTY_NAME=Two"} << "One" << nothing << "One";
    QTest::newRow("system asked again while empty") << "os" << nothing << "" << QStringList{"etc/os-release=PRETTY_NAME=Two"}
                                                    << "Two" << QStringList{"etc/os-release=PRETTY_NAME=Three"} << "Two";
    // The board answer is " <vendor> <name>" with a leading space; changing the name to M
    // afterwards leaves " V N".
    QTest::newRow("board filled once")
        << "board" << QStringList{"sys/class/dmi/id/board_vendor=V", "sys/class/dmi/id/board_name=N"} << " V N"
        << QStringList{"sys/class/dmi/id/board_name=M"} << " V N" << nothing << " V N";
    // A vendor without a name file answers "" (see mainBoard_data), so it is read again; the
    // vendor file is still in the tree when the name arrives.
    QTest::newRow("board asked again while empty")
        << "board" << QStringList{"sys/class/dmi/id/board_vendor=V"} << "" << QStringList{"sys/class/dmi/id/board_name=N"}
        << " V N" << QStringList{"sys/class/dmi/id/board_name=M"} << " V N";
    // Only the processor part was there at first; a disk and an adapter added later do not join
    // the remembered identity.
    QTest::newRow("identity filled once") << "identity" << QStringList{cpuinfo(kI7)} << "$" + kCpuId
                                          << disk("sda", "M", "S") << "$" + kCpuId << pciAdapter() << "$" + kCpuId;
    QTest::newRow("identity asked again while empty")
        << "identity" << nothing << "" << disk("sda", "M", "S") << "$M$S" << QStringList{cpuinfo(kI7)} << "$M$S";
}

// Maps a column value to its getter; any value other than cpu, os or board means the identity text
// from getDiskDriveSN. Called as ::figure because QFETCH declares a local named figure that hides
// this function.
static QString figure(Hostkit &h, const QString &which)
{
    if (which == "cpu")
        return QString::fromStdString(h.getCPUInfo());
    if (which == "os")
        return QString::fromStdString(h.getOsVersionInfo());
    if (which == "board")
        return QString::fromStdString(h.getMainBoardModel());
    return QString::fromStdString(h.getDiskDriveSN());
}

void TestHostkitFigures::cachedFigures()
{
    QFETCH(QString, figure);
    QFETCH(QStringList, tree1);
    QFETCH(QString, answer1);
    QFETCH(QStringList, tree2);
    QFETCH(QString, answer2);
    QFETCH(QStringList, tree3);
    QFETCH(QString, answer3);
    MachineFixture fixture;
    // One Hostkit serves all three trees, since the remembered answers belong to the object.
    Hostkit h;
    QVERIFY(fixture.add(tree1));
    QCOMPARE(::figure(h, figure), answer1);
    // Asked twice on the same tree, so a second call gives the same answer whether it was
    // remembered or read again.
    QCOMPARE(::figure(h, figure), answer1);
    QVERIFY(fixture.add(tree2));
    QCOMPARE(::figure(h, figure), answer2);
    QVERIFY(fixture.add(tree3));
    QCOMPARE(::figure(h, figure), answer3);
}

void TestHostkitFigures::copiesCarryTheCaches()
{
    MachineFixture fixture;
    QVERIFY(fixture.add({cpuinfo(kI7), "etc/os-release=PRETTY_NAME=One"}));
    Hostkit original;
    QCOMPARE(QString::fromStdString(original.getCPUInfo()), kI7);
    QVERIFY(fixture.add({cpuinfo("Other"), "etc/os-release=PRETTY_NAME=Two"}));
    // Both the copy constructor and assignment are checked, since the tree now says "Other" and
    // only a carried cache still gives kI7.
    Hostkit copy(original);
    Hostkit assigned;
    assigned = original;
    QCOMPARE(QString::fromStdString(copy.getCPUInfo()), kI7);
    QCOMPARE(QString::fromStdString(assigned.getCPUInfo()), kI7);
    // The system caption was never asked: copies ask for it themselves.
    QCOMPARE(QString::fromStdString(copy.getOsVersionInfo()), QString("Two"));
}

// Expected identity text: "$"-separated parts, disk model and serial per disk row, then adapter
// ids, then processor ids.
void TestHostkitFigures::identityText_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected");

    // The model's trailing space is trimmed in the answer.
    QTest::newRow("one disk, one adapter, one processor")
        << disk("sda", "Samsung SSD 860 ", "S3Z9NB0K") + pciAdapter() + QStringList{cpuinfo(kI7)}
        << "$Samsung SSD 860$S3Z9NB0K$" + kAdapterId + "$" + kCpuId;
    // Each disk row is model then serial; rows come out ascending, so Alpha precedes Zeta, and sda
    // and sdc, being identical, appear once.
    QTest::newRow("disk rows ascending, identical rows once")
        << disk("sda", "Zeta", "9") + disk("sdb", "Alpha", "1") + disk("sdc", "Zeta", "9") << "$Alpha$1$Zeta$9";
    QTest::newRow("no adapter: disks and processors only")
        << disk("sda", "M", "S") + QStringList{cpuinfo(kI7)} << "$M$S$" + kCpuId;
    QTest::newRow("blank model adds the separator alone, missing serial nothing")
        << disk("sda", "   ", QString()) << "$";
    // The two blocks share one file; the two processor parts come out in ascending order.
    QTest::newRow("two processors of different stepping")
        << QStringList{cpuinfo(kI7, 10) + cpuinfo(kI7, 9).mid(QString("proc/cpuinfo=").size())}
        << "$BFEBFBFF000906E9$BFEBFBFF000906EA";
    // With nothing to tell the text is empty, without even a leading "$".
    QTest::newRow("nothing to tell") << QStringList{"sys/"} << "";
}

void TestHostkitFigures::identityText()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    MachineFixture fixture;
    QString failed;
    // On a bad tree the fixture's failure text is printed with the failure.
    QVERIFY2(fixture.add(tree, &failed), qPrintable(failed));
    Hostkit h;
    QCOMPARE(QString::fromStdString(h.getDiskDriveSN()), expected);
}

void TestHostkitFigures::mainBoard_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected");
    // "%0A" encodes the newline that ends each value; the answer has none.
    QTest::newRow("maker and model") << QStringList{"sys/class/dmi/id/board_vendor=ASUSTeK COMPUTER INC.%0A",
                                                    "sys/class/dmi/id/board_name=PRIME B360M-A%0A"}
                                     << " ASUSTeK COMPUTER INC. PRIME B360M-A";
    QTest::newRow("values trimmed")
        << QStringList{"sys/class/dmi/id/board_vendor=%20%20V%20%0A", "sys/class/dmi/id/board_name=%09N%0A"} << " V N";
    // Without a vendor file only one space precedes the name.
    QTest::newRow("no maker file") << QStringList{"sys/class/dmi/id/board_name=N"} << " N";
    // A blank vendor is trimmed to empty but keeps its separator, giving two spaces before N.
    QTest::newRow("blank maker") << QStringList{"sys/class/dmi/id/board_vendor=%20", "sys/class/dmi/id/board_name=N"} << "  N";
    // Without the name file the whole answer is empty, even when the vendor is known.
    QTest::newRow("no model file") << QStringList{"sys/class/dmi/id/board_vendor=V"} << "";
}

void TestHostkitFigures::mainBoard()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    MachineFixture fixture;
    QVERIFY(fixture.add(tree));
    Hostkit h;
    QCOMPARE(QString::fromStdString(h.getMainBoardModel()), expected);
}

void TestHostkitFigures::graphicsAdapters_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("names");

    // A vendor line followed by a tab-indented device line; percent-encoding keeps the tabs and
    // newlines inside the single-line entry.
    const QString ids = "usr/share/misc/pci.ids="
        + QString::fromLatin1(QByteArray("8086  Intel Corporation\n\t3e92  UHD Graphics 630\n").toPercentEncoding());
    // card0 is a PCI function named through the ids file; card1 is a platform device with no ids,
    // named vkms as both its folder and its driver link are.
    QTest::newRow("two adapters")
        << QStringList{ids, "sys/class/drm/card0/device->../../../devices/pci0000:00/0000:00:02.0",
                       "sys/devices/platform/vkms/driver->../../../bus/platform/drivers/vkms",
                       "sys/class/drm/card1/device->../../../devices/platform/vkms"}
               + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:02.0", "0x8086", "0x3e92")
        << QStringList{"Intel Corporation UHD Graphics 630", "vkms"};
    QTest::newRow("none") << QStringList{"sys/"} << QStringList{};
}

void TestHostkitFigures::graphicsAdapters()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, names);
    MachineFixture fixture;
    QVERIFY(fixture.add(tree));
    Hostkit h;
    QList<QString> got;
    // getGraphicsCardType also prints a banner, captured here to check its exact text.
    const QByteArray out = captureStdout([&] { got = h.getGraphicsCardType(); });
    QCOMPARE(got, names);
    // Exactly one line with the adapter count, 0 for the "none" row.
    QCOMPARE(QString::fromUtf8(out), QString("===============获取到%1块显卡===============\n").arg(names.size()));
}

void TestHostkitFigures::memory_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<int>>("kinds"); // getMemmary(0), (1), (2), (3)
    QTest::addColumn<int>("percent");

    // Free uses MemAvailable, not MemFree: Used = 16303412 - 12000000 = 4303412, and 4303412 * 100
    // / 16303412 = 26.39, truncated to 26.
    QTest::newRow("normal") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 16303412 kB\nMemFree: 1 kB\nMemAvailable: 12000000 kB\n")}
                            << "{\"Free\":12000000,\"Total\":16303412,\"Used\":4303412}"
                            << QList<int>{16303412, 4303412, 12000000, 0} << 26;
    // Nothing available: Used equals Total and the percentage is 100.
    QTest::newRow("all in use") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 1000 kB\nMemAvailable: 0 kB\n")}
                                << "{\"Free\":0,\"Total\":1000,\"Used\":1000}" << QList<int>{1000, 1000, 0, 0} << 100;
    // 2 TiB of memory: the percentage is taken on bytes without overflow.
    QTest::newRow("large machine") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 2147483647 kB\nMemAvailable: 1073741823 kB\n")}
                                   << "{\"Free\":1073741823,\"Total\":2147483647,\"Used\":1073741824}"
                                   << QList<int>{2147483647, 1073741824, 1073741823, 0} << 50;
    // With no meminfo every figure is 0 and an empty total yields 0 percent rather than a
    // division.
    QTest::newRow("unreadable") << QStringList{"proc/"} << "{\"Free\":0,\"Total\":0,\"Used\":0}" << QList<int>{0, 0, 0, 0} << 0;
}

void TestHostkitFigures::memory()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, json);
    QFETCH(QList<int>, kinds);
    QFETCH(int, percent);
    MachineFixture fixture;
    QVERIFY(fixture.add(tree));
    Hostkit h;
    // The JSON is compared as exact text, so key order and spacing matter, not just the values.
    QCOMPARE(h.getMemmary(), json);
    // Kinds 0 to 3 give total, used, available and 0; kind -1 is checked to give 0 as well.
    for (int kind = 0; kind < kinds.size(); ++kind)
        QCOMPARE(h.getMemmary(kind), kinds[kind]);
    QCOMPARE(h.getMemmary(-1), 0);
    QCOMPARE(h.getMemmaryUsedPercent(), percent);
}

// The wait between the two samples writes the second sample ("-" removes the file).
void TestHostkitFigures::cpuUsage_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");

    // Fields are user, nice, system, idle, iowait, irq, softirq, steal; differences between
    // samples count, and idle plus iowait are idle: busy 30+7+20 = 57 of 100 gives 57%.
    QTest::newRow("busy 57 of 100") << "cpu 0 0 0 0 0 0 0 0" << "cpu 30 7 20 43 0 0 0 0" << "57%";
    // Busy 10+10 = 20 against idle 40 plus iowait 40: 20 of 100, 20%.
    QTest::newRow("waiting for disks is idle") << "cpu 0 0 0 0 0 0 0 0" << "cpu 10 0 10 40 40 0 0 0" << "20%";
    // irq 10 + softirq 10 + steal 30 = 50 busy against 50 idle: 50%.
    QTest::newRow("interrupts and stolen time are busy") << "cpu 0 0 0 0 0 0 0 0" << "cpu 0 0 0 50 0 10 10 30" << "50%";
    // Only four fields: user rose by 2 and idle by 1, 2 of 3 = 66.6, truncated to 66%.
    QTest::newRow("truncated") << "cpu 0 0 0 0" << "cpu 2 0 0 1" << "66%";
    QTest::newRow("fully busy") << "cpu 5 0 5 100 0 0 0 0" << "cpu 105 0 5 100 0 0 0 0" << "100%";
    QTest::newRow("idle") << "cpu 5 0 5 100 0 0 0 0" << "cpu 5 0 5 300 0 0 0 0" << "0%";
    // No difference at all gives 0% rather than a division by zero.
    QTest::newRow("no elapsed time") << "cpu 5 0 5 100 0 0 0 0" << "cpu 5 0 5 100 0 0 0 0" << "0%";
    QTest::newRow("first sample unreadable") << "-" << "cpu 100 0 0 0" << "0%";
    QTest::newRow("second sample unreadable") << "cpu 0 0 0 0" << "-" << "0%";
    // User falls by 50 while system and idle rise; the answer is 0% rather than a figure from the
    // mixed differences.
    QTest::newRow("counters running backwards") << "cpu 100 0 100 100" << "cpu 50 0 200 200" << "0%";
}

void TestHostkitFigures::cpuUsage()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    MachineFixture fixture;
    // "-" removes proc/stat so that sample is unreadable; otherwise the sample line plus a
    // per-core line is written, the per-core line being the same in both samples so it adds
    // nothing to any difference.
    auto write = [&](const QString &sample) {
        if (sample == "-")
            fixture.remove("proc/stat");
        else
            QVERIFY(fixture.add({"proc/stat=" + MachineFixture::encoded(sample + "\ncpu0 1 2 3 4\n")}));
    };
    // The proc folder is added first so the tree has it even in rows where proc/stat is removed.
    QVERIFY(fixture.add({"proc/"}));
    write(first);
    QList<int> waits;
    // The hook replaces the real wait: it records the requested milliseconds and writes the second
    // sample, so no second passes and both samples are fully controlled.
    tw::machine::setIntervalWait([&](int ms) {
        waits << ms;
        write(second);
    });
    Hostkit h;
    QCOMPARE(h.getCpuUsage(), expected);
    // Exactly one wait of 1000 ms is asked for, even in the rows with an unreadable sample.
    QCOMPARE(waits, QList<int>{1000});
}

void TestHostkitFigures::diskFiguresAgreeWithStatvfs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("native");
    // Drive-letter forms, forward or backslash and either case, are expected to map to the root;
    // other paths are measured as they are.
    QTest::newRow("drive C") << "C:/" << "/";
    QTest::newRow("drive C, backslash") << "c:\\" << "/";
    QTest::newRow("temp folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("build folder") << QString(TW_BIN_DIR) << QString(TW_BIN_DIR);
}

void TestHostkitFigures::diskFiguresAgreeWithStatvfs()
{
    QFETCH(QString, path);
    QFETCH(QString, native);
    Hostkit h;
    MessageLog log;
    // Free space moves while other programs write: the figure must lie between a reading
    // taken before and one taken after.
    const Statvfs before = statvfsOf(native);
    // Kinds 0, 1 and 2 are size, used and free in GiB; kind 7 is outside those and expected to
    // give 0; getDiskFree is in MiB.
    const int size = h.getDisk(path, 0), used = h.getDisk(path, 1), free = h.getDisk(path, 2);
    const int other = h.getDisk(path, 7);
    const int freeMib = h.getDiskFree(path);
    const QJsonObject usage = QJsonDocument::fromJson(h.getDiskUsage(path).toUtf8()).object();
    const Statvfs after = statvfsOf(native);
    // A failed statvfs would leave every reading 0 and let the comparisons below pass on nothing.
    QVERIFY(before.total > 0);

    // Either order is accepted, since free space may rise or fall between the two readings.
    auto between = [](qint64 value, quint64 a, quint64 b) {
        return value >= qint64(qMin(a, b)) && value <= qint64(qMax(a, b));
    };
    // Figures are whole GiB, truncated: e.g. 500107862016 bytes >> 30 = 465.
    QCOMPARE(size, int(before.total >> 30));
    QVERIFY2(between(free, before.free >> 30, after.free >> 30), qPrintable(QString::number(free)));
    // Used is total GiB minus free GiB, each truncated first: total 10.5 and free 2.7 GiB give 10
    // - 2 = 8, not 7.
    QVERIFY(between(used, (before.total >> 30) - (before.free >> 30), (after.total >> 30) - (after.free >> 30)));
    QCOMPARE(other, 0);
    // getDiskFree is measured on the space available to ordinary users, in MiB, while getDisk's
    // free counts reserved blocks too.
    QVERIFY2(between(freeMib, before.avail >> 20, after.avail >> 20), qPrintable(QString::number(freeMib)));

    // The JSON has Free, Total and Used plus a key made of the path's first character, e.g. "C"
    // for "C:/" or "/" for the temp folder; QJsonObject lists keys sorted, so the expected list is
    // sorted too.
    const QString key = path.left(1);
    QStringList keys{"Free", "Total", "Used", key};
    keys.sort();
    QCOMPARE(usage.keys(), keys);
    // The top level and the nested object carry the same string figures; here Free is the
    // available space and Used is Total minus it exactly, so reserved space counts as used, unlike
    // getDisk kind 1.
    for (const QJsonObject &figures : {usage, usage.value(key).toObject()}) {
        QVERIFY(figures.value("Total").isString());
        QCOMPARE(figures.value("Total").toString(), QString::number(before.total >> 30));
        const qint64 avail = figures.value("Free").toString().toLongLong();
        QVERIFY(between(avail, before.avail >> 30, after.avail >> 30));
        QCOMPARE(figures.value("Used").toString().toLongLong(), qint64(before.total >> 30) - avail);
    }
    // No debug message may appear when every call succeeds.
    QCOMPARE(log.messages, QStringList());
}

// Paths statvfs cannot resolve: a drive letter other than C, empty, format characters that must
// appear literally, and a 2000-character name of one three-byte UTF-8 character, longer than the
// message buffer.
void TestHostkitFigures::diskFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << "/no/such/folder";
    QTest::newRow("other drive letter") << "D:/";
    QTest::newRow("empty") << "";
    QTest::newRow("format characters") << "/no/%s%n%s";
    QTest::newRow("very long name") << "/no/" + QString(2000, QChar(0x6587));
}

void TestHostkitFigures::diskFailures()
{
    QFETCH(QString, path);
    Hostkit h;
    {
        MessageLog log;
        // Each failing getDisk call returns 0 and logs the same fixed text, so two calls give two
        // messages.
        QCOMPARE(h.getDisk(path, 0), 0);
        QCOMPARE(h.getDisk(path, 7), 0);
        const QString failed = "FleetdeskInfo: ERROR: Call to GetDiskFreeSpaceEx() failed.";
        QCOMPARE(log.messages, (QStringList{failed, failed}));
    }
    // A fresh log per call: getDiskFree returns -1 and getDiskUsage an empty string, each logging
    // exactly one message naming the path.
    for (int call = 0; call < 2; ++call) {
        MessageLog log;
        if (call == 0)
            QCOMPARE(h.getDiskFree(path), -1);
        else
            QCOMPARE(h.getDiskUsage(path), QString());
        QCOMPARE(log.messages.size(), 1);
        const QByteArray message = log.messages.first().toUtf8();
        const QByteArray full = "GetDiskFreeSpaceEx failed of " + path.toUtf8();
        QVERIFY(message.size() < hostkit::kMessageBufferSize);
        // If the cut fell inside a UTF-8 sequence, the logged QString would hold a replacement
        // character and its bytes would not be a prefix of full, so this also shows the cut falls
        // between whole characters.
        QCOMPARE(message, full.left(message.size()));
        // Short paths, the format-characters row included, must appear in full and literally.
        if (full.size() < hostkit::kMessageBufferSize)
            QCOMPARE(message, full);
        else
            QVERIFY(message.size() > hostkit::kMessageBufferSize - 5); // cut at most one character short
    }
}

void TestHostkitFigures::identityOnMachine()
{
    // Returns the first capture of pattern in file, matched line by line; an unreadable file gives
    // a null string.
    auto firstMatch = [](const QString &file, const QString &pattern) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(QString::fromUtf8(f.readAll())).captured(1);
    };
    Hostkit h;
    // The pattern stops at the last non-blank character, so trailing whitespace is excluded; the
    // check is skipped when no model name line exists.
    const QString model = firstMatch("/proc/cpuinfo", "^model name\\s*:\\s*(.*\\S)\\s*$");
    if (!model.isEmpty())
        QCOMPARE(QString::fromStdString(h.getCPUInfo()), model);
    // Optional quotes are stripped; /usr/lib/os-release is read only when /etc/os-release gives
    // nothing, and one of them must give a name.
    QString pretty = firstMatch("/etc/os-release", "^PRETTY_NAME=\"?([^\"\\n]*)\"?$");
    if (pretty.isEmpty())
        pretty = firstMatch("/usr/lib/os-release", "^PRETTY_NAME=\"?([^\"\\n]*)\"?$");
    QVERIFY(!pretty.isEmpty());
    QCOMPARE(QString::fromStdString(h.getOsVersionInfo()), pretty);
}

void TestHostkitFigures::memoryAgreesWithMeminfo()
{
    Hostkit h;
    const quint64 availBefore = meminfoKib("MemAvailable");
    const QJsonObject json = QJsonDocument::fromJson(h.getMemmary().toUtf8()).object();
    const int total = h.getMemmary(0), available = h.getMemmary(2), used = h.getMemmary(1);
    const quint64 availAfter = meminfoKib("MemAvailable");
    // Total must match exactly, since it does not change while the test runs.
    QCOMPARE(quint64(total), meminfoKib("MemTotal"));
    QCOMPARE(json.value("Total").toInt(), total);
    // Other programs allocate meanwhile: allow 5 % of the total around the two readings.
    const qint64 slack = total / 20;
    QVERIFY2(available >= qint64(qMin(availBefore, availAfter)) - slack
                 && available <= qint64(qMax(availBefore, availAfter)) + slack,
             qPrintable(QString("%1 vs %2..%3").arg(available).arg(availBefore).arg(availAfter)));
    QVERIFY(qAbs(used - (total - available)) <= slack);
    const int percent = h.getMemmaryUsedPercent();
    QVERIFY(percent >= 0 && percent <= 100);
    // The difference is widened to 64 bits before multiplying by 100, so large totals cannot
    // overflow int.
    QVERIFY(qAbs(percent - int(qint64(total - available) * 100 / total)) <= 5);
}

void TestHostkitFigures::cpuUsageOnMachine()
{
    // The hook sleeps 200 ms instead of the requested wait, so the real counters advance between
    // samples while the test stays short.
    tw::machine::setIntervalWait([](int) { QThread::msleep(200); });
    Hostkit h;
    const QString usage = h.getCpuUsage();
    QVERIFY2(usage.endsWith('%'), qPrintable(usage));
    bool ok = false;
    // chopped(1) drops the "%"; the rest must be a whole number from 0 to 100.
    const int n = usage.chopped(1).toInt(&ok);
    QVERIFY(ok && n >= 0 && n <= 100);
}

void TestHostkitFigures::localAddresses()
{
    QStringList expected;
    // Expected: IPv4 of interfaces that are up and not loopback, unless their hardware address is
    // all zeros; an interface with no hardware address still counts.
    for (const Interface &i : interfaces())
        if ((i.flags & IFF_UP) && !(i.flags & IFF_LOOPBACK) && i.mac != "00:00:00:00:00:00")
            expected += i.ipv4;
    Hostkit h;
    QStringList got = toQt(h.getLocalAddress());
    got.sort();
    // Both lists are sorted, so only the set of addresses is compared, not their order.
    expected.sort();
    QCOMPARE(got, expected);
}

void TestHostkitFigures::macAddressAndIpByMac()
{
    QString firstMac;
    QStringList machineIpv4;
    for (const Interface &i : interfaces()) {
        // The first running non-loopback interface in index order gives the expected address; one
        // whose mac is still null leaves the choice open for the next.
        if ((i.flags & IFF_RUNNING) && !(i.flags & IFF_LOOPBACK) && firstMac.isNull())
            firstMac = i.mac;
        // The expected list is every address on the machine that is up, other than those starting
        // "127." or "169", not only those of the interface with that MAC.
        if (i.flags & IFF_UP)
            for (const QString &ip : i.ipv4)
                if (!ip.startsWith("127.") && !ip.startsWith("169"))
                    machineIpv4 << ip;
    }
    Hostkit h;
    QCOMPARE(QString::fromStdString(h.getMacAddress()), firstMac.isNull() ? QString("") : firstMac);
    if (firstMac.isEmpty())
        QSKIP("no running interface with a hardware address");

    machineIpv4.sort();
    // The MAC is tried in upper and lower case; both must give the same list.
    for (const QString &mac : {firstMac, firstMac.toLower()}) {
        QStringList got = h.getIpByMac(mac);
        got.sort();
        QCOMPARE(got, machineIpv4);
    }
    // An address no interface has, and an empty one, give an empty list.
    QCOMPARE(h.getIpByMac("02:00:5E:00:00:99"), QStringList());
    QCOMPARE(h.getIpByMac(""), QStringList());
}

void TestHostkitFigures::netInfoByConnect_data()
{
    QTest::addColumn<QString>("target"); // "external" (an address of this machine's adapter),
                                         // "loopback", "refused", "unknown host"
    QTest::newRow("toward an address of an adapter") << "external";
    QTest::newRow("toward loopback") << "loopback";
    QTest::newRow("refused") << "refused";
    QTest::newRow("unknown host") << "unknown host";
}

void TestHostkitFigures::netInfoByConnect()
{
    QFETCH(QString, target);
    QString host;
    QString adapterMac;
    QTcpServer server;
    int port = 0;
    // The first interface that is up, not loopback, and has both an IPv4 and a hardware address;
    // the server listens on that address with a port chosen by the system.
    if (target == "external") {
        for (const Interface &i : interfaces())
            if ((i.flags & IFF_UP) && !(i.flags & IFF_LOOPBACK) && !i.ipv4.isEmpty() && !i.mac.isEmpty()) {
                host = i.ipv4.first();
                adapterMac = i.mac;
                break;
            }
        if (host.isEmpty())
            QSKIP("no adapter with an IPv4 address");
        QVERIFY(server.listen(QHostAddress(host), 0));
        port = server.serverPort();
    } else if (target == "loopback") {
        host = "127.0.0.1";
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    } else if (target == "refused") {
        host = "127.0.0.1";
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
        server.close();
    } else {
        // Names under .invalid are reserved and never resolve.
        host = "no-such-host.invalid";
        port = 80;
    }

    Hostkit h;
    // mac is preset so the checks can tell whether the call wrote it.
    std::string mac = "untouched", ip;
    const bool ok = h.getNetInfoByConnect(host.toStdString(), port, mac, ip);

    if (target == "external") {
        QVERIFY(ok);
        QCOMPARE(QString::fromStdString(ip), host);
        QCOMPARE(QString::fromStdString(mac), adapterMac);
        return;
    }
    // No connection, or one over loopback: the host name's first IPv4 address stands in;
    // without one the probe's answer stays.
    QString expectedIp = hostNameAddress();
    if (expectedIp.isEmpty())
        expectedIp = target == "loopback" ? host : QString("");
    QCOMPARE(QString::fromStdString(ip), expectedIp);
    QString holder;
    // The interface that is up, not loopback, and carries the resulting ip; the call succeeds and
    // writes mac only when such an interface exists.
    for (const Interface &i : interfaces())
        if ((i.flags & IFF_UP) && !(i.flags & IFF_LOOPBACK) && i.ipv4.contains(QString::fromStdString(ip)))
            holder = i.mac;
    QCOMPARE(ok, !holder.isNull());
    QCOMPARE(QString::fromStdString(mac), ok ? holder : QString("untouched"));
}

void TestHostkitFigures::netInfoFromAFullSharedPool_data()
{
    QTest::addColumn<int>("busy"); // workers of the shared pool already taken by other work
    QTest::newRow("every worker a caller") << 0;
    QTest::newRow("one worker held elsewhere") << 1;
}

void TestHostkitFigures::netInfoFromAFullSharedPool()
{
    QFETCH(int, busy);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    std::string expectedMac, expectedIp;
    // The expected answer is taken once from a call made outside the pool.
    const bool expectedOk = Hostkit().getNetInfoByConnect("127.0.0.1", port, expectedMac, expectedIp);

    // As many callers as the pool has workers: each waits for its own probe.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Held workers plus callers take every worker of the global pool, so each call must finish
    // while no worker of that pool is free.
    const int callers = pool->maxThreadCount() - busy;
    QSemaphore release;
    bool released = false;
    std::atomic<int> held{0};
    QMutex mutex;
    QStringList results;
    // The tasks use this function's locals: on every way out, a failed check included, the
    // held workers are let go and every task has ended before the locals go.
    const auto waitForTasks = qScopeGuard([&] {
        // Held workers are released here only if the main path has not already done so.
        if (!released)
            release.release(busy);
        pool->waitForDone();
    });
    // Each held task counts itself and blocks on the semaphore; all must be running before the
    // callers start, so they really occupy workers.
    for (int i = 0; i < busy; ++i)
        pool->start([&] { ++held; release.acquire(); });
    TW_TRY_COMPARE(held.load(), busy, 5000);
    const auto resultCount = [&] {
        QMutexLocker lock(&mutex);
        return results.size();
    };
    for (int i = 0; i < callers; ++i)
        pool->start([&] {
            std::string mac, ip;
            const bool ok = Hostkit().getNetInfoByConnect("127.0.0.1", port, mac, ip);
            QMutexLocker lock(&mutex);
            results << QString("%1 %2 %3").arg(ok).arg(QString::fromStdString(mac), QString::fromStdString(ip));
        });
    // Every caller has reported before the held workers are let go, so the calls finished while
    // the pool was full.
    TW_TRY_COMPARE(resultCount(), callers, 30000);
    release.release(busy);
    released = true;
    QVERIFY(pool->waitForDone(tw::testkit::scaledMs(30000)));
    const QString expected = QString("%1 %2 %3").arg(expectedOk).arg(QString::fromStdString(expectedMac),
                                                                     QString::fromStdString(expectedIp));
    // Each result, success flag, MAC and IP, must equal the answer from outside the pool.
    for (const QString &result : results)
        QCOMPARE(result, expected);
}

void TestHostkitFigures::screenWithoutGuiApplication()
{
    // A console application has no screen to read: defined empty answers, no crash.
    Hostkit h;
    QCOMPARE(h.getResolutionRatio(), QString("0*0"));
    QCOMPARE(h.getScreenSize(), QString());
    QVERIFY(h.getPixmapScreenshot().isNull());
    QCOMPARE(h.getScreenshot(), QString());
    QByteArray out("stale");
    // out starts non-empty, showing the call clears it rather than leaving it unchanged.
    h.getScreenshot("png", 0, out);
    QCOMPARE(out, QByteArray());
}

// The test runs under a QCoreApplication with no GUI application, which
// screenWithoutGuiApplication relies on.
QTEST_GUILESS_MAIN(TestHostkitFigures)
#include "tst_hostkit_figures.moc"
