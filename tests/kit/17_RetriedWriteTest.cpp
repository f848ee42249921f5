/*
 * Tests writeTextWithRetries and scheduleTextWriteRetries on Linux while a helper process holds a
 * flock or POSIX write lock on the target. AttemptCounter counts attempts by watching the folder
 * for temporary files through inotify, and Completion checks that the callback fires exactly once,
 * on the message thread. The first attempt runs inside the call itself; a busy result hands over
 * to retries spaced retryIntervalMs apart. A shared cancel flag stops further attempts.
 * leftovers() confirms that no temporary file survives.
 */
#include "kit/RetriedWrite.h"
#include "support/SafeWriteFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

// The safe write tried again on the message thread while another process holds a lock on the target.

namespace
{

using reso::test::HelperProcess;
using reso::test::SafeWriteTest;
using tesmar::detail::WriteOutcome;
using tesmar::detail::writeTextWithRetries;

constexpr int retryIntervalMs = 140;

// Counts the write attempts in a folder that got as far as creating their temporary file, through inotify.
class AttemptCounter
{
public:
    // Non-blocking, so count() returns once no events are queued; close-on-exec keeps the
    // descriptor out of helper processes.
    explicit AttemptCounter (const juce::File& folder) : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        // False if either the init or the watch failed; the tests assert it before relying on
        // counts.
        watching = fd >= 0 && ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE) >= 0;
    }

    ~AttemptCounter()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int count()
    {
        // Aligned so the buffer can be reinterpreted as inotify_event records.
        alignas (inotify_event) char buffer[4096];
        ssize_t n;

        // Reads until read fails with nothing queued; created accumulates, so each call returns
        // the running total.
        while ((n = ::read (fd, buffer, sizeof (buffer))) > 0)
        {
            for (const char* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);

                // Only created names matching the write's temporary pattern count as attempts.
                if (event->len > 0 && juce::String (event->name).matchesWildcard (".*.tmp*", false))
                    ++created;

                // Each record is a header followed by len bytes of name.
                p += sizeof (inotify_event) + event->len;
            }
        }

        return created;
    }

    bool watching = false;

private:
    const int fd;
    int created = 0;
};

// Records every completion call: how many, the last outcome, and whether each came on the message thread.
struct Completion
{
    int calls = 0;
    WriteOutcome outcome = WriteOutcome::written;
    bool allOnMessageThread = true;

    tesmar::detail::WriteCallback callback()
    {
        return [this] (WriteOutcome o)
        {
            ++calls;
            outcome = o;
            // ANDed across calls, so a single off-thread call keeps this false.
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    }
};

//==============================================================================
TEST_F (SafeWriteTest, ThreeAttemptsEndBusyWithOneCallbackWhileTheLockStays)
{
    ASSERT_TRUE (target.replaceWithText ("old"));
    HelperProcess holder ({ "lock", "flock-ex", target.getFullPathName() });
    ASSERT_TRUE (holder.waitFor ("locked"));

    AttemptCounter attempts (folder);
    ASSERT_TRUE (attempts.watching);
    Completion done;
    // Three attempts, no cancel flag.
    writeTextWithRetries (target, "new", done.callback(), nullptr, 3, retryIntervalMs);
    EXPECT_EQ (done.calls, 0) << "the busy first attempt hands over to the retries";
    EXPECT_EQ (attempts.count(), 1);

    pumpUntil ([&] { return done.calls > 0; });
    // Keeps pumping after the first completion to show that no further callback or attempt
    // follows.
    pumpFor (3 * retryIntervalMs);

    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.outcome, WriteOutcome::busy);
    EXPECT_TRUE (done.allOnMessageThread);
    EXPECT_EQ (attempts.count(), 3) << "one at once, two retries";
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (leftovers(), 0);
}

// The lock goes away after the busy first attempt: the next retry writes, unless the flag was set first.
class SafeWriteRetryAfterRelease : public SafeWriteTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P (SafeWriteRetryAfterRelease, RetryWritesUnlessCancelled)
{
    const bool cancelled = GetParam();
    ASSERT_TRUE (target.replaceWithText ("old"));
    HelperProcess holder ({ "lock", "posix-write", target.getFullPathName() });
    ASSERT_TRUE (holder.waitFor ("locked"));

    AttemptCounter attempts (folder);
    ASSERT_TRUE (attempts.watching);
    Completion done;
    const auto cancel = std::make_shared<std::atomic<bool>> (false);
    writeTextWithRetries (target, "new", done.callback(), cancel, 3, retryIntervalMs);
    ASSERT_EQ (done.calls, 0);

    holder.kill();
    // Set after the lock is gone but before the first retry runs.
    cancel->store (cancelled);
    pumpUntil ([&] { return done.calls > 0; });
    pumpFor (3 * retryIntervalMs);

    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.outcome, cancelled ? WriteOutcome::failed : WriteOutcome::written);
    EXPECT_TRUE (done.allOnMessageThread);
    EXPECT_EQ (target.loadFileAsString(), cancelled ? "old" : "new");
    // Cancelled gives only the first attempt; otherwise the first attempt plus one successful
    // retry.
    EXPECT_EQ (attempts.count(), cancelled ? 1 : 2) << "a cancelled write makes no further attempt";
    EXPECT_EQ (leftovers(), 0);
}

INSTANTIATE_TEST_SUITE_P (SafeWrite, SafeWriteRetryAfterRelease, ::testing::Bool(),
    [] (const auto& testInfo) { return std::string (testInfo.param ? "Cancelled" : "NotCancelled"); });

TEST_F (SafeWriteTest, CancelledBeforeTheFirstAttemptWritesNothing)
{
    Completion done;
    writeTextWithRetries (target, "new", done.callback(), std::make_shared<std::atomic<bool>> (true), 3, 10);

    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.outcome, WriteOutcome::failed);
    EXPECT_FALSE (target.exists());
}

TEST_F (SafeWriteTest, NoAttemptsReportBusyAtOnce)
{
    // Zero or negative attempts report busy at once and, even after pumping, write nothing.
    for (const int attempts : { 0, -1 })
    {
        Completion done;
        tesmar::detail::scheduleTextWriteRetries (target, "new", done.callback(), nullptr, attempts, 10);
        EXPECT_EQ (done.calls, 1);
        EXPECT_EQ (done.outcome, WriteOutcome::busy);
    }

    pumpFor (50);
    EXPECT_FALSE (target.exists());
}

TEST_F (SafeWriteTest, RetriesScheduledFromAnotherThreadRunOnTheMessageThread)
{
    Completion done;
    // Scheduled from another thread: nothing runs there, so no callback has fired after join.
    std::thread other ([&] { tesmar::detail::scheduleTextWriteRetries (target, "new", done.callback(), nullptr, 2, 10); });
    other.join();
    EXPECT_EQ (done.calls, 0);

    pumpUntil ([&] { return done.calls > 0; });
    pumpFor (50);

    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.outcome, WriteOutcome::written);
    EXPECT_TRUE (done.allOnMessageThread);
    EXPECT_EQ (target.loadFileAsString(), "new");
}

} // namespace
