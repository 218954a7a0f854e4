// The real machine seams: under the dry run none of them acts and each says so; the few that
// touch nothing outside the test's own folders and children also run for real here.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <tw/machine.h>
#include <tw/machinectl.h>
#include <testkit/Waits.h>

using namespace tw::machinectl;

// A port-controller driver stand-in: the I/O control this test sends to its own file is
// answered here, where the buffer is measured as a driver that honours the size the control
// code encodes would use it. Every other call goes to the system's ioctl.
namespace {
// -1 means every call passes through to the system; the test sets the descriptor only around one
// control call.
int g_nPortFd = -1;
size_t g_nRoom = 0;       // bytes the buffer's allocation holds
QByteArray g_head;        // the first five bytes
bool g_bRestZero = false; // every byte after them, up to the encoded size, is zero
} // namespace

// A definition in the test program takes precedence over the C library's, so the ioctl in
// IoctlPortDevice::control lands here; noexcept matches the system header's declaration.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    // Only one pointer argument is read; every call made here passes exactly one.
    void *arg = va_arg(args, void *);
    va_end(args);
    if (fd == g_nPortFd && fd >= 0) {
        const size_t encoded = _IOC_SIZE(request);
        // Measures the heap block behind the pointer, which works because control's buffer is a
        // vector from the default allocator.
        g_nRoom = malloc_usable_size(arg);
        g_head = QByteArray(static_cast<const char *>(arg), 5);
        // A block shorter than the encoded size fails at once; otherwise every byte from the sixth
        // up to the encoded size must be zero.
        g_bRestZero = g_nRoom >= encoded;
        for (size_t i = 5; g_bRestZero && i < encoded; ++i)
            g_bRestZero = static_cast<const unsigned char *>(arg)[i] == 0;
        return 0;
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    // RTLD_NEXT finds the next definition in load order, the C library's, looked up once and kept.
    static const Ioctl real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, arg);
}

class TestMachinectl : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // "0" rather than unsetting, because dryRun asks for exactly "1".
    static void setDryRun(bool on) { qputenv("TARNWELL_DRY_RUN", on ? "1" : "0"); }

private slots:
    // init runs before each test function, so every test starts under the dry run and those that
    // act for real switch it off themselves.
    void init() { setDryRun(true); }
    void cleanupTestCase() { setDryRun(true); }

    void dryRunRefusesEveryAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("said");
        QTest::newRow("power off") << "poweroff" << "dry run: not powering off";
        QTest::newRow("reboot") << "reboot" << "dry run: not rebooting";
        // ISODateWithMs always writes the milliseconds, hence the ".000".
        QTest::newRow("clock") << "clock" << "dry run: not setting the clock to 2024-05-11T08:00:00.000";
        QTest::newRow("signal") << "signal" << "dry run: not sending signal 9 to 1";
        QTest::newRow("start") << "start" << "dry run: not starting \"/usr/bin/touch\" a b";
        QTest::newRow("port") << "port" << "dry run: not opening \"/dev/null\"";
    }
    void dryRunRefusesEveryAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, said);
        // The expected line must be logged during the test, and it is kept out of the output.
        QTest::ignoreMessage(QtInfoMsg, said.toUtf8().constData());
        int error = 0;
        // Starts true, so a row that matched none of the branches fails the check below.
        bool done = true;
        if (action == QLatin1String("poweroff"))
            done = powerControl()->powerOff(error);
        else if (action == QLatin1String("reboot"))
            done = powerControl()->reboot(error);
        else if (action == QLatin1String("clock"))
            done = systemClock()->setTime(QDateTime(QDate(2024, 5, 11), QTime(8, 0)), error);
        else if (action == QLatin1String("signal"))
            done = commandRunner()->sendSignal(1, SIGKILL, error);
        else if (action == QLatin1String("start"))
            done = processLauncher()->start(QStringLiteral("/usr/bin/touch"), {QStringLiteral("a"), QStringLiteral("b")}, m_dir.path());
        else if (action == QLatin1String("port"))
            done = portDevice()->open(QStringLiteral("/dev/null"), error) >= 0;
        QVERIFY(!done);
        // start has no error out-parameter, so it alone is not compared.
        if (action != QLatin1String("start"))
            QCOMPARE(error, ErrorDryRun);
        // The refused touch never ran, so its first argument was never created.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("a"))));
    }

    void dryRunPlaysNoSound()
    {
        QFile sound(m_dir.filePath(QStringLiteral("Ring.mp3")));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.close();
        auto player = newAudioPlayer();
        // Opening succeeds for the empty file because open only checks that the file exists;
        // rewind logs nothing, and only play is refused.
        QVERIFY(player->open(sound.fileName()));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^dry run: not playing \".*Ring.mp3\"$")));
        player->rewind();
        player->play();
        QVERIFY(!newAudioPlayer()->open(m_dir.filePath(QStringLiteral("missing.mp3"))));
    }

    void impossibleTimeIsRefusedBeforeAnything()
    {
        int error = 0;
        // Under the dry run still, the invalid date is refused with EINVAL, not ErrorDryRun, since
        // validity is checked first.
        QVERIFY(!systemClock()->setTime(QDateTime(QDate(2024, 2, 30), QTime(8, 0)), error));
        QCOMPARE(error, EINVAL);
    }

    void signalsNeverReachProcessGroups_data()
    {
        QTest::addColumn<int>("pid");
        QTest::newRow("zero") << 0;
        QTest::newRow("minus one") << -1;
        QTest::newRow("negative group") << -4242;
    }
    void signalsNeverReachProcessGroups()
    {
        // Dry run off, so only the pid check stands between SIGKILL and a whole process group.
        setDryRun(false);
        QFETCH(int, pid);
        int error = 0;
        QVERIFY(!commandRunner()->sendSignal(pid, SIGKILL, error));
        QCOMPARE(error, ESRCH);
    }

    void signalEndsOwnChild()
    {
        setDryRun(false);
        QProcess child;
        // The child sleeps long enough to be alive when the signal arrives; being killed by
        // SIGKILL it reports CrashExit.
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        int error = 0;
        QVERIFY(commandRunner()->sendSignal(static_cast<pid_t>(child.processId()), SIGKILL, error));
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    void launcherStartsExactArgumentsWithoutShell()
    {
        setDryRun(false);
        // A name a shell would split and expand stays one file name.
        const QString hostile = QStringLiteral("x; touch pwned $(id)");
        qint64 pid = 0;
        QVERIFY(processLauncher()->start(QStringLiteral("/usr/bin/touch"), {hostile}, m_dir.path(), &pid));
        QVERIFY(pid > 0);
        // The process is detached, so the file is polled for instead of waited on.
        TW_TRY_VERIFY(QFile::exists(m_dir.filePath(hostile)), 10000);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
        // An absolute path that does not exist gives false.
        QVERIFY(!processLauncher()->start(m_dir.filePath(QStringLiteral("no-such-program")), {}, m_dir.path()));
        // A bare program name is looked up in PATH.
        QVERIFY(processLauncher()->start(QStringLiteral("touch"), {QStringLiteral("by name")}, m_dir.path()));
        TW_TRY_VERIFY(QFile::exists(m_dir.filePath(QStringLiteral("by name"))), 10000);
    }

    void portDeviceOnAFile()
    {
        setDryRun(false);
        int error = 0;
        const QString missing = m_dir.filePath(QStringLiteral("KPortController"));
        // A missing path fails with ENOENT and is not created by the open.
        QCOMPARE(portDevice()->open(missing, error), -1);
        QCOMPARE(error, ENOENT);
        QVERIFY2(!QFile::exists(missing), "the device must never be created");

        QFile file(m_dir.filePath(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const int handle = portDevice()->open(file.fileName(), error);
        QVERIFY(handle >= 0);
        const unsigned char in[5] = {0, 0, 0, 0x70, 0x51};
        unsigned char out[10] = {};
        error = 0;
        // g_nPortFd is -1 here, so the system's ioctl answers, and a plain file gives ENOTTY.
        QVERIFY(!portDevice()->control(handle, 0x9C402400UL, in, 5, out, 10, error));
        QCOMPARE(error, ENOTTY);
        portDevice()->close(handle);
    }

    void portControlBufferHoldsTheEncodedSize_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("size");
        // The first row's size is what the test checks _IOC_SIZE gives for the code; the second
        // row encodes 2 bytes, fewer than the 5 sent and 10 read, so there the lengths set the
        // buffer's size.
        QTest::newRow("the port controller's code") << quint32(0x9C402400u) << 7232;
        QTest::newRow("a code smaller than the command") << quint32(_IOR(0x9C, 1, char[2])) << 2;
    }
    void portControlBufferHoldsTheEncodedSize()
    {
        QFETCH(quint32, code);
        QFETCH(int, size);
        QCOMPARE(int(_IOC_SIZE(code)), size);
        setDryRun(false);
        QFile file(m_dir.filePath(QStringLiteral("driver")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        int error = 0;
        const int handle = portDevice()->open(file.fileName(), error);
        QVERIFY(handle >= 0);
        const unsigned char in[5] = {0, 0, 0, 0x70, 0x51};
        unsigned char out[10] = {};
        // Armed only around the one call, so the close and every other ioctl reach the system.
        g_nPortFd = handle;
        const bool sent = portDevice()->control(handle, code, in, 5, out, 10, error);
        g_nPortFd = -1;
        portDevice()->close(handle);
        QVERIFY(sent);
        // The block must hold the larger of the encoded size and the 10 bytes read back.
        QVERIFY2(g_nRoom >= size_t(qMax(size, 10)), qPrintable(QString::number(g_nRoom)));
        QCOMPARE(g_head, QByteArray::fromHex("0000007051"));
        QVERIFY(g_bRestZero);
    }

    void portDevicePathIsASetting()
    {
        qunsetenv("TARNWELL_PORT_DEVICE");
        QCOMPARE(portDevicePath(), QStringLiteral("/dev/KPortController"));
        qputenv("TARNWELL_PORT_DEVICE", "/tmp/x");
        QCOMPARE(portDevicePath(), QStringLiteral("/tmp/x"));
        qunsetenv("TARNWELL_PORT_DEVICE");
    }

    void trashIsEmptiedWithoutFollowingLinks()
    {
        const QString trash = m_dir.filePath(QStringLiteral("Trash"));
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QDir().mkpath(trash + QStringLiteral("/files/folder/deep"));
        QDir().mkpath(trash + QStringLiteral("/info"));
        QDir().mkpath(outside);
        auto touch = [](const QString &path) { QFile f(path); return f.open(QIODevice::WriteOnly); };
        QVERIFY(touch(trash + QStringLiteral("/files/folder/deep/a.txt")));
        QVERIFY(touch(trash + QStringLiteral("/files/.hidden")));
        QVERIFY(touch(trash + QStringLiteral("/info/a.txt.trashinfo")));
        QVERIFY(touch(outside + QStringLiteral("/precious")));
        // A link inside files pointing outside the Trash; removing it must not remove what it
        // points to.
        QVERIFY(QFile::link(outside, trash + QStringLiteral("/files/link")));

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^dry run: not emptying \".*Trash\"$")));
        // Under the dry run emptyTrash returns false and removes nothing.
        QVERIFY(!emptyTrash(trash));
        QVERIFY(QFile::exists(trash + QStringLiteral("/files/.hidden")));

        setDryRun(false);
        QVERIFY(emptyTrash(trash));
        QVERIFY(QDir(trash + QStringLiteral("/files")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(QDir(trash + QStringLiteral("/info")).isEmpty());
        // The link itself went and its target was not followed, so the file outside remains.
        QVERIFY(QFile::exists(outside + QStringLiteral("/precious")));
        // The user's own Trash is found through the data folder (the test's own).
        QVERIFY(emptyTrash());
    }

    void videoDevicesFromFixture()
    {
        const QString root = m_dir.filePath(QStringLiteral("sys"));
        auto device = [&](const QString &node, const QByteArray &name) {
            const QString dir = root + QStringLiteral("/class/video4linux/") + node;
            QDir().mkpath(dir);
            if (!name.isNull()) {
                QFile f(dir + QStringLiteral("/name"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(name);
            }
        };
        // Created out of order to show the sort; video2 has no name file, and vbi0 does not match
        // the video* pattern.
        device(QStringLiteral("video1"), "Document Camera\n");
        device(QStringLiteral("video0"), "Integrated Webcam: HD\n");
        device(QStringLiteral("video2"), QByteArray());
        device(QStringLiteral("vbi0"), "not a camera");
        tw::machine::setRoot(m_dir.path().toStdString());
        const QList<VideoDevice> lst = videoDevices();
        // The root is put back before the checks, since a failing QCOMPARE returns from the test
        // at once.
        tw::machine::setRoot(std::string());
        QCOMPARE(lst.size(), 3);
        QCOMPARE(lst[0].strPath, QStringLiteral("/dev/video0"));
        QCOMPARE(lst[0].strName, QStringLiteral("Integrated Webcam: HD"));
        QCOMPARE(lst[1].strName, QStringLiteral("Document Camera"));
        QCOMPARE(lst[2].strName, QString());
        // A root with no such tree yields an empty list, not an error.
        tw::machine::setRoot(m_dir.filePath(QStringLiteral("nothing")).toStdString());
        QVERIFY(videoDevices().isEmpty());
        tw::machine::setRoot(std::string());
        // An empty root puts "/" back.
        QCOMPARE(tw::machine::root(), std::string("/"));
    }

    void fakesReplaceAndRestore()
    {
        struct Fake : CommandRunner {
            int calls = 0;
            bool sendSignal(pid_t, int, int &) override { ++calls; return true; }
        };
        auto fake = std::make_shared<Fake>();
        setCommandRunner(fake);
        int error = 0;
        QVERIFY(commandRunner()->sendSignal(12345, SIGKILL, error));
        QCOMPARE(fake->calls, 1);
        // Null clears the slot, so the next request builds a new real runner, which cannot be the
        // fake.
        setCommandRunner(nullptr);
        QVERIFY(commandRunner() != fake);
    }
};

QTEST_GUILESS_MAIN(TestMachinectl)
#include "tst_machinectl.moc"
