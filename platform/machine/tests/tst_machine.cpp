// The machine readers against small fixture trees: per family a normal machine, missing
// files and odd values.
#include "MachineFixture.h"

#include <QtTest>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Name list in the pci.ids layout: a vendor line is four hex digits, two spaces and a name; a
// device line under it starts with a tab. The graphics rows expect names joined from these two
// kinds of line.
const QByteArray kPciIds = "# fixture name list\n"
                           "8086  Intel Corporation\n"
                           "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
                           "10de  NVIDIA Corporation\n"
                           "\t2504  GA106 [GeForce RTX 3060 Lite Hash Rate]\n";

// Flags of CPUID leaf 1 EDX as the kernel names them, on two well-known processors.
const QString kIntelFlags = "fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush dts "
                            "acpi mmx fxsr sse sse2 ss ht tm pbe syscall nx pdpe1gb rdtscp lm constant_tsc";
const QString kAmdFlags = "fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush mmx "
                          "fxsr sse sse2 ht syscall nx mmxext fxsr_opt pdpe1gb rdtscp lm";

// Builds one /proc/cpuinfo processor block ending in a blank line, which separates the blocks.
// vendor_id is the same "X" in every block, so the expected identities depend only on family,
// model, stepping and flags.
QString cpuBlock(int processor, const QString &name, int family, int model, int stepping, const QString &flags)
{
    return QString("processor\t: %1\nvendor_id\t: X\ncpu family\t: %2\nmodel\t\t: %3\nmodel name\t: %4\n"
                   "stepping\t: %5\nflags\t\t: %6\n\n")
        .arg(processor).arg(family).arg(model).arg(name).arg(stepping).arg(flags);
}

} // namespace

// Data-driven Qt test. Each test has a matching _data slot whose rows are run one at a time, with
// init and cleanup around every row. Most rows describe a file tree as MachineFixture lines and
// the value a tw::machine reader should return from it.
class TestMachine : public QObject
{
    Q_OBJECT

private:
    // Owned here. It is created fresh for each row, so a row never sees files from an earlier one.
    // While it exists, the readers resolve their paths inside its temporary folder.
    MachineFixture *m_pFixture = nullptr;
    // Adds fixture lines and fails the row with the first line that could not be made. Otherwise a
    // missing file would pass as a reader edge case.
    void buildTree(const QStringList &lines);

private slots:
    void init();
    void cleanup();
    void cpu_data();
    void cpu();
    void osCaption_data();
    void osCaption();
    void board_data();
    void board();
    void disks_data();
    void disks();
    void networkAdapters_data();
    void networkAdapters();
    void graphicsAdapters_data();
    void graphicsAdapters();
    void brokenNameList_data();
    void brokenNameList();
    void memory_data();
    void memory();
    void cpuTimes_data();
    void cpuTimes();
    void diskPath_data();
    void diskPath();
    void diskSpaceOfRealPaths_data();
    void diskSpaceOfRealPaths();
    void intervalWaitReplaceable();
    void realMachineAnswers();
};

void TestMachine::init()
{
    // The constructor points the readers' root at the new temporary folder. A folder that could
    // not be made stops the row here, before any data is written.
    m_pFixture = new MachineFixture;
    QVERIFY(m_pFixture->isValid());
}

void TestMachine::cleanup()
{
    // The destructor sets the readers' root back to "" and removes the temporary folder. A later
    // row therefore cannot read leftovers through a stale root.
    delete m_pFixture;
    m_pFixture = nullptr;
}

void TestMachine::buildTree(const QStringList &lines)
{
    QString failed;
    QVERIFY2(m_pFixture->add(lines, &failed), qPrintable(failed));
}

// Copies in order, so QCOMPARE against a QStringList also checks the order the reader returned.
static QStringList toQt(const std::vector<std::string> &list)
{
    QStringList out;
    for (const auto &s : list)
        out << QString::fromStdString(s);
    return out;
}

void TestMachine::cpu_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ids");

    const QString i7 = "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
    // Identity is the flags word followed by the signature word, in hex. Family 6, model 158
    // (0x9E), stepping 10 (0xA) give signature 0x000906EA: the model's high nibble 9 goes to the
    // extended-model field. Both blocks are identical and yield a single identity, so duplicates
    // collapse.
    QTest::newRow("intel, two logical processors")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded(cpuBlock(0, i7, 6, 158, 10, kIntelFlags) + cpuBlock(1, i7, 6, 158, 10, kIntelFlags))}
        << i7 << QStringList{"BFEBFBFF000906EA"};
    // Family 23 is above 15, so base family stays F and the extended family holds 23−15=8. Model
    // 113 (0x71) splits into extended 7 and base 1, and stepping is 0. Together that gives
    // 0x00870F10.
    QTest::newRow("amd, extended family")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded(cpuBlock(0, "AMD Ryzen 5 3600 6-Core Processor", 23, 113, 0, kAmdFlags))}
        << "AMD Ryzen 5 3600 6-Core Processor" << QStringList{"178BFBFF00870F10"};
    // Two blocks that differ only in stepping (10 then 9) give two identities, and the first
    // block's order is kept. The name comes from the first block.
    QTest::newRow("two different processors keep their order")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded(cpuBlock(0, "B", 6, 158, 10, kIntelFlags) + cpuBlock(1, "A", 6, 158, 9, kIntelFlags))}
        << "B" << QStringList{"BFEBFBFF000906EA", "BFEBFBFF000906E9"};
    // Family 5 needs no extended fields: 5, 4, 3 give 0x00000543. With only "fpu" set, the flags
    // word is bit 0 alone, 00000001.
    QTest::newRow("old family without extended model")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded(cpuBlock(0, "P", 5, 4, 3, "fpu"))} << "P" << QStringList{"0000000100000543"};
    // ARM blocks name the processor under "Processor" and have no family, model or flags. The name
    // is still read, but no identity is produced.
    QTest::newRow("arm without x86 fields")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded("processor\t: 0\nProcessor\t: AArch64 Processor rev 4 (aarch64)\nFeatures\t: fp asimd\n\n")}
        << "AArch64 Processor rev 4 (aarch64)" << QStringList{};
    // "proc/" makes only the folder, so cpuinfo is absent. An empty name and no identities are
    // expected, with no failure.
    QTest::newRow("missing file") << QStringList{"proc/"} << QString() << QStringList{};
    QTest::newRow("empty file") << QStringList{"proc/cpuinfo="} << QString() << QStringList{};
    // The first block has an empty name and a non-numeric family, and the second has a model too
    // large to encode. The name is taken from the first block that has one, and neither block
    // yields an identity.
    QTest::newRow("name only in the second block, odd numbers")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded("processor\t: 0\nmodel name\t:\ncpu family\t: six\nmodel\t: 1\nstepping\t: 1\nflags\t: fpu\n\n"
                                                 "processor\t: 1\nmodel name\t: Second\ncpu family\t: 6\nmodel\t: 99999\nstepping\t: 1\nflags\t: fpu\n")}
        << "Second" << QStringList{};
    // The value is split at the first colon only, so later colons stay in the name. A final line
    // without a newline is still read.
    QTest::newRow("no trailing newline, colon in the name")
        << QStringList{"proc/cpuinfo=" + MachineFixture::encoded("model name : Vendor: Model 9")} << "Vendor: Model 9" << QStringList{};
}

void TestMachine::cpu()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, name);
    QFETCH(QStringList, ids);
    buildTree(tree);
    QCOMPARE(QString::fromStdString(tw::machine::cpuName()), name);
    QCOMPARE(toQt(tw::machine::cpuIdentities()), ids);
}

void TestMachine::osCaption_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("caption");

    QTest::newRow("debian") << QStringList{"etc/os-release=" + MachineFixture::encoded("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n")}
                            << "Debian GNU/Linux 12 (bookworm)";
    // add splits a line at its first '=', so the content here is the whole "PRETTY_NAME=Plain".
    // With no /etc copy, the /usr/lib copy is used.
    QTest::newRow("only the vendor copy") << QStringList{"usr/lib/os-release=PRETTY_NAME=Plain"} << "Plain";
    QTest::newRow("etc wins over the vendor copy")
        << QStringList{"etc/os-release=PRETTY_NAME=Local", "usr/lib/os-release=PRETTY_NAME=Vendor"} << "Local";
    // Inside double quotes, a backslash escapes the next character. Here \" becomes " and \$
    // becomes $.
    QTest::newRow("escapes in double quotes")
        << QStringList{"etc/os-release=" + MachineFixture::encoded("PRETTY_NAME=\"Say \\\"hi\\\" \\$5\"")} << "Say \"hi\" $5";
    QTest::newRow("single quotes are literal")
        << QStringList{"etc/os-release=" + MachineFixture::encoded("PRETTY_NAME='a\\b'")} << "a\\b";
    // A file that exists but has no usable PRETTY_NAME yields "Linux". A missing file, in the last
    // row, yields an empty caption instead.
    QTest::newRow("no pretty name") << QStringList{"etc/os-release=NAME=Foo%0AID=foo%0A"} << "Linux";
    QTest::newRow("empty pretty name") << QStringList{"etc/os-release=PRETTY_NAME=\"\""} << "Linux";
    // Keys must match whole. X_PRETTY_NAME is skipped even though it appears first.
    QTest::newRow("a key that only ends like it")
        << QStringList{"etc/os-release=" + MachineFixture::encoded("X_PRETTY_NAME=Wrong\nPRETTY_NAME=Right\n")} << "Right";
    QTest::newRow("missing both") << QStringList{"etc/"} << QString();
}

void TestMachine::osCaption()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, caption);
    buildTree(tree);
    QCOMPARE(QString::fromStdString(tw::machine::osCaption()), caption);
}

void TestMachine::board_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected"); // "vendor|name", "-" for a missing member, "none"

    // The trailing newline from sysfs is dropped from both values.
    QTest::newRow("normal") << QStringList{"sys/class/dmi/id/board_vendor=ASUSTeK COMPUTER INC.%0A",
                                           "sys/class/dmi/id/board_name=PRIME B360M-A%0A"}
                            << "ASUSTeK COMPUTER INC.|PRIME B360M-A";
    // Without board_name there is no board at all, even when the vendor exists. A missing vendor
    // alone only leaves that member empty, as the next rows show.
    QTest::newRow("no model file") << QStringList{"sys/class/dmi/id/board_vendor=X"} << "none";
    QTest::newRow("no dmi at all") << QStringList{"sys/class/"} << "none";
    QTest::newRow("no vendor file") << QStringList{"sys/class/dmi/id/board_name=B"} << "-|B";
    // Only the final newline is removed. Two spaces and an empty name are returned untrimmed.
    QTest::newRow("blank values kept for the caller")
        << QStringList{"sys/class/dmi/id/board_vendor=%20%20%0A", "sys/class/dmi/id/board_name=%0A"} << "  |";
}

void TestMachine::board()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    buildTree(tree);
    const auto b = tw::machine::board();
    // "none" stands for an empty optional board. Otherwise each missing member prints as "-".
    QString got = "none";
    if (b)
        got = (b->vendor ? QString::fromStdString(*b->vendor) : "-") + "|"
            + (b->name ? QString::fromStdString(*b->name) : "-");
    QCOMPARE(got, expected);
}

void TestMachine::disks_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected"); // "name|model|serial", "-" for missing

    const QString nvme = "sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0";
    // The results come out sorted by name, so nvme0n1 comes before sda. For SATA, the serial comes
    // from vpd_pg80: byte 3 (0x08) gives the length, and the 8 bytes after the 4-byte header are
    // the serial. Model and NVMe serial keep their spaces and lose only the newline.
    QTest::newRow("sata and nvme")
        << QStringList{"sys/block/sda/removable=0", "sys/devices/sata/host0/0:0:0:0/model=Samsung SSD 860 %0A",
                       "sys/block/sda/device->../../devices/sata/host0/0:0:0:0",
                       "sys/devices/sata/host0/0:0:0:0/vpd_pg80=%00%80%00%08S3Z9NB0K",
                       "sys/block/nvme0n1/removable=0", nvme + "/model=WDC PC SN730%0A", nvme + "/serial=  2034AB  %0A",
                       "sys/block/nvme0n1/device->../../devices/pci0000:00/0000:00:1d.0/nvme/nvme0"}
        << QStringList{"nvme0n1|WDC PC SN730|  2034AB  ", "sda|Samsung SSD 860 |S3Z9NB0K"};
    // loop0 and zram0 have no device link, and sr0 is removable=1. The sys/block entry of sdc is
    // itself a link into a usb path, so it drops. sdb stays, although its device link also points
    // under usb2, because its own entry is a plain folder.
    QTest::newRow("virtual and removable devices left out")
        << QStringList{"sys/block/loop0/removable=0", "sys/block/zram0/removable=0", "sys/block/sr0/removable=1",
                       "sys/devices/cd/model=DVD", "sys/block/sr0/device->../../devices/cd",
                       "sys/block/sdb/removable=0", "sys/devices/pci0/usb2/2-1/host5/model=Stick",
                       "sys/block/sdb/device->../../devices/pci0/usb2/2-1/host5",
                       "sys/devices/pci0/usb2/2-1/block/sdc/removable=0", "sys/devices/pci0/usb2/2-1/host6/model=USB disk",
                       "sys/devices/pci0/usb2/2-1/block/sdc/device->../../host6",
                       "sys/block/sdc->../devices/pci0/usb2/2-1/block/sdc"}
        << QStringList{"sdb|Stick|-"};
    // A virtio disk has no model file. Its serial is read from the block entry's own serial file,
    // not from the device folder.
    QTest::newRow("virtio disk: serial beside the device")
        << QStringList{"sys/devices/virtio1/vendor=0x1af4", "sys/block/vda/device->../../devices/virtio1",
                       "sys/block/vda/serial=disk-7%0A", "sys/block/vda/removable=0"}
        << QStringList{"vda|-|disk-7"};
    // The page claims 0x20 bytes but holds only "AB", and the serial is cut to what is present. A
    // missing removable file does not exclude the disk.
    QTest::newRow("short serial page, missing removable")
        << QStringList{"sys/devices/d/vpd_pg80=%00%80%00%20AB", "sys/block/sdz/device->../../devices/d"}
        << QStringList{"sdz|-|AB"};
    QTest::newRow("no block folder") << QStringList{"sys/"} << QStringList{};
}

void TestMachine::disks()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    buildTree(tree);
    QStringList got;
    for (const auto &d : tw::machine::fixedDisks())
        got << QString::fromStdString(d.name) + "|" + (d.model ? QString::fromStdString(*d.model) : "-") + "|"
                + (d.serial ? QString::fromStdString(*d.serial) : "-");
    QCOMPARE(got, expected);
}

void TestMachine::networkAdapters_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected");

    // vendor and device are upper-cased without "0x". SUBSYS puts subsystem_device before
    // subsystem_vendor (8672, then 1043). REV comes from revision. The instance part is the PCI
    // address, upper-cased.
    QTest::newRow("pci adapter")
        << (QStringList{"sys/class/net/enp0s31f6/device->../../../devices/pci0000:00/0000:00:1f.6"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:1f.6", "0x8086", "0x15b8", "0x1043", "0x8672", "0x10"))
        << QStringList{"PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_10\\0000:00:1F.6"};
    // The virtio node's subsystem link names the virtio bus. The ID is therefore built from the
    // PCI function above it, 0000:00:03.0, whose default revision 0x00 gives REV_00.
    QTest::newRow("virtio below a pci function")
        << (QStringList{"sys/devices/pci0000:00/0000:00:03.0/virtio2/vendor=0x1af4",
                        "sys/devices/pci0000:00/0000:00:03.0/virtio2/device=0x0001",
                        "sys/devices/pci0000:00/0000:00:03.0/virtio2/subsystem->../../../../bus/virtio",
                        "sys/class/net/eth0/device->../../../devices/pci0000:00/0000:00:03.0/virtio2"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:03.0", "0x1af4", "0x1000", "0x1af4", "0x0001"))
        << QStringList{"PCI\\VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00\\0000:00:03.0"};
    // lo and br0 have no device link, and usb0's device sits on the usb bus. None of them gives an
    // ID.
    QTest::newRow("virtual and usb adapters left out")
        << QStringList{"sys/class/net/lo/", "sys/class/net/br0/", "sys/devices/usb1/1-2/idVendor=0bda",
                       "sys/devices/usb1/1-2/subsystem->../../../bus/usb",
                       "sys/class/net/usb0/device->../../../devices/usb1/1-2"}
        << QStringList{};
    // A dangling device link and a vendor value that is not hex both drop their adapter. The call
    // still succeeds with an empty list.
    QTest::newRow("device link to nowhere, unreadable ids")
        << (QStringList{"sys/class/net/a0/device->../../../devices/gone",
                        "sys/class/net/b0/device->../../../devices/pci0000:00/0000:00:04.0"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:04.0", "vendor?", "0x1"))
        << QStringList{};
    QTest::newRow("no net folder") << QStringList{"sys/"} << QStringList{};
}

void TestMachine::networkAdapters()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    buildTree(tree);
    QCOMPARE(toQt(tw::machine::pciNetworkAdapterIds()), expected);
}

void TestMachine::graphicsAdapters_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected");

    // The whole list is percent-encoded so its tabs and newlines survive the one-line fixture
    // format.
    const QString ids = "usr/share/misc/pci.ids=" + QString::fromLatin1(kPciIds.toPercentEncoding());
    // Cards are ordered by number, so card2 comes before card10, although "card10" sorts first as
    // text. Connector folders, render nodes and plain files in drm are not cards.
    QTest::newRow("two cards in number order, connectors and render nodes skipped")
        << (QStringList{ids, "sys/class/drm/card10/device->../../../devices/pci0000:00/0000:01:00.0",
                        "sys/class/drm/card2/device->../../../devices/pci0000:00/0000:00:02.0",
                        "sys/class/drm/card2-HDMI-A-1/", "sys/class/drm/renderD128/device->../../../devices/pci0000:00/0000:00:02.0",
                        "sys/class/drm/version=1.1"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:02.0", "0x8086", "0x3e92")
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:01:00.0", "0x10de", "0x2504"))
        << QStringList{"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]",
                       "NVIDIA Corporation GA106 [GeForce RTX 3060 Lite Hash Rate]"};
    // A vendor found in the list with an unknown device gives the vendor name plus "Device" and
    // the device id without "0x".
    QTest::newRow("unknown ids as numbers")
        << (QStringList{ids, "sys/class/drm/card0/device->../../../devices/pci0000:00/0000:00:02.0"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:02.0", "0x8086", "0x1234"))
        << QStringList{"Intel Corporation Device 1234"};
    // Without any list, both ids are printed as "Device vendor:device".
    QTest::newRow("no name list at all")
        << (QStringList{"sys/class/drm/card0/device->../../../devices/pci0000:00/0000:00:02.0"}
            + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:02.0", "0x10de", "0x2504"))
        << QStringList{"Device 10de:2504"};
    // A non-PCI card is named by the last part of its driver link.
    QTest::newRow("platform adapter named by its driver")
        << QStringList{"sys/devices/platform/vkms/driver->../../../bus/platform/drivers/vkms",
                       "sys/class/drm/card0/device->../../../devices/platform/vkms"}
        << QStringList{"vkms"};
    QTest::newRow("no drm folder") << QStringList{"sys/"} << QStringList{};
}

void TestMachine::graphicsAdapters()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    buildTree(tree);
    QCOMPARE(toQt(tw::machine::graphicsAdapterNames()), expected);
}

void TestMachine::brokenNameList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("error"); // what libpci says about it
    QTest::newRow("nonsense on line 2") << QByteArray("8086  Intel Corporation\nthis is no entry\n") << "Parse error at %1, line 2";
    QTest::newRow("device before any vendor") << QByteArray("# list\n\t3e92  UHD Graphics 630\n") << "Parse error at %1, line 2";
    QTest::newRow("bad id on line 3") << (kPciIds.left(kPciIds.indexOf("10de")) + "zzzz  Nobody\n") << "Parse error at %1, line 4";
}

void TestMachine::brokenNameList()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, error);
    // Two PCI adapters and one named by its driver, beside a name list that cannot be parsed.
    buildTree(QStringList{"usr/share/misc/pci.ids=" + QString::fromLatin1(list.toPercentEncoding()),
                                               "sys/class/drm/card0/device->../../../devices/pci0000:00/0000:00:02.0",
                                               "sys/class/drm/card1/device->../../../devices/pci0000:00/0000:01:00.0",
                                               "sys/devices/platform/vkms/driver->../../../bus/platform/drivers/vkms",
                                               "sys/class/drm/card2/device->../../../devices/platform/vkms"}
                                   + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:00:02.0", "0x8086", "0x3e92")
                                   + MachineFixture::pciFunction("sys/devices/pci0000:00/0000:01:00.0", "0x10de", "0x2504"));
    // Receives stderr while the reader runs, so the warning text can be compared.
    QTemporaryFile err;
    QVERIFY(err.open());
    // Flushes stdio first, so output already buffered for stderr is not written into the capture
    // file.
    std::fflush(stderr);
    // Keeps the original stderr descriptor so it can be restored after the call.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(err.handle(), STDERR_FILENO);
    const QStringList names = toQt(tw::machine::graphicsAdapterNames());
    // Flushes again, so the warning is in the file before stderr goes back to its saved
    // descriptor.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // One entry per card remains. The two PCI cards get empty names, and the driver-named card
    // still gets "vkms".
    QCOMPARE(names, QStringList({"", "", "vkms"}));
    // The read must start from the beginning, because the redirected writes left the file offset
    // at the end.
    err.seek(0);
    // The message names the list by its full path under the fixture root.
    const QString ids = m_pFixture->path() + "/usr/share/misc/pci.ids";
    QCOMPARE(QString::fromUtf8(err.readAll()),
             "graphics adapters: broken PCI name list (" + error.arg(ids) + "); adapter names left out\n");
}

void TestMachine::memory_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected"); // "total|available" in bytes, or "fail"

    // kB is multiplied by 1024. 16303412 × 1024 = 16694693888 and 12000000 × 1024 = 12288000000.
    QTest::newRow("normal") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal:       16303412 kB\nMemFree:         1000 kB\nMemAvailable:   12000000 kB\n")}
                            << "16694693888|12288000000";
    // Without MemAvailable, available is MemFree + Buffers + Cached, so 100 + 20 + 300 = 420 kB,
    // which is 430080 bytes. SwapCached is not added.
    QTest::newRow("old kernel without MemAvailable")
        << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\nSwapCached: 7 kB\n")}
        << "1024000|430080";
    // Available is capped at total, so 5000 kB reports as the total 1024000.
    QTest::newRow("available above total is cut")
        << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 1000 kB\nMemAvailable: 5000 kB\n")} << "1024000|1024000";
    QTest::newRow("no total") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemFree: 100 kB\n")} << "fail";
    QTest::newRow("garbage total") << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: lots kB\n")} << "fail";
    // The number already exceeds the unsigned 64-bit range before the ×1024, so it is a failure
    // rather than a wrapped value.
    QTest::newRow("total too large for bytes")
        << QStringList{"proc/meminfo=" + MachineFixture::encoded("MemTotal: 99999999999999999999 kB\n")} << "fail";
    QTest::newRow("missing file") << QStringList{"proc/"} << "fail";
}

void TestMachine::memory()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    buildTree(tree);
    tw::machine::MemoryInfo info;
    const bool ok = tw::machine::memory(info);
    // On failure the MemoryInfo contents are not compared.
    QCOMPARE(ok ? QString("%1|%2").arg(info.totalBytes).arg(info.availableBytes) : QString("fail"), expected);
}

void TestMachine::cpuTimes_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("expected"); // "idle|kernel|user" or "fail"

    // Idle is idle + iowait = 400 + 5 = 405. Kernel is system + idle + iowait + irq + softirq = 30
    // + 400 + 5 + 6 + 7 = 448. User is user + nice + steal = 100 + 2 + 8 = 110. Only the aggregate
    // "cpu" line is used.
    QTest::newRow("normal") << QStringList{"proc/stat=" + MachineFixture::encoded("cpu  100 2 30 400 5 6 7 8 0 0\ncpu0 1 1 1 1\nintr 5\n")}
                            << "405|448|110";
    // With four fields, idle is 4, kernel is system + idle = 3 + 4 = 7, and user is user + nice =
    // 1 + 2 = 3.
    QTest::newRow("old kernel with four fields") << QStringList{"proc/stat=" + MachineFixture::encoded("cpu 1 2 3 4\n")} << "4|7|3";
    // Per-processor lines do not replace a missing aggregate line.
    QTest::newRow("only per-processor lines") << QStringList{"proc/stat=" + MachineFixture::encoded("cpu0 1 2 3 4\n")} << "fail";
    QTest::newRow("too few fields") << QStringList{"proc/stat=" + MachineFixture::encoded("cpu 1 2 3\n")} << "fail";
    QTest::newRow("not a number") << QStringList{"proc/stat=" + MachineFixture::encoded("cpu 1 2 x 4\n")} << "fail";
    QTest::newRow("missing file") << QStringList{"proc/"} << "fail";
}

void TestMachine::cpuTimes()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, expected);
    buildTree(tree);
    tw::machine::CpuTimes t;
    const bool ok = tw::machine::cpuTimes(t);
    QCOMPARE(ok ? QString("%1|%2|%3").arg(t.idle).arg(t.kernel).arg(t.user) : QString("fail"), expected);
}

void TestMachine::diskPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Only drive C maps, to the root. The colon form without a slash maps as well.
    QTest::newRow("C:/") << "C:/" << "/";
    QTest::newRow("c:") << "c:" << "/";
    // Backslashes become slashes after the drive is replaced.
    QTest::newRow("backslashes") << "C:\\Users\\x" << "/Users/x";
    // Any other drive letter gives an empty path.
    QTest::newRow("other drive names nothing") << "D:/" << "";
    QTest::newRow("linux path unchanged") << "/home/x" << "/home/x";
    // A drive letter followed by neither a slash nor end of text is left as it is.
    QTest::newRow("relative with colon unchanged") << "C:file" << "C:file";
    QTest::newRow("empty") << "" << "";
}

void TestMachine::diskPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(tw::machine::diskPath(path.toStdString())), expected);
}

void TestMachine::diskSpaceOfRealPaths_data()
{
    QTest::addColumn<QString>("path");
    // The real path whose statvfs answer must match, or empty when diskSpace must return false.
    QTest::addColumn<QString>("native"); // "" when the call must fail
    QTest::newRow("root by drive letter") << "C:/" << "/";
    QTest::newRow("temp folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("missing folder") << "/no/such/folder/here" << "";
    QTest::newRow("other drive") << "E:/" << "";
}

void TestMachine::diskSpaceOfRealPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, native);
    tw::machine::DiskSpace space;
    // Runs against the real filesystem: no fixture lines are added, so the fixture root plays no
    // part in these paths.
    const bool ok = tw::machine::diskSpace(path.toStdString(), space);
    QCOMPARE(ok, !native.isEmpty());
    if (!ok)
        return;
    struct statvfs st {};
    QCOMPARE(statvfs(native.toLocal8Bit().constData(), &st), 0);
    // Total space is stable, so it must equal blocks × fragment size exactly. Free and available
    // can change between the two calls, so only their order is checked.
    QCOMPARE(space.totalBytes, quint64(st.f_blocks) * st.f_frsize);
    QVERIFY(space.availableBytes <= space.freeBytes);
    QVERIFY(space.freeBytes <= space.totalBytes);
}

void TestMachine::intervalWaitReplaceable()
{
    QList<int> waits;
    // The replacement records each requested wait instead of sleeping.
    tw::machine::setIntervalWait([&](int ms) { waits << ms; });
    tw::machine::waitInterval(1000);
    // An empty function restores the real wait, which the timing check below relies on.
    tw::machine::setIntervalWait({});
    QCOMPARE(waits, QList<int>{1000});
    QElapsedTimer t;
    t.start();
    tw::machine::waitInterval(20);
    // Accepts 19 ms for a 20 ms wait, leaving one millisecond for timer rounding.
    QVERIFY(t.elapsed() >= 19);
}

void TestMachine::realMachineAnswers()
{
    // Points the readers at the real system while the row's fixture still exists. cleanup resets
    // the root again afterwards.
    tw::machine::setRoot("");
    // Every Linux machine has these.
    tw::machine::MemoryInfo mem;
    QVERIFY(tw::machine::memory(mem));
    QVERIFY(mem.totalBytes > 0 && mem.availableBytes <= mem.totalBytes);
    tw::machine::CpuTimes times;
    QVERIFY(tw::machine::cpuTimes(times));
    // Kernel time includes idle time, as in the cpuTimes rows.
    QVERIFY(times.kernel >= times.idle);
    QVERIFY(!tw::machine::osCaption().empty());
}

// Runs the tests without a GUI application object. The moc include after it is needed because
// TestMachine is declared with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestMachine)
#include "tst_machine.moc"
