// tw-subreaper [--test] <program> [args...]
// Runs the program as a child subreaper: whatever it starts stays below this process even when
// the parent in between ends (a launcher, a daemon's double fork). Once the program has ended,
// however it ended, every process still running below is named and ended, and the exit status
// is 1 when there was one (else the program's own).
// scripts/test runs ctest through it; with --test, scripts/lib/testenv runs each test program
// through it, so a test that dies cannot leave its programs holding the test's output, which
// ctest would wait on until the test's time limit.
#include <tw/process.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t g_child = 0;

// The run's own end is asked for: the program ends first, its leftovers after it.
void forward(int sig)
{
    if (g_child > 0)
        ::kill(g_child, sig);
}

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// "pid program-file [test]: command line" — the program file as the kernel has it, so one run
// from a deleted folder says so.
std::string describe(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    char exe[4096];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), exe, sizeof exe - 1);
    std::string text = std::to_string(pid) + " " + (n > 0 ? std::string(exe, size_t(n)) : "?");
    std::string test;
    const std::string env = readFile(dir + "/environ");
    for (size_t at = 0; at < env.size();) {
        const size_t end = std::min(env.find('\0', at), env.size());
        if (env.compare(at, 13, "TW_TEST_NAME=") == 0)
            test = env.substr(at + 13, end - at - 13);
        at = end + 1;
    }
    if (!test.empty())
        text += " (test " + test + ")";
    std::string cmd = readFile(dir + "/cmdline");
    while (!cmd.empty() && cmd.back() == '\0')
        cmd.pop_back();
    std::replace(cmd.begin(), cmd.end(), '\0', ' ');
    if (cmd.size() > 300)
        cmd = cmd.substr(0, 300) + "...";
    return text + ": " + cmd;
}

std::vector<pid_t> runningBelow()
{
    std::vector<pid_t> out;
    for (pid_t pid : tw::process::descendants(::getpid()))
        if (tw::process::isAlive(pid))
            out.push_back(pid);
    return out;
}

void reapAll()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

bool waitNoneBelow(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        reapAll();
        if (runningBelow().empty())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool oneTest = argc > 1 && std::strcmp(argv[1], "--test") == 0;
    if (oneTest) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: tw-subreaper [--test] <program> [args...]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        std::perror("tw-subreaper: prctl(PR_SET_CHILD_SUBREAPER)");
        return 2;
    }
    tw::process::SpawnRequest request;
    request.program = argv[1];
    request.args.assign(argv + 1, argv + argc);
    std::string error;
    const pid_t child = tw::process::spawn(request, &error);
    if (child < 0) {
        std::fprintf(stderr, "tw-subreaper: cannot start %s: %s\n", argv[1], error.c_str());
        return 127;
    }
    g_child = child;
    // Ctrl-C reaches the whole process group; this one stays to clear up after it.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGQUIT, SIG_IGN);
    struct sigaction sa = {};
    sa.sa_handler = forward;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);

    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            std::perror("tw-subreaper: waitpid");
            return 2;
        }
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    reapAll();
    std::vector<pid_t> left = runningBelow();
    if (left.empty())
        return code;
    // One caught between fork and exec shows its parent's program: a moment lets it become itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reapAll();
    left = runningBelow();
    if (left.empty())
        return code;
    std::fprintf(stderr, "\nerror: %zu process(es) started by this %s still ran at its end; ending them:\n",
                 left.size(), oneTest ? "test" : "run");
    for (pid_t pid : left)
        std::fprintf(stderr, "  %s\n", describe(pid).c_str());
    std::fflush(stderr);
    // Whatever a leftover starts while it ends is ended too.
    for (int round = 0; round < 3 && !left.empty(); ++round) {
        for (pid_t pid : left) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);
        }
        if (waitNoneBelow(std::chrono::seconds(5)))
            break;
        for (pid_t pid : runningBelow())
            ::kill(pid, SIGKILL);
        waitNoneBelow(std::chrono::seconds(5));
        left = runningBelow();
    }
    if (!runningBelow().empty())
        std::fprintf(stderr, "error: some of them could not be ended\n");
    return code != 0 ? code : 1;
}
