/*
 * Reads how long the calling thread has run on a core and waited for one: on Linux from its /proc
 * scheduler statistics, converting nanoseconds to seconds. Otherwise it falls back to the thread's
 * CPU clock, which fills only the running time.
 */
#include "ThreadTimes.h"

#include <cstdio>
#include <ctime>

namespace reso::render
{

ThreadTimes ThreadTimes::now()
{
    ThreadTimes times;
#if defined(__linux__)
    // "running waiting timeslices", nanoseconds
    if (auto* file = std::fopen ("/proc/thread-self/schedstat", "r"))
    {
        unsigned long long running = 0, waiting = 0;
        const bool read = std::fscanf (file, "%llu %llu", &running, &waiting) == 2;
        std::fclose (file);
        // A zero running count counts as no statistics, so the CPU clock below supplies running
        // and waitingForCore stays zero.
        if (read && running > 0)
        {
            times.running = 1.0e-9 * (double) running;
            times.waitingForCore = 1.0e-9 * (double) waiting;
            return times;
        }
    }
#endif
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    times.running = (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
#endif
    return times;
}

} // namespace reso::render
