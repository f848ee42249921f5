#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace reso::test;

// Processing after prepare never touches the heap and takes no lock: not in any stereo mode, not during a
// quality switch, not while parameters change on the audio thread itself (where hosts deliver automation),
// whatever the host block size.
class NoAllocation : public ::testing::TestWithParam<int>
{
};

TEST_P (NoAllocation, WhileProcessing)
{
    const int channels = GetParam();
    auto processor = makePrepared (48000.0, channels, 4096);
    processor->openEditorCount = 1; // publishing too

    const auto input = noise (48000, 21);
    std::vector<std::vector<float>> signal ((size_t) channels, input);
    juce::MidiBuffer midi;
    const int blockSizes[] = { 64, 4096, 1000, 3, 2048 };

    // the parameters as a host holds them: looked up once, set by pointer
    auto& tree = processor->getParameters();
    auto *quality = tree.getParameter ("quality"), *stereo = tree.getParameter ("stereo");
    auto *depth = tree.getParameter ("depth"), *trim = tree.getParameter ("trim");
    const auto set = [] (juce::RangedAudioParameter* p, float plain) { p->setValueNotifyingHost (p->convertTo0to1 (plain)); };

    std::size_t allocations = 0, locksWhileProcessing = 0;
    int position = 0, blockIndex = 0, step = 0;
    while (position + 4096 <= (int) input.size())
    {
        const int n = blockSizes[blockIndex++ % 5];
        std::vector<float*> pointers;
        for (auto& ch : signal)
            pointers.push_back (ch.data() + position);
        juce::AudioBuffer<float> buffer (pointers.data(), channels, n);

        AllocationScope scope;

        // automation between blocks, on the audio thread, as a host delivers it
        switch (step++ % 8)
        {
            case 1: set (quality, (float) (step % 3)); break;
            case 3: set (stereo, (float) (step % 3)); break;
            case 5: set (depth, 0.2f + 0.1f * (float) (step % 5)); break;
            case 7: set (trim, (float) (step % 7) - 3.0f); break;
            default: break;
        }

        {
            LockScope locks;
            processor->processBlock (buffer, midi);
            if (step % 4 == 0)
                processor->processBlockBypassed (buffer, midi);
            locksWhileProcessing += locks.count();
        }
        allocations += scope.count();
        position += n;
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locksWhileProcessing, 0u);
}

// The framework locks a parameter's listener list once per change, whatever listens; our listener on
// "quality" must add nothing to that (no message posted from the audio thread): it costs exactly what a
// change of "depth" costs.
TEST (AutomationOnTheAudioThread, QualityChangesAddNoLockAndNoAllocation)
{
    if (! LockScope::available())
        GTEST_SKIP() << "locks are not counted in this build";

    auto processor = makePrepared (48000.0, 2);
    auto* depth = processor->getParameters().getParameter ("depth");
    auto* quality = processor->getParameters().getParameter ("quality");
    std::size_t depthLocks = 0, qualityLocks = 0, allocations = 0;

    std::thread audio ([&] {
        for (int i = 0; i < 4; ++i)
        {
            AllocationScope scope;
            {
                LockScope locks;
                depth->setValueNotifyingHost ((float) (i % 2));
                depthLocks += locks.count();
            }
            {
                LockScope locks;
                quality->setValueNotifyingHost ((float) (i % 2));
                qualityLocks += locks.count();
            }
            allocations += scope.count();
        }
    });
    audio.join();

    EXPECT_EQ (qualityLocks, depthLocks);
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (processor->isLatencyUpdatePending()) << "the change is flagged for the message thread";
}

INSTANTIATE_TEST_SUITE_P (Channels, NoAllocation, ::testing::Values (1, 2));

TEST (AllocationCounter, SeesAnAllocation)
{
    AllocationScope scope;
    auto* p = new int (3);
    EXPECT_GE (scope.count(), 1u);
    delete p;
}

} // namespace
