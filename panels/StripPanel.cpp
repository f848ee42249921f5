/*
 * Draws and drives the 1000 x 40 top bar. The strip functions tie each region code to a fixed
 * rectangle, hit-test points against those rectangles and build a LayerList from a StripState and
 * one eased HoverPress per region, so drawing and hit-testing read the same tables. StripPanel
 * keeps the pushed state and the levels: the mouse handlers only move hover and press targets and
 * set dirty, tick eases the levels and repaints, and paint draws layers(). A region's action goes
 * out through onHit on mouse down; the release only drops the press and re-reads the hover.
 */
#include "panels/StripPanel.h"

#include "panels/Primitives.h"

namespace reso::ui
{

using tesmar::ui::LayerKind;
using tesmar::ui::LayerList;
using tesmar::ui::LayerNode;
using tesmar::ui::mixRgb;

namespace strip
{

namespace
{
// x and width of each region, by code; every region is at y 8 and 24 high
constexpr float regionX[regionCount] = { 176, 234, 334, 640, 364, 818, 848, 878, 674 };
// Indexed by Hit code, like regionX, not by position on screen: settings (8) sits at 674, between
// the next arrow and the A slot, and the preset field (4) spans 364 to 636, between the two
// arrows.
constexpr float regionW[regionCount] = { 52, 52, 26, 26, 272, 26, 26, 54, 40 };

// the face of the arrows, A>B, the settings button and live UNDO/REDO
LayerNode& addButtonFace (LayerList& list, const std::string& name, float x, float y, float w, float h,
    const HoverPress& level)
{
    // Both gradient stops move away from their resting colours by the hover and press levels, so
    // the face brightens smoothly as the levels ease.
    const float hv = level.hover.value, pr = level.press.value;
    auto& face = list.addRect (name, x, y, w, h, -1, colours::slate);
    face.gradient = true;
    face.gradientTop = stateColour (0x2C2D32, 0x393A41, hv, pr);
    face.gradientBottom = stateColour (0x232428, 0x303137, hv, pr);
    return face;
}

void addIcon (LayerList& list, const std::string& name, const char* icon, float x, float y, float size, int colour)
{
    auto& node = list.addNode (LayerKind::icon, name);
    node.icon = icon;
    node.x = tesmar::ui::roundToHundredths (x);
    node.y = tesmar::ui::roundToHundredths (y);
    node.w = node.h = tesmar::ui::roundToHundredths (size);
    node.colour = colour;
}

// Geometry comes from the region tables, so the face sits exactly where hitAt finds the button;
// the label is centred, for UNDO at 176 + 52 / 2 = 202. A disabled button ignores its levels and
// draws flat and dim.
void addTextButton (LayerList& list, const std::string& label, int code, bool enabled, const HoverPress& level)
{
    const float x = regionX[code], w = regionW[code];
    if (enabled)
    {
        addButtonFace (list, label + " dugme", x, 8, w, 24, level);
        list.addText (label + " yazi", x + w / 2, 15, label, 9.0f,
            mixRgb (colours::grey, colours::ivory, level.strongest()), 14.0f, 'C');
    }
    else
    {
        list.addRect (label + " dugme", x, 8, w, 24, 0x1C1D21, colours::slate);
        list.addText (label + " yazi", x + w / 2, 15, label, 9.0f, colours::dimGrey, 14.0f, 'C');
    }
}

// The active slot is drawn in saffron and ignores hover and press; an inactive one gets a fill
// only while hovered or pressed, darkened further by the press, which also adds an inner shadow
// that grows with it.
void addSlot (LayerList& list, const std::string& letter, int code, bool active, const HoverPress& level)
{
    const float x = regionX[code];
    if (active)
    {
        list.addRect (letter + " yuvasi", x, 8, 26, 24, 0x2A2A24, colours::saffron);
        list.addText (letter + " harf", x + 13, 15, letter, 10.0f, colours::saffron, 14.0f, 'C');
        return;
    }

    const float h = level.hover.value, p = level.press.value, m = level.strongest();
    int fill = -1;
    if (h > 0.0f || p > 0.0f)
    {
        fill = mixRgb (0x121315, 0x1F2024, m);
        if (p > 0.0f)
            fill = mixRgb (fill, 0x1B1C1F, p);
    }
    auto& frame = list.addRect (letter + " yuvasi", x, 8, 26, 24, fill, mixRgb (colours::slate, colours::grey, m));
    if (p > 0.0f)
        setInnerShadow (frame, 1, 4, 0.6f * p);
    list.addText (letter + " harf", x + 13, 15, letter, 10.0f, mixRgb (colours::dimGrey, colours::grey, m), 14.0f,
        'C');
}
} // namespace

// Codes outside 0 to regionCount - 1, strip::none among them, give an empty rectangle.
juce::Rectangle<float> region (int hit)
{
    if (hit < 0 || hit >= regionCount)
        return {};
    return { regionX[hit], 8.0f, regionW[hit], 24.0f };
}

// The regions do not overlap, so the first match is the only one; a match on UNDO or REDO while it
// is unavailable yields none instead of its code.
int hitAt (juce::Point<float> p, bool canUndo, bool canRedo)
{
    for (int code = 0; code < regionCount; ++code)
        if (region (code).contains (p))
        {
            if ((code == undo && ! canUndo) || (code == redo && ! canRedo))
                return none;
            return code;
        }
    return none;
}

// Nodes paint in the order they are added: the bar and its bottom edge first, then the mark, the
// word, the buttons, the preset field and the slots on top.
LayerList layers (const StripState& state, const std::array<HoverPress, regionCount>& levels)
{
    LayerList list;
    list.group = "ust_serit";

    auto& bar = list.addRect ("ust serit", 0, 0, 1000, 40);
    bar.gradient = true;
    bar.gradientTop = 0x1F2024;
    bar.gradientBottom = 0x191A1D;
    list.addRect ("ust serit alt kenar", 0, 39, 1000, 1, 0x0B0C0E);

    addIcon (list, "isaret", "mark", 14, 8, 22, colours::ivory);
    auto& word = list.addText ("kelime", 44, 9, "TESMAR ORVEL", 16.67f, colours::ivory, 0.0f);
    word.spans.push_back ({ 7, 12, colours::saffron });

    addTextButton (list, "UNDO", undo, state.canUndo, levels[undo]);
    addTextButton (list, "REDO", redo, state.canRedo, levels[redo]);

    // Shared by the arrows, the A>B parts and the menu icon: grey at rest, moving toward ivory
    // with the region's stronger level.
    const auto arrowColour = [&] (int code) { return mixRgb (colours::grey, colours::ivory, levels[(size_t) code].strongest()); };
    addButtonFace (list, "preset onceki", 334, 7, 26, 26, levels[previousPreset]);
    addIcon (list, "preset onceki ok", "chevL", 340, 13, 14, arrowColour (previousPreset));

    const auto& field = levels[presetField];
    list.addRect ("preset alani", 364, 7, 272, 26, 0x121315,
        state.browserOpen ? colours::grey : mixRgb (colours::slate, colours::grey, field.strongest()));
    const auto folderText = (state.folder + " /").toStdString();
    list.addText ("preset klasor", 376, 14, folderText, 10.0f,
        mixRgb (colours::dimGrey, colours::grey, field.strongest()), 14.0f);
    // Places the name after the folder text using an estimated 7.4 units per character plus a 9.4
    // gap: "FACTORY /" has 9 characters, giving 376 + 66.6 + 9.4 = 452.
    const float nameX = 376.0f + 7.4f * (float) (state.folder + " /").length() + 9.4f;
    list.addText ("preset adi", nameX, 14, state.name.toStdString(), 10.0f, colours::ivory, 14.0f);

    // The caret points up while the browser is open or the field is more than half pressed, and
    // down otherwise.
    const bool caretUp = state.browserOpen || field.press.value > 0.5f;
    std::vector<juce::Point<float>> caret = caretUp
        ? std::vector<juce::Point<float>> { { 612, 23 }, { 620, 23 }, { 616, 18 } }
        : std::vector<juce::Point<float>> { { 612, 18 }, { 620, 18 }, { 616, 23 } };
    list.addPath ("preset caret", std::move (caret), mixRgb (colours::grey, colours::ivory, field.strongest()), 0.0f,
        1.0f, true, mixRgb (colours::grey, colours::ivory, field.strongest()));

    addButtonFace (list, "preset sonraki", 640, 7, 26, 26, levels[nextPreset]);
    addIcon (list, "preset sonraki ok", "chevR", 646, 13, 14, arrowColour (nextPreset));

    // Exactly one slot is active: A while bActive is false, B while it is true.
    addSlot (list, "A", slotA, ! state.bActive, levels[slotA]);
    addSlot (list, "B", slotB, state.bActive, levels[slotB]);

    addButtonFace (list, "A>B dugme", 878, 8, 54, 24, levels[copySlot]);
    const int copyColour = arrowColour (copySlot);
    list.addText ("A>B yazi", 892, 15, "A", 10.0f, copyColour, 6.0f, 'C');
    addIcon (list, "A>B ok", "arrowR", 899.5f, 14.5f, 11, copyColour);
    list.addText ("A>B yazi B", 918, 15, "B", 10.0f, copyColour, 6.0f, 'C');

    addButtonFace (list, "menu dugme", 674, 8, 40, 24, levels[settings]);
    addIcon (list, "menu ikon", "bars", 686, 12, 16, arrowColour (settings));
    return list;
}

} // namespace strip

//==============================================================================
StripPanel::StripPanel() : juce::Component ("Preset and history strip")
{
    setTitle ("Preset and history strip");
    setBounds (0, 0, 1000, 40);
    setOpaque (false);
}

void StripPanel::setState (const StripState& newState)
{
    // Placeholders are substituted before the comparison, so pushing an empty folder or name a
    // second time compares equal to what is shown and does not mark the strip dirty.
    auto shown = newState;
    if (shown.folder.isEmpty())
        shown.folder = "FACTORY";
    if (shown.name.isEmpty())
        shown.name = "INIT";
    if (shown == state)
        return;
    state = shown;
    dirty = true;
}

bool StripPanel::tick()
{
    const bool still = motionIsStill (*this);
    bool moved = false;
    for (auto& level : levels)
        moved = level.step (still) || moved;
    if (! moved && ! dirty)
        return false;
    dirty = false;
    repaint();
    return true;
}

void StripPanel::paint (juce::Graphics& g) { tesmar::ui::paintLayers (g, layers()); }

void StripPanel::hoverAt (juce::Point<float> p)
{
    // pointed ignores availability and is set before the early return, so it still tracks a
    // disabled UNDO or REDO that hovered reports as none.
    pointed = strip::hitAt (p, true, true);
    const int hit = strip::hitAt (p, state.canUndo, state.canRedo);
    if (hit == hovered)
        return;
    // A region under a held press keeps its hover lit until the release.
    if (hovered != strip::none && hovered != pressed)
        levels[(size_t) hovered].hover.target = 0.0f;
    hovered = hit;
    if (hit != strip::none)
        levels[(size_t) hit].hover.target = 1.0f;
    setMouseCursor (hit != strip::none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    dirty = true;
}

void StripPanel::mouseMove (const juce::MouseEvent& e) { hoverAt (e.position); }

void StripPanel::mouseExit (const juce::MouseEvent&)
{
    // While a press is held the exit is ignored, so the pressed region stays lit and mouseUp
    // settles the hover and the cursor.
    if (pressed != strip::none)
        return;
    pointed = strip::none;
    if (hovered != strip::none)
        levels[(size_t) hovered].hover.target = 0.0f;
    hovered = strip::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    dirty = true;
}

void StripPanel::mouseDown (const juce::MouseEvent& e)
{
    const int hit = strip::hitAt (e.position, state.canUndo, state.canRedo);
    // Presses on empty space or on an unavailable UNDO or REDO change nothing and never reach
    // onHit.
    if (hit == strip::none)
        return;
    if (hovered != strip::none && hovered != hit)
        levels[(size_t) hovered].hover.target = 0.0f;
    hovered = pressed = hit;
    levels[(size_t) hit].press.target = 1.0f;
    levels[(size_t) hit].hover.target = 1.0f;
    dirty = true;
    if (onHit)
        onHit (hit); // actions fire on the press
}

void StripPanel::mouseUp (const juce::MouseEvent& e)
{
    if (pressed == strip::none)
        return;
    levels[(size_t) pressed].press.target = 0.0f;
    // pressed is cleared before hoverAt, so the old region's hover is dropped when the pointer is
    // released somewhere else.
    pressed = strip::none;
    hoverAt (e.position);
}

} // namespace reso::ui
