/*
 * Checks the browser's pure helpers without building any component. filterRows picks a tab's rows
 * from a PresetLibrary by folder or search text. step, scrollAround and clampScroll move the
 * selection and the scroll offset through a page of ten full rows. hitAt maps a point on the
 * design surface to what lies under it, StatusLine times messages, and layers turns a View into
 * the named nodes that get drawn. Most checks are table-driven value-parameterised suites, and the
 * library fixture saves real files into a temporary folder it removes after each test.
 */
#include "panels/BrowserModel.h"
#include "support/LayerLookup.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using namespace reso::ui;
using reso::test::node;

// Collects the display names in row order, so a whole result compares against one expected
// StringArray with its order included.
juce::StringArray names (const std::vector<browser::Row>& rows)
{
    juce::StringArray list;
    for (const auto& row : rows)
        list.add (row.name);
    return list;
}

// A library over a temporary folder with two user presets (one whose folder name matches nothing).
class BrowserList : public ::testing::Test
{
protected:
    // A fresh Uuid gives each test its own folder. The library then holds the factory presets plus
    // these two user files.
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvel-browser-" + juce::Uuid().toDashedString());
        library = std::make_unique<PresetLibrary> (root);
        // ASSERT_GE ends SetUp when save reports a negative result, so no case runs against a
        // library that lacks a user preset.
        ASSERT_GE (library->save ("Snare Fix", { { "depth", 0.4f } }, false), 0);
        ASSERT_GE (library->save ("Vox Box", { { "depth", 0.6f } }, false), 0);
    }

    // Removing the whole folder also removes the saved presets, so nothing is left behind for
    // later runs.
    void TearDown() override { root.deleteRecursively(); }

    juce::File root;
    std::unique_ptr<PresetLibrary> library;
};

// One row of the filter table: the tab, the selected folder, the search text and the row names
// expected in order. An empty expected list means no rows.
struct FilterCase
{
    const char* what;
    bool userTab;
    const char* folder;
    const char* search;
    std::vector<const char*> expected;
};

// gtest calls this overload to print a parameter, so a failing case is named by its what text
// rather than by a dump of its bytes.
void PrintTo (const FilterCase& c, std::ostream* os) { *os << c.what; }

class BrowserFilter : public BrowserList, public ::testing::WithParamInterface<FilterCase>
{
};

// Besides the names, each row's position must index the library entry of the same name, since a
// row is loaded through that position.
TEST_P (BrowserFilter, ListsTheTabsEntriesByFolderOrSearch)
{
    const auto& c = GetParam();
    juce::StringArray expected;
    for (auto* name : c.expected)
        expected.add (name);
    const auto rows = browser::filterRows (*library, c.userTab, c.folder, c.search);
    EXPECT_EQ (names (rows), expected);
    for (const auto& row : rows)
        EXPECT_EQ (library->entry (row.position).name, row.name);
}

// The table shows the rules. A non-empty search ignores the selected folder and the case, and it
// also matches folder names, so "mix b" lists the presets of MIX BUS. On the user tab "Box" finds
// only VOX BOX, while "my pre" matches the MY PRESETS folder and lists both. Names come out upper
// case, so "Snare Fix" lists as SNARE FIX.
INSTANTIATE_TEST_SUITE_P (Cases, BrowserFilter,
    ::testing::Values (
        FilterCase { "a factory folder", false, "BASS", "", { "SUB CLEAN", "BOX CUT", "AMP FIZZ" } },
        FilterCase { "the last factory folder", false, "VOCALS", "", { "AIRY TOP", "NASAL CUT", "SIBILANT SOFT", "ROOM TONE" } },
        FilterCase { "a search ignores the folder and the case", false, "VOCALS", "box", { "BOX CUT", "TOM BOX" } },
        FilterCase { "a search finds folder names too", false, "ALL", "mix b",
            { "GLUE CLEAN", "DENSE MIX", "HARSH 2 TO 5K" } },
        FilterCase { "a search that finds nothing", false, "ALL", "zzz", {} },
        FilterCase { "the user tab lists only user files", true, "MY PRESETS", "", { "SNARE FIX", "VOX BOX" } },
        FilterCase { "the user tab searched", true, "MY PRESETS", "Box", { "VOX BOX" } },
        FilterCase { "a search that names the user folder", true, "MY PRESETS", "my pre", { "SNARE FIX", "VOX BOX" } }));

// With no search, ALL lists the 23 factory presets with positions 0 to 22 in library order and no
// user preset. folders() gives ALL and then seven factory folders for the factory tab, and only MY
// PRESETS for the user tab.
TEST_F (BrowserList, AllListsEveryFactoryPresetInLibraryOrder)
{
    const auto rows = browser::filterRows (*library, false, "ALL", "");
    ASSERT_EQ (rows.size(), 23u);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ (rows[(size_t) i].position, i);
    EXPECT_EQ (browser::folders (false),
        juce::StringArray ({ "ALL", "BASS", "DRUMS", "GUITARS", "KEYS", "MASTERING", "MIX BUS", "VOCALS" }));
    EXPECT_EQ (browser::folders (true), juce::StringArray ({ "MY PRESETS" }));
}

//==============================================================================
std::vector<browser::Row> rowsAt (std::initializer_list<int> positions)
{
    std::vector<browser::Row> rows;
    for (int p : positions)
        rows.push_back ({ p, "P" + juce::String (p) });
    return rows;
}

// The positions start at 100, so a position never equals its row index and a case cannot pass by
// confusing the two.
std::vector<browser::Row> rowsCounting (int count)
{
    std::vector<browser::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back ({ 100 + i, {} });
    return rows;
}

// One key step: list length, current preset position, direction (1 down, -1 up) and scroll before,
// then the expected row index (-1 for none) and the scroll after.
struct StepCase
{
    const char* what;
    int count, current, direction, scroll;
    int row, newScroll;
};

void PrintTo (const StepCase& c, std::ostream* os) { *os << c.what; }

class BrowserKeys : public ::testing::TestWithParam<StepCase>
{
};

// step returns both the row to select and the scroll that keeps that row among the ten full rows
// of the page.
TEST_P (BrowserKeys, StepThroughTheVisibleList)
{
    const auto& c = GetParam();
    const auto next = browser::step (rowsCounting (c.count), c.current, c.direction, c.scroll);
    EXPECT_EQ (next.row, c.row);
    EXPECT_EQ (next.scroll, c.newScroll);
}

// Worked cases: positions run from 100, so current 109 is row 9. Down gives row 10, which lies
// below the page of rows 0 to 9, so scroll becomes 1. Current 105 at scroll 5 going Up gives row
// 4, which lies above the page, so scroll becomes 4. A current position that is not in the list,
// such as 7 or -1, selects row 0 and scroll 0 whichever way the key goes.
INSTANTIATE_TEST_SUITE_P (Cases, BrowserKeys,
    ::testing::Values (StepCase { "an empty list does nothing", 0, -1, 1, 0, -1, 0 },
        StepCase { "Down without the current preset in the list takes the first row", 5, 7, 1, 0, 0, 0 },
        StepCase { "Up without the current preset takes the first row too", 5, -1, -1, 0, 0, 0 },
        StepCase { "Down", 5, 101, 1, 0, 2, 0 },
        StepCase { "Down on the last row stays there", 5, 104, 1, 0, 4, 0 },
        StepCase { "Up on the first row stays there", 5, 100, -1, 0, 0, 0 },
        StepCase { "Down past the page scrolls it to the tenth row", 23, 109, 1, 0, 10, 1 },
        StepCase { "Up above the page scrolls to the row", 23, 105, -1, 5, 4, 4 },
        StepCase { "the first row from a page far below", 23, 7, 1, 12, 0, 0 }));

// scrollAround puts the current row four below the top, and clampScroll holds the offset between 0
// and count minus 10. Row 12 of 23 gives 12 - 4 = 8, row 22 gives 18 held to 13, and row 3 gives
// -1 held to 0. With only 9 rows the last page starts at 0. rowOf returns the index of the row
// that holds a position, or -1.
TEST (BrowserScroll, OpensWithTheCurrentRowInViewAndNeverPastALastPage)
{
    EXPECT_EQ (browser::scrollAround (-1, 23), 0);
    EXPECT_EQ (browser::scrollAround (3, 23), 0);
    EXPECT_EQ (browser::scrollAround (12, 23), 8);
    EXPECT_EQ (browser::scrollAround (22, 23), 13);
    EXPECT_EQ (browser::scrollAround (7, 9), 0);
    EXPECT_EQ (browser::clampScroll (-2, 23), 0);
    EXPECT_EQ (browser::clampScroll (20, 23), 13);
    EXPECT_EQ (browser::clampScroll (3, 0), 0);
    EXPECT_EQ (browser::rowOf (rowsAt ({ 4, 9, 2 }), 2), 2);
    EXPECT_EQ (browser::rowOf (rowsAt ({ 4, 9, 2 }), 5), -1);
}

//==============================================================================
struct HitCase
{
    const char* what;
    float x, y;
    int scroll;
    browser::Hit expected;
};

void PrintTo (const HitCase& c, std::ostream* os) { *os << c.what; }

class BrowserHits : public ::testing::TestWithParam<HitCase>
{
};

// Eight folders and 23 rows.
TEST_P (BrowserHits, FindWhatIsUnderAPoint)
{
    const auto& c = GetParam();
    // The eight folders and 23 rows bound the folder and row hits; only the point and the scroll
    // change between cases.
    EXPECT_EQ (browser::hitAt ({ c.x, c.y }, 8, c.scroll, 23), c.expected);
}

using H = browser::Hit;
// The card spans x from 240 inclusive to 760 exclusive, and y 442 lies below it. Rows start at y
// 113 and are 26 high, so y 140 is the second visible place and hits row 6 at scroll 5. The list
// stops at y 389, so y 388 still hits the partly shown eleventh place, whose top is 373. At scroll
// 13 that place would be row 23, past the end, so only the card answers. A button hit carries the
// button's id where other hits carry an index.
INSTANTIATE_TEST_SUITE_P (Cases, BrowserHits,
    ::testing::Values (HitCase { "left of the card", 239.9f, 200, 0, { H::outside, -1 } },
        HitCase { "the card's left edge", 240, 200, 0, { H::card, -1 } },
        HitCase { "the card's right edge is out", 760, 200, 0, { H::outside, -1 } },
        HitCase { "below the card", 500, 442, 0, { H::outside, -1 } },
        HitCase { "the strip above", 500, 20, 0, { H::outside, -1 } },
        HitCase { "FACTORY", 252, 48, 0, { H::factoryTab, 0 } },
        HitCase { "between the tabs", 349, 60, 0, { H::card, -1 } },
        HitCase { "USER", 423.9f, 71.9f, 0, { H::userTab, 1 } },
        HitCase { "the first folder", 244, 113, 0, { H::folder, 0 } },
        HitCase { "the last folder", 399, 320, 0, { H::folder, 7 } },
        HitCase { "under the last folder", 300, 321, 0, { H::card, -1 } },
        HitCase { "the first row", 405, 113, 0, { H::row, 0 } },
        HitCase { "a row of a scrolled list", 600, 140, 5, { H::row, 6 } },
        HitCase { "the partly shown eleventh row", 600, 388, 0, { H::row, 10 } },
        HitCase { "past the end of a scrolled list", 600, 388, 13, { H::card, -1 } },
        HitCase { "under the list", 600, 389, 0, { H::card, -1 } },
        HitCase { "SAVE", 252, 402, 0, { H::button, browser::save } },
        HitCase { "SAVE AS", 459, 429, 0, { H::button, browser::saveAs } },
        HitCase { "SET DEFAULT", 500, 410, 0, { H::button, browser::setDefault } },
        HitCase { "IMPORT", 700, 415, 0, { H::button, browser::import } },
        HitCase { "right of IMPORT", 726, 415, 0, { H::card, -1 } }));

//==============================================================================
struct StatusStep
{
    // A status script is made of four kinds of step: say a timed message at a time, say a lasting
    // one, clear, or call expire at a time and check what it returns and the text left.
    enum Kind
    {
        say,
        lasting,
        clear,
        expire
    } kind;
    // Times are in milliseconds, as the 2.6 s case shows with 1000 and 3600.
    double at;
    const char* text;     // what is said, or for expire what shows afterwards
    bool changed = false; // for expire: the text went
};

struct StatusCase
{
    const char* what;
    std::vector<StatusStep> steps;
};

void PrintTo (const StatusCase& c, std::ostream* os) { *os << c.what; }

class BrowserStatus : public ::testing::TestWithParam<StatusCase>
{
};

// All steps share one StatusLine and run in order, so each expire sees everything said before it.
TEST_P (BrowserStatus, AMessageGoesOnlyAtItsOwnTime)
{
    browser::StatusLine status;
    for (const auto& s : GetParam().steps)
    {
        switch (s.kind)
        {
            case StatusStep::say: status.say (s.text, s.at); break;
            case StatusStep::lasting: status.sayLasting (s.text); break;
            case StatusStep::clear: status.clear(); break;
            case StatusStep::expire:
                EXPECT_EQ (status.expire (s.at), s.changed) << "at " << s.at;
                EXPECT_EQ (status.text(), juce::String (s.text)) << "at " << s.at;
                break;
        }
    }
}

using S = StatusStep;
// A timed message stays until its own time plus 2600. Said at 1000, it is still there at 3599 and
// goes at 3600, and that is the expire that returns true. A later say restarts the clock, so 2000
// + 2600 = 4600. A lasting message survives any expire, and a say after it is timed again (500 +
// 2600 = 3100). The times on lasting and clear steps are not passed to the status line.
INSTANTIATE_TEST_SUITE_P (Cases, BrowserStatus,
    ::testing::Values (
        StatusCase { "a message lasts 2.6 s", { { S::say, 1000, "SAVED A" }, { S::expire, 3599, "SAVED A" },
                                                  { S::expire, 3600, "", true }, { S::expire, 9000, "" } } },
        StatusCase { "a newer message is not cleared by the older one's time",
            { { S::say, 0, "SAVED A" }, { S::say, 2000, "DEFAULT SET" }, { S::expire, 2600, "DEFAULT SET" },
                { S::expire, 4600, "", true } } },
        StatusCase { "the naming prompt stays", { { S::say, 0, "DEFAULT SET" }, { S::lasting, 100, "NAME IT, ENTER TO SAVE" },
                                                    { S::expire, 2600, "NAME IT, ENTER TO SAVE" },
                                                    { S::expire, 60000, "NAME IT, ENTER TO SAVE" } } },
        StatusCase { "a message after the prompt is timed again",
            { { S::lasting, 0, "NAME IT, ENTER TO SAVE" }, { S::say, 500, "SAVED A" }, { S::expire, 3100, "", true } } },
        StatusCase { "a cleared line stays clear", { { S::say, 0, "SAVED A" }, { S::clear, 10, "" }, { S::expire, 2600, "" } } }));

//==============================================================================
browser::View listView (int rowCount)
{
    browser::View v;
    v.folders = browser::folders (false);
    for (int i = 0; i < rowCount; ++i)
        v.rowNames.push_back ("ROW " + juce::String (i));
    return v;
}

// True when any node in the list has this name, for checks that a node is absent.
bool hasNode (const tesmar::ui::LayerList& list, const std::string& name)
{
    return std::any_of (list.nodes.begin(), list.nodes.end(), [&] (const auto& n) { return n.name == name; });
}

// With 23 rows at scroll 13, places 1 to 10 show rows 13 to 22, and there is no place 11 because
// row 23 does not exist. Place 2 holds the current row 14, which gives it the accent-coloured dot
// and a plate. Place 10 gets a plate because row 22 is hovered, and place 3 gets none. The thumb
// moves 36 px, from 38 + 77 at scroll 0 to the end of its travel at the last scroll.
TEST (BrowserLayers, ElevenRowsShowTheLastOnePartlyUnderTheMask)
{
    auto v = listView (23);
    v.scroll = 13;
    v.currentRow = 14;
    v.hoveredRow = 22;
    const auto list = browser::layers (v);
    EXPECT_EQ (list.nodes.front().group, "preset_menu");
    EXPECT_EQ (node (list, "preset 1").text, "ROW 13");
    EXPECT_EQ (node (list, "preset 10").text, "ROW 22");
    EXPECT_FALSE (hasNode (list, "preset 11")) << "the list ends before the eleventh place";
    EXPECT_EQ (node (list, "preset 2 nokta").fill, 0xFFBE26);
    EXPECT_TRUE (hasNode (list, "preset 2 plaka"));
    EXPECT_TRUE (hasNode (list, "preset 10 plaka")); // hovered
    EXPECT_FALSE (hasNode (list, "preset 3 plaka"));
    EXPECT_EQ (node (list, "kaydirma tutamak").y, 38 + 77 + 36); // the thumb at the bottom of its travel

    v.scroll = 0;
    const auto top = browser::layers (v);
    // At scroll 0 the eleventh place is drawn, its text 260 below the first place's text.
    EXPECT_EQ (node (top, "preset 11").y, 38 + 75 + 260 + 5.5f); // the text of the eleventh place
    EXPECT_EQ (node (top, "kaydirma tutamak").y, 38 + 77);
    // the mask covers the part of the eleventh row below the list and is drawn after it
    const auto& mask = node (top, "liste maske");
    EXPECT_EQ (mask.y, 389);
    // Node order is draw order, so comparing the offsets into nodes checks that the mask comes
    // after the eleventh place and paints over it.
    EXPECT_LT (&node (top, "preset 11") - top.nodes.data(), &mask - top.nodes.data());
}

// An empty-list case: the tab, whether a name is being typed, the box text and the message the
// empty list must show.
struct EmptyCase
{
    bool userTab, naming;
    const char* boxText;
    const char* message;
};

class BrowserEmpty : public ::testing::TestWithParam<EmptyCase>
{
};

// The placeholder node appears only while the box is empty; otherwise the box text is drawn as its
// own node.
TEST_P (BrowserEmpty, SaysWhyTheListIsEmpty)
{
    const auto& c = GetParam();
    auto v = listView (0);
    v.userTab = c.userTab;
    v.naming = c.naming;
    v.boxText = c.boxText;
    const auto list = browser::layers (v);
    EXPECT_EQ (node (list, "bos user").text, c.message);
    EXPECT_EQ (hasNode (list, "arama yer tutucu"), juce::String (c.boxText).isEmpty());
    if (juce::String (c.boxText).isNotEmpty())
    {
        EXPECT_EQ (node (list, "arama yazi").text, c.boxText);
    }
}

// NO USER PRESETS YET shows on the user tab when no search narrows it, and also while naming,
// where the box holds a new name rather than a search. Search text on the user tab, or the factory
// tab, gives NO PRESETS.
INSTANTIATE_TEST_SUITE_P (Cases, BrowserEmpty,
    ::testing::Values (EmptyCase { true, false, "", "NO USER PRESETS YET" },
        EmptyCase { true, false, "zzz", "NO PRESETS" },
        EmptyCase { false, false, "", "NO PRESETS" },
        EmptyCase { true, true, "NEW PRESET", "NO USER PRESETS YET" }));

// The selected user tab gets an accent stroke and a dark fill, while FACTORY is drawn as a
// gradient button and lit by the hover. The pressed SAVE AS gets an inner shadow and loses the
// edge light that SAVE keeps. The status is the last node, right-aligned at x 744, and with an
// empty status no such node exists.
TEST (BrowserLayers, TabsButtonsAndStatusShowTheirState)
{
    auto v = listView (3);
    v.userTab = true;
    v.folders = browser::folders (true);
    v.hoveredTab = 0;
    v.pressedButton = browser::saveAs;
    v.hoveredButton = browser::saveAs;
    v.status = "SAVED MY VOCAL";
    const auto list = browser::layers (v);

    const auto& user = node (list, "tab USER govde");
    EXPECT_EQ (user.stroke, 0xFFBE26);
    EXPECT_EQ (user.fill, 0x2B2819);
    EXPECT_EQ (node (list, "tab USER yazi").colour, 0xFFBE26);
    EXPECT_TRUE (node (list, "tab FACTORY govde").gradient) << "the other tab is a button";
    EXPECT_EQ (node (list, "tab FACTORY yazi").colour, 0xEDE9E1) << "hovered";

    EXPECT_TRUE (node (list, "eylem SAVE AS govde").innerShadow) << "pressed";
    EXPECT_FALSE (hasNode (list, "eylem SAVE AS kenar isik"));
    EXPECT_TRUE (hasNode (list, "eylem SAVE kenar isik"));
    EXPECT_EQ (node (list, "preset baslik").text, "MY PRESETS");
    EXPECT_EQ (node (list, "klasor MY PRESETS nokta").fill, 0xFFBE26);

    const auto& status = list.nodes.back();
    EXPECT_EQ (status.name, "durum");
    EXPECT_EQ (status.text, "SAVED MY VOCAL");
    EXPECT_EQ (status.align, 'R');
    EXPECT_EQ (status.x, 744);
    EXPECT_FALSE (hasNode (browser::layers (listView (3)), "durum"));
}

} // namespace
