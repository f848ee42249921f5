#pragma once

namespace reso::render
{

// Where the calling thread's time went so far, in seconds: running on a core, and ready to run but waiting
// for one (the scheduler's statistics, zero where the system keeps none). The rest of a stretch of wall-clock
// time the thread was blocked: on a lock, on I/O, asleep.
struct ThreadTimes
{
    double running = 0.0, waitingForCore = 0.0;

    static ThreadTimes now();
};

} // namespace reso::render
