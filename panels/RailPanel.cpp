/*
 * Runs the rail as one component placed at the rail's design origin: it looks up the twelve
 * parameters once, builds a RailModel from them in rebuild and paints that model's layers. tick
 * advances the eased levels and polls every parameter, rebuilding and repainting only on a change
 * or after a mouse handler set dirty. Mouse handlers map events to design points, pick the control
 * through the rail lookups and change parameters as complete gestures; a fader's typed entry opens
 * in a value entry shared from outside.
 */
#include "panels/RailPanel.h"

#include "base/DepthTable.h"

#include <cmath>

namespace reso::ui
{

using tesmar::ui::EntryParam;
using tesmar::ui::TesmarValueEntry;
using tesmar::ui::UnitKind;

RailPanel::RailPanel (juce::AudioProcessorValueTreeState& parameters) : juce::Component ("Controls")
{
    for (int c = 0; c < chrome::ctlCount; ++c)
    {
        // Each control's parameter is found by the id in its item row, so params shares the Ctl
        // index.
        params[(size_t) c] = parameters.getParameter (rail::item (c).parameterId);
        jassert (params[(size_t) c] != nullptr);
    }
    setTitle ("Controls");
    setBounds (724, 48, 264, 500);
    setOpaque (false);
    makeEntries();
    rebuild();
}

RailPanel::~RailPanel() = default; // an open drag gesture ends with the panel

void RailPanel::makeEntries()
{
    const auto& depth = *params[chrome::depth];
    auto& d = entries[chrome::depth];
    // Depth is typed as a cut in dB: the range spans 0 up to the largest cut at mode 1.0, and
    // mapping turns the typed cut into a depth for the current mode, then into a normalised value.
    d = EntryParam (*params[chrome::depth], "dB", this);
    d.range = juce::NormalisableRange<float> (0.0f, (float) maximumDepthDb (1.0));
    d.mapping = [this, &depth] (float cutDb) {
        return depth.convertTo0to1 ((float) depthForCutDb (cutDb, plain (chrome::mode)));
    };
    d.text = [this] {
        return juce::String (railtext::depth (depthDb (plain (chrome::depth), plain (chrome::mode)))) + " dB";
    };

    for (int c : { (int) chrome::sharpness, (int) chrome::selectivity })
    {
        auto& e = entries[(size_t) c];
        auto& p = *params[(size_t) c];
        e = EntryParam (p, {}, this);
        e.range = juce::NormalisableRange<float> (0.0f, 10.0f);
        // Sharpness and selectivity are typed in tenths: "5.0" becomes 0.5 before normalising.
        e.mapping = [&p] (float tenths) { return p.convertTo0to1 (tenths / 10.0f); };
        e.text = [this, c] { return juce::String (railtext::tenths (plain (c))); };
    }
    entries[chrome::attack] = EntryParam (*params[chrome::attack], "ms", this);
    entries[chrome::release] = EntryParam (*params[chrome::release], "ms", this);
    entries[chrome::mix] = EntryParam (*params[chrome::mix], "%", this);
    entries[chrome::trim] = EntryParam (*params[chrome::trim], "dB", this);
}

float RailPanel::plain (int ctl) const
{
    auto* p = params[(size_t) ctl];
    return p->convertFrom0to1 (p->getValue());
}

juce::Point<float> RailPanel::design (const juce::MouseEvent& e)
{
    // Events arrive in panel coordinates; adding the rail origin gives design units, so local 18,
    // 112 becomes 742, 160, the left end of the DEPTH track.
    return e.position + juce::Point<float> (rail::originX, rail::originY);
}

//==============================================================================
void RailPanel::rebuild()
{
    RailValues v;
    for (int c = 0; c < chrome::faderCount; ++c)
        v.normalised[(size_t) c] = normalised (c);
    v.depth = plain (chrome::depth);
    v.sharpness = plain (chrome::sharpness);
    v.selectivity = plain (chrome::selectivity);
    v.attackMs = plain (chrome::attack);
    v.releaseMs = plain (chrome::release);
    v.mix = plain (chrome::mix);
    v.trimDb = plain (chrome::trim);
    v.mode = plain (chrome::mode);
    v.stereo = juce::roundToInt (plain (chrome::stereo));
    v.quality = juce::roundToInt (plain (chrome::quality));
    v.delta = normalised (chrome::delta) > 0.5f;
    v.bypass = bypassed();
    current = makeRailModel (v, levels, animatedSegments);
}

bool RailPanel::tick()
{
    const bool still = motionIsStill (*this);
    bool changed = false;
    // The step comes before || so every level advances even after another has reported a change.
    for (auto& level : levels)
        changed = level.step (still) || changed;

    for (int c = 0; c < chrome::ctlCount; ++c)
    {
        const float now = normalised (c);
        // The first tick always counts as a change, so the model is built from live values at
        // least once.
        if (! seenAny || now != lastSeen[(size_t) c])
        {
            lastSeen[(size_t) c] = now;
            changed = true;
        }
    }
    seenAny = true;

    if (! changed && ! dirty)
        return false;
    dirty = false;
    rebuild();
    repaint();
    return true;
}

void RailPanel::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::translation (-rail::originX, -rail::originY));
    tesmar::ui::paintLayers (g, railLayers (current));
}

//==============================================================================
void RailPanel::hoverAt (juce::Point<float> p)
{
    const int item = rail::itemAt (p);
    const int segment = item >= 0 && chrome::isSwitch (item) ? rail::segmentAt (item, p.x) : -1;
    if (item == hovered && segment == hoveredSegment)
        return;

    // The held control keeps its hover while the pointer leaves it; mouseUp clears it.
    if (hovered >= 0 && hovered != item && hovered != pressed)
        levels[(size_t) hovered].hover.target = 0.0f;
    hovered = item;
    hoveredSegment = segment;
    // DELTA does not light under the pointer while bypass is on, matching mouseDown ignoring it.
    if (item >= 0 && ! (item == chrome::delta && bypassed()))
        levels[(size_t) item].hover.target = 1.0f;
    // The animated segment follows the pointer except on a switch being pressed, which keeps its
    // pressed segment lit.
    if (chrome::isSwitch (item) && pressed != item)
        animatedSegments[(size_t) (item - chrome::mode)] = segment;

    if (chrome::isFader (item))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (item >= 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    dirty = true;
}

void RailPanel::mouseMove (const juce::MouseEvent& e) { hoverAt (design (e)); }

void RailPanel::mouseExit (const juce::MouseEvent&)
{
    if (pressed >= 0)
        return;
    if (hovered >= 0)
        levels[(size_t) hovered].hover.target = 0.0f;
    hovered = hoveredSegment = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    dirty = true;
}

void RailPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = design (e);
    const int item = rail::itemAt (p);
    if (item < 0)
        return;
    auto& parameter = *params[(size_t) item];

    // Alt-click is often taken by the window manager on Linux: a right-click resets as well
    const bool reset = e.mods.isAltDown() || e.mods.isPopupMenu();
    if (chrome::isFader (item))
    {
        if (reset)
            setAsOneGesture (parameter, parameter.getDefaultValue());
        else if (e.mods.isLeftButtonDown())
        {
            pressed = item;
            levels[(size_t) item].hover.target = levels[(size_t) item].press.target = 1.0f;
            // Pressing only anchors the grip; the value first changes on a real drag.
            grip.press (parameter, rail::item (item).trackX, rail::item (item).trackWidth, p.x);
        }
    }
    else if (e.mods.isLeftButtonDown() && ! (item == chrome::delta && bypassed()))
    {
        // A switch sets the chosen segment's choice, and a lamp toggles: a value at or below 0.5
        // becomes 1, anything higher becomes 0.
        pressed = item;
        levels[(size_t) item].hover.target = levels[(size_t) item].press.target = 1.0f;
        if (chrome::isSwitch (item))
        {
            pressedSegment = rail::segmentAt (item, p.x);
            animatedSegments[(size_t) (item - chrome::mode)] = pressedSegment;
            // Example: x 890 on STEREO is segment 1, which stands for choice 0 (L/R), normalised
            // before it is set.
            setAsOneGesture (parameter, parameter.convertTo0to1 ((float) rail::choiceOfSegment (item, pressedSegment)));
        }
        else
            setAsOneGesture (parameter, parameter.getValue() <= 0.5f ? 1.0f : 0.0f);
    }
    dirty = true;
}

void RailPanel::mouseDrag (const juce::MouseEvent& e)
{
    // A click without movement starts no drag and so opens no gesture.
    if (chrome::isFader (pressed) && e.mouseWasDraggedSinceMouseDown())
        grip.drag (design (e).x, e.mods.isShiftDown() || e.mods.isCtrlDown());
}

void RailPanel::mouseUp (const juce::MouseEvent& e)
{
    if (pressed >= 0)
    {
        levels[(size_t) pressed].press.target = 0.0f;
        grip.release();
        const int was = std::exchange (pressed, -1);
        pressedSegment = -1;
        const auto p = design (e);
        const int under = rail::itemAt (p);
        // The pressed control and the last hovered one lose hover unless the pointer is still on
        // them.
        for (int previous : { was, hovered })
            if (previous >= 0 && previous != under)
                levels[(size_t) previous].hover.target = 0.0f;
        // Clearing hovered first makes hoverAt redo its work instead of returning early for the
        // same control.
        hovered = hoveredSegment = -1;
        hoverAt (p);
    }
    dirty = true;
}

void RailPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (const int fader = rail::faderForDoubleClick (design (e)); fader >= 0)
        openEntry (fader);
}

void RailPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int item = rail::itemAt (design (e));
    if (! chrome::isFader (item))
        return;
    auto& parameter = *params[(size_t) item];
    const float before = parameter.getValue();
    const float after = wheelStep (before, wheel.deltaY, e.mods.isShiftDown() || e.mods.isCtrlDown());
    if (after != before)
        setAsOneGesture (parameter, after);
}

//==============================================================================
std::optional<float> RailPanel::parseDepthText (const juce::String& text) const
{
    const auto typed = tesmar::ui::parseTypedNumber (text);
    if (! typed)
        return std::nullopt;
    // A percentage is read as depth and turned into the current mode's cut: "50%" gives depthDb
    // (0.5, mode), and percentages past 0 or 100 clamp to them.
    if (typed->unit == UnitKind::percent)
        return (float) depthDb (juce::jlimit (0.0, 1.0, typed->value / 100.0), plain (chrome::mode));
    if (typed->unit == UnitKind::none || typed->unit == UnitKind::decibels)
        return (float) std::abs (typed->value); // a cut: "-6" and "6" both mean 6 dB
    return std::nullopt;
}

void RailPanel::openEntry (int fader)
{
    // Without a shared value entry, or for a control that is not a fader, nothing opens.
    if (valueEntry == nullptr || ! chrome::isFader (fader))
        return;
    TesmarValueEntry::Options options;
    options.box = rail::item (fader).entry.translated (-rail::originX, -rail::originY);
    if (fader == chrome::depth)
        options.parser = [this] (const juce::String& text) { return parseDepthText (text); };
    valueEntry->openFor (*this, entries[(size_t) fader], options);
}

} // namespace reso::ui
