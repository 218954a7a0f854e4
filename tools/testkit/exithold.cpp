// Preloaded into a program under test with TW_EXITHOLD_FILE set. When the program ends through
// its exit handlers, this library's handler runs after all the others, once every library's
// static objects have been destroyed (it belongs to no library, and was registered before the
// one that finalizes them). It creates that file and then holds the process for TW_EXITHOLD_MS
// milliseconds (0 unless set): a thread that the program left running meets a process whose
// static objects are gone, as it may at any moment of a real exit. A program that ends without
// its exit handlers (_exit) never creates the file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" int __cxa_atexit(void (*fn)(void *), void *arg, void *dso);

namespace {

char g_path[4096];
long g_nHoldMs = 0;

void onExit(void *)
{
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    timespec left = {g_nHoldMs / 1000, (g_nHoldMs % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

__attribute__((constructor)) void install()
{
    const char *path = std::getenv("TW_EXITHOLD_FILE");
    if (!path || !*path || std::strlen(path) >= sizeof g_path)
        return;
    std::strcpy(g_path, path);
    if (const char *ms = std::getenv("TW_EXITHOLD_MS"))
        g_nHoldMs = std::max(0L, std::strtol(ms, nullptr, 10));
    // Only the program under test: the programs it starts do not inherit the hold.
    ::unsetenv("LD_PRELOAD");
    __cxa_atexit(onExit, nullptr, nullptr);
}

} // namespace
