/*
 * Tests the settings drop-down. gear::items lays out its entries from the version, the reported
 * latency, whether a user preset is current and the delete step. gear::actionAt maps a point to an
 * enabled action, and gear::layers draws the entries. The GearPanel fixture, built on a real
 * ResoProcessor, runs the two-press delete and counts the callbacks the panel fires. The user data
 * folder is cleared before and after each panel test, so saved presets do not carry over.
 */
#include "base/UserData.h"
#include "panels/GearPanel.h"
#include "processor/ResoProcessor.h"
#include "support/LayerLookup.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using namespace reso::ui;
using reso::test::node;

// On a missing code it records a failure but still returns a static default item, so the caller
// gets a valid reference and the test goes on.
const GearItem& itemWithCode (const std::vector<GearItem>& items, int code)
{
    for (const auto& item : items)
        if (item.code == code)
            return item;
    ADD_FAILURE() << "no item " << code;
    static const GearItem none;
    return none;
}

// Pressing the centre of an item keeps the press clear of its edges.
juce::Point<float> centreOf (const GearItem& item) { return { item.x + item.w / 2, item.y + item.h / 2 }; }

TEST (GearItems, StackUnderTheSettingsButton)
{
    // The items are SAVE AS, DELETE, a rule, QUICKSTART, a rule and the info line, starting at y
    // 46 below the card's top at 38. So 46 + 26 + 26 + 9 + 26 + 9 puts the info line at 142, and
    // its 26 plus an 8 px margin end the card at 176. DELETE is disabled when no user preset is
    // current.
    const auto items = gear::items ({ "1.0.3", 4096, false });
    ASSERT_EQ (items.size(), 6u);
    EXPECT_EQ (gear::card (items), juce::Rectangle<float> (474, 38, 240, 138)); // 46 + 4 x 26 + 2 x 9 + 8 - 38
    EXPECT_EQ (items.back().label, juce::String (juce::CharPointer_UTF8 ("VERSION 1.0.3 \xc2\xb7 LATENCY 4096 SMP")));
    EXPECT_EQ (items.back().y, 142);
    EXPECT_FALSE (itemWithCode (items, GearItem::deletePreset).enabled);
    EXPECT_TRUE (itemWithCode (items, GearItem::saveAs).enabled);
}

struct PointCase
{
    const char* what;
    float x, y;
    bool userPreset;
    // code is 0 when no action lies under the point.
    int code; // of the action under the point, 0 for none
};

void PrintTo (const PointCase& c, std::ostream* os) { *os << c.what; }

class GearPoints : public ::testing::TestWithParam<PointCase>
{
};

// actionAt gives an index into items, or a negative value when no enabled action is hit.
TEST_P (GearPoints, OnlyEnabledActionsAnswer)
{
    const auto& c = GetParam();
    const auto items = gear::items ({ "1.0.3", 2048, c.userPreset });
    const int index = gear::actionAt (items, { c.x, c.y });
    EXPECT_EQ (index < 0 ? 0 : items[(size_t) index].code, c.code);
}

// The card spans x 474 to 714 and the items run from x 478 to just under 710, so 476 falls in the
// margin and 710 past the right edge. DELETE ends just under y 98. The rule and the info line
// never answer, and neither does DELETE when a factory preset is loaded.
INSTANTIATE_TEST_SUITE_P (Cases, GearPoints,
    ::testing::Values (PointCase { "SAVE AS", 478, 46, false, GearItem::saveAs },
        PointCase { "DELETE of a user preset", 709.9f, 97.9f, true, GearItem::deletePreset },
        PointCase { "DELETE of a factory preset", 600, 85, false, 0 },
        PointCase { "the rule", 600, 102, true, 0 },
        PointCase { "QUICKSTART", 600, 120, false, GearItem::quickstart },
        PointCase { "the info line", 600, 160, true, 0 },
        PointCase { "the card's margin", 476, 60, true, 0 },
        PointCase { "right of the items", 710, 60, true, 0 }));

// Passing 1 lights DELETE only when it is enabled. The factory list draws it grey and has no plate
// node at all, while the user list puts a plate before the DELETE text and lights that text. The
// confirm step relabels DELETE in the accent colour even with -1, and the failed step relabels it
// again.
TEST (GearLayers, ADisabledDeleteIsGreyAndNeverLit)
{
    const auto factory = gear::items ({ "1.0.3", 2048, false });
    const auto list = gear::layers (factory, 1);
    EXPECT_EQ (list.nodes.front().group, "ayarlar");
    EXPECT_EQ (list.nodes[0].shadowDy, 8);
    EXPECT_EQ (list.nodes[0].shadowAlpha, 0.55f);
    EXPECT_EQ (list.nodes[2].name, "satir");
    EXPECT_EQ (list.nodes[2].text, "DELETE");
    EXPECT_EQ (list.nodes[2].colour, 0x6A6965);
    for (const auto& n : list.nodes)
        EXPECT_NE (n.name, "plaka");

    const auto user = gear::layers (gear::items ({ "1.0.3", 2048, true }), 1);
    EXPECT_EQ (user.nodes[2].name, "plaka");
    EXPECT_EQ (user.nodes[3].colour, 0xEDEAE1);
    EXPECT_EQ (node (user, "sessiz").colour, 0x6A6965);

    const auto asking = gear::layers (gear::items ({ "1.0.3", 2048, true, gear::DeleteStep::confirm }), -1);
    EXPECT_EQ (asking.nodes[2].text, "CONFIRM DELETE");
    EXPECT_EQ (asking.nodes[2].colour, 0xFFBE26);
    const auto failed = gear::items ({ "1.0.3", 2048, true, gear::DeleteStep::failed });
    EXPECT_EQ (itemWithCode (failed, GearItem::deletePreset).label, "COULD NOT DELETE");
}

//==============================================================================
// The drop-down on a processor with an empty data folder; the actions are counted.
class GearOnProcessor : public ::testing::Test
{
protected:
    std::unique_ptr<ResoProcessor> processor;
    std::unique_ptr<GearPanel> panel;
    // One counter per callback, so a test can tell which action fired and how often.
    int saveAs = 0, deletes = 0, quickstarts = 0, closes = 0;

    void SetUp() override
    {
        // The folder is removed before the processor is built, so it starts with no user presets
        // and nothing current.
        userDataFolder().deleteRecursively();
        processor = std::make_unique<ResoProcessor>();
        panel = std::make_unique<GearPanel> (*processor, "1.0.3");
        panel->onSaveAs = [this] { ++saveAs; };
        panel->onDelete = [this] { ++deletes; };
        panel->onQuickstart = [this] { ++quickstarts; };
        panel->onClose = [this] { ++closes; };
    }

    void TearDown() override
    {
        // The panel is released before the processor it was built on, and then the files the test
        // saved are removed.
        panel.reset();
        processor.reset();
        userDataFolder().deleteRecursively();
    }

    // Finds the item with this code in the current layout, so a press still lands if a relabelled
    // item moves.
    void press (int code) { reso::test::click (*panel, centreOf (itemWithCode (panel->getItems(), code))); }
    juce::String deleteLabel() { return itemWithCode (panel->getItems(), GearItem::deletePreset).label; }
};

// Press order matters. The first press on a user preset only asks, and only a second press on the
// same current preset calls onDelete. Saving "second" makes another preset current, so the next
// press asks again. After deleteFailed the next press goes back to asking, and open() resets the
// label to DELETE.
TEST_F (GearOnProcessor, DeleteAsksFirstAndOnlyForTheUserPresetItWasAskedFor)
{
    panel->open();
    press (GearItem::deletePreset);
    EXPECT_EQ (deleteLabel(), "DELETE") << "a factory preset (here none) cannot be deleted";

    ASSERT_TRUE (processor->saveUserPreset ("first", false));
    panel->open();
    press (GearItem::deletePreset);
    EXPECT_EQ (deletes, 0);
    EXPECT_EQ (deleteLabel(), "CONFIRM DELETE");

    // another preset became current in between: it is asked for anew
    ASSERT_TRUE (processor->saveUserPreset ("second", false));
    press (GearItem::deletePreset);
    EXPECT_EQ (deletes, 0);
    press (GearItem::deletePreset);
    EXPECT_EQ (deletes, 1);

    panel->deleteFailed();
    EXPECT_EQ (deleteLabel(), "COULD NOT DELETE");
    press (GearItem::deletePreset);
    EXPECT_EQ (deletes, 1);
    EXPECT_EQ (deleteLabel(), "CONFIRM DELETE");

    panel->open(); // a new opening forgets the question
    EXPECT_EQ (deleteLabel(), "DELETE");
}

// The rule ignores a press, while a press outside the card closes the panel. Escape closes it too
// and is reported handled; any other key is not handled.
TEST_F (GearOnProcessor, ActionsEscapeAndPressesOutsideTheCard)
{
    panel->open();
    press (GearItem::saveAs);
    press (GearItem::quickstart);
    EXPECT_EQ (saveAs, 1);
    EXPECT_EQ (quickstarts, 1);

    reso::test::click (*panel, { 600, 102 }); // the rule: nothing
    reso::test::click (*panel, { 700, 20 });  // the strip's settings button, outside the card
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 2);
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (saveAs + quickstarts + deletes, 2);
}

TEST_F (GearOnProcessor, TheInfoLineFollowsTheReportedLatency)
{
    // quality at 1.0 reports 4096 samples and at 0.0 reports 1024. handlePendingLatencyUpdate
    // applies the change, and refresh() rebuilds the info line of an open panel.
    processor->getParameters().getParameter ("quality")->setValueNotifyingHost (1.0f);
    processor->handlePendingLatencyUpdate();
    ASSERT_EQ (processor->getReportedLatency(), 4096);
    panel->open();
    EXPECT_TRUE (panel->getItems().back().label.endsWith ("LATENCY 4096 SMP"));

    processor->getParameters().getParameter ("quality")->setValueNotifyingHost (0.0f);
    processor->handlePendingLatencyUpdate();
    panel->refresh();
    EXPECT_TRUE (panel->getItems().back().label.endsWith ("LATENCY 1024 SMP"));
}

} // namespace
