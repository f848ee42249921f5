#pragma once

#include "kit/Layers.h"
#include "panels/PanelBasics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace reso::ui
{

// What the editor pushes into the preset and history strip.
struct StripState
{
    juce::String folder = "FACTORY", name = "PRESET";
    bool canUndo = false, canRedo = false, bActive = false, browserOpen = false;

    bool operator== (const StripState& o) const
    {
        return folder == o.folder && name == o.name && canUndo == o.canUndo && canRedo == o.canRedo
            && bActive == o.bActive && browserOpen == o.browserOpen;
    }
    bool operator!= (const StripState& o) const { return ! operator== (o); }
};

// The strip's clickable regions (panel coordinates, all at y 8, 24 high) and what a press on one does.
namespace strip
{
enum Hit
{
    none = -1,
    undo = 0,
    redo = 1,
    previousPreset = 2,
    nextPreset = 3,
    presetField = 4,
    slotA = 5,
    slotB = 6,
    copySlot = 7,
    settings = 8
};

inline constexpr int regionCount = 9;

// The region of a code.
juce::Rectangle<float> region (int hit);

// The first region that holds the point (left and top edges in, right and bottom out); UNDO and REDO
// count as nothing while there is nothing to undo or redo.
int hitAt (juce::Point<float> p, bool canUndo, bool canRedo);

// The strip's picture for a state and the regions' eased levels.
tesmar::ui::LayerList layers (const StripState& state, const std::array<HoverPress, regionCount>& levels);
} // namespace strip

// The 1000 x 40 bar across the top: the product's name, UNDO and REDO, the current preset with its arrows,
// the settings button and the A/B comparison. It holds no preset or history logic: the editor pushes the
// state in and acts on the region codes, which fire on mouse down.
class StripPanel : public juce::Component
{
public:
    StripPanel();

    // An empty folder shows as "FACTORY", an empty name as "INIT".
    void setState (const StripState& newState);
    const StripState& getState() const noexcept { return state; }

    // A press on a region, by its code (strip::Hit).
    std::function<void (int)> onHit;

    // Eases the hover and press highlights (60 Hz, from the editor); true when it repainted.
    bool tick();

    // The picture as it would be painted now, in design units.
    tesmar::ui::LayerList layers() const { return strip::layers (state, levels); }
    int hoveredRegion() const noexcept { return hovered; }
    // The region under the pointer whether it can act or not (UNDO with nothing to undo too); none off them.
    int pointedRegion() const noexcept { return pointed; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void hoverAt (juce::Point<float> p);

    StripState state;
    std::array<HoverPress, strip::regionCount> levels {};
    int hovered = strip::none, pressed = strip::none, pointed = strip::none;
    bool dirty = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripPanel)
};

} // namespace reso::ui
