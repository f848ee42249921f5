/*
 * Describes the settings drop-down as positioned lines built from a Facts snapshot, then derives
 * its card rectangle, hit test and layers from those lines. The panel keeps that list and rebuilds
 * it whenever the preset, latency or delete step it shows changes. Presses are matched to lines by
 * index and dispatched by code to callbacks the editor installs.
 */
#include "panels/GearPanel.h"

#include "panels/PanelBasics.h"
#include "panels/Primitives.h"
#include "processor/ResoProcessor.h"

namespace reso::ui
{

using tesmar::ui::LayerList;

namespace gear
{

namespace
{
constexpr float itemX = 478, itemW = 232, firstY = 46;
constexpr float cardX = 474, cardY = 38, cardW = 240;

// The ask step falls through to the plain label, which layers() also tests for when it picks the
// warning colour.
juce::String deleteLabel (DeleteStep step)
{
    switch (step)
    {
        case DeleteStep::confirm: return "CONFIRM DELETE";
        case DeleteStep::failed: return "COULD NOT DELETE";
        case DeleteStep::ask: break;
    }
    return "DELETE";
}
} // namespace

std::vector<GearItem> items (const Facts& facts)
{
    // Only actions can be enabled: SAVE AS and QUICKSTART always are, and DELETE only with a user
    // preset current. Dividers and the info line never are, so actionAt skips them.
    std::vector<GearItem> list {
        { GearItem::action, "SAVE AS", GearItem::saveAs, true },
        { GearItem::action, deleteLabel (facts.deleteStep), GearItem::deletePreset, facts.userPresetCurrent },
        { GearItem::divider, {}, GearItem::none, false },
        { GearItem::action, "QUICKSTART", GearItem::quickstart, true },
        { GearItem::divider, {}, GearItem::none, false },
        { GearItem::info,
            "VERSION " + facts.version + " " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + " LATENCY "
                + juce::String (facts.latencySamples) + " SMP",
            GearItem::none, false },
    };
    // Rows stack without gaps, actions 26 high and rules 9: y 46, 72, 98, 107, 133, 142, ending at
    // 168.
    float y = firstY;
    for (auto& item : list)
    {
        item.x = itemX;
        item.y = y;
        item.w = itemW;
        item.h = item.kind == GearItem::divider ? 9.0f : 26.0f;
        y += item.h;
    }
    return list;
}

juce::Rectangle<float> card (const std::vector<GearItem>& items)
{
    // With those rows the card is 168 + 8 − 38 = 138 high; an empty list gives 16.
    const float bottom = items.empty() ? firstY : items.back().y + items.back().h;
    return { cardX, cardY, cardW, bottom + 8 - cardY };
}

int actionAt (const std::vector<GearItem>& items, juce::Point<float> p)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        // Half-open bounds give a point on a shared edge to the lower row only.
        if (item.kind == GearItem::action && item.enabled && p.x >= item.x && p.x < item.x + item.w && p.y >= item.y
            && p.y < item.y + item.h)
            return (int) i;
    }
    return -1;
}

LayerList layers (const std::vector<GearItem>& items, int hovered)
{
    LayerList list;
    list.group = "ayarlar";
    const auto area = card (items);
    auto& box = list.addRect ("box", area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0x1C1D21,
        colours::slate);
    setDropShadow (box, 8, 16, 0.55f);

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        switch (item.kind)
        {
            case GearItem::action:
            {
                // The hover plate shows only on an enabled action and is inset one unit at top and
                // bottom.
                if (item.enabled && (int) i == hovered)
                    list.addRect ("plaka", item.x, item.y + 1, item.w, item.h - 2, 0x4E4F53);
                // a delete waiting for its confirmation, or one that failed, is said in saffron
                const bool warning = item.code == GearItem::deletePreset && item.label != "DELETE";
                const int colour = ! item.enabled ? colours::dimGrey : warning ? colours::saffron : 0xEDEAE1;
                list.addText ("satir", item.x + 28, item.y + 6.5f, item.label.toStdString(), 11.0f, colour, 12.0f);
                break;
            }
            // The rule spans the card rather than the item, one unit high near the middle of its
            // 9-unit row.
            case GearItem::divider: list.addRect ("kural", cardX, item.y + 4, cardW, 1, colours::slate); break;
            case GearItem::info:
                list.addText ("sessiz", item.x + 10, item.y + 7, item.label.toStdString(), 9.0f, colours::dimGrey, 12.0f);
                break;
            default: break;
        }
    }
    return list;
}

} // namespace gear

//==============================================================================
GearPanel::GearPanel (ResoProcessor& p, juce::String productVersion)
    : juce::Component ("Settings"), processor (p), version (std::move (productVersion))
{
    setTitle ("Settings");
    // The component covers the whole design surface, so presses outside the card still arrive in
    // mouseDown and close it.
    setBounds (0, 0, 1000, 560);
    setOpaque (false);
    setWantsKeyboardFocus (true);
    rebuild();
}

juce::File GearPanel::currentUserFile() const
{
    const int position = processor.currentPresetPosition();
    auto& library = processor.getPresetLibrary();
    // No current preset, or a factory one, yields an empty File, which rebuild reads as nothing to
    // delete.
    if (position < 0 || library.entry (position).isFactory)
        return {};
    return library.entry (position).file;
}

void GearPanel::rebuild()
{
    // The latency shown is kept so refresh can tell when it has changed.
    shownLatency = processor.getReportedLatency();
    lines = gear::items ({ version, shownLatency, currentUserFile() != juce::File(), deleteStep });
    cardArea = gear::card (lines);
}

void GearPanel::open()
{
    // Opening forgets any pending confirmation or failure, so DELETE starts at its first step
    // again.
    deleteStep = gear::DeleteStep::ask;
    confirming = juce::File();
    hovered = -1;
    rebuild();
    setVisible (true);
    // Focus is taken only once the panel is on screen, so Escape reaches keyPressed.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void GearPanel::deleteFailed()
{
    deleteStep = gear::DeleteStep::failed;
    // Clearing the confirmed file makes the next DELETE press ask again instead of deleting.
    confirming = juce::File();
    rebuild();
    repaint();
}

void GearPanel::refresh()
{
    if (processor.getReportedLatency() == shownLatency)
        return;
    rebuild();
    repaint();
}

void GearPanel::paint (juce::Graphics& g) { tesmar::ui::paintLayers (g, layers()); }

void GearPanel::mouseMove (const juce::MouseEvent& e)
{
    const int item = gear::actionAt (lines, e.position);
    // The cursor follows every move, but a repaint happens only when the hovered line changes.
    setMouseCursor (item >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (item == hovered)
        return;
    hovered = item;
    repaint();
}

void GearPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void GearPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses outside the card close it; inside, only an enabled action does anything.
    if (! cardArea.contains (e.position))
    {
        if (onClose)
            onClose();
        return;
    }
    const int item = gear::actionAt (lines, e.position);
    if (item < 0)
        return;

    const auto run = [] (const std::function<void()>& action) {
        if (action)
            action();
    };
    switch (lines[(size_t) item].code)
    {
        case GearItem::saveAs: run (onSaveAs); break;
        case GearItem::quickstart: run (onQuickstart); break;
        case GearItem::deletePreset:
        {
            const auto file = currentUserFile();
            // A second press deletes only while the same file is still current. Otherwise, or from
            // the ask or failed step, it moves to confirm for the file current now. The step stays
            // confirm after onDelete until open or deleteFailed resets it.
            if (deleteStep == gear::DeleteStep::confirm && file == confirming)
            {
                run (onDelete);
                return;
            }
            deleteStep = gear::DeleteStep::confirm;
            confirming = file;
            rebuild();
            repaint();
            break;
        }
        default: break;
    }
}

bool GearPanel::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;
    if (onClose)
        onClose();
    return true;
}

} // namespace reso::ui
