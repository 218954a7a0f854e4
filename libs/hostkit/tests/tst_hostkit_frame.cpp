// The library's frame: the instance, the byte helpers, the shared string map, the bounded
// diagnostic texts and the exported symbols a caller resolves.
#include "Hostkit.h"
#include "HostkitText.h"
#include "KSysPubinfo.h"

#include <QtTest>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Decodes percent-escapes into raw bytes so test rows can hold any byte in a plain string. For
// example, "a%00b" becomes the three bytes 'a', NUL, 'b'.
std::string bytes(const QByteArray &percentEncoded)
{
    return QByteArray::fromPercentEncoding(percentEncoded).toStdString();
}

} // namespace

// QtTest runs the private slots in the order they are declared, and each X_data slot feeds rows to
// the slot X. That order is why the instance check is listed before every other slot that calls
// getInstance.
class TestHostkitFrame : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing in this process has asked for the instance yet.
    void instanceCreatedOnFirstUse();
    void byteArrayToInt_data();
    void byteArrayToInt();
    void intToByteArray_data();
    void intToByteArray();
    void copiesAreIndependentObjects();
    void pubinfoOperations_data();
    void pubinfoOperations();
    void pubinfoFromManyThreads_data();
    void pubinfoFromManyThreads();
    void boundedMessage_data();
    void boundedMessage();
    void exportedSymbols_data();
    void exportedSymbols();
};

// Checks lazy creation of the instance. The static pointer is null before the first call and holds
// the returned object afterwards, and a second call hands back that same object.
void TestHostkitFrame::instanceCreatedOnFirstUse()
{
    QVERIFY(Hostkit::m_pInstance == nullptr);
    Hostkit *first = Hostkit::getInstance();
    QVERIFY(first != nullptr);
    QCOMPARE(Hostkit::m_pInstance, first);
    QCOMPARE(Hostkit::getInstance(), first);
}

// Rows expect little-endian assembly: byte i lands at bit 8*i, and only the first four bytes
// count. For example, {01,02} gives 0x0201, and len 3 over four bytes gives 0x030201. A lone 0x80
// gives 128, not a negative number, so short inputs are read unsigned and not sign-extended.
void TestHostkitFrame::byteArrayToInt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("expected");

    QTest::newRow("two bytes") << QByteArray("\x01\x02", 2) << 2 << 0x0201;
    QTest::newRow("six bytes, first four count") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << 6 << 0x04030201;
    QTest::newRow("len shorter than data") << QByteArray("\x01\x02\x03\x04", 4) << 3 << 0x030201;
    QTest::newRow("all ones") << QByteArray("\xff\xff\xff\xff", 4) << 4 << -1;
    QTest::newRow("top bit") << QByteArray("\x00\x00\x00\x80", 4) << 4 << std::numeric_limits<int>::min();
    QTest::newRow("high byte of one") << QByteArray("\x80", 1) << 1 << 0x80;
    // Lengths that read nothing get no buffer at all: any read would crash.
    QTest::newRow("len 0") << QByteArray() << 0 << 0;
    QTest::newRow("negative len") << QByteArray() << -5 << 0;
}

void TestHostkitFrame::byteArrayToInt()
{
    QFETCH(QByteArray, data);
    QFETCH(int, len);
    QFETCH(int, expected);
    // An empty row passes nullptr, so the len 0 and negative-len rows crash if the length guard
    // ever dereferences the buffer.
    auto *p = data.isEmpty() ? nullptr : reinterpret_cast<unsigned char *>(data.data());
    QCOMPARE(Hostkit::getInstance()->byteArrayToInt(p, len), expected);
}

void TestHostkitFrame::intToByteArray_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected"); // the whole 8-byte buffer afterwards, 0xAA untouched

    // 513 is 0x0201, so a one-byte write keeps only 0x01. The four-byte row shows zero high bytes
    // being written, not skipped.
    QTest::newRow("513 into one byte") << 513 << 1 << QByteArray("\x01\xaa\xaa\xaa\xaa\xaa\xaa\xaa", 8);
    QTest::newRow("513 into four") << 513 << 4 << QByteArray("\x01\x02\x00\x00\xaa\xaa\xaa\xaa", 8);
    // Writes are capped at four bytes even when len is 8, so bytes 4 to 7 keep their 0xAA
    // sentinel.
    QTest::newRow("len 8 writes four") << 0x04030201 << 8 << QByteArray("\x01\x02\x03\x04\xaa\xaa\xaa\xaa", 8);
    // Two's complement: -2 is fe ff ff ff in little-endian order.
    QTest::newRow("negative value") << -2 << 4 << QByteArray("\xfe\xff\xff\xff\xaa\xaa\xaa\xaa", 8);
    QTest::newRow("minimum") << std::numeric_limits<int>::min() << 4 << QByteArray("\x00\x00\x00\x80\xaa\xaa\xaa\xaa", 8);
    QTest::newRow("len 0") << 513 << 0 << QByteArray();
    QTest::newRow("negative len") << 513 << -1 << QByteArray();
}

void TestHostkitFrame::intToByteArray()
{
    QFETCH(int, value);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    // Only the len 0 and negative-len rows have an empty expected buffer.
    if (expected.isEmpty()) {
        // Nothing may be written: a null buffer proves it.
        Hostkit::getInstance()->intToByteArray(value, nullptr, len);
        return;
    }
    // The 0xAA fill makes any byte written past the allowed range show up in the comparison.
    QByteArray buf(8, '\xaa');
    Hostkit::getInstance()->intToByteArray(value, reinterpret_cast<unsigned char *>(buf.data()), len);
    // Comparing hex strings gives a readable byte-by-byte difference when the check fails.
    QCOMPARE(buf.toHex(' '), expected.toHex(' '));
}

// Exercises the copy constructor, default constructor, copy assignment and self-assignment. The
// copy must stay usable, and the instance must survive the copies' destructors.
void TestHostkitFrame::copiesAreIndependentObjects()
{
    Hostkit *instance = Hostkit::getInstance();
    {
        Hostkit copy(*instance);
        Hostkit assigned;
        assigned = copy;
        // Self-assignment must leave the object in a usable state.
        assigned = assigned;
        unsigned char two[2] = {0x01, 0x02};
        QCOMPARE(assigned.byteArrayToInt(two, 2), 0x0201);
    }
    // Destroying copies leaves the instance as it was.
    QCOMPARE(Hostkit::getInstance(), instance);
    unsigned char one[1] = {0x7f};
    QCOMPARE(instance->byteArrayToInt(one, 1), 0x7f);
}

// Each row runs a script on its own keys (the row name is their prefix), then checks keys.
// Script steps: "set <key> <value>" or "remove <key>"; checks: "<key> <value>" present with
// that value, "<key> -" absent. Keys and values are percent-encoded so any byte can appear.
void TestHostkitFrame::pubinfoOperations_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("checks");

    QTest::newRow("keys differing in case are two keys")
        << QStringList{"set Key upper", "set key lower"} << QStringList{"Key upper", "key lower", "KEY -"};
    // "set  empty-key" splits into "set", "" and "empty-key", so the key is the empty string. The
    // check " empty-key" splits the same way.
    QTest::newRow("empty key is a key") << QStringList{"set  empty-key"} << QStringList{" empty-key"};
    QTest::newRow("absent key") << QStringList{} << QStringList{"nothing -"};
    QTest::newRow("second set wins") << QStringList{"set k first", "set k second"} << QStringList{"k second"};
    QTest::newRow("set then remove") << QStringList{"set k v", "set k w", "remove k"} << QStringList{"k -"};
    QTest::newRow("remove absent changes nothing")
        << QStringList{"set a 1", "remove b"} << QStringList{"a 1", "b -"};
    // The trailing space yields an empty third part, so the value stored is empty but the key must
    // still count as present.
    QTest::newRow("empty value is present") << QStringList{"set k "} << QStringList{"k "};
    // The "a%00 -" check shows that keys are compared over their full byte length. "a\0b" and "a"
    // stay distinct, and the prefix "a\0" is not found.
    QTest::newRow("bytes are not interpreted")
        << QStringList{"set a%00b zero", "set a other", "set %E6%96%87 %FF%FE"}
        << QStringList{"a%00b zero", "a other", "a%00 -", "%E6%96%87 %FF%FE"};
}

void TestHostkitFrame::pubinfoOperations()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, checks);
    KSysPubinfo *info = KSysPubinfo::getInstance();
    QVERIFY(info);
    // The map is one process-wide instance that keeps its entries across rows. Prefixing every key
    // with the row's data tag keeps the rows from seeing each other's keys.
    const std::string prefix = std::string(QTest::currentDataTag()) + "/";

    for (const QString &step : script) {
        const QStringList parts = step.split(' ');
        if (parts[0] == "set")
            info->setInfo(prefix + bytes(parts[1].toLatin1()), bytes(parts.value(2).toLatin1()));
        else
            info->removeInfo(prefix + bytes(parts[1].toLatin1()));
    }
    for (const QString &check : checks) {
        const QStringList parts = check.split(' ');
        const std::string key = prefix + bytes(parts[0].toLatin1());
        // For an absent key, getInfo returns an empty string. hasInfo is checked again afterwards
        // to prove the lookup did not insert the key.
        if (parts[1] == "-") {
            QVERIFY2(!info->hasInfo(key), qPrintable(check));
            QCOMPARE(info->getInfo(key), std::string());
            QVERIFY2(!info->hasInfo(key), "getInfo must not add the key");
        } else {
            QVERIFY2(info->hasInfo(key), qPrintable(check));
            QCOMPARE(info->getInfo(key), bytes(parts[1].toLatin1()));
        }
    }
}

void TestHostkitFrame::pubinfoFromManyThreads_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("keysPerThread");
    QTest::newRow("2 threads") << 2 << 2000;
    QTest::newRow("8 threads") << 8 << 1000;
    QTest::newRow("32 threads") << 32 << 200;
}

void TestHostkitFrame::pubinfoFromManyThreads()
{
    QFETCH(int, threads);
    QFETCH(int, keysPerThread);
    // The "mt/" prefix keeps these keys apart from the pubinfoOperations rows, which share the
    // same map.
    const std::string prefix = std::string("mt/") + QTest::currentDataTag() + "/";
    // Workers spin on this flag until all threads exist, so they hit the map at nearly the same
    // moment instead of finishing one by one.
    std::atomic<bool> go{false};
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The shared state is captured by reference. t is captured by value because the loop
        // variable changes while the threads run.
        workers.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            KSysPubinfo *info = KSysPubinfo::getInstance();
            for (int i = 0; i < keysPerThread; ++i) {
                const std::string key = prefix + std::to_string(t) + "/" + std::to_string(i);
                info->setInfo(key, key);
                // A shared key every thread writes and removes: each read must be whole.
                info->setInfo(prefix + "shared", std::string(64, char('a' + t % 26)));
                const std::string shared = info->getInfo(prefix + "shared");
                // An empty read is allowed because another thread may have just removed the key.
                // Any other read must be 64 identical characters, so a value torn between two
                // writers is counted.
                if (!shared.empty() && (shared.size() != 64 || shared.find_first_not_of(shared[0]) != std::string::npos))
                    ++wrongReads;
                // The shared key is removed on every seventh iteration (i = 0, 7, 14, ...), so
                // set, get and remove interleave across threads.
                if (i % 7 == 0)
                    info->removeInfo(prefix + "shared");
                // No other thread touches this key, so any mismatch means a concurrent operation
                // corrupted or lost it.
                if (info->getInfo(key) != key)
                    ++wrongReads;
            }
        });
    }
    go = true;
    for (auto &w : workers)
        w.join();
    QCOMPARE(wrongReads.load(), 0);
    KSysPubinfo *info = KSysPubinfo::getInstance();
    // After the join, every per-thread key must still exist, which catches inserts lost under
    // contention.
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < keysPerThread; ++i) {
            const std::string key = prefix + std::to_string(t) + "/" + std::to_string(i);
            QVERIFY2(info->hasInfo(key), key.c_str());
        }
}

void TestHostkitFrame::boundedMessage_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expectedStart");
    QTest::addColumn<int>("expectedSize");

    // The fixed head is 29 bytes, and the rows assume the finished message holds at most 1023
    // bytes.
    const QByteArray pattern("GetDiskFreeSpaceEx failed of %s");
    const QByteArray head("GetDiskFreeSpaceEx failed of ");
    QTest::newRow("short path") << pattern << QByteArray("/mnt/x") << head + "/mnt/x" << head.size() + 6;
    // Format directives inside the text are copied literally, not expanded, so the size grows by
    // exactly 6.
    QTest::newRow("format characters stay text")
        << pattern << QByteArray("%s%n%x") << head + "%s%n%x" << head.size() + 6;
    QTest::newRow("exactly fills the buffer")
        << pattern << QByteArray(1023 - head.size(), 'a') << head << 1023;
    // 5000 bytes of text are cut to 994, which brings the total to 1023.
    QTest::newRow("long ascii cut") << pattern << QByteArray(5000, 'a') << head << 1023;
    // 29 + 3k <= 1023 → 331 whole characters.
    QTest::newRow("three-byte characters cut whole")
        << pattern << QString(400, QChar(0x6587)).toUtf8() << head << head.size() + 3 * 331;
    // 29 + 4k <= 1023 → 248 whole characters.
    QTest::newRow("four-byte characters cut whole")
        << pattern << QString::fromUcs4(std::u32string(300, U'\U0001F600').c_str()).toUtf8() << head
        << head.size() + 4 * 248;
    // Without a %s placeholder, the pattern comes back unchanged and the text is dropped.
    QTest::newRow("no placeholder") << QByteArray("fixed") << QByteArray("ignored") << QByteArray("fixed") << 5;
}

void TestHostkitFrame::boundedMessage()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expectedStart);
    QFETCH(int, expectedSize);
    const QByteArray message = hostkit::boundedMessage(pattern.constData(), text);
    QCOMPARE(message.size(), expectedSize);
    // Whatever the input, the result must stay strictly below the buffer size.
    QVERIFY(message.size() < hostkit::kMessageBufferSize);
    QVERIFY(message.startsWith(expectedStart));
    // A cut never splits a character: the text survives a round trip through UTF-16.
    QCOMPARE(QString::fromUtf8(message).toUtf8(), message);
}

// Each row names an Itanium-ABI mangled symbol and whether dlsym must find it in the built
// library. "B5cxx11" is the ABI tag for functions returning the C++11 std::string or std::vector.
void TestHostkitFrame::exportedSymbols_data()
{
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<bool>("exported");

    QTest::newRow("getInstance") << QByteArray("_ZN7Hostkit11getInstanceEv") << true;
    QTest::newRow("m_pInstance") << QByteArray("_ZN7Hostkit11m_pInstanceE") << true;
    // C1 is the complete-object constructor, and D1 is the complete-object destructor.
    QTest::newRow("constructor") << QByteArray("_ZN7HostkitC1Ev") << true;
    QTest::newRow("copy constructor") << QByteArray("_ZN7HostkitC1ERKS_") << true;
    QTest::newRow("destructor") << QByteArray("_ZN7HostkitD1Ev") << true;
    QTest::newRow("copy assignment") << QByteArray("_ZN7HostkitaSERKS_") << true;
    QTest::newRow("byteArrayToInt") << QByteArray("_ZN7Hostkit14byteArrayToIntEPhi") << true;
    QTest::newRow("intToByteArray") << QByteArray("_ZN7Hostkit14intToByteArrayEiPhi") << true;
    QTest::newRow("KSysPubinfo getInstance") << QByteArray("_ZN11KSysPubinfo11getInstanceEv") << true;
    // C2 and D2 are the base-object constructor and destructor.
    QTest::newRow("KSysPubinfo constructor") << QByteArray("_ZN11KSysPubinfoC2Ev") << true;
    QTest::newRow("KSysPubinfo copy constructor") << QByteArray("_ZN11KSysPubinfoC2ERKS_") << true;
    QTest::newRow("KSysPubinfo destructor") << QByteArray("_ZN11KSysPubinfoD2Ev") << true;
    QTest::newRow("KSysPubinfo assignment") << QByteArray("_ZN11KSysPubinfoaSERKS_") << true;
    // The _ZTV prefix names the class's vtable.
    QTest::newRow("KSysPubinfo vtable") << QByteArray("_ZTV11KSysPubinfo") << true;
    QTest::newRow("getCPUInfo() -> std::string") << QByteArray("_ZN7Hostkit10getCPUInfoB5cxx11Ev") << true;
    QTest::newRow("getOsVersionInfo() -> std::string") << QByteArray("_ZN7Hostkit16getOsVersionInfoB5cxx11Ev") << true;
    QTest::newRow("getDiskDriveSN() -> std::string") << QByteArray("_ZN7Hostkit14getDiskDriveSNB5cxx11Ev") << true;
    QTest::newRow("getMainBoardModel() -> std::string") << QByteArray("_ZN7Hostkit17getMainBoardModelB5cxx11Ev") << true;
    QTest::newRow("getGraphicsCardType()") << QByteArray("_ZN7Hostkit19getGraphicsCardTypeEv") << true;
    QTest::newRow("getMemmary()") << QByteArray("_ZN7Hostkit10getMemmaryEv") << true;
    QTest::newRow("getMemmary(int)") << QByteArray("_ZN7Hostkit10getMemmaryEi") << true;
    QTest::newRow("getMemmaryUsedPercent()") << QByteArray("_ZN7Hostkit21getMemmaryUsedPercentEv") << true;
    QTest::newRow("getCpuUsage()") << QByteArray("_ZN7Hostkit11getCpuUsageEv") << true;
    QTest::newRow("getDisk(QString, int)") << QByteArray("_ZN7Hostkit7getDiskE7QStringi") << true;
    QTest::newRow("getDiskFree(const QString &)") << QByteArray("_ZN7Hostkit11getDiskFreeERK7QString") << true;
    QTest::newRow("getDiskUsage(const QString &)") << QByteArray("_ZN7Hostkit12getDiskUsageERK7QString") << true;
    QTest::newRow("getIpByMac(const QString &)") << QByteArray("_ZN7Hostkit10getIpByMacERK7QString") << true;
    QTest::newRow("getLocalAddress() -> std::vector") << QByteArray("_ZN7Hostkit15getLocalAddressB5cxx11Ev") << true;
    QTest::newRow("getMacAddress() -> std::string") << QByteArray("_ZN7Hostkit13getMacAddressB5cxx11Ev") << true;
    QTest::newRow("getNetInfoByConnect(std::string, int, std::string &, std::string &)") << QByteArray("_ZN7Hostkit19getNetInfoByConnectENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiRS5_S6_") << true;
    QTest::newRow("getPixmapScreenshot()") << QByteArray("_ZN7Hostkit19getPixmapScreenshotEv") << true;
    QTest::newRow("getScreenshot()") << QByteArray("_ZN7Hostkit13getScreenshotEv") << true;
    QTest::newRow("getScreenshot(const char *, int)") << QByteArray("_ZN7Hostkit13getScreenshotEPKci") << true;
    QTest::newRow("getScreenshot(const char *, int, QByteArray &)") << QByteArray("_ZN7Hostkit13getScreenshotEPKciR10QByteArray") << true;
    QTest::newRow("getResolutionRatio()") << QByteArray("_ZN7Hostkit18getResolutionRatioEv") << true;
    QTest::newRow("getScreenSize()") << QByteArray("_ZN7Hostkit13getScreenSizeEv") << true;
    // A false row passes only when the symbol does not resolve through the library handle.
    QTest::newRow("machine readers hidden") << QByteArray("_ZN2tw7machine7cpuNameB5cxx11Ev") << false;
    // Internals stay inside the library.
    QTest::newRow("message helper hidden")
        << QByteArray("_ZN7hostkit14boundedMessageEPKcRK10QByteArray") << false;
}

void TestHostkitFrame::exportedSymbols()
{
    QFETCH(QByteArray, symbol);
    QFETCH(bool, exported);
    // RTLD_NOW resolves every undefined reference at load time, so a missing dependency fails
    // here. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void *lib = dlopen(TW_BIN_DIR "/libHostkit.so", RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(lib, dlerror());
    const bool found = dlsym(lib, symbol.constData()) != nullptr;
    // The handle is closed before the comparison, because a failing QCOMPARE returns from the slot
    // early and would skip dlclose.
    dlclose(lib);
    QCOMPARE(found, exported);
}

// Expands to a main that creates a QCoreApplication with no GUI and runs every slot of the test
// class.
QTEST_GUILESS_MAIN(TestHostkitFrame)
#include "tst_hostkit_frame.moc"
