/*
 * Tests the quickstart card in three parts. QuickstartGate decides when the card first appears,
 * QuickstartLayout places text and buttons inside a card rectangle, and TesmarQuickstart shows,
 * hit-tests, paints and reports clicks. The gate makes a one-shot decision only after the intro
 * reveal has ended. The layout cases show which parts shrink first as the card gets small. The
 * component fixture sets a look and feel in SetUp and clears it in TearDown.
 */
#include "kit/TesmarLookAndFeel.h"
#include "kit/TesmarQuickstart.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

struct GateCase
{
    const char* what;
    // progress is compared with the reveal length of 1.25 the test passes; held stands for
    // anything that keeps the gate waiting, and seen and legacy both feed the seenBefore answer.
    bool started;
    double progress;
    bool held, seen, legacy;
    bool shows, decided;
};

void PrintTo (const GateCase& c, std::ostream* os) { *os << c.what; }

class Gate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P (Gate, DecidesOnceAfterTheReveal)
{
    const auto& c = GetParam();
    QuickstartGate gate;
    int asked = 0;
    // Counts how often the gate asks whether the card was seen; either the current or the older
    // marker makes the answer true.
    const auto seenBefore = [&] {
        ++asked;
        return c.seen || c.legacy;
    };
    // Shows only if started, progress has reached 1.25, nothing holds it and seenBefore says
    // false; once seenBefore has been asked the decision is final, whatever it said.
    EXPECT_EQ (gate.shouldShow (c.started, c.progress, 1.25, c.held, seenBefore), c.shows);
    EXPECT_EQ (gate.isDecided(), c.decided);
    EXPECT_EQ (asked, c.decided ? 1 : 0); // the files are looked at only when it is time to decide
    // whatever was decided is never decided again
    EXPECT_FALSE (gate.shouldShow (true, 1.25, 1.25, false, [] { return false; }) && c.decided);
}

INSTANTIATE_TEST_SUITE_P (Ticks, Gate,
    ::testing::Values (GateCase { "new user after the reveal", true, 1.25, false, false, false, true, true },
        GateCase { "reveal still running", true, 1.0, false, false, false, false, false },
        GateCase { "intro not started (editor not showing)", false, 1.25, false, false, false, false, false },
        GateCase { "held at the end of the reveal (bypassed, or a panel open): wait", true, 1.25, true, false, false, false, false },
        GateCase { "seen before", true, 1.25, false, true, false, false, true },
        GateCase { "older marker file", true, 1.25, false, false, true, false, true }));

TEST (Gate, WaitsWhileHeldThenShowsOnce)
{
    // Held ticks decide nothing, even at the end of the reveal, so the first free tick shows the
    // card and the next one does not.
    QuickstartGate gate;
    const auto unseen = [] { return false; };
    EXPECT_FALSE (gate.shouldShow (true, 0.0, 1.25, true, unseen));
    EXPECT_FALSE (gate.shouldShow (true, 1.25, 1.25, true, unseen));
    EXPECT_TRUE (gate.shouldShow (true, 1.25, 1.25, false, unseen));
    EXPECT_FALSE (gate.shouldShow (true, 1.25, 1.25, false, unseen));
}

//==============================================================================
struct LayoutCase
{
    const char* what;
    // Rectangles in the parent's coordinates; start and skip are button bounds, and label, title
    // and body are text areas.
    juce::Rectangle<int> card;
    juce::Rectangle<int> start, skip;
    juce::Rectangle<float> label, title, body;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.what; }

class CardLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (CardLayout, ButtonsAndTextGiveWayInTurn)
{
    const auto& c = GetParam();
    // In a roomy card, text is inset 20 at the sides and starts 16 down. The title starts 24 below
    // the label and the body 30 below the title. Buttons are 96 x 30 and sit 16 above the bottom,
    // with start 20 in from the right and skip 8 to its left. In a lower card the title and body
    // drop to zero height first, then the buttons. In a narrow card skip shrinks to zero width.
    const auto layout = QuickstartLayout::forCard (c.card);
    EXPECT_EQ (layout.start, c.start);
    EXPECT_EQ (layout.skip, c.skip);
    EXPECT_EQ (layout.label, c.label);
    EXPECT_EQ (layout.title, c.title);
    EXPECT_EQ (layout.body, c.body);
}

INSTANTIATE_TEST_SUITE_P (Cards, CardLayout,
    ::testing::Values (
        LayoutCase { "centred in 1000 x 560", { 240, 160, 520, 240 }, { 644, 354, 96, 30 }, { 540, 354, 96, 30 },
            { 260, 176, 480, 16 }, { 260, 200, 480, 22 }, { 260, 230, 480, 116 } },
        LayoutCase { "low card: the title and body go first", { 0, 0, 520, 50 }, { 404, 16, 96, 18 }, { 300, 16, 96, 18 },
            { 20, 16, 480, 16 }, { 20, 34, 480, 0 }, { 20, 34, 480, 0 } },
        LayoutCase { "too low for buttons", { 0, 0, 520, 20 }, { 404, 4, 96, 0 }, { 300, 4, 96, 0 }, { 20, 16, 480, 0 },
            { 20, 16, 480, 0 }, { 20, 16, 480, 0 } },
        LayoutCase { "narrow: SKIP has no room", { 10, 10, 100, 240 }, { 30, 204, 60, 30 }, { 22, 204, 0, 30 },
            { 30, 26, 60, 16 }, { 30, 50, 60, 22 }, { 30, 80, 60, 116 } }));

//==============================================================================
class Quickstart : public ::testing::Test
{
protected:
    TesmarLookAndFeel lookAndFeel;
    TesmarQuickstart card { "ORVEL", 0xFFFFBE26 };
    juce::StringArray calls;

    void SetUp() override
    {
        card.setLookAndFeel (&lookAndFeel);
        card.onSeen = [this] { calls.add ("seen"); };
        card.onStart = [this] { calls.add ("start"); };
        card.onSkip = [this] { calls.add ("skip"); };
        // A 1250 x 700 area centres the 520 x 240 card at (365, 230), so start lands at 365 + 520
        // - 20 - 96 = 769 and 230 + 240 - 16 - 30 = 424.
        card.showIn ({ 0, 0, 1250, 700 });
    }
    void TearDown() override { card.setLookAndFeel (nullptr); }
};

TEST_F (Quickstart, ShowsCentredWithTheButtonsInPlace)
{
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.getCard(), juce::Rectangle<int> (365, 230, 520, 240));
    EXPECT_EQ (card.getStartButton().getBounds(), juce::Rectangle<int> (769, 424, 96, 30));
    EXPECT_TRUE ((bool) card.getStartButton().getProperties()[TesmarLookAndFeel::primaryProperty]);
    // Unlike the menu and about window, the card does not take keyboard focus.
    EXPECT_FALSE (card.getWantsKeyboardFocus());
}

TEST_F (Quickstart, OnlyTheCardCatchesClicks)
{
    EXPECT_TRUE (card.hitTest (400, 300));
    EXPECT_FALSE (card.hitTest (100, 100));  // the panels beside the card stay usable
    // 885 is one past the card's last column (365 + 520), so it misses as well.
    EXPECT_FALSE (card.hitTest (885, 300));
}

TEST_F (Quickstart, StartAndSkipBothMarkItSeen)
{
    card.getSkipButton().triggerClick();
    // Runs the message loop for 20 ms so anything the click posts has run before the visibility
    // check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (card.isVisible());
    card.showIn ({ 0, 0, 1000, 560 });
    card.getStartButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (card.isVisible());
    // Each button reports seen before its own callback, and showIn makes the card usable again
    // after skip hid it.
    EXPECT_EQ (calls.joinIntoString (", "), "seen, skip, seen, start");
}

TEST_F (Quickstart, PaintsTheCardInItsColours)
{
    card.setBodyText ("The front ridge is your sound now.");
    juce::Image image (juce::Image::RGB, 1250, 700, true);
    {
        juce::Graphics g (image);
        // Paints into a cleared RGB image, so a pixel left black was not painted by the card.
        card.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (375, 460), juce::Colour (0xFF202228));   // the card, clear of text
    EXPECT_EQ (image.getPixelAt (365, 300), juce::Colour (0xFF2E3138));   // its outline
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0xFF000000));   // nothing outside it
}

} // namespace
