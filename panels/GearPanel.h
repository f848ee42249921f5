#pragma once

#include "kit/Layers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace reso
{
class ResoProcessor;
}

namespace reso::ui
{

// One line of the settings drop-down, in design units.
struct GearItem
{
    enum Kind
    {
        action = 0,
        divider = 2,
        info = 3
    };
    enum Code
    {
        none = 0,
        quickstart = 120,
        saveAs = 1001,
        deletePreset = 1002
    };

    int kind = action;
    juce::String label;
    int code = none;
    bool enabled = false;
    float x = 0, y = 0, w = 0, h = 0;
};

// The settings drop-down as plain data: its lines, its card, what a point is over and its picture.
namespace gear
{
// DELETE asks before it removes a file: the first press turns it into "CONFIRM DELETE", the second deletes.
// A delete that leaves the file says "COULD NOT DELETE" until it is pressed again.
enum class DeleteStep
{
    ask,
    confirm,
    failed
};

struct Facts
{
    juce::String version;
    int latencySamples = 0;
    bool userPresetCurrent = false;
    DeleteStep deleteStep = DeleteStep::ask;
};

// SAVE AS, DELETE (only for a current user preset), a rule, QUICKSTART, a rule and the info line
// "VERSION v · LATENCY n SMP", stacked from y 46 at x 478, 232 wide.
std::vector<GearItem> items (const Facts& facts);
// Around the items: (474, 38, 240, their bottom + 8 - 38).
juce::Rectangle<float> card (const std::vector<GearItem>& items);
// The first enabled action that holds the point (left and top edges in), or -1.
int actionAt (const std::vector<GearItem>& items, juce::Point<float> p);
// The card as named layers (group "ayarlar"); hovered is an item index or -1.
tesmar::ui::LayerList layers (const std::vector<GearItem>& items, int hovered);
} // namespace gear

// The small drop-down card under the strip's settings button: SAVE AS and DELETE for presets, QUICKSTART, and
// the version with the latency the plug-in reports. It covers the design surface so that a press anywhere
// outside the card closes it. The editor installs what the actions do. Message thread only.
class GearPanel : public juce::Component
{
public:
    GearPanel (ResoProcessor& processor, juce::String version);

    std::function<void()> onSaveAs, onDelete, onQuickstart, onClose;

    // Rebuilds the lines for the preset and latency of this moment, shows the card and takes the keyboard.
    void open();
    // The editor's delete left the file: DELETE says so and the card stays open.
    void deleteFailed();
    // While open, follows a change of the reported latency (a quality change from the host).
    void refresh();

    const std::vector<GearItem>& getItems() const noexcept { return lines; }
    juce::Rectangle<float> getCard() const noexcept { return cardArea; }
    int getHovered() const noexcept { return hovered; }
    tesmar::ui::LayerList layers() const { return gear::layers (lines, hovered); }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void rebuild();
    // The file of the current user preset, or none.
    juce::File currentUserFile() const;

    ResoProcessor& processor;
    const juce::String version;
    std::vector<GearItem> lines;
    juce::Rectangle<float> cardArea;
    int hovered = -1;
    int shownLatency = -1;
    gear::DeleteStep deleteStep = gear::DeleteStep::ask;
    // the preset a confirmation was asked for; a different one current by the second press is asked for anew
    juce::File confirming;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearPanel)
};

} // namespace reso::ui
