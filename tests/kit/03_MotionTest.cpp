/*
 * Checks the process-wide reduce-motion flag and its listener list: notifications on change only,
 * a repeated add, listeners removed during a notification, and listeners that leave the list when
 * destroyed. Also checks the "motion still" marker, which a component passes to every descendant.
 */
#include "kit/Motion.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace tesmar::ui;

// Records what it hears; may run an action inside the callback.
struct Recorder : motion::Listener
{
    // Each reduce-motion value heard, in order.
    std::vector<bool> reduce;
    std::vector<juce::Component*> still;
    // Runs inside reduceMotionChanged, so tests can change the listener list while a notification
    // is under way.
    std::function<void()> inside;

    void reduceMotionChanged (bool value) override
    {
        reduce.push_back (value);
        if (inside)
            inside();
    }
    void motionStillChanged (juce::Component& c) override { still.push_back (&c); }
};

class Motion : public ::testing::Test
{
protected:
    // The flag is shared by the whole process; it is reset on both sides of each test so no test
    // leaks it to the next.
    void SetUp() override { motion::setReduceMotion (false); }
    void TearDown() override { motion::setReduceMotion (false); }
};

TEST_F (Motion, ListenersHearOnlyChanges)
{
    Recorder r;
    motion::addListener (&r);
    motion::addListener (&r); // a second add changes nothing
    // Per these expectations, the call returns false when the value changed and true when it was
    // already set; only the change is heard.
    EXPECT_FALSE (motion::setReduceMotion (true));
    EXPECT_TRUE (motion::setReduceMotion (true));
    EXPECT_TRUE (motion::isReduceMotion());
    EXPECT_EQ (r.reduce, std::vector<bool> ({ true }));
    motion::setReduceMotion (false);
    EXPECT_EQ (r.reduce, std::vector<bool> ({ true, false }));
}

TEST_F (Motion, ListenerRemovingItselfDoesNotStopTheOthers)
{
    Recorder first, second;
    // The first listener removes itself during its own callback; the second must still be called
    // in that round.
    first.inside = [&] { motion::removeListener (&first); };
    motion::addListener (&first);
    motion::addListener (&second);
    motion::setReduceMotion (true);
    EXPECT_EQ (first.reduce.size(), 1u);
    EXPECT_EQ (second.reduce.size(), 1u);
    motion::setReduceMotion (false);
    EXPECT_EQ (first.reduce.size(), 1u);
    EXPECT_EQ (second.reduce.size(), 2u);
}

TEST_F (Motion, ListenerRemovedEarlierInTheRoundIsNotCalled)
{
    Recorder first, second;
    // Removing a listener that hasn't been reached yet in the round means it is skipped in that
    // same round.
    first.inside = [&] { motion::removeListener (&second); };
    motion::addListener (&first);
    motion::addListener (&second);
    motion::setReduceMotion (true);
    EXPECT_EQ (first.reduce.size(), 1u);
    EXPECT_TRUE (second.reduce.empty());
}

TEST_F (Motion, DestroyedListenerLeavesTheList)
{
    const int before = motion::listenerCount();
    {
        std::vector<std::unique_ptr<Recorder>> many;
        for (int i = 0; i < 40; ++i)
            motion::addListener (many.emplace_back (std::make_unique<Recorder>()).get());
        EXPECT_EQ (motion::listenerCount(), before + 40);
    }
    // Destroying the recorders alone takes them out of the list; no removeListener is called.
    EXPECT_EQ (motion::listenerCount(), before);
    // Would call freed objects if any destroyed listener were still registered.
    motion::setReduceMotion (true); // nobody dangling to call
}

TEST_F (Motion, StillMarkerReachesEveryChild)
{
    juce::Component grandparent, parent, child;
    grandparent.addChildComponent (parent);
    parent.addChildComponent (child);
    Recorder r;
    motion::addListener (&r);

    EXPECT_FALSE (motion::isMotionStill (&child));
    // The second identical set is not heard; the recorded calls are the first set and the clear,
    // both on the grandparent only.
    motion::setMotionStill (grandparent, true);
    motion::setMotionStill (grandparent, true);
    EXPECT_TRUE (motion::isMotionStill (&child));
    EXPECT_FALSE (motion::isMotionStill (nullptr));
    motion::setMotionStill (grandparent, false);
    EXPECT_FALSE (motion::isMotionStill (&child));
    // Clearing removes the property entirely instead of leaving it stored as false.
    EXPECT_FALSE (grandparent.getProperties().contains (motion::stillProperty));
    EXPECT_EQ (r.still, std::vector<juce::Component*> ({ &grandparent, &grandparent }));
}

} // namespace
