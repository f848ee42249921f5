/*
 * Drives TesmarValueEntry, the pop-up box for typing a parameter value, against a real
 * AudioProcessor with two float parameters. The fixture builds an editor component with the entry
 * as a hidden child and a panel as the host. openFor places the box over the host in editor
 * coordinates, and close(apply) reports an Outcome through onOutcome. A committed value waits in
 * EntryParam::pending and reaches the parameter as one begin/set/end gesture only once the message
 * loop runs, which is why tests call pump.
 */
#include "kit/TesmarLookAndFeel.h"
#include "kit/TesmarValueEntry.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tesmar::ui;
using Outcome = TesmarValueEntry::Outcome;
using reso::test::GestureLog;

// Runs the message loop long enough for posted commits to execute.
void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A processor with two parameters, so that gestures and host notifications run as in a plug-in.
struct TwoKnobs : public juce::AudioProcessor
{
    // The raw new is handed to addParameter in the constructor, and the processor owns each
    // parameter from then on.
    juce::AudioParameterFloat* amount = new juce::AudioParameterFloat (juce::ParameterID { "amount", 1 }, "Amount",
        juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f);
    juce::AudioParameterFloat* freq = new juce::AudioParameterFloat (juce::ParameterID { "freq", 1 }, "Freq",
        juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.2299f), 1000.0f);

    TwoKnobs()
    {
        addParameter (amount);
        addParameter (freq);
    }

    const juce::String getName() const override { return "two knobs"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// An editor-like parent holding the entry, a panel as the host component and the entry descriptions.
class ValueEntry : public ::testing::Test
{
protected:
    // Members initialise in declaration order: knobs and panel must exist before the EntryParams
    // below take their parameter and panel.get().
    TwoKnobs knobs;
    TesmarLookAndFeel lookAndFeel;
    juce::Component editor;
    std::unique_ptr<juce::Component> panel = std::make_unique<juce::Component>();
    TesmarValueEntry entry;
    EntryParam amountEntry { *knobs.amount, "%", panel.get() };
    EntryParam freqEntry { *knobs.freq, "Hz", panel.get() };
    std::vector<Outcome> outcomes;

    void SetUp() override
    {
        lookAndFeel.setAccent (0xFFFFBE26);
        editor.setLookAndFeel (&lookAndFeel);
        editor.setBounds (0, 0, 1000, 560);
        panel->setBounds (700, 40, 260, 500);
        editor.addAndMakeVisible (*panel);
        // Hidden until opened; the entry's parent is the editor, not the panel it covers.
        editor.addChildComponent (entry);
        entry.onOutcome = [this] (Outcome o) { outcomes.push_back (o); };
    }

    void TearDown() override
    {
        // Closing without applying keeps an entry still open at teardown from committing; the look
        // and feel is detached before the fixture's members are destroyed.
        entry.close (false);
        editor.setLookAndFeel (nullptr);
    }

    void open (EntryParam& e, juce::Rectangle<float> box = { 10, 10, 100, 30 })
    {
        TesmarValueEntry::Options options;
        options.box = box;
        entry.openFor (*panel, e, options);
    }

    void typeAndClose (const juce::String& text, bool apply)
    {
        // Sets the text as if typed, without firing change callbacks.
        entry.textBox().setText (text, juce::dontSendNotification);
        entry.close (apply);
    }
};

TEST_F (ValueEntry, OpensWithTheValueSelectedOverTheControl)
{
    open (freqEntry, { 20, 30, 100, 30 });
    ASSERT_TRUE (entry.isOpen());
    // the parameter writes "999.9999390": a bare number with all the decimals of a continuous range opens
    // in the entry's unit
    EXPECT_EQ (knobs.freq->getCurrentValueAsText(), "999.9999390");
    EXPECT_EQ (entry.textBox().getText(), "1000 Hz");
    EXPECT_EQ (entry.textBox().getHighlightedText(), "1000 Hz");
    // The box (20, 30) in panel coordinates plus the panel's origin (700, 40) gives (720, 70).
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (720, 70, 100, 30));
    EXPECT_EQ (entry.getParentComponent(), &editor);
}

TEST_F (ValueEntry, ATinyBoxGrowsToTheMinimumAroundItsCentreAndStaysInside)
{
    open (amountEntry, { 50, 50, 40, 10 });
    // The box's centre is (770, 95) in the editor, and the 64 by 22 minimum around it starts at
    // (738, 84).
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (738, 84, 64, 22));
    entry.close (false);

    open (amountEntry, { 250, 490, 40, 10 }); // hangs over the parent's corner
    // Centred at (970, 535), the box would reach x 1002, so it is shifted left to end at the
    // editor's 1000 edge, starting at 936.
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (936, 524, 64, 22));
    entry.close (false);

    open (amountEntry, { 0, 0, 0, 0 }); // no box: the host's bounds, inside the parent
    // The empty box falls back to the panel's own bounds.
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (700, 40, 260, 500));
}

TEST_F (ValueEntry, FollowsAScaledHost)
{
    editor.setBounds (0, 0, 1500, 840);
    panel->setTransform (juce::AffineTransform::scale (1.5f));
    panel->setBounds (100, 20, 200, 100);
    open (amountEntry, { 10, 10, 100, 30 });
    // With the 1.5 scale, (100 + 10) and (20 + 10) become (165, 45) and the 100 by 30 box becomes
    // 150 by 45.
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (165, 45, 150, 45));
    EXPECT_EQ (entry.textBox().getFont().getHeight(), 20.0f); // 45 x 0.55 stops at 20
}

TEST_F (ValueEntry, ReturnAppliesOneGestureAfterTheBoxHasClosed)
{
    // Records begin, set and end calls on the amount parameter.
    GestureLog log (*knobs.amount);
    open (amountEntry);
    typeAndClose ("50 %", true);
    EXPECT_FALSE (entry.isOpen());
    EXPECT_EQ (outcomes, std::vector<Outcome> { Outcome::committed });
    EXPECT_TRUE (log.events.isEmpty()); // posted, not yet run
    // The value waits in pending until the posted gesture runs.
    EXPECT_FLOAT_EQ (amountEntry.pending, 0.5f);

    pump();
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "set 0.5000", "end" }));
    EXPECT_FLOAT_EQ (knobs.amount->get(), 0.5f);
}

TEST_F (ValueEntry, EscapeAndJunkChangeNothing)
{
    GestureLog log (*knobs.freq);
    open (freqEntry);
    // Escape gives cancelled; a ms value for a Hz parameter and an empty text each give rejected.
    typeAndClose ("2k", false);
    open (freqEntry);
    typeAndClose ("40 ms", true);
    open (freqEntry);
    typeAndClose ("", true);
    pump();
    EXPECT_EQ (outcomes, (std::vector<Outcome> { Outcome::cancelled, Outcome::rejected, Outcome::rejected }));
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_FLOAT_EQ (knobs.freq->get(), 1000.0f);
}

TEST_F (ValueEntry, OpeningAnotherAppliesTheOpenOne)
{
    open (freqEntry);
    entry.textBox().setText ("2.5 kHz", juce::dontSendNotification);
    // Opening a second parameter commits the text of the first.
    open (amountEntry);
    EXPECT_TRUE (entry.isOpen());
    EXPECT_EQ (outcomes, std::vector<Outcome> { Outcome::committed });
    pump();
    EXPECT_NEAR (knobs.freq->get(), 2500.0f, 0.5f);
}

TEST_F (ValueEntry, ACommitIsDroppedWhenItsPanelIsGone)
{
    GestureLog log (*knobs.amount);
    open (amountEntry);
    typeAndClose ("80%", true);
    panel.reset(); // the editor closed before the message loop ran
    pump();
    // The posted commit finds its panel gone and applies nothing.
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_FLOAT_EQ (knobs.amount->get(), 0.25f);

    // and a box whose panel went while it was open applies nothing
    auto other = std::make_unique<juce::Component>();
    editor.addAndMakeVisible (*other);
    EntryParam orphan (*knobs.amount, "%", other.get());
    TesmarValueEntry::Options options;
    entry.openFor (*other, orphan, options);
    entry.textBox().setText ("90%", juce::dontSendNotification);
    // The host goes while the box is open, before close(true).
    other.reset();
    entry.close (true);
    pump();
    EXPECT_TRUE (log.events.isEmpty());
}

TEST_F (ValueEntry, NothingOpensWithoutAParent)
{
    TesmarValueEntry loose;
    TesmarValueEntry::Options options;
    // With no parent the entry does not open, and a later close reports no outcome.
    loose.openFor (*panel, amountEntry, options);
    EXPECT_FALSE (loose.isOpen());
    loose.close (true);
    EXPECT_EQ (loose.lastOutcome(), Outcome::none);
}

TEST_F (ValueEntry, AMappingThatIsNotFiniteNeverReachesTheParameter)
{
    // The test expects the parameter to end at a finite 0, not NaN.
    amountEntry.mapping = [] (float) { return std::numeric_limits<float>::quiet_NaN(); };
    open (amountEntry);
    typeAndClose ("50", true);
    pump();
    EXPECT_FLOAT_EQ (knobs.amount->get(), 0.0f);
    EXPECT_TRUE (std::isfinite (knobs.amount->get()));
}

TEST_F (ValueEntry, ACustomParserAndTextFunctionAreUsed)
{
    // Overrides the text the box opens with.
    freqEntry.text = [] { return juce::String ("OFF"); };
    TesmarValueEntry::Options options;
    // Tried first; "off" gives 20, the bottom of the freq range.
    options.parser = [] (const juce::String& t) -> std::optional<float> {
        if (t.equalsIgnoreCase ("off"))
            return 20.0f;
        return std::nullopt;
    };
    entry.openFor (*panel, freqEntry, options);
    EXPECT_EQ (entry.textBox().getText(), "OFF");
    typeAndClose ("off", true);
    pump();
    EXPECT_FLOAT_EQ (knobs.freq->get(), 20.0f);
}

} // namespace
