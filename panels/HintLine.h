#pragma once

#include "kit/Layers.h"
#include "panels/HintTable.h"
#include "panels/PanelBasics.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso::ui
{

// The status line's picture for a region at an opacity, in design units, group "ipucu": the region's
// text, what it does in ivory and how it is worked in grey. Nothing for no region or no opacity.
tesmar::ui::LayerList hintLayers (hints::Region region, float opacity);

// The one line along the editor's bottom edge that says what the control under the pointer does and how
// it is worked, while "Show hints" is on. It fades in over a control and out when the pointer leaves
// (at once with reduced motion); moving from one control to the next swaps the text without a fade. Off,
// it is hidden and draws nothing. It never takes the mouse. Design surface; message thread only.
class HintLine : public juce::Component
{
public:
    HintLine();

    // The switch: off hides the line at once and forgets the region.
    void setShowing (bool on);
    bool isShowingHints() const noexcept { return on; }

    // The region under the pointer now (none when it is over no control).
    void setRegion (hints::Region region);
    // The region whose text is drawn (it stays while the line fades out).
    hints::Region shownRegion() const noexcept { return shown; }
    float opacity() const noexcept { return level.value; }

    // Eases the fade (60 Hz, from the editor); true when it repainted.
    bool tick();

    tesmar::ui::LayerList layers() const { return hintLayers (shown, level.value); }
    void paint (juce::Graphics& g) override;

private:
    bool on = true;
    hints::Region shown = hints::Region::none;
    EasedLevel level;
    bool dirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintLine)
};

} // namespace reso::ui
