// The sanitizer run's stand-in for a program that exits with threads holding dynamic
// thread-local storage, for tst_sanitizer_run.
//   sanitizer_tls_threads <library> keep|leak
// It loads <library> (sanitizer_tls_block), then starts threads, each of which takes its copy
// of the library's thread-local block and keeps a heap block there, until one thread's copy lies
// at offset 16 in its page, where the sanitizer runtime of GCC 12 takes the two words before
// the block for an old C library's header. The threads stay alive, so the leak check at exit
// looks at all of them. With "leak", one heap block is also dropped, a real leak.
// It prints "arranged after N threads" and exits 0, or exits 3 when no copy landed there.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
void **(*g_block)() = nullptr;
int g_started = 0;
bool g_arranged = false;

void *holdBlock(void *)
{
    void **slot = g_block();
    slot[0] = std::malloc(64); // reachable only through this thread's block
    pthread_mutex_lock(&g_mutex);
    if ((reinterpret_cast<std::uintptr_t>(slot) & 4095) == 16)
        g_arranged = true;
    ++g_started;
    pthread_cond_broadcast(&g_cond);
    for (;;)
        pthread_cond_wait(&g_cond, &g_mutex);
    return nullptr;
}

// Its own frame, gone before the leak check reads the stack: nothing points at the block then.
__attribute__((noinline)) void dropBlock()
{
    void *volatile dropped = std::malloc(48);
    dropped = nullptr;
    (void)dropped;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "keep") != 0 && std::strcmp(argv[2], "leak") != 0)) {
        std::fprintf(stderr, "usage: sanitizer_tls_threads <library> keep|leak\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    g_block = reinterpret_cast<void **(*)()>(dlsym(lib, "tw_tls_block"));
    if (!g_block) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (std::strcmp(argv[2], "leak") == 0)
        dropBlock();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    int threads = 0;
    bool arranged = false;
    // A size class of 32 bytes puts one block in 128 at the start of a page.
    while (threads < 1024 && !arranged) {
        pthread_t t;
        if (pthread_create(&t, &attr, holdBlock, nullptr) != 0)
            break;
        ++threads;
        pthread_mutex_lock(&g_mutex);
        while (g_started < threads)
            pthread_cond_wait(&g_cond, &g_mutex);
        arranged = g_arranged;
        pthread_mutex_unlock(&g_mutex);
    }
    if (!arranged) {
        std::fprintf(stderr, "no thread-local block at page offset 16 after %d threads\n", threads);
        return 3;
    }
    std::printf("arranged after %d threads\n", threads);
    std::fflush(stdout);
    std::exit(0);
}
