/*
 * Turns the preset browser's state into plain answers: the folders of a tab, the library entries
 * that pass the folder and search filter, the scroll and keyboard steps through that list, the
 * part of the card under a point, the timing of the status line, and the card drawn as named
 * layers from a View. Only StatusLine keeps anything between calls; the panel passes in its
 * current rows, scroll and counts. The rectangles hitAt tests repeat the positions layers draws at
 * (tab 0 at 252 is a + 12, listTop 113 is b + 75), so a change to one needs the same change in the
 * other.
 */
#include "panels/BrowserModel.h"

#include "panels/PanelBasics.h"
#include "panels/Primitives.h"

#include <algorithm>
#include <cmath>

namespace reso::ui::browser
{

using tesmar::ui::LayerList;
using tesmar::ui::mixRgb;

namespace
{
constexpr float a = 240, b = 38; // the card's origin

constexpr float tabX[2] = { 252, 352 }, tabW[2] = { 96, 72 };
constexpr float tabY = 48, tabH = 24;
constexpr float folderX = 244, folderRight = 400;
// listTop is where the first folder and the first row are drawn; listBottom 389 is the top of the
// list mask (b + 351), so the visible top of the eleventh row, 373 to 389, still takes clicks.
constexpr float listX = 405, listRight = 754, listTop = 113, listBottom = 389;
constexpr float buttonX[buttonCount] = { 252, 350, 468, 616 }, buttonW[buttonCount] = { 90, 110, 140, 110 };
constexpr float buttonY = 402, buttonH = 28;
const char* const buttonLabels[buttonCount] = { "SAVE", "SAVE AS", "SET DEFAULT", "IMPORT" };
const char* const tabNames[2] = { "FACTORY", "USER" };

constexpr int plate = 0x4E4F53;
constexpr int cardFill = 0x1C1D21;

bool inside (juce::Point<float> p, float x, float y, float w, float h)
{
    return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}

// A raised button of the card: face, top light, label; hover and press are 0 or 1 here.
void addPanelButton (LayerList& list, const std::string& name, float x, float y, float w, float h,
    const std::string& label, int labelColour, float size, float hover, float press)
{
    auto& face = list.addRect (name + " govde", x, y, w, h, -1, 0x000000);
    face.gradient = true;
    face.gradientTop = stateColour (0x2A2B30, 0x37383F, hover, press);
    face.gradientBottom = stateColour (0x1F2024, 0x2C2D33, hover, press);
    // The drop shadow and the one-pixel top light fade from 0.5 and 0.05 at press 0 to nothing at
    // press 0.5; with press only 0 or 1 here, a pressed button simply loses them.
    if (press < 0.5f)
    {
        setDropShadow (face, 1, 4, (1.0f - 2.0f * press) * 0.5f);
        list.addRect (name + " kenar isik", x + 1, y + 1, w - 2, 1, 0xFFFFFF, -1, 1.0f, (1.0f - 2.0f * press) * 0.05f);
    }
    if (press > 0.0f)
        setInnerShadow (face, 1, 4, 0.6f * press);
    list.addText (name + " yazi", x + w / 2, y + h / 2 - 6.5f, label, size,
        mixRgb (labelColour, colours::ivory, std::max (hover, press)), 14.0f, 'C');
}

// The current tab is drawn as a sunken, saffron-framed body; the other tab reuses the raised
// button with hover only, never pressed.
void addTab (LayerList& list, int tab, bool current, bool hovered)
{
    const std::string name = std::string ("tab ") + tabNames[tab];
    const float x = a + (tab == 0 ? 12.0f : 112.0f), w = tabW[tab], y = b + 10;
    if (! current)
    {
        addPanelButton (list, name, x, y, w, 24, tabNames[tab], colours::grey, 10.0f, hovered ? 1.0f : 0.0f, 0.0f);
        return;
    }
    auto& body = list.addRect (name + " govde", x, y, w, 24, 0x2B2819, colours::saffron, 1.5f);
    setInnerShadow (body, 1, 3, 0.5f);
    list.addText (name + " yazi", x + w / 2, b + 15.5f, tabNames[tab], 10.0f, colours::saffron, 14.0f, 'C');
}
} // namespace

juce::StringArray folders (bool userTab)
{
    if (userTab)
        return { PresetLibrary::userFolderName };
    juce::StringArray all { allFolder };
    all.addArray (PresetLibrary::categories());
    return all;
}

std::vector<Row> filterRows (const PresetLibrary& library, bool userTab, const juce::String& folder,
    const juce::String& search)
{
    std::vector<Row> rows;
    for (int i = 0; i < library.size(); ++i)
    {
        const auto& entry = library.entry (i);
        // isFactory equal to userTab means the entry belongs to the other tab: factory entries are
        // dropped on USER and user entries on FACTORY.
        if (entry.isFactory == userTab)
            continue;
        // A search ignores the folder: with "BASS" selected, typing "pad" still keeps an entry
        // whose folder is "PADS". Without a search, the USER tab keeps all its entries whatever
        // the folder text.
        const bool keep = search.isNotEmpty()
            ? entry.name.containsIgnoreCase (search) || entry.folder.containsIgnoreCase (search)
            : userTab || folder == allFolder || folder == entry.folder;
        if (keep)
            rows.push_back ({ i, entry.name });
    }
    return rows;
}

int rowOf (const std::vector<Row>& rows, int position)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].position == position)
            return (int) i;
    return -1;
}

// With 25 rows the highest scroll is 15, so the last page is full; with 7 rows it is always 0.
int clampScroll (int scroll, int rowCount) { return std::clamp (scroll, 0, std::max (0, rowCount - pageRows)); }

// Row 20 of 25 asks for 16 and is held to 15; row -1 asks for -5 and gives 0.
int scrollAround (int row, int rowCount) { return clampScroll (row - 4, rowCount); }

Step step (const std::vector<Row>& rows, int currentPosition, int direction, int scroll)
{
    const int count = (int) rows.size();
    if (count == 0)
        return {};
    const int current = rowOf (rows, currentPosition);
    // With the current preset not in the list, either key lands on row 0; otherwise the ends
    // clamp, so Up on row 0 gives row 0 again.
    const int row = current < 0 ? 0 : std::clamp (current + (direction < 0 ? -1 : 1), 0, count - 1);
    // The scroll moves only as far as needed: from scroll 0, stepping to row 10 gives scroll 1,
    // which brings the row to the bottom of the ten-row page.
    if (row < scroll)
        scroll = row;
    else if (row > scroll + pageRows - 1)
        scroll = row - (pageRows - 1);
    return { row, clampScroll (scroll, count) };
}

Hit hitAt (juce::Point<float> p, int folderCount, int scroll, int rowCount)
{
    if (! inside (p, card.getX(), card.getY(), card.getWidth(), card.getHeight()))
        return {};
    for (int tab = 0; tab < 2; ++tab)
        if (inside (p, tabX[tab], tabY, tabW[tab], tabH))
            return { tab == 0 ? Hit::factoryTab : Hit::userTab, tab };
    // The folder column has no lower edge of its own; a point counts as a folder only while its
    // index is below folderCount.
    if (p.x >= folderX && p.x < folderRight && p.y >= listTop)
    {
        const int folder = (int) std::floor ((p.y - listTop) / rowHeight);
        if (folder < folderCount)
            return { Hit::folder, folder };
    }
    if (inside (p, listX, listTop, listRight - listX, listBottom - listTop))
    {
        // The row is offset by the scroll, so the index is into the whole filtered list, not the
        // page.
        const int row = scroll + (int) std::floor ((p.y - listTop) / rowHeight);
        if (row < rowCount)
            return { Hit::row, row };
    }
    for (int button = 0; button < buttonCount; ++button)
        if (inside (p, buttonX[button], buttonY, buttonW[button], buttonH))
            return { Hit::button, button };
    return { Hit::card, -1 };
}

//==============================================================================
void StatusLine::say (const juce::String& text, double nowMs)
{
    shown = text;
    due = nowMs + lifetimeMs;
}

void StatusLine::sayLasting (const juce::String& text)
{
    shown = text;
    due = -1.0;
}

void StatusLine::clear() { sayLasting ({}); }

bool StatusLine::expire (double nowMs)
{
    // Untimed messages and ones not yet due stay; a due message is cleared even when empty, but
    // counts as a change only when text was shown.
    if (due < 0.0 || nowMs < due)
        return false;
    const bool changed = shown.isNotEmpty();
    clear();
    return changed;
}

//==============================================================================
juce::String emptyMessage (bool userTab, const juce::String& search)
{
    return userTab && search.isEmpty() ? "NO USER PRESETS YET" : "NO PRESETS";
}

LayerList layers (const View& v)
{
    LayerList list;
    list.group = "preset_menu";

    auto& box = list.addRect ("box", a, b, 520, 404, cardFill, colours::slate);
    setDropShadow (box, 8, 16, 0.55f);

    for (int tab = 0; tab < 2; ++tab)
        addTab (list, tab, (tab == 1) == v.userTab, v.hoveredTab == tab);

    auto& field = list.addRect ("arama alani", a + 196, b + 10, 312, 24, 0x121315,
        v.boxFocused ? colours::grey : colours::slate);
    setInnerShadow (field, 1, 3, 0.5f);
    auto& lens = list.addNode (tesmar::ui::LayerKind::icon, "arama mercek");
    lens.icon = "lens";
    lens.x = a + 205;
    lens.y = b + 16;
    lens.w = lens.h = 12;
    lens.colour = colours::dimGrey;
    if (v.boxText.isNotEmpty())
        list.addText ("arama yazi", a + 224, b + 14.5f, v.boxText.toStdString(), 11.0f, colours::ivory, 16.0f);
    else
        list.addText ("arama yer tutucu", a + 224, b + 14.5f, "SEARCH", 11.0f, colours::dimGrey, 16.0f);

    list.addRect ("kural ust", a, b + 44, 520, 1, colours::slate);
    list.addLabel ("klasor baslik", a + 14, b + 53, "FOLDER", colours::grey, 10.0f, 'L');

    for (int i = 0; i < v.folders.size(); ++i)
    {
        const auto name = "klasor " + v.folders[i].toStdString();
        const float y = b + 75 + rowHeight * (float) i;
        const bool selected = i == v.selectedFolder;
        if (selected || i == v.hoveredFolder)
            list.addRect (name + " plaka", a + 4, y + 1, 156, 24, plate);
        if (selected)
            list.addRect (name + " nokta", a + 20, y + 10, 6, 6, colours::saffron);
        list.addText (name, a + 32, y + 5.5f, v.folders[i].toStdString(), 11.0f, colours::ivory, 12.0f);
    }

    list.addRect ("kural orta", a + 164, b + 45, 1, 306, colours::slate);
    // selectedFolder is clamped, so an index past the end still titles the list with the last
    // folder; no folders gives an empty title.
    const auto selectedName = v.folders.isEmpty()
        ? juce::String()
        : v.folders[std::clamp (v.selectedFolder, 0, v.folders.size() - 1)];
    list.addLabel ("preset baslik", a + 179, b + 53, selectedName.toStdString(), colours::grey, 10.0f, 'L');

    const int count = (int) v.rowNames.size();
    // While naming, the box text is a name, not a search, so an empty USER list still says NO USER
    // PRESETS YET.
    if (count == 0)
        list.addText ("bos user", a + 197, b + 80.5f, emptyMessage (v.userTab, v.naming ? juce::String() : v.boxText).toStdString(), 11.0f,
            colours::dimGrey, 12.0f);

    // eleven rows: the last one shows partly above the mask
    for (int n = 1;; ++n)
    {
        const int i = v.scroll + n - 1;
        const float y = b + 75 + rowHeight * (float) (n - 1);
        // The limit b + 364 is 402: the eleventh row starts at 373 and ends at 399, so it is
        // drawn, and a twelfth at 399 is not.
        if (y + rowHeight > b + 364 || i >= count)
            break;
        const auto name = "preset " + std::to_string (n);
        if (i == v.currentRow || i == v.hoveredRow)
            list.addRect (name + " plaka", a + 169, y + 1, 339, 24, plate);
        if (i == v.currentRow)
            list.addRect (name + " nokta", a + 185, y + 10, 6, 6, colours::saffron);
        list.addText (name, a + 197, y + 5.5f, v.rowNames[(size_t) i].toStdString(), 11.0f, colours::ivory, 12.0f);
    }

    list.addRect ("kaydirma iz", a + 514, b + 77, 2, 272, colours::slate);
    // The thumb (236) travels the 36 units the track (272) leaves: with 25 rows, scroll 15 puts it
    // at 36 and scroll 0 at 0; a list that fits one page keeps it at the top.
    const float offset = count <= pageRows ? 0.0f : (float) v.scroll * 36.0f / (float) std::max (1, count - pageRows);
    list.addRect ("kaydirma tutamak", a + 514, b + 77 + offset, 2, 236, colours::dimGrey);
    list.addRect ("liste maske", a + 165, b + 351, 349, 12, cardFill);
    list.addRect ("kural alt", a, b + 351, 520, 1, colours::slate);

    for (int button = 0; button < buttonCount; ++button)
        addPanelButton (list, std::string ("eylem ") + buttonLabels[button], buttonX[button], buttonY,
            buttonW[button], buttonH, buttonLabels[button], colours::ivory, 10.0f,
            v.hoveredButton == button ? 1.0f : 0.0f, v.pressedButton == button ? 1.0f : 0.0f);

    if (v.status.isNotEmpty())
        list.addText ("durum", 744, 91, v.status.toStdString(), 9.0f, colours::saffron, 12.0f, 'R');
    return list;
}

} // namespace reso::ui::browser
