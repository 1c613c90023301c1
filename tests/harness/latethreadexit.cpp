// Preloaded into a test program, this makes a thread's release of its Qt
// thread data come after Qt's teardown at exit, as it may on a busy machine.
// Qt's per-thread key destructor waits, on any thread but the main one, until
// the key is deleted at exit (at most one second), and then does what the C
// library does for a deleted key: nothing. The main thread pauses after that
// deletion, so the waiting thread has ended before the leak check runs.

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Destructor = void (*)(void *);

Destructor qtDestructor = nullptr;
pthread_key_t qtKey;
std::atomic<bool> qtKeyDeleted = false;

bool onMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool fromQtCore(Destructor function)
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void *>(function), &info) && info.dli_fname
        && std::strstr(info.dli_fname, "libQt6Core");
}

void lateDestructor(void *value)
{
    for (int waited = 0; !onMainThread() && !qtKeyDeleted && waited < 1000; ++waited)
        usleep(1000);
    if (!qtKeyDeleted)
        qtDestructor(value);
}

} // namespace

extern "C" int pthread_key_create(pthread_key_t *key, Destructor destructor)
{
    const auto create = next<int (*)(pthread_key_t *, Destructor)>("pthread_key_create");
    if (!destructor || qtDestructor || !fromQtCore(destructor))
        return create(key, destructor);
    qtDestructor = destructor;
    const int result = create(key, lateDestructor);
    qtKey = *key;
    return result;
}

extern "C" int pthread_key_delete(pthread_key_t key)
{
    const int result = next<int (*)(pthread_key_t)>("pthread_key_delete")(key);
    if (qtDestructor && key == qtKey && onMainThread()) {
        qtKeyDeleted = true;
        usleep(300000);
    }
    return result;
}
