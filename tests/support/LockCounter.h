#pragma once

#include <cstddef>

namespace reso::test
{

// Counts the mutexes the current thread locks (pthread_mutex_lock: the framework's critical sections and
// std::mutex alike) while a scope is alive. The test binary that links LockCounter.cpp interposes
// pthread_mutex_lock; under the thread sanitizer, which needs to see every lock itself, nothing is counted.
class LockScope
{
public:
    LockScope();
    ~LockScope();
    LockScope (const LockScope&) = delete;
    LockScope& operator= (const LockScope&) = delete;

    // Locks taken since the scope began.
    std::size_t count() const noexcept;

    // False where locks cannot be counted (thread sanitizer builds).
    static bool available() noexcept;

private:
    std::size_t start;
    bool wasCounting;
};

} // namespace reso::test
