/*
 * Draws and drives the LOW PROTECT fader. The panel reads the low_protect and bypass parameters.
 * The editor's tick polls them along with the eased hover and press levels, rebuilds a
 * LowProtectModel snapshot and repaints only on change; lowProtectLayers draws that snapshot.
 * Mouse handlers convert positions to design units, then pass drags to grip, wheel notches to
 * wheelStep, and resets and typed values to the parameter.
 */
#include "panels/LowProtectPanel.h"

#include "panels/Primitives.h"

#include <cmath>

namespace reso::ui
{

using tesmar::ui::mixRgb;

namespace lowprotect
{
std::string valueText (float hz)
{
    // Non-finite values and any at or below offHz read OFF; others round to whole hertz, so 123.6
    // shows 124 HZ.
    if (! std::isfinite (hz) || hz <= offHz)
        return "OFF";
    return std::to_string (std::lround (hz)) + " HZ";
}

std::optional<float> parseOff (const juce::String& text)
{
    // Only the word off, in any case and with surrounding spaces trimmed, is parsed here; anything
    // else returns nullopt.
    if (text.trim().equalsIgnoreCase ("off"))
        return 40.0f;
    return std::nullopt;
}
} // namespace lowprotect

tesmar::ui::LayerList lowProtectLayers (const LowProtectModel& m)
{
    using namespace colours;
    tesmar::ui::LayerList list;
    list.group = "low_protect";
    // Hover lifts the label from grey toward ivory, weakened by press, which then pulls it toward
    // saffron: hover 1 with press 0 gives ivory, and press 1 gives saffron.
    list.addLabel ("LOW PROTECT etiket", 252, 504, "LOW PROTECT",
        mixRgb (mixRgb (grey, ivory, (1.0f - m.press) * m.hover), saffron, m.press), 9.0f, 'L');
    list.addText ("LOW PROTECT deger", 440, 504, m.text, 9.0f, m.bypass ? grey : ivory, 4.0f, 'R');

    FaderLook f;
    f.name = "LOW PROTECT";
    f.x = 252;
    f.y = 526;
    f.width = 188;
    f.value = m.value;
    f.enabled = ! m.bypass;
    f.thumbHeight = 12;
    f.hover = m.hover;
    f.press = m.press;
    f.accent = saffron;
    addFader (list, f);
    return list;
}

//==============================================================================
LowProtectPanel::LowProtectPanel (juce::AudioProcessorValueTreeState& parameters)
    : juce::Component ("Low Protect"), lowProtect (*parameters.getParameter ("low_protect")),
      bypass (*parameters.getParameter ("bypass")), entry (lowProtect, "Hz", this)
{
    setTitle ("Low Protect");
    setBounds (246, 498, 200, 42);
    setOpaque (false);
    // The entry box starts from the same formatted text the panel draws.
    entry.text = [this] { return juce::String (lowprotect::valueText (hz())); };
    rebuild();
}

LowProtectPanel::~LowProtectPanel() = default; // an open drag gesture ends with the panel

juce::Point<float> LowProtectPanel::design (const juce::MouseEvent& e)
{
    return e.position + juce::Point<float> (lowprotect::originX, lowprotect::originY);
}

void LowProtectPanel::rebuild()
{
    current.text = lowprotect::valueText (hz());
    current.value = lowProtect.getValue();
    current.bypass = bypass.getValue() > 0.5f;
    current.hover = level.hover.value;
    current.press = level.press.value;
}

bool LowProtectPanel::tick()
{
    bool changed = level.step (motionIsStill (*this));
    const float value = lowProtect.getValue(), bypassed = bypass.getValue();
    // The first tick always rebuilds because seenAny is false; after that, a change to either
    // parameter counts even with no mouse activity.
    if (! seenAny || value != lastValue || bypassed != lastBypass)
    {
        lastValue = value;
        lastBypass = bypassed;
        seenAny = true;
        changed = true;
    }
    if (! changed && ! dirty)
        return false;
    dirty = false;
    rebuild();
    repaint();
    return true;
}

void LowProtectPanel::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::translation (-lowprotect::originX, -lowprotect::originY));
    tesmar::ui::paintLayers (g, lowProtectLayers (current));
}

//==============================================================================
void LowProtectPanel::setInside (bool nowInside)
{
    if (nowInside == inside)
        return;
    inside = nowInside;
    // During a drag the hover target stays up, so leaving the area mid-drag does not dim the
    // fader.
    if (! pressed)
        level.hover.target = inside ? 1.0f : 0.0f;
    setMouseCursor (inside ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    dirty = true;
}

void LowProtectPanel::mouseMove (const juce::MouseEvent& e) { setInside (lowprotect::hitArea.contains (design (e))); }

void LowProtectPanel::mouseExit (const juce::MouseEvent&)
{
    // Exits during a drag are ignored; mouseUp works out inside from where the button comes up.
    if (pressed)
        return;
    inside = false;
    level.hover.target = 0.0f;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    dirty = true;
}

void LowProtectPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = design (e);
    if (! lowprotect::hitArea.contains (p))
        return;
    // Alt or a popup click resets to the default as one gesture; other buttons change nothing but
    // still mark the panel dirty.
    if (e.mods.isAltDown() || e.mods.isPopupMenu())
        setAsOneGesture (lowProtect, lowProtect.getDefaultValue());
    else if (e.mods.isLeftButtonDown())
    {
        pressed = true;
        level.press.target = level.hover.target = 1.0f;
        grip.press (lowProtect, lowprotect::trackX, lowprotect::trackWidth, p.x);
    }
    dirty = true;
}

void LowProtectPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Nothing moves until the pointer has moved since the press, so a plain click leaves the
    // value; Shift or Ctrl drags fine.
    if (pressed && e.mouseWasDraggedSinceMouseDown())
        grip.drag (design (e).x, e.mods.isShiftDown() || e.mods.isCtrlDown());
}

void LowProtectPanel::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    pressed = false;
    level.press.target = 0.0f;
    grip.release();
    inside = lowprotect::hitArea.contains (design (e));
    level.hover.target = inside ? 1.0f : 0.0f;
    dirty = true;
}

void LowProtectPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        openEntry();
}

void LowProtectPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! lowprotect::hitArea.contains (design (e)))
        return;
    const float before = lowProtect.getValue();
    const float after = wheelStep (before, wheel.deltaY, e.mods.isShiftDown() || e.mods.isCtrlDown());
    // At an end the step leaves the value unchanged, so no gesture is sent: 1.0 notched up stays
    // 1.0.
    if (after != before)
        setAsOneGesture (lowProtect, after);
}

void LowProtectPanel::openEntry()
{
    if (valueEntry == nullptr)
        return;
    tesmar::ui::TesmarValueEntry::Options options;
    // The box is stored in design units and moved into the panel's own coordinates.
    options.box = lowprotect::entryBox.translated (-lowprotect::originX, -lowprotect::originY);
    options.parser = lowprotect::parseOff;
    valueEntry->openFor (*this, entry, options);
}

} // namespace reso::ui
