// The stand-in IoT core service, spoken to with the client side of the local RPC.

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "IotcoredProcess.h"
#include "testkit/Waits.h"
#include "tw/iotcore.h"

namespace iotc = tw::iotcore;

namespace {
// Gives the service's socket path as a std::string, the form the iotcore calls (Binding,
// announceClient, clientsFolder, liveClients) take.
std::string sock() { return IotcoredProcess::socketPath().toStdString(); }

// Callers treat a negative result as a failed connect; otherwise they own the descriptor and must
// close it themselves.
int openRaw(const QByteArray &bytes)
{
    return IotcoredProcess::openRaw(bytes);
}

// Writes raw bytes to the service and gives back whatever it answers before closing.
QByteArray rawExchange(const QByteArray &bytes, bool bHalfClose = true)
{
    // A failed connect returns the text "connect failed", which is neither empty nor the encoded
    // false frame, so the caller's check fails and prints it in hex.
    const int fd = openRaw(bytes);
    if (fd < 0)
        return "connect failed";
    // Shutting the write side tells the service that no more bytes come, so a request cut short
    // reaches end of file on its side instead of waiting for the rest.
    if (bHalfClose)
        ::shutdown(fd, SHUT_WR);
    // The 3 s receive limit bounds the loop: if the service neither answers nor closes, recv fails
    // with EAGAIN and whatever arrived so far is returned.
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    QByteArray out;
    char buf[4096];
    ssize_t n;
    // Reads until end of file (0), an error or the time limit (negative), appending every chunk,
    // so an answer that arrives in several pieces is returned whole.
    while ((n = ::recv(fd, buf, sizeof(buf), 0)) > 0)
        out.append(buf, int(n));
    ::close(fd);
    return out;
}

// True when the service has closed the connection (end of file or reset).
bool closedByService(int fd)
{
    // A blocking read of one byte, limited to 3 s so a connection the service keeps open cannot
    // hang the test.
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    char c;
    errno = 0;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    // 0 is an orderly close and any error other than EAGAIN/EWOULDBLOCK (such as a reset) also
    // counts as closed; a timeout, or a byte arriving, counts as still open.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// How many of the connections the service has closed by now.
int closedNow(const QList<int> &fds)
{
    // Peeks without waiting: MSG_PEEK leaves any byte in place for later reads, and MSG_DONTWAIT
    // returns EAGAIN at once on an open, quiet connection.
    int n = 0;
    for (const int fd : fds) {
        char c;
        errno = 0;
        // A negative descriptor (a connect that failed) gives r = 0 and so counts as closed, like
        // one the service dropped.
        const ssize_t r = fd < 0 ? 0 : ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        n += (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ? 1 : 0;
    }
    return n;
}

// Little-endian 32-bit encoding, lowest byte first, as used for frame lengths: 5000 = 0x1388 gives
// the bytes 88 13 00 00.
QByteArray u32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

// A client of our own: its semaphore shows how often the service woke it.
struct FakeClient
{
    // sem stays null when creation fails; tests check client.sem before relying on it, and the
    // destructor checks it too.
    explicit FakeClient(const std::string &n)
        : name(n), sem(iotc::NamedSemaphore::create(n, 0, 1000)) {}
    // Unlinking the name is how a test ends this client: resetting a FakeClient makes its
    // semaphore name vanish, which the service takes as the client being gone.
    ~FakeClient()
    {
        if (sem)
            sem->unlinkName();
    }
    // Counts successful wait(0) calls until one fails, taking each wake-up as it is counted; a
    // second call therefore counts only wake-ups since the first, which is why a test can expect
    // 2, then later 1.
    int wakeUps()
    {
        int n = 0;
        while (sem->wait(0))
            ++n;
        return n;
    }
    std::string name;
    std::unique_ptr<iotc::NamedSemaphore> sem;
};

// The pid keeps names of concurrent test runs apart; tag "a" in process 4242 gives
// "Global\testa4242".
std::string uniqueName(const char *tag)
{
    return std::string("Global\\test") + tag + std::to_string(::getpid());
}

// A field of /proc/<pid>/status in kB (VmRSS:, VmHWM:); -1 when unreadable.
qint64 statusKb(qint64 pid, const char *field)
{
    // Finds the line that starts with the field, drops the field, trims and takes the first
    // space-separated word: "VmRSS:\t 12345 kB" gives 12345; a missing file or field gives -1.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Keeps the permission bits together with setuid, setgid and sticky (07777), so 0600 compares
// exactly; -1 when stat fails.
int fileMode(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Another client process (iotcore-names) holding n names subscribed to the channel.
class NamesProcess
{
public:
    // Runs the iotcore-names helper from the build folder against the test service's socket; its
    // stderr is forwarded to the test's output, and its stdout is kept for subscribed() to read.
    NamesProcess(const std::string &prefix, int n, const std::string &channel)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TW_BIN_DIR "/iotcore-names"),
                        {IotcoredProcess::socketPath(), QString::fromStdString(prefix), QString::number(n),
                         QString::fromStdString(channel)});
    }
    // terminate() sends SIGTERM; the helper has no handler and sits in pause(), so the default
    // action ends it; waits at most 5 s.
    ~NamesProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    // How many subscribes the service took; -1 when the program said nothing.
    int subscribed()
    {
        // Waits up to 20 s for a full line or for the process to end; a helper that ended without
        // printing leaves an empty line and so gives -1.
        if (!tw::testkit::waitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 20000))
            return -1;
        // The line is consumed, so a second call waits for another line rather than returning the
        // same count.
        const QByteArray line = m_process.readLine().trimmed();
        // 11 is the length of "subscribed " with its space: "subscribed 50" gives 50.
        return line.startsWith("subscribed ") ? line.mid(11).toInt() : -1;
    }
    // The helper's pid, matched in the service's "process <pid>" trace lines.
    qint64 pid() const { return m_process.processId(); }
    // Ended without a chance to clean up: its semaphores and markers stay.
    bool kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        // SIGKILL cannot be caught, so none of the helper's cleanup runs; true only when it ended
        // within the scaled time limit.
        return m_process.waitForFinished(tw::testkit::scaledMs(10000));
    }

private:
    // Started in the constructor and read line by line by subscribed().
    QProcess m_process;
};
} // namespace

// Each private slot is a test run by Qt Test, with init() before each one; a slot ending in _data
// supplies the rows of the slot with the same name, and that slot runs once per row.
class TestIotcored : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void malformedRequestsLeaveTheServiceRunning_data();
    void malformedRequestsLeaveTheServiceRunning();
    void fetchCodesAndQueueOrder();
    void deliveryGoesToEverySubscriberOfTheTarget();
    void emptyTargetIsRefusedAndJournalled();
    void traceShowsNamesAsTheyCame_data();
    void traceShowsNamesAsTheyCame();
    void queueLimitDropsFurtherMessages();
    void queueBytesLimitDropsFurtherMessages_data();
    void queueBytesLimitDropsFurtherMessages();
    void connectionsAreBounded();
    void fullQueueAnswersFalse_data();
    void fullQueueAnswersFalse();
    void oneProcessCannotTakeEveryConnection();
    void longNamesAreRefused_data();
    void longNamesAreRefused();
    void channelsPerClientAreBounded_data();
    void channelsPerClientAreBounded();
    void endedClientsAreForgotten();
    void journalCutsNamesAndRolls();
    void unfinishedRequestsAreBoundedTogether_data();
    void unfinishedRequestsAreBoundedTogether();
    void basicInformationComesFromItsFile();
    void wakesAnnouncedClientsWhenStarting();
    void forgetsClientsWhoseSemaphoreIsGone();
    void killedProcessIsForgotten();
    void nameOfAnEndedProcessIsTakenOver();
    void namesPerProcessAreBounded();
    void queueBytesPerProcessAreBounded();
    void journalIsTheOwnersOnly();
    void secondServiceOnTheSameSocketRefuses();
    void callWithoutServiceFails();
    void commandLineMistakesAreNamed_data();
    void commandLineMistakesAreNamed();
};

// Runs before every test so journal() holds only the current test's lines and the basic
// information file is absent unless a test writes it.
void TestIotcored::init()
{
    QFile::remove(IotcoredProcess::journalPath());
    QFile::remove(IotcoredProcess::basicInfoPath());
}

// Each row is sent raw on a fresh connection; a frame is a 4-byte little-endian length followed by
// that many bytes.
void TestIotcored::malformedRequestsLeaveTheServiceRunning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text, not a frame") << QByteArray("hello, is anybody there?");
    // One byte above the allowed frame size with only 64 bytes behind it, so the length alone must
    // decide the refusal.
    QTest::newRow("length beyond the limit") << (u32(iotc::MaxFrameSize + 1) + QByteArray(64, 'x'));
    QTest::newRow("length too short") << (u32(1) + QByteArray(1, '\0'));
    // The length 9 counts 3 head bytes, a 4-byte argument length and 2 data bytes, while the
    // argument claims 100 bytes.
    QTest::newRow("argument longer than frame")
        << (u32(3 + 4 + 2) + QByteArray("\x05\x01\x00", 3) + u32(100) + QByteArray("ab"));
    // The length 5 covers 3 head bytes plus two bytes that belong to no argument.
    QTest::newRow("bytes after the last argument")
        << (u32(3 + 2) + QByteArray("\x00\x00\x00", 3) + QByteArray("zz"));
    // Announces 1000 bytes, sends 10, and then rawExchange closes the write side.
    QTest::newRow("cut off, then closed") << (u32(1000) + QByteArray(10, 'a'));
    QTest::newRow("nothing at all") << QByteArray();
    // A well-formed frame built by encodeFrame whose procedure number 42 is not one the service
    // serves.
    QTest::newRow("unknown procedure") << QByteArray::fromStdString(iotc::encodeFrame(42, {"x"}));
}

void TestIotcored::malformedRequestsLeaveTheServiceRunning()
{
    QFETCH(QByteArray, bytes);
    IotcoredProcess service;
    QVERIFY(service.start());
    const QByteArray answer = rawExchange(bytes);
    // Either no answer or a clean "false".
    QVERIFY2(answer.isEmpty() || answer == QByteArray::fromStdString(iotc::encodeFrame(0, {})), answer.toHex().constData());
    // A fresh call afterwards must still be answered true, and the process must still be running.
    iotc::Binding binding(sock());
    QVERIFY(binding.callBool(iotc::ProcIsConnected, {}));
    QCOMPARE(service.process().state(), QProcess::Running);
}

void TestIotcored::fetchCodesAndQueueOrder()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName("fetch"));
    QVERIFY(client.sem);

    // A name is unknown to fetch until it subscribes; after subscribing, an empty queue gives
    // FetchNothing.
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));

    QVERIFY(binding.callBool(iotc::ProcSubscribe, {client.name, "room"}));
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));

    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", "first"}));
    // The explicit length 7 keeps the NUL byte; the fetch below compares the full 7 bytes, so data
    // containing a NUL must arrive whole.
    QVERIFY(binding.callBool(iotc::ProcSendEvent, {"room", std::string("se\0cond", 7)}));
    // One wake-up per queued item, message or event alike.
    QCOMPARE(client.wakeUps(), 2);

    // Fetches return items in the order sent, each as channel then data, and FetchNothing once the
    // queue is empty.
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchMessage));
    QCOMPARE(reply.out, (std::vector<std::string>{"room", "first"}));
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(reply.out, (std::vector<std::string>{"room", std::string("se\0cond", 7)}));
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
}

void TestIotcored::deliveryGoesToEverySubscriberOfTheTarget()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    // a is on board, b on board and phone, c only on phone: a send to board must wake a and b once
    // each and leave c alone.
    FakeClient a(uniqueName("a")), b(uniqueName("b")), c(uniqueName("c"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {a.name, "board"}));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {b.name, "board"}));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {b.name, "phone"}));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {c.name, "phone"}));
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"board", "{}"}));
    QCOMPARE(a.wakeUps(), 1);
    QCOMPARE(b.wakeUps(), 1);
    QCOMPARE(c.wakeUps(), 0);
    // One send gives one journal line recording the target, the number of subscribers it reached
    // and the procedure number.
    const QList<QJsonObject> journal = IotcoredProcess::journal();
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal[0].value("target").toString(), QString("board"));
    QCOMPARE(journal[0].value("delivered").toInt(), 2);
    QCOMPARE(journal[0].value("procedure").toInt(), 6);
}

void TestIotcored::emptyTargetIsRefusedAndJournalled()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    // Of the four refused calls only the empty target writes a journal line; a wrong argument
    // count, a name with '/' and an empty name leave none.
    QVERIFY(!binding.callBool(iotc::ProcSendMessage, {"", "lost"}));
    QVERIFY(!binding.callBool(iotc::ProcSendMessage, {"only one argument"}));
    QVERIFY(!binding.callBool(iotc::ProcSubscribe, {"bad/name", "room"}));
    QVERIFY(!binding.callBool(iotc::ProcSubscribe, {"", "room"}));
    const QList<QJsonObject> journal = IotcoredProcess::journal();
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal[0].value("target").toString(), QString());
    QCOMPARE(journal[0].value("data").toString(), QString("lost"));
}

// Targets and client names come from callers: "%1"-like text in them is printed as it came.
void TestIotcored::traceShowsNamesAsTheyCame_data()
{
    // Each row puts "%"-number text in either the target or the client name; the trace lines must
    // show it unchanged.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("clientTag");
    QTest::newRow("plain") << "board" << "plain";
    QTest::newRow("percent one in the target") << "a%1b" << "plain";
    QTest::newRow("percent two and three in the target") << "%2%3" << "plain";
    QTest::newRow("percent one in the client name") << "board" << "c%1x";
}

void TestIotcored::traceShowsNamesAsTheyCame()
{
    QFETCH(QString, target);
    QFETCH(QString, clientTag);
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName(clientTag.toUtf8().constData()));
    QVERIFY(client.sem);
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {client.name, target.toStdString()}));
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {target.toStdString(), "{}"}));
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    const QString name = QString::fromStdString(client.name);
    // Expected trace lines in full; "a%1b" as target must appear as "send <procedure> a%1b 1", not
    // with the %1 replaced.
    const QString sent = "send " + QString::number(int(iotc::ProcSendMessage)) + " " + target + " 1";
    const QString fetched = "fetch " + name + " " + QString::number(int(iotc::FetchMessage));
    // Escaped and anchored with ^ and $, so a line with anything replaced, cut or added does not
    // match; on failure every trace line is printed.
    for (const QString &line : {sent, fetched})
        QVERIFY2(service.waitForLine("^" + QRegularExpression::escape(line) + "$", 3000),
                 qPrintable(line + " not in: " + service.lines().join(" | ")));
}

void TestIotcored::queueLimitDropsFurtherMessages()
{
    // With a queue of three messages, sends 0 to 2 are taken and 3 and 4 answer false.
    IotcoredProcess service({"--queue-limit", "3"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName("limit"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {client.name, "room"}));
    // Dropped because the queue is full: the sender is told.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(binding.callBool(iotc::ProcSendMessage, {"room", std::to_string(i)}), i < 3);
    // Only the three taken messages woke the client, and they are fetched in send order before the
    // queue reads empty.
    QCOMPARE(client.wakeUps(), 3);
    iotc::Reply reply;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
        QCOMPARE(reply.out.at(1), std::to_string(i));
    }
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
}

void TestIotcored::queueBytesLimitDropsFurtherMessages_data()
{
    // limit is the queue's byte bound, sizes the data sizes sent in order, kept the sizes expected
    // to be taken, also in order.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("all fit") << 100 << QList<int>{10, 20, 30} << QList<int>{10, 20, 30};
    // 10 + 20 = 30 equals the bound and is taken; in the next row one more byte would make 31 and
    // is refused.
    QTest::newRow("exactly the limit") << 30 << QList<int>{10, 20} << QList<int>{10, 20};
    QTest::newRow("one byte over") << 30 << QList<int>{10, 20, 1} << QList<int>{10, 20};
    // 25 is taken, 25 + 10 = 35 passes 30 and is refused, and 25 + 5 = 30 is taken: a refusal does
    // not stop later, smaller messages.
    QTest::newRow("a large one dropped, a small one after it kept") << 30 << QList<int>{25, 10, 5} << QList<int>{25, 5};
    QTest::newRow("larger than the limit alone") << 30 << QList<int>{31} << QList<int>{};
}

void TestIotcored::queueBytesLimitDropsFurtherMessages()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, kept);
    IotcoredProcess service({"--queue-bytes", QString::number(limit)});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName("bytes"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {client.name, "room"}));
    int nKept = 0;
    for (const int n : sizes) {
        // A send is expected taken only when it is the next entry of kept: in the row 25, 10, 5
        // with kept 25, 5, the 10 differs from kept[1] = 5 and so must be refused.
        const bool bTaken = nKept < kept.size() && kept.at(nKept) == n;
        nKept += bTaken ? 1 : 0;
        QCOMPARE(binding.callBool(iotc::ProcSendMessage, {"room", std::string(std::size_t(n), 'x')}), bTaken);
    }
    // One wake-up per taken message; the fetches then return them in order with their sizes.
    QCOMPARE(client.wakeUps(), kept.size());
    iotc::Reply reply;
    for (const int n : kept) {
        QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
        QCOMPARE(int(reply.out.at(1).size()), n);
    }
    QVERIFY(binding.call(iotc::ProcFetch, {client.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
    // Fetched messages make room again.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(std::size_t(limit), 'y')}));
    QCOMPARE(client.wakeUps(), 1);
}

void TestIotcored::connectionsAreBounded()
{
    // Three idle raw connections fill every place; the fourth is closed by the service and logged
    // with the open count.
    IotcoredProcess service({"--max-connections", "3"});
    QVERIFY(service.start());
    // Three connections that say nothing yet take every place.
    QList<int> held;
    for (int i = 0; i < 3; ++i) {
        held << openRaw(QByteArray());
        QVERIFY(held.last() >= 0);
    }
    const int extra = openRaw(QByteArray());
    QVERIFY(closedByService(extra));
    ::close(extra);
    QVERIFY(service.waitForLine(QStringLiteral("^connection refused: 3 open$"), 5000));
    iotc::Binding binding(sock());
    // A binding call needs a connection of its own too, so while all three places are held it
    // answers false.
    QVERIFY(!binding.callBool(iotc::ProcIsConnected, {}));
    // A place that frees up is taken again.
    ::close(held.takeFirst());
    // Retried for up to 5 s, since the service frees the place only after it notices the close.
    TW_TRY_VERIFY(binding.callBool(iotc::ProcIsConnected, {}), 5000);
    for (const int fd : held)
        ::close(fd);
    QCOMPARE(service.process().state(), QProcess::Running);
}

// A device waited 360 s for an answer to a message that a full queue had dropped.
void TestIotcored::fullQueueAnswersFalse_data()
{
    // The send answers false only when there are subscribers and every one of them is full; with
    // no subscriber it is true and delivers to none.
    QTest::addColumn<int>("nSubscribers");
    QTest::addColumn<int>("nFull");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("delivered");
    QTest::newRow("the only subscriber full") << 1 << 1 << false << 0;
    QTest::newRow("one of two full") << 2 << 1 << true << 1;
    QTest::newRow("both full") << 2 << 2 << false << 0;
    QTest::newRow("room for it") << 1 << 0 << true << 1;
    QTest::newRow("no subscriber") << 0 << 0 << true << 0;
}

void TestIotcored::fullQueueAnswersFalse()
{
    QFETCH(int, nSubscribers);
    QFETCH(int, nFull);
    QFETCH(bool, answer);
    QFETCH(int, delivered);
    // A queue of one message: a single queued item fills a client.
    IotcoredProcess service({"--queue-limit", "1"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    std::vector<std::unique_ptr<FakeClient>> clients;
    for (int i = 0; i < nSubscribers; ++i) {
        clients.push_back(std::make_unique<FakeClient>(uniqueName(("full" + std::to_string(i)).c_str())));
        QVERIFY(binding.callBool(iotc::ProcSubscribe, {clients.back()->name, "room"}));
        // Its queue holds one message: fill it.
        if (i < nFull)
            QVERIFY(binding.callBool(iotc::ProcSubscribe, {clients.back()->name, "own" + std::to_string(i)}) &&
                    binding.callBool(iotc::ProcSendMessage, {"own" + std::to_string(i), "filler"}));
    }
    // The journal line of the send below is the one at this index; value() gives an empty object
    // if it is missing, so the checks then see 0.
    const int nBefore = IotcoredProcess::journal().size();
    QCOMPARE(binding.callBool(iotc::ProcSendMessage, {"room", "x"}), answer);
    const QJsonObject line = IotcoredProcess::journal().value(nBefore);
    QCOMPARE(line.value("delivered").toInt(), delivered);
    // Each full subscriber counts as one dropped; the trace's running count equals nFull because
    // the fillers themselves were never dropped.
    QCOMPARE(line.value("dropped").toInt(), nFull);
    if (nFull > 0)
        QVERIFY(service.waitForLine(QStringLiteral("^queue full .* \\(%1 dropped so far\\)$").arg(nFull), 3000));
}

// 260 idle connections of one buggy program, reopened as they were dropped, kept every other
// client out: one process now holds at most a share of the places.
void TestIotcored::oneProcessCannotTakeEveryConnection()
{
    // 260 connections from this one process against a share of 64 per process: 196 must be closed
    // by the service.
    IotcoredProcess service({"--max-connections-per-process", "64"});
    QVERIFY(service.start());
    QList<int> held;
    for (int i = 0; i < 260; ++i)
        held << openRaw(QByteArray());
    // Well before the idle limit of 10 s.
    TW_TRY_COMPARE(closedNow(held), 260 - 64, 8000);
    // The anchored line ends "(1 refused so far)", so it is the line of the first refusal.
    QVERIFY(service.waitForLine(QStringLiteral("^connection refused: process %1 holds 64 \\(1 refused so far\\)$").arg(::getpid()), 5000));
    // Another process is let in.
    const std::string request = iotc::encodeFrame(iotc::ProcIsConnected, {});
    const std::string yes = iotc::encodeFrame(1, {});
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = sock();
    // Copies the NUL too when it fits and never writes the last byte of sun_path, which addr{}
    // zeroed, so the path always ends in a NUL.
    std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof(addr.sun_path) - 1));
    // The child is a process of its own, so its connection counts against its own share, not
    // against the 64 this process holds.
    const pid_t child = ::fork();
    if (child == 0) {
        // This test program has threads: after fork only async-signal-safe calls, nothing
        // that allocates, so everything the child needs is made before.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Exit codes 2 (connect), 3 (short send) and 4 (wrong answer) tell the failures apart;
        // only 0 passes the parent's check.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
            ::_exit(2);
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            ::_exit(3);
        char buf[64];
        // MSG_WAITALL reads until 64 bytes or end of stream, so n equals the answer's size only
        // when the service closes right after answering.
        const ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_WAITALL);
        ::_exit(n == ssize_t(yes.size()) && std::memcmp(buf, yes.data(), yes.size()) == 0 ? 0 : 4);
    }
    // waitpid must return this child, which must have exited normally with status 0.
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Negative entries are connects that failed and have nothing to close.
    for (const int fd : held)
        if (fd >= 0)
            ::close(fd);
}

// Names used for matching are refused beyond 256 bytes, never cut.
void TestIotcored::longNamesAreRefused_data()
{
    // The bound is 256 bytes: 256 is taken, anything longer refused, up to a 12 MiB name (12 << 20
    // = 12582912 bytes).
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("256 bytes") << 256 << true;
    QTest::newRow("257 bytes") << 257 << false;
    QTest::newRow("4 KB channel name") << 4096 << false;
    QTest::newRow("12 MB target") << (12 << 20) << false;
}

void TestIotcored::longNamesAreRefused()
{
    QFETCH(int, size);
    QFETCH(bool, taken);
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName("long"));
    const std::string name(std::size_t(size), 'n');
    // Subscribe and send use the same name, so both answer true or both false, and only a taken
    // name brings a wake-up.
    QCOMPARE(binding.callBool(iotc::ProcSubscribe, {client.name, name}), taken);
    QCOMPARE(binding.callBool(iotc::ProcSendMessage, {name, "x"}), taken);
    QCOMPARE(client.wakeUps(), taken ? 1 : 0);
}

// 20,000 subscriptions with 4 KB channel names grew the service by 100 MB for good.
void TestIotcored::channelsPerClientAreBounded_data()
{
    // args are service options, nChannels the channels tried by one client, nTaken how many must
    // be accepted.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("nChannels");
    QTest::addColumn<int>("nTaken");
    QTest::newRow("default: 64 of 200") << QStringList() << 200 << 64;
    QTest::newRow("3 of 3") << QStringList{"--channels-per-client", "3"} << 3 << 3;
    QTest::newRow("3 of 4") << QStringList{"--channels-per-client", "3"} << 4 << 3;
}

void TestIotcored::channelsPerClientAreBounded()
{
    QFETCH(QStringList, args);
    QFETCH(int, nChannels);
    QFETCH(int, nTaken);
    IotcoredProcess service(args);
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient client(uniqueName("many"));
    int nOk = 0;
    for (int i = 0; i < nChannels; ++i)
        nOk += binding.callBool(iotc::ProcSubscribe, {client.name, std::string(250, 'c') + std::to_string(i)}) ? 1 : 0;
    QCOMPARE(nOk, nTaken);
    // A channel already held is no new one; another client has places of its own.
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {client.name, std::string(250, 'c') + "0"}));
    FakeClient other(uniqueName("other"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {other.name, "room"}));
}

// Every call is a connection of its own, so an ended client showed nowhere and its
// subscriptions stayed for good. Its semaphore's name going is the end.
void TestIotcored::endedClientsAreForgotten()
{
    // A 100 ms sweep, so an ended client is noticed well within the 5 s wait.
    IotcoredProcess service({"--sweep-ms", "100"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    auto ended = std::make_unique<FakeClient>(uniqueName("ended"));
    const std::string name = ended->name;
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {name, "nobody-sends-here"}));
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
    // Unlinks the semaphore's name, which the service must notice and log as "forget <name>";
    // after that, fetch calls the name unknown.
    ended.reset();
    QVERIFY(service.waitForLine("^forget " + QRegularExpression::escape(QString::fromStdString(name)) + "$", 5000));
    QVERIFY(binding.call(iotc::ProcFetch, {name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));
    // A name without a semaphore is no client at all.
    QVERIFY(!binding.callBool(iotc::ProcSubscribe, {uniqueName("never"), "room"}));
    QVERIFY(binding.call(iotc::ProcFetch, {uniqueName("never")}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));
}

// The journal wrote 12 MB target names in full: 1.39 GB in one run.
void TestIotcored::journalCutsNamesAndRolls()
{
    // Rolled journals of earlier runs are removed so the existence checks below see only this
    // run's files.
    const QString journal = IotcoredProcess::journalPath();
    for (int i = 1; i <= 6; ++i)
        QFile::remove(journal + "." + QString::number(i));
    IotcoredProcess service({"--journal-bytes", "20000"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    // Refused in an answer: a call cut off by its time limit also reads as false, and leaves no
    // journal line. The call's limit grows with the run's wait scale: 12 MB through a sanitized
    // client and service took over 5 s on a busy machine.
    iotc::Reply reply;
    // call() itself must succeed (an answer came within the scaled limit) and the answer code must
    // be 0, a refusal.
    QVERIFY(binding.call(iotc::ProcSendMessage, {std::string(12 << 20, 't'), "x"}, reply, tw::testkit::scaledMs(5000)));
    QCOMPARE(int(reply.code), 0);
    const QJsonObject line = IotcoredProcess::journal().value(0);
    // The journal keeps the first 256 bytes of the target and appends its full size: 12 << 20 =
    // 12582912.
    QCOMPARE(line.value("target").toString(), QString(256, 't') + "... (12582912 bytes)");
    QVERIFY(QFileInfo(journal).size() < 1000);

    // 300 sends of 1000-byte data, far more than six files of 20000 bytes hold, so the journal
    // must have rolled at least five times.
    for (int i = 0; i < 300; ++i)
        QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(1000, 'd')}));
    // Rolled like the log: at most the limit each, five old ones kept, the oldest gone.
    for (int i = 0; i <= 5; ++i) {
        const QString file = i == 0 ? journal : journal + "." + QString::number(i);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo(file).size() <= 20000);
    }
    QVERIFY(!QFileInfo::exists(journal + ".6"));
    QVERIFY(IotcoredProcess::journal().size() > 0);
}

void TestIotcored::unfinishedRequestsAreBoundedTogether_data()
{
    // Each entry is the byte count one connection sends of an unfinished request, all of them
    // sharing a 1000-byte bound.
    QTest::addColumn<QList<int>>("held");      // bytes of each unfinished request, in order
    QTest::addColumn<QList<bool>>("dropped");
    // Each announces a 5000-byte frame and sends part of it; 1000 bytes may wait together.
    QTest::newRow("under the limit") << QList<int>{400, 500} << QList<bool>{false, false};
    QTest::newRow("exactly the limit") << QList<int>{500, 500} << QList<bool>{false, false};
    // 600 is held; 600 + 500 = 1100 passes 1000, so the second is dropped; 600 + 300 = 900 fits,
    // so the third is held.
    QTest::newRow("the one that passes it goes") << QList<int>{600, 500, 300} << QList<bool>{false, true, false};
    QTest::newRow("one alone over it") << QList<int>{1200} << QList<bool>{true};
}

void TestIotcored::unfinishedRequestsAreBoundedTogether()
{
    QFETCH(QList<int>, held);
    QFETCH(QList<bool>, dropped);
    IotcoredProcess service({"--pending-bytes", "1000"});
    QVERIFY(service.start());
    QList<int> fds;
    for (int i = 0; i < held.size(); ++i) {
        // The frame's length field counts towards what is held.
        fds << openRaw(u32(5000) + QByteArray(held.at(i) - 4, 'a'));
        QVERIFY(fds.last() >= 0);
        // Read by the service before the next one comes.
        QVERIFY(service.waitForLine(QStringLiteral("^(unfinished request|request refused)"), 5000, i + 1));
    }
    for (int i = 0; i < fds.size(); ++i) {
        if (dropped.at(i)) {
            QVERIFY2(closedByService(fds.at(i)), qPrintable(QString::number(i)));
        } else {
            // A held connection must still be open and quiet: the 300 ms read ends with EAGAIN or
            // EWOULDBLOCK.
            timeval tv{0, 300000};
            ::setsockopt(fds.at(i), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
            char c;
            QVERIFY2(::recv(fds.at(i), &c, 1, 0) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK), qPrintable(QString::number(i)));
        }
    }
    // Complete requests still go through meanwhile.
    iotc::Binding binding(sock());
    // Complete requests are answered even while others hold pending bytes.
    QVERIFY(binding.callBool(iotc::ProcIsConnected, {}));
    for (const int fd : fds)
        ::close(fd);
}

void TestIotcored::basicInformationComesFromItsFile()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    iotc::Reply reply;
    // Without the file the call succeeds but answers code 0.
    QVERIFY(binding.call(iotc::ProcBasicInfo, {}, reply));
    QCOMPARE(int(reply.code), 0);

    QFile f(IotcoredProcess::basicInfoPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written while the service runs, with no restart, so the next call must read the file afresh.
    f.write(R"({"target":"hub","basicInfo":{"schoolCode":"S1"}})");
    f.close();
    QVERIFY(binding.call(iotc::ProcBasicInfo, {}, reply));
    QCOMPARE(int(reply.code), 1);
    QCOMPARE(reply.out.at(0), std::string("hub"));
    // out[0] is the target and out[1] the basicInfo object as JSON text.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(reply.out.at(1))).object().value("schoolCode").toString(), QString("S1"));
}

void TestIotcored::wakesAnnouncedClientsWhenStarting()
{
    // Announced before any service runs; the service must wake it once at start.
    FakeClient live(uniqueName("live"));
    iotc::announceClient(sock(), live.name);
    // A client that was killed: its pid does not exist, its semaphore is left over.
    const std::string deadName = uniqueName("dead");
    // The pointer is only checked and not kept: the test wants a semaphore left behind for the
    // dead name.
    QVERIFY(iotc::NamedSemaphore::create(deadName, 0, 1000));
    iotc::announceClient(sock(), deadName);
    // The marker's file name is the semaphore name without its first character, inside the
    // socket's clients folder.
    const QString deadMarker = QString::fromStdString(iotc::clientsFolder(sock())) + "/"
                               + QString::fromStdString(iotc::semaphoreName(deadName).substr(1));
    {
        QFile f(deadMarker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The marker holds a pid that the comment above takes as not existing, then the name.
        f.write("999999999\n" + QByteArray::fromStdString(deadName) + "\n");
    }
    IotcoredProcess service;
    QVERIFY(service.start());
    // At start the service wakes only the live client, removes the dead one's marker and its
    // semaphore.
    QVERIFY(service.waitForLine("^woke 1$", 3000));
    QCOMPARE(live.wakeUps(), 1);
    QVERIFY(!QFile::exists(deadMarker));
    QVERIFY(!iotc::NamedSemaphore::open(deadName, 1000));

    // Withdrawing the live client leaves no announced client.
    iotc::withdrawClient(sock(), live.name);
    QCOMPARE(iotc::liveClients(sock()).size(), size_t(0));
}

void TestIotcored::forgetsClientsWhoseSemaphoreIsGone()
{
    IotcoredProcess service;
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    // No sweep interval is given and there is no wait between the reset and the fetch, so the
    // service must treat the missing semaphore as unknown by the time of the fetch.
    auto gone = std::make_unique<FakeClient>(uniqueName("gone"));
    const std::string name = gone->name;
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {name, "room"}));
    gone.reset();
    // The send still answers true, though the only subscriber's semaphore is gone.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", "x"}));
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));
}

// A client killed with SIGKILL leaves its semaphores, so it was never forgotten: 50 names of
// one dead process held every message sent to their channel for good (220 MB for 4 x 1 MB).
void TestIotcored::killedProcessIsForgotten()
{
    IotcoredProcess service({"--sweep-ms", "200"});
    QVERIFY(service.start());
    const qint64 nServicePid = service.process().processId();
    // Memory at start, compared at the end to show the dead process's queues were freed.
    const qint64 nStartKb = statusKb(nServicePid, "VmRSS:");
    QVERIFY(nStartKb > 0);

    const std::string prefix = uniqueName("killed");
    NamesProcess dead(prefix, 50, "room");
    // The helper must have all 50 of its names subscribed before any message is sent.
    QCOMPARE(dead.subscribed(), 50);
    const qint64 nDeadPid = dead.pid();
    iotc::Binding binding(sock());
    // 50 queues of 1 MB each: the process's 64 MiB fill during the second send, later ones
    // are dropped for it.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(1 << 20, 'a')}));
    // Answers are not checked: these sends are partly dropped for the helper's full process, as
    // the next wait confirms.
    for (int i = 1; i < 4; ++i)
        binding.callBool(iotc::ProcSendMessage, {"room", std::string(1 << 20, char('a' + i))});
    QVERIFY(service.waitForLine("^queue full .*: process ", 3000));
    // After SIGKILL all 50 semaphores still exist, so only the process's end can tell the service
    // they are gone.
    QVERIFY(dead.kill());
    for (int i = 0; i < 50; ++i)
        QVERIFY(iotc::NamedSemaphore::open(prefix + std::to_string(i), 1000));

    // The next sweep forgets all fifty, whatever their semaphores say, and removes those.
    QVERIFY(service.waitForLine("^clients 0 names, 0 bytes queued$", 10000));
    QCOMPARE(service.linesMatching(QStringLiteral("^forget .* \\(process %1 ended\\)$").arg(nDeadPid)).size(), 50);
    for (int i = 0; i < 50; ++i) {
        const std::string name = prefix + std::to_string(i);
        QVERIFY2(!iotc::NamedSemaphore::open(name, 1000), name.c_str());
        iotc::Reply reply;
        QVERIFY(binding.call(iotc::ProcFetch, {name}, reply));
        QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));
    }
    QCOMPARE(iotc::liveClients(sock()).size(), size_t(0));
#ifndef TW_SANITIZED   // the sanitizer's allocator keeps freed memory in quarantine
    const qint64 nEndKb = statusKb(nServicePid, "VmRSS:");
    // RSS may grow by less than 20 * 1024 kB = 20 MiB against four 1 MiB messages for 50 names.
    QVERIFY2(nEndKb - nStartKb < 20 * 1024, qPrintable(QStringLiteral("%1 kB at the start, %2 kB now").arg(nStartKb).arg(nEndKb)));
#endif

    // Another process still subscribes and receives.
    FakeClient other(uniqueName("after"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {other.name, "room"}));
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", "still here"}));
    QCOMPARE(other.wakeUps(), 1);
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {other.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchMessage));
    QCOMPARE(reply.out.at(1), std::string("still here"));
}

// A name whose process has ended, subscribed again by a live one before any sweep: the new
// process gets a record of its own, not the dead one's queue and channels.
void TestIotcored::nameOfAnEndedProcessIsTakenOver()
{
    // 600000 ms is ten minutes, so no sweep runs during the test and only the new subscribe can
    // separate the two owners.
    IotcoredProcess service({"--sweep-ms", "600000"});
    QVERIFY(service.start());
    const std::string prefix = uniqueName("taken");
    NamesProcess dead(prefix, 1, "old-room");
    QCOMPARE(dead.subscribed(), 1);
    iotc::Binding binding(sock());
    // Queued for the helper's name before it is killed; the new owner must never see it.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"old-room", "for the dead one"}));
    QVERIFY(dead.kill());

    // Same name as the helper's only name, prefix followed by 0.
    FakeClient again(prefix + "0");   // opens the semaphore the dead one left
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {again.name, "new-room"}));
    iotc::Reply reply;
    // A fresh record: no old message, no old channel, only "new-room".
    QVERIFY(binding.call(iotc::ProcFetch, {again.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"old-room", "nobody"}));
    QVERIFY(binding.call(iotc::ProcFetch, {again.name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchNothing));
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"new-room", "yours"}));
    QVERIFY(binding.call(iotc::ProcFetch, {again.name}, reply));
    QCOMPARE(reply.out.at(1), std::string("yours"));
}

// 100 live names of one process on the sticker channel made each 1 MB message cost 100 MB.
void TestIotcored::namesPerProcessAreBounded()
{
    // Three names per process, swept every 100 ms so an ended name frees its place quickly.
    IotcoredProcess service({"--names-per-process", "3", "--sweep-ms", "100"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    std::vector<std::unique_ptr<FakeClient>> own;
    for (int i = 0; i < 4; ++i)
        own.push_back(std::make_unique<FakeClient>(uniqueName("own") + "-" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        QVERIFY(binding.callBool(iotc::ProcSubscribe, {own[std::size_t(i)]->name, "room"}));
    QVERIFY(!binding.callBool(iotc::ProcSubscribe, {own[3]->name, "room"}));
    // The fourth name is refused and logged with this process's pid and the running refusal count.
    QVERIFY(service.waitForLine(QStringLiteral("^subscribe refused: process %1 holds 3 names \\(1 refused so far\\)$").arg(::getpid()), 3000));
    // A name already held takes further channels; the refused one is no client.
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {own[0]->name, "hall"}));
    iotc::Reply reply;
    QVERIFY(binding.call(iotc::ProcFetch, {own[3]->name}, reply));
    QCOMPARE(int(reply.code), int(iotc::FetchUnknownClient));
    // The bound is each process's own.
    NamesProcess other(uniqueName("other"), 3, "room");
    QCOMPARE(other.subscribed(), 3);
    NamesProcess greedy(uniqueName("greedy"), 5, "room");
    QCOMPARE(greedy.subscribed(), 3);
    // A name that ends makes room.
    own[1].reset();
    // Retried for up to 5 s until a sweep forgets own[1] and its place goes to own[3].
    QVERIFY(tw::testkit::waitFor([&] { return binding.callBool(iotc::ProcSubscribe, {own[3]->name, "room"}); }, 5000));
}

void TestIotcored::queueBytesPerProcessAreBounded()
{
    // One bound of 100 queued bytes for all names of a process; a and b both belong to this test
    // process.
    IotcoredProcess service({"--queue-bytes-per-process", "100"});
    QVERIFY(service.start());
    iotc::Binding binding(sock());
    FakeClient a(uniqueName("pa"));
    FakeClient b(uniqueName("pb"));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {a.name, "room"}));
    QVERIFY(binding.callBool(iotc::ProcSubscribe, {b.name, "room"}));
    // Each queue holds what it was given: 2 x 40 of the 100 bytes.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(40, 'x')}));
    QCOMPARE(a.wakeUps() + b.wakeUps(), 2);
    // 30 more each would pass the process's bound: dropped for both, counted, the sender told.
    QVERIFY(!binding.callBool(iotc::ProcSendMessage, {"room", std::string(30, 'y')}));
    QCOMPARE(a.wakeUps() + b.wakeUps(), 0);
    QVERIFY(service.waitForLine(QStringLiteral("^queue full .*: process %1 holds 80 bytes \\(2 dropped so far\\)$").arg(::getpid()), 3000));
    // Another process has a bound of its own.
    NamesProcess other(uniqueName("pother"), 1, "room");
    QCOMPARE(other.subscribed(), 1);
    // The helper's name is under its own process's bound and takes the 90 bytes, so the send is
    // true while a and b still get nothing.
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(90, 'z')}));
    QCOMPARE(a.wakeUps() + b.wakeUps(), 0);
    // Fetching makes room: 40 + 30 + 30 is exactly the bound.
    iotc::Reply reply;
    // a's queue has only the 40-byte message; after fetching it the process holds 40, and 40 + 30
    // + 30 = 100 fits exactly.
    QVERIFY(binding.call(iotc::ProcFetch, {a.name}, reply));
    QCOMPARE(int(reply.out.at(1).size()), 40);
    QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(30, 'w')}));
    QCOMPARE(a.wakeUps() + b.wakeUps(), 2);
}

// The journal holds the start of every message; in /tmp it was readable by every local user.
void TestIotcored::journalIsTheOwnersOnly()
{
    const QString journal = IotcoredProcess::journalPath();
    for (int i = 1; i <= 6; ++i)
        QFile::remove(journal + "." + QString::number(i));
    QFile::remove(journal);
    // umask 022 would let new files be 0644; the service must still create them 0600.
    const mode_t old = ::umask(022);
    IotcoredProcess service({"--journal-bytes", "3000"});
    const bool bStarted = service.start();
    ::umask(old);
    QVERIFY(bStarted);
    iotc::Binding binding(sock());
    // 10 sends of 1000-byte data against a 3000-byte bound roll the journal at least three times,
    // so .1 to .3 exist to check.
    for (int i = 0; i < 10; ++i)
        QVERIFY(binding.callBool(iotc::ProcSendMessage, {"room", std::string(1000, 'd')}));
    for (int i = 0; i <= 3; ++i) {
        const QString file = i == 0 ? journal : journal + "." + QString::number(i);
        QCOMPARE(fileMode(file), 0600);
    }
    service.stop();
    // One an older run left readable is made the owner's only.
    QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(fileMode(journal), 0644);
    IotcoredProcess again;
    QVERIFY(again.start());
    QCOMPARE(fileMode(journal), 0600);
}

void TestIotcored::secondServiceOnTheSameSocketRefuses()
{
    IotcoredProcess first;
    QVERIFY(first.start());
    QProcess second;
    // Started with no arguments and no change to its environment; it must end within 5 s with exit
    // code 2 and leave the first one answering.
    second.start(QStringLiteral(TW_BIN_DIR "/iotcored"), QStringList());
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitCode(), 2);
    QVERIFY(iotc::Binding(sock()).callBool(iotc::ProcIsConnected, {}));
}

void TestIotcored::callWithoutServiceFails()
{
    iotc::Binding binding(sock());
    iotc::Reply reply;
    // The call fails and leaves reply.code at 0; an empty socket path also gives false.
    QVERIFY(!binding.call(iotc::ProcFetch, {"Global\\x"}, reply));
    QCOMPARE(int(reply.code), 0);
    QVERIFY(!binding.callBool(iotc::ProcIsConnected, {}));
    QVERIFY(!iotc::Binding("").callBool(iotc::ProcIsConnected, {}));
}

void TestIotcored::commandLineMistakesAreNamed_data()
{
    QTest::addColumn<QStringList>("args");
    // Value of the socket setting in the environment for the service; when empty, the environment
    // is inherited unchanged.
    QTest::addColumn<QString>("socketSetting"); // TARNWELL_IOTCORE_SOCKET, empty: the test's own
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    // A folder next to the test's socket that does not exist; the test also checks that the
    // service never creates it.
    const QString missing = QFileInfo(IotcoredProcess::socketPath()).absolutePath() + "/no-such-folder";
    QTest::newRow("--socket in a missing folder")
        << QStringList{"--socket", missing + "/iot.sock"} << QString() << 2
        << "the socket folder " + missing + " does not exist";
    QTest::newRow("setting in a missing folder")
        << QStringList() << missing + "/iot.sock" << 2 << "the socket folder " + missing + " does not exist";
    QTest::newRow("unknown option") << QStringList{"--sokket", "x"} << QString() << 1 << "Unknown option 'sokket'";
    // --version exits with code 0 and prints the name with the project's version.
    QTest::newRow("--version") << QStringList{"--version"} << QString() << 0 << "iotcored " TW_PROJECT_VERSION;
}

void TestIotcored::commandLineMistakesAreNamed()
{
    QFETCH(QStringList, args);
    QFETCH(QString, socketSetting);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    QProcess p;
    // The setting is added only when the row gives one; otherwise the service inherits the test's
    // own environment.
    if (!socketSetting.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARNWELL_IOTCORE_SOCKET", socketSetting);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(TW_BIN_DIR "/iotcored"), args);
    QVERIFY(p.waitForFinished(10000));
    // Output and error text together, since the message may come on either stream.
    const QString printed = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(QString::number(p.exitCode()) + ": " + printed));
    QVERIFY2(printed.contains(said), qPrintable(printed));
    // Neither a --socket option nor the setting in the environment may make the service create the
    // missing folder.
    QVERIFY(!QFileInfo::exists(QFileInfo(IotcoredProcess::socketPath()).absolutePath() + "/no-such-folder"));
}

QTEST_GUILESS_MAIN(TestIotcored)
#include "tst_iotcored.moc"
