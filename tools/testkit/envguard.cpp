// Preloaded into a program under test: every change of the process environment is checked, and
// one made while a second thread runs aborts the program with a line on standard error. Such a
// change can crash any thread that reads the environment at that moment (a library's getenv()).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number of threads of this process, field 20 of /proc/self/stat; -1 when unreadable.
int threadCount()
{
    char buffer[1024];
    const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    buffer[n] = '\0';
    // The program name may hold blanks and parentheses: count from the last ')'.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return -1;
    for (int field = 2; field < 20 && p; ++field)
        p = std::strchr(p + 1, ' ');
    return p ? std::atoi(p + 1) : -1;
}

void check(const char *call, const char *name)
{
    const int nThreads = threadCount();
    if (nThreads <= 1)
        return;
    char line[512];
    const int len = std::snprintf(line, sizeof line, "envguard: %s(%.200s) while %d threads run\n", call,
                                  name ? name : "", nThreads);
    if (len > 0)
        (void)!::write(STDERR_FILENO, line, size_t(len) < sizeof line ? size_t(len) : sizeof line - 1);
    std::abort();
}

template <typename F>
F next(const char *symbol)
{
    const F real = reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
    if (!real) {
        static const char line[] = "envguard: the C library's environment calls not found\n";
        (void)!::write(STDERR_FILENO, line, sizeof line - 1);
        std::abort();
    }
    return real;
}

// Only the program under test is watched: the programs it starts do not inherit the guard.
__attribute__((constructor)) void keepToThisProgram()
{
    next<int (*)(const char *)>("unsetenv")("LD_PRELOAD");
}

} // namespace

extern "C" {

int setenv(const char *name, const char *value, int overwrite)
{
    check("setenv", name);
    static const auto real = next<int (*)(const char *, const char *, int)>("setenv");
    return real(name, value, overwrite);
}

int unsetenv(const char *name)
{
    check("unsetenv", name);
    static const auto real = next<int (*)(const char *)>("unsetenv");
    return real(name);
}

int putenv(char *string)
{
    check("putenv", string);
    static const auto real = next<int (*)(char *)>("putenv");
    return real(string);
}

int clearenv()
{
    check("clearenv", nullptr);
    static const auto real = next<int (*)()>("clearenv");
    return real();
}

} // extern "C"
