#include "LockCounter.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__)
#define ORVEL_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEL_COUNT_LOCKS 0
#endif
#endif
#ifndef ORVEL_COUNT_LOCKS
#define ORVEL_COUNT_LOCKS 1
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t locks = 0;
} // namespace

#if ORVEL_COUNT_LOCKS
// Every pthread_mutex_lock of the program lands here first (the executable's definition wins over the C
// library's), is counted on a counting thread, and goes on to the next definition in line.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static std::atomic<LockFunction> next{ nullptr };

    auto function = next.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        next.store (function, std::memory_order_release);
    }

    if (counting)
        ++locks;
    return function (mutex);
}
#endif

namespace reso::test
{
LockScope::LockScope()
    : start (locks)
    , wasCounting (counting)
{
    counting = true;
}
LockScope::~LockScope() { counting = wasCounting; }
std::size_t LockScope::count() const noexcept { return locks - start; }
bool LockScope::available() noexcept { return ORVEL_COUNT_LOCKS != 0; }
} // namespace reso::test
