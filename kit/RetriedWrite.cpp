/*
 * Writes text with writeTextSafely and tries again only while the outcome is busy.
 * writeTextWithRetries makes one attempt on the caller's thread and hands any remaining attempts
 * to scheduleTextWriteRetries. That function builds a RetryingWrite and starts it on the message
 * thread, either directly or through a posted message. The RetryingWrite's timer makes one attempt
 * per tick, then finish reports the outcome and deletes the object. The cancel flag is checked
 * before every attempt, and a cancelled write reports failed.
 */
#include "kit/RetriedWrite.h"

namespace tesmar::detail
{
namespace
{
// A null flag means the write can never be cancelled.
bool isCancelled (const CancelFlag& cancel) { return cancel != nullptr && cancel->load(); }
} // namespace

void writeTextWithRetries (const juce::File& target, const juce::String& text, WriteCallback onDone,
    CancelFlag cancel, int attempts, int intervalMs)
{
    if (isCancelled (cancel))
    {
        if (onDone)
            onDone (WriteOutcome::failed);

        return;
    }

    const auto outcome = writeTextSafely (target, text);

    // The count includes this attempt, so attempts 3 leaves 2 for the scheduler. Outcomes other
    // than busy are reported at once.
    if (outcome == WriteOutcome::busy && attempts > 1)
    {
        scheduleTextWriteRetries (target, text, std::move (onDone), std::move (cancel), attempts - 1, intervalMs);
        return;
    }

    if (onDone)
        onDone (outcome);
}

void scheduleTextWriteRetries (const juce::File& target, const juce::String& text, WriteCallback onDone,
    CancelFlag cancel, int attempts, int intervalMs)
{
    if (attempts <= 0)
    {
        if (onDone)
            onDone (WriteOutcome::busy);

        return;
    }

    std::unique_ptr<RetryingWrite> write (
        new RetryingWrite (target, text, std::move (onDone), std::move (cancel), attempts, intervalMs));

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Ownership is released because the object deletes itself in finish.
        write.release()->start();
        return;
    }

    // The posted message owns the write until it starts it; a message dropped undelivered at shutdown
    // deletes it unreported.
    auto handover = std::make_shared<std::unique_ptr<RetryingWrite>> (std::move (write));

    // callAsync returns false when no message loop will deliver the message; the write is then
    // reported failed, and finish deletes it.
    if (! juce::MessageManager::callAsync ([handover] { handover->release()->start(); }))
        handover->release()->finish (WriteOutcome::failed); // no message loop will ever run the retries
}

RetryingWrite::RetryingWrite (juce::File targetFile, juce::String textToWrite, WriteCallback callback,
    CancelFlag cancelFlag, int attempts, int interval)
    : target (std::move (targetFile))
    , text (std::move (textToWrite))
    , onDone (std::move (callback))
    , attemptsLeft (attempts)
    , intervalMs (interval)
    , cancel (std::move (cancelFlag))
{
}

// The first attempt comes one interval after start, not at once.
void RetryingWrite::start() { startTimer (intervalMs); }

void RetryingWrite::timerCallback()
{
    if (isCancelled (cancel))
    {
        finish (WriteOutcome::failed);
        return;
    }

    const auto outcome = writeTextSafely (target, text);

    // The pre-decrement counts this attempt. With attemptsLeft 2, a busy first tick leaves 1 and
    // waits for the next tick. A busy second tick reaches 0 and finishes with busy.
    if (outcome == WriteOutcome::busy && --attemptsLeft > 0)
        return;

    finish (outcome);
}

void RetryingWrite::finish (WriteOutcome outcome)
{
    stopTimer();
    // The callback is moved to a local, so the member is empty before it runs. The object is
    // deleted right after, so no caller may touch it once finish returns.
    const auto callback = std::move (onDone);

    if (callback)
        callback (outcome);

    delete this;
}

} // namespace tesmar::detail
