/*
 * Draws a region's hint text at an opacity, with its how part in grey, and eases that opacity
 * toward a target. setRegion only sets the target and marks the line dirty. The editor's tick
 * steps the fade and repaints.
 */
#include "panels/HintLine.h"

namespace reso::ui
{

tesmar::ui::LayerList hintLayers (hints::Region region, float opacity)
{
    tesmar::ui::LayerList list;
    list.group = "ipucu";
    const auto text = hints::lineFor (region);
    if (text.isEmpty() || opacity <= 0.0f)
        return list;
    auto& node = list.addText ("ipucu yazi", hints::lineX, hints::lineY, text.toStdString(), hints::textSize,
        colours::ivory, hints::textTracking, 'L', opacity);
    // The grey span runs from howStartsAt to the end of the text.
    node.spans.push_back ({ hints::howStartsAt (region), text.length(), colours::grey });
    return list;
}

HintLine::HintLine()
    : juce::Component ("Hints")
{
    setBounds ((int) hints::lineX, (int) hints::lineY, (int) hints::lineWidth, (int) hints::lineHeight);
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    setVisible (on);
}

void HintLine::setShowing (bool nowOn)
{
    if (nowOn == on)
        return;
    on = nowOn;
    // Switching resets the fade to zero at once, so turning hints back on starts from transparent.
    shown = hints::Region::none;
    level.value = level.target = 0.0f;
    setVisible (on);
    dirty = false;
}

void HintLine::setRegion (hints::Region region)
{
    if (! on)
        return;
    if (region == hints::Region::none)
    {
        if (level.target != 0.0f)
            level.target = 0.0f, dirty = true;
        return;
    }
    // A new region while already fully shown swaps the text at once; only a change of target
    // fades.
    if (region != shown || level.target != 1.0f)
    {
        shown = region;
        level.target = 1.0f;
        dirty = true;
    }
}

bool HintLine::tick()
{
    if (! on)
        return false;
    const bool moved = level.step (tesmar::ui::HoverPress::hoverRate, motionIsStill (*this));
    if (! moved && ! dirty)
        return false;
    dirty = false;
    // The region is forgotten only once fully faded, so the text stays while it fades out.
    if (level.value <= 0.0f && level.target <= 0.0f)
        shown = hints::Region::none;
    repaint();
    return true;
}

void HintLine::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::translation (-hints::lineX, -hints::lineY));
    tesmar::ui::paintLayers (g, layers());
}

} // namespace reso::ui
