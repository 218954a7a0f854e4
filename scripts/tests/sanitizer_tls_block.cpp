// A library with a small block of thread-local storage, loaded by sanitizer_tls_threads with
// dlopen: each thread's copy is then a block of its own that the C library allocates on the
// thread's first access, as it does for the thread-local data of Qt's plug-ins.
extern "C" {
thread_local void *tw_tls_slot[2];

void **tw_tls_block()
{
    return tw_tls_slot;
}
}
