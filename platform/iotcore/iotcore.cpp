#include "tw/iotcore.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <uuid/uuid.h>

namespace tw::iotcore {

namespace {

// Writes the low byte first: 0x01020304 becomes the bytes 04 03 02 01.
void putU32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Each byte is cast to unsigned char first, so a byte of 0x80 or more does not sign-extend into
// the higher bits. The caller must make sure four bytes are readable.
std::uint32_t getU32(const char *p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// Uses the monotonic clock, so deadlines are not moved by changes to the wall clock.
std::int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until fd is ready for events or the deadline passes.
bool waitFd(int fd, short events, std::int64_t deadline)
{
    // The time left is recomputed every round, so retries after EINTR or a zero return never run
    // past the deadline. Any returned event, a hang-up included, counts as ready, and the send or
    // recv that follows then reports the error.
    for (;;) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const std::string &bytes, std::int64_t deadline)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process. MSG_DONTWAIT leaves all waiting to poll and its deadline. A return of 0 falls
        // through to the final branch and fails.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFd(fd, POLLOUT, deadline))
                return false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The file name is the semaphore name without its leading slash: a client named "a\b" gets
// "<socket>.clients/a_b".
std::string markerPath(const std::string &socket, const std::string &clientName)
{
    return clientsFolder(socket) + "/" + semaphoreName(clientName).substr(1);
}

// Names this process created and markers it left, removed at a normal exit even when their
// owners were never destroyed (modules live until the process ends): named semaphores outlive
// their processes otherwise.
struct ExitCleanup
{
    // Guards both sets: registrations and the exit run may come from different threads.
    std::mutex mutex;
    std::set<std::string> semaphores;                          // POSIX names
    std::set<std::pair<std::string, std::string>> markers;   // (socket, client name)

    static ExitCleanup &instance()
    {
        // Never destroyed: clients may end after static destructors have run.
        static ExitCleanup *p = [] {
            auto *q = new ExitCleanup;
            // Registered once, inside the static initialiser, so the handler runs at most once per
            // process.
            std::atexit([] { ExitCleanup::instance().run(); });
            return q;
        }();
        return *p;
    }
    // sem_unlink removes only the name; processes that already have the semaphore open keep using
    // it. The sets are cleared afterwards, so a second run does nothing.
    void run()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string &name : semaphores)
            ::sem_unlink(name.c_str());
        for (const auto &m : markers)
            ::unlink(markerPath(m.first, m.second).c_str());
        semaphores.clear();
        markers.clear();
    }
};

} // namespace

std::string socketPath()
{
    // An empty variable is treated like an unset one.
    if (const char *p = std::getenv("TARNWELL_IOTCORE_SOCKET"); p && *p)
        return p;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = (runtime && *runtime) ? runtime : "/tmp";
    return folder + "/" + Endpoint;
}

std::string clientsFolder(const std::string &socket)
{
    return socket + ".clients";
}

// Example: head 7 with one item "ab" gives the payload 07 01 00 02 00 00 00 61 62, which is 9
// bytes, so the frame starts with 09 00 00 00.
std::string encodeFrame(std::uint8_t head, const std::vector<std::string> &items)
{
    std::string payload;
    payload.push_back(static_cast<char>(head));
    const std::uint16_t count = static_cast<std::uint16_t>(items.size());
    payload.push_back(static_cast<char>(count & 0xff));
    payload.push_back(static_cast<char>(count >> 8));
    for (const std::string &s : items) {
        putU32(payload, static_cast<std::uint32_t>(s.size()));
        payload += s;
    }
    std::string frame;
    frame.reserve(payload.size() + 4);
    putU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame += payload;
    return frame;
}

DecodeResult decodeFrame(const char *data, std::size_t size, std::size_t &consumed,
                         std::uint8_t &head, std::vector<std::string> &items)
{
    // At least the length prefix is needed. A length below 3 cannot hold the head and count, and
    // one above MaxFrameSize is refused before its body is awaited. Once size is 4 or more, size -
    // 4 cannot underflow.
    if (size < 4)
        return DecodeResult::NeedMore;
    const std::uint32_t length = getU32(data);
    if (length < 3 || length > MaxFrameSize)
        return DecodeResult::Malformed;
    if (size - 4 < length)
        return DecodeResult::NeedMore;
    const char *p = data + 4;
    const char *end = p + length;
    head = static_cast<std::uint8_t>(p[0]);
    const std::uint16_t count = static_cast<std::uint16_t>(static_cast<unsigned char>(p[1]) |
                                                          (static_cast<unsigned char>(p[2]) << 8));
    p += 3;
    items.clear();
    // Each item is checked against the frame's end, so a count that claims more items than are
    // present is Malformed, and so are trailing bytes. Items may be partly filled on failure, and
    // consumed is set only on Complete.
    for (std::uint16_t i = 0; i < count; ++i) {
        if (end - p < 4)
            return DecodeResult::Malformed;
        const std::uint32_t n = getU32(p);
        p += 4;
        // Widening to 64 bits compares the signed distance with the unsigned length without mixing
        // signedness.
        if (static_cast<std::uint64_t>(end - p) < n)
            return DecodeResult::Malformed;
        items.emplace_back(p, n);
        p += n;
    }
    if (p != end)
        return DecodeResult::Malformed;
    consumed = 4 + length;
    return DecodeResult::Complete;
}

Binding::Binding(std::string socket) : m_strSocket(std::move(socket)) {}

bool Binding::call(std::uint8_t procedure, const std::vector<std::string> &args, Reply &reply,
                   int timeoutMs) const
{
    // Resetting first means every failed call leaves an empty reply. The path must fit into
    // sun_path together with its terminator, which the memcpy copies.
    reply = Reply();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (m_strSocket.empty() || m_strSocket.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, m_strSocket.c_str(), m_strSocket.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Closes the socket on every return path.
    struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
        return false;

    // The deadline starts after connect, so timeoutMs bounds only sending the request and waiting
    // for the reply.
    const std::int64_t deadline = nowMs() + timeoutMs;
    if (!sendAll(fd, encodeFrame(procedure, args), deadline))
        return false;

    // Decoding is tried before each read; an empty buffer gives NeedMore. If the peer closes
    // before a whole frame arrives, the call fails, and any bytes after the frame are ignored.
    std::string buffer;
    char chunk[65536];
    for (;;) {
        std::size_t consumed = 0;
        std::uint8_t code = 0;
        std::vector<std::string> items;
        const DecodeResult r = decodeFrame(buffer.data(), buffer.size(), consumed, code, items);
        if (r == DecodeResult::Complete) {
            reply.code = code;
            reply.out = std::move(items);
            return true;
        }
        if (r == DecodeResult::Malformed)
            return false;
        if (!waitFd(fd, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0)
            buffer.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0)
            return false;
        else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
}

// Any nonzero result code counts as true.
bool Binding::callBool(std::uint8_t procedure, const std::vector<std::string> &args) const
{
    Reply reply;
    return call(procedure, args, reply) && reply.code != 0;
}

std::array<unsigned char, 16> sequentialUuid()
{
    uuid_t u;
    uuid_generate_time(u);
    std::array<unsigned char, 16> g{};
    // libuuid keeps the fields big-endian; a GUID in memory has them little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // Reverses bytes 0–3, 4–5 and 6–7 and copies 8–15 as they are: u[0..3] = AA BB CC DD becomes
    // g[0..3] = DD CC BB AA.
    for (int i = 0; i < 16; ++i)
        g[i] = u[order[i]];
    return g;
}

// Counts from an unspecified start, so only differences between two readings mean anything.
std::uint64_t performanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

// Example: "a\b\c" gives "/a_b_c". Other slashes are kept, and create and open then reject the
// name.
std::string semaphoreName(const std::string &name)
{
    std::string out = "/";
    for (char c : name)
        out.push_back(c == '\\' ? '_' : c);
    return out;
}

NamedSemaphore::NamedSemaphore(void *handle, std::string name, unsigned maximumCount)
    : m_pHandle(handle), m_strName(std::move(name)), m_nMaximum(maximumCount)
{
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::create(const std::string &name, unsigned initialCount,
                                                       unsigned maximumCount)
{
    const std::string posix = semaphoreName(name);
    // A size below 2 means an empty name, and a slash after the first position is refused. Without
    // O_EXCL an existing semaphore is opened and initialCount is ignored.
    if (posix.size() < 2 || posix.find('/', 1) != std::string::npos)
        return nullptr;
    sem_t *s = ::sem_open(posix.c_str(), O_CREAT | O_CLOEXEC, 0600, initialCount);
    if (s == SEM_FAILED)
        return nullptr;
    {
        // Recorded so the name is unlinked at exit even if this object is never destroyed.
        ExitCleanup &cleanup = ExitCleanup::instance();
        std::lock_guard<std::mutex> lock(cleanup.mutex);
        cleanup.semaphores.insert(posix);
    }
    return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(s, posix, maximumCount));
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::open(const std::string &name, unsigned maximumCount)
{
    const std::string posix = semaphoreName(name);
    // Besides the checks create makes, the length is capped at 250. There is no O_CREAT, so a
    // missing semaphore gives null. Opened ones are not recorded for exit cleanup.
    if (posix.size() < 2 || posix.size() > 250 || posix.find('/', 1) != std::string::npos)
        return nullptr;
    sem_t *s = ::sem_open(posix.c_str(), O_CLOEXEC);
    if (s == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(s, posix, maximumCount));
}

// Closes only this handle; the name stays until unlinkName or the exit cleanup removes it.
NamedSemaphore::~NamedSemaphore()
{
    ::sem_close(static_cast<sem_t *>(m_pHandle));
}

bool NamedSemaphore::wait(int timeoutMs)
{
    // Builds an absolute monotonic deadline and carries the nanoseconds over. With timeoutMs 1500
    // and now at 0.7 s past a second, nsec becomes 1.2e9, which normalises to seconds + 2 and
    // 0.2e9. Because the deadline is absolute, retries after EINTR keep it.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (::sem_clockwait(static_cast<sem_t *>(m_pHandle), CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The count is read before each post, so it never rises past the maximum. With a maximum of 3, a
// value of 2 and n = 3, one post succeeds and the result is true.
bool NamedSemaphore::release(unsigned n)
{
    bool any = false;
    for (unsigned i = 0; i < n; ++i) {
        int value = 0;
        if (::sem_getvalue(static_cast<sem_t *>(m_pHandle), &value) == 0 && value >= 0 &&
            static_cast<unsigned>(value) >= m_nMaximum)
            break;
        if (::sem_post(static_cast<sem_t *>(m_pHandle)) != 0)
            break;
        any = true;
    }
    return any;
}

// Also drops the name from the exit cleanup, so the cleanup no longer touches it.
void NamedSemaphore::unlinkName()
{
    ::sem_unlink(m_strName.c_str());
    ExitCleanup &cleanup = ExitCleanup::instance();
    std::lock_guard<std::mutex> lock(cleanup.mutex);
    cleanup.semaphores.erase(m_strName);
}

// An existing folder makes mkdir fail harmlessly. The marker is rewritten with the pid line and
// then the name line, the format liveClients reads, and is recorded for removal at exit.
void announceClient(const std::string &socket, const std::string &clientName)
{
    const std::string folder = clientsFolder(socket);
    ::mkdir(folder.c_str(), 0700);
    std::ofstream out(markerPath(socket, clientName), std::ios::trunc);
    out << ::getpid() << '\n' << clientName << '\n';
    ExitCleanup &cleanup = ExitCleanup::instance();
    std::lock_guard<std::mutex> lock(cleanup.mutex);
    cleanup.markers.emplace(socket, clientName);
}

void withdrawClient(const std::string &socket, const std::string &clientName)
{
    ::unlink(markerPath(socket, clientName).c_str());
    ExitCleanup &cleanup = ExitCleanup::instance();
    std::lock_guard<std::mutex> lock(cleanup.mutex);
    cleanup.markers.erase({socket, clientName});
}

// A missing folder gives an empty list. Names starting with '.' are skipped, "." and ".." among
// them.
std::vector<std::string> liveClients(const std::string &socket)
{
    std::vector<std::string> names;
    const std::string folder = clientsFolder(socket);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string path = folder + "/" + e->d_name;
        std::ifstream in(path);
        long pid = 0;
        std::string name;
        in >> pid;
        // Skips the newline after the pid, so getline reads the name line.
        in.ignore(1);
        std::getline(in, name);
        // kill with signal 0 sends nothing. EPERM means the process exists under another user, so
        // it counts as alive. An unreadable marker leaves the pid at 0 and is treated as dead.
        const bool alive = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (alive && !name.empty()) {
            names.push_back(name);
        } else {
            // The client died without closing: its semaphore name is left over too.
            if (!name.empty())
                ::sem_unlink(semaphoreName(name).c_str());
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
    // Only names whose process is alive are returned, in directory order.
    return names;
}

} // namespace tw::iotcore
