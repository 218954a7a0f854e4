/*
 * Starts programs with posix_spawn and reads the Linux process table. spawn() builds argv and envp
 * from its own string copies and sets signal and session attributes; startDetached adds a new
 * session and a reaper thread, and startAndSettle adds settle(), which polls waitpid until a
 * deadline. The lookups read <root>/<pid>/exe and status through readLink and statusField, with a
 * root that setProcRoot can redirect; isAlive and executablePath always read /proc itself.
 * splitCommandLine stands apart, a pure string parser.
 */
#include "tw/process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX does not require any header to declare environ, so it is declared here.
extern char **environ;

namespace tw::process {

namespace {

// Empty means /proc; see procRoot().
std::string g_procRoot;

// The size check comes first so that entry[name.size()] is in range. Requiring '=' right after the
// name means "A" does not match "AB=1".
bool nameIs(const std::string &entry, const std::string &name)
{
    return entry.size() > name.size() && entry[name.size()] == '='
           && entry.compare(0, name.size(), name) == 0;
}

// Lowers ASCII letters only, so other bytes, UTF-8 included, must match exactly.
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// An empty string is not all digits, and neither is "-5" or " 5", so such values are rejected.
bool allDigits(const char *s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// readlink does not add a terminating NUL, so the buffer is cut to the returned length. Targets
// longer than 4096 bytes come back cut off, and an error gives "".
std::string readLink(const std::string &path)
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0)
        return {};
    buf.resize(size_t(n));
    return buf;
}

// The value of a "Key:\tvalue" line of a /proc status file.
std::string statusField(const std::string &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The key must be followed directly by ':', so "Name" does not match "NameX:". The first
        // matching line wins, and a missing file gives "".
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0
            && line[key.size()] == ':') {
            size_t b = key.size() + 1;
            while (b < line.size() && (line[b] == ' ' || line[b] == '\t'))
                ++b;
            return line.substr(b);
        }
    }
    return {};
}

// An ended process that its parent has not reaped yet (zombie, or dead) runs no more.
bool hasEnded(pid_t pid)
{
    const std::string state = statusField(procRoot() + "/" + std::to_string(pid) + "/status", "State");
    // An unreadable status gives "", which counts as not ended.
    return !state.empty() && (state[0] == 'Z' || state[0] == 'X');
}

} // namespace

Environment currentEnvironment()
{
    Environment env;
    // Tolerates a null environ.
    for (char **e = environ; e && *e; ++e)
        env.emplace_back(*e);
    return env;
}

bool envValue(const Environment &env, const std::string &name, std::string &value)
{
    for (const std::string &e : env) {
        if (nameIs(e, name)) {
            // The value is everything after the first '=', so it may itself contain '='.
            value = e.substr(name.size() + 1);
            return true;
        }
    }
    return false;
}

void setEnvValue(Environment &env, const std::string &name, const std::string &value)
{
    for (std::string &e : env) {
        if (nameIs(e, name)) {
            // Only the first entry with that name is replaced, which is also the one envValue
            // reads.
            e = name + "=" + value;
            return;
        }
    }
    env.push_back(name + "=" + value);
}

std::string prependPath(const std::string &folder, const std::string &path)
{
    if (folder.empty())
        return path;
    if (path.empty())
        return folder;
    return folder + ":" + path;
}

pid_t spawn(const SpawnRequest &request, std::string *error)
{
    if (request.program.empty()) {
        if (error)
            *error = "no program";
        return -1;
    }
    // Copies are needed because argv takes non-const char*; they must outlive the posix_spawn
    // call.
    std::vector<std::string> args = request.args;
    if (args.empty())
        args.push_back(request.program);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<char *> envp;
    // envCopy owns the strings envp points into; without request.env the child gets the caller's
    // environ.
    Environment envCopy;
    char **envArray = environ;
    if (request.env) {
        envCopy = *request.env;
        for (std::string &e : envCopy)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        envArray = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());
    // Like a start without handle inheritance: only the three standard streams go along.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The empty mask unblocks every signal in the child, whatever the calling thread had blocked.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2 })
        sigaddset(&defaults, sig);
    // Exec resets caught signals but keeps ignored ones. Forcing the listed signals to default
    // stops an ignored SIGPIPE or SIGTERM from passing to the child.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(),
                                 envArray);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        if (error)
            *error = std::strerror(rc);
        return -1;
    }
    return pid;
}

pid_t startDetached(SpawnRequest request, std::string *error)
{
    // posix_spawn, not a fork of a many-threaded caller: between a fork and its exec the child
    // may only do what is safe there, which allocating or a runtime that locks is not.
    request.newSession = true;
    const pid_t pid = spawn(request, error);
    if (pid <= 0)
        return -1;
    // The thread blocks in waitpid until the child ends and retries on EINTR. Each detached child
    // holds one thread for its whole life.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

int settleMs()
{
    const char *v = std::getenv("TARNWELL_SETTLE_MS");
    if (!v || !allDigits(v))
        return 1000;
    // Only digits reach strtol; overflow gives LONG_MAX, which the clamp turns into 60000. So
    // "90000" gives 60000, "0" means no wait, and "abc" gives 1000.
    const long ms = std::strtol(v, nullptr, 10);
    return int(std::min(ms, 60000L));
}

bool settle(pid_t child, int ms)
{
    if (child <= 0)
        return false;
    if (ms < 0)
        ms = settleMs();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. Returning the child's pid means it ended and has
        // now been reaped.
        const pid_t r = ::waitpid(child, &status, WNOHANG);
        if (r == child)
            return false;
        // EINTR just polls again. Any other error falls back to the process table, and a live
        // process keeps being polled until the deadline.
        if (r < 0 && errno != EINTR) {
            // Not our child (or already reaped elsewhere): fall back to the process table.
            if (!isAlive(child))
                return false;
        }
        // Even with ms 0, one waitpid runs before this check; after that, polls every 5 ms.
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

StartResult startAndSettle(const SpawnRequest &request, std::string *error)
{
    const pid_t pid = spawn(request, error);
    if (pid < 0)
        return StartResult::Failed;
    return settle(pid) ? StartResult::Running : StartResult::Ended;
}

bool isAlive(pid_t pid)
{
    if (pid <= 0)
        return false;
    // kill with signal 0 only tests existence; EPERM means the process exists but belongs to
    // someone else. A zombie still passes, hence the State check, and an unreadable status counts
    // as alive.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    const std::string state = statusField("/proc/" + std::to_string(pid) + "/status", "State");
    return state.empty() || (state[0] != 'Z' && state[0] != 'X');
}

void setProcRoot(const std::string &root)
{
    g_procRoot = root;
}

std::string procRoot()
{
    return g_procRoot.empty() ? std::string("/proc") : g_procRoot;
}

std::vector<pid_t> processes()
{
    std::vector<pid_t> pids;
    DIR *d = ::opendir(procRoot().c_str());
    if (!d)
        return pids;
    while (dirent *e = ::readdir(d)) {
        // Skips non-numeric entries such as "self".
        if (!allDigits(e->d_name))
            continue;
        const pid_t pid = pid_t(std::strtol(e->d_name, nullptr, 10));
        if (pid > 0)
            pids.push_back(pid);
    }
    ::closedir(d);
    // readdir gives no defined order.
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string programFile(pid_t pid)
{
    std::string exe = readLink(procRoot() + "/" + std::to_string(pid) + "/exe");
    static const std::string deleted = " (deleted)";
    // A path that is only " (deleted)" is left as is.
    if (exe.size() > deleted.size()
        && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe;
}

std::string processName(pid_t pid)
{
    std::string exe = programFile(pid);
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos)
        exe = exe.substr(slash + 1);
    if (!exe.empty())
        return exe;
    // Fallback for a process whose exe cannot be read. The kernel cuts this Name to 15 characters,
    // so longer names match only through exe.
    return statusField(procRoot() + "/" + std::to_string(pid) + "/status", "Name");
}

std::vector<pid_t> findByName(const std::string &name)
{
    std::vector<pid_t> found;
    // Unreadable processes give an empty name, so an empty `name` would otherwise match all of
    // them.
    if (name.empty())
        return found;
    const std::string wanted = lower(name);
    for (pid_t pid : processes())
        if (lower(processName(pid)) == wanted && !hasEnded(pid))
            found.push_back(pid);
    return found;
}

pid_t parentPid(pid_t pid)
{
    const std::string text = statusField(procRoot() + "/" + std::to_string(pid) + "/status", "PPid");
    return text.empty() ? 0 : pid_t(std::strtol(text.c_str(), nullptr, 10));
}

bool hasCapability(int capability)
{
    // CapEff is a 64-bit mask; shifting by 64 or more would be undefined.
    if (capability < 0 || capability > 63)
        return false;
    const std::string text = statusField(procRoot() + "/self/status", "CapEff");
    if (text.empty())
        return false;
    char *end = nullptr;
    const unsigned long long caps = std::strtoull(text.c_str(), &end, 16);
    // The hex must fill the whole value up to trailing blanks. For example, CapEff
    // 0000000000003000 with capability 12 gives 0x3000 >> 12 = 3, so bit 0 is set and the result
    // is true.
    const bool whole = end != text.c_str() && text.find_first_not_of(" \t\r", size_t(end - text.c_str())) == std::string::npos;
    return whole && (caps >> capability) & 1u;
}

std::vector<pid_t> descendants(pid_t pid)
{
    // One pass over the table for every parent link, then a walk from `pid` down.
    std::vector<std::pair<pid_t, pid_t>> links; // (parent, child)
    for (pid_t child : processes())
        links.emplace_back(parentPid(child), child);
    // Sorting by parent puts each parent's children in one contiguous range, and (parent, 0) sorts
    // below every real child, so lower_bound finds the range's start.
    std::sort(links.begin(), links.end());
    std::vector<pid_t> out;
    std::vector<pid_t> queue{pid};
    // The queue grows while being read, giving a breadth-first walk, so parents come before
    // children. Indexing is used because push_back invalidates iterators. Example: 10 with
    // children 11 and 12, and 13 under 11, gives 11, 12, 13.
    for (size_t i = 0; i < queue.size(); ++i) {
        auto it = std::lower_bound(links.begin(), links.end(), std::make_pair(queue[i], pid_t(0)));
        for (; it != links.end() && it->first == queue[i]; ++it) {
            // A broken table (a loop of parent links) must not make the walk endless.
            if (it->second == pid || std::find(out.begin(), out.end(), it->second) != out.end())
                continue;
            out.push_back(it->second);
            queue.push_back(it->second);
        }
    }
    return out;
}

std::vector<std::string> splitCommandLine(const std::string &s)
{
    std::vector<std::string> out;
    const size_t n = s.size();
    if (n == 0)
        return out;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };

    // The program name: no escapes, quotes only group.
    size_t i = 0;
    std::string first;
    // Backslashes are literal here, and an unclosed quote takes the rest of the line as the name.
    if (s[0] == '"') {
        for (i = 1; i < n && s[i] != '"'; ++i)
            first += s[i];
        if (i < n)
            ++i;
    } else {
        for (; i < n && !blank(s[i]); ++i)
            first += s[i];
    }
    out.push_back(first);

    for (;;) {
        while (i < n && blank(s[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        int quotes = 0; // 1 while inside a quoted part
        while (i < n) {
            const char c = s[i];
            if (blank(c) && quotes == 0)
                break;
            // A run of b backslashes before a quote gives b/2 backslashes; an odd run also yields
            // a literal quote. Example: three backslashes then a quote give one backslash and a
            // quote. Backslashes not before a quote stay as they are.
            if (c == '\\') {
                size_t b = 0;
                while (i < n && s[i] == '\\') {
                    ++b;
                    ++i;
                }
                if (i < n && s[i] == '"') {
                    arg.append(b / 2, '\\');
                    if (b % 2) {
                        arg += '"';
                        ++i;
                    }
                    // An even run leaves the quote to the case below.
                } else {
                    arg.append(b, '\\');
                }
                continue;
            }
            // `"a""b"` gives a"b: the first quote opens a quoted part, and the doubled quote
            // counts to 3, which adds a literal quote and ends the part. Then b is added, and the
            // last quote opens a part that runs to the end.
            if (c == '"') {
                ++quotes;
                ++i;
                // Inside quotes, a doubled quote is a literal one and ends the quoted part.
                while (i < n && s[i] == '"') {
                    if (++quotes == 3) {
                        arg += '"';
                        quotes = 0;
                    }
                    ++i;
                }
                if (quotes == 2)
                    quotes = 0;
                continue;
            }
            arg += c;
            ++i;
        }
        // A lone "" gives an empty argument. An unclosed quote runs to the end of the string,
        // blanks included.
        out.push_back(arg);
    }
    return out;
}

std::string executablePath()
{
    // Reads /proc directly, whatever setProcRoot has set.
    return readLink("/proc/self/exe");
}

} // namespace tw::process
