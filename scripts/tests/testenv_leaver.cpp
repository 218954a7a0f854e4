// A test program that leaves a process behind and then ends, for the test of scripts/lib/testenv.
//   testenv_leaver <end> <leave>
//     end:   pass (exit 0), fail (exit 3), abort, killed (SIGKILL)
//     leave: nothing; child (a child holding this program's output); session (a child in a
//            session of its own that ignores SIGTERM); daemon (a grandchild in a session of its
//            own whose parent has ended)
//   It prints "left <pid>" once what it leaves runs, then ends as asked.
//   testenv_leaver hold <term|ignore-term> <fd>: the process left behind; it writes its pid to
//   <fd> once it is ready and ends by itself after an hour at most.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int hold(const char *term, const char *fdText)
{
    if (std::strcmp(term, "ignore-term") == 0)
        ::signal(SIGTERM, SIG_IGN);
    const int fd = std::atoi(fdText);
    const pid_t self = ::getpid();
    if (::write(fd, &self, sizeof self) != ssize_t(sizeof self))
        return 1;
    ::close(fd);
    for (int i = 0; i < 3600; ++i)
        ::sleep(1);
    return 0;
}

// Starts what `leave` asks for and returns the pid of the process left running, 0 for none.
pid_t leaveBehind(const std::string &leave)
{
    if (leave == "nothing")
        return 0;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return -1;
    // Everything the child needs is made before fork.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = '\0';
    char holdArg[] = "hold";
    char term[] = "term";
    char ignoreTerm[] = "ignore-term";
    char fdArg[16];
    std::snprintf(fdArg, sizeof fdArg, "%d", ready[1]);
    char *const argv[] = {self, holdArg, leave == "session" ? ignoreTerm : term, fdArg, nullptr};
    const bool ownSession = leave == "session" || leave == "daemon";
    const bool orphan = leave == "daemon";

    const pid_t child = ::fork();
    if (child == 0) {
        if (ownSession)
            ::setsid();
        if (orphan && ::fork() != 0)
            ::_exit(0);
        ::fcntl(ready[1], F_SETFD, 0);
        ::execv(self, argv);
        ::_exit(127);
    }
    ::close(ready[1]);
    if (child < 0)
        return -1;
    if (orphan)
        ::waitpid(child, nullptr, 0);
    pid_t left = -1;
    ssize_t got;
    do
        got = ::read(ready[0], &left, sizeof left);
    while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    return got == ssize_t(sizeof left) ? left : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: testenv_leaver pass|fail|abort|killed nothing|child|session|daemon\n");
        return 2;
    }
    const std::string end = argv[1];
    const pid_t left = leaveBehind(argv[2]);
    if (left < 0) {
        std::fprintf(stderr, "testenv_leaver: could not start what it leaves behind\n");
        return 2;
    }
    if (left > 0) {
        std::printf("left %d\n", int(left));
        std::fflush(stdout);
    }
    if (end == "abort")
        std::abort();
    if (end == "killed")
        ::raise(SIGKILL);
    return end == "pass" ? 0 : 3;
}
