#pragma once

#include "kit/Layers.h"
#include "presets/PresetLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the preset browser shows and where, as plain data: the folders of a tab, the filtered list, the
// scroll, the keyboard's steps through the list, what lies under a point of the card, the status line and
// the picture as named layers. The panel (BrowserPanel) only wires these to the mouse, the keys, the text box
// and the processor.
namespace reso::ui::browser
{

// The card on the design surface; a press outside it closes the browser.
inline const juce::Rectangle<float> card { 240, 38, 520, 404 };
// The search and name box, and what may be typed into it.
inline const juce::Rectangle<int> textBoxArea { 464, 49, 276, 22 };
inline constexpr int maxTypedLength = 40;
inline constexpr const char* typeableCharacters
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _.+&()#";
// Ten rows make a page; the scroll never passes the count less ten.
inline constexpr int pageRows = 10;
inline constexpr float rowHeight = 26;

inline constexpr const char* allFolder = "ALL";
inline constexpr const char* namingPrompt = "NAME IT, ENTER TO SAVE";

enum Button
{
    save = 0,
    saveAs = 1,
    setDefault = 2,
    import = 3,
    buttonCount = 4
};

// One row of the list: the library position and the name shown.
struct Row
{
    int position = -1;
    juce::String name;
};

// The folders of a tab: "ALL" and the factory categories, or only "MY PRESETS".
juce::StringArray folders (bool userTab);

// The library's entries of the tab, in library order. With a search text, those whose name or folder holds
// it (ignoring case), whatever the folder; without one, the selected folder's ("ALL": every factory entry).
std::vector<Row> filterRows (const PresetLibrary& library, bool userTab, const juce::String& folder,
    const juce::String& search);

// The list index of a library position, or -1.
int rowOf (const std::vector<Row>& rows, int position);

// The scroll held to 0 .. max(0, count - 10).
int clampScroll (int scroll, int rowCount);
// The scroll that shows a row on opening, four rows below the top where the list allows it.
int scrollAround (int row, int rowCount);

// Up (-1) or Down (+1) from the current preset's row: the row to load and the scroll that shows it. A list
// without the current preset starts at its first row; the ends hold. Row -1 for an empty list.
struct Step
{
    int row = -1, scroll = 0;
};
Step step (const std::vector<Row>& rows, int currentPosition, int direction, int scroll);

// What lies under a design-surface point (left and top edges in, right and bottom out). Index: the folder,
// the list index of the row, or the button.
struct Hit
{
    enum Part
    {
        outside,
        card,
        factoryTab,
        userTab,
        folder,
        row,
        button
    };

    Part part = outside;
    int index = -1;

    bool operator== (const Hit& o) const { return part == o.part && index == o.index; }
};
Hit hitAt (juce::Point<float> p, int folderCount, int scroll, int rowCount);

// The message at the top right of the list. A timed message goes 2600 ms after it was shown, and only that
// message: a newer one, or one that lasts (the naming prompt), is never cleared by an older one's time.
class StatusLine
{
public:
    static constexpr double lifetimeMs = 2600.0;

    void say (const juce::String& text, double nowMs);
    // Shown until replaced or cleared.
    void sayLasting (const juce::String& text);
    void clear();
    // Clears a timed message whose time has come; true when the text changed.
    bool expire (double nowMs);

    const juce::String& text() const noexcept { return shown; }
    // When the shown message goes, or -1 when nothing is timed.
    double dueAt() const noexcept { return due; }

private:
    juce::String shown;
    double due = -1.0;
};

// Everything the picture depends on.
struct View
{
    bool userTab = false;
    juce::StringArray folders;
    int selectedFolder = 0, hoveredFolder = -1;
    std::vector<juce::String> rowNames;
    int currentRow = -1, hoveredRow = -1, scroll = 0;
    bool boxFocused = false, naming = false;
    juce::String boxText, status;
    int hoveredTab = -1; // 0 FACTORY, 1 USER
    int hoveredButton = -1, pressedButton = -1;
};

// "NO USER PRESETS YET" on the USER tab without a search, otherwise "NO PRESETS". A name being typed is no
// search.
juce::String emptyMessage (bool userTab, const juce::String& search);

// The card as named layers (group "preset_menu"). "arama yazi" holds the box text, which the live text box
// draws; the status, when there is one, comes last as "durum".
tesmar::ui::LayerList layers (const View& view);

} // namespace reso::ui::browser
