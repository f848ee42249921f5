/*
 * Appends the controls' drawing primitives to a layer list as named rect and text nodes. A fader
 * is built from its track, fill, optional ticks, halos and thumb; a switch from its slot, its
 * selected or animated cells, separators and labels; a lamp from a body styled by its state, a
 * small square and a label. Hover and press levels shift colours and shadows so the eased values
 * animate each control.
 */
#include "panels/Primitives.h"

#include "panels/PanelBasics.h"

#include <algorithm>

namespace reso::ui
{

using tesmar::ui::dimRgb;
using tesmar::ui::LayerList;
using tesmar::ui::mixRgb;
using tesmar::ui::stepRgb;

void setInnerShadow (tesmar::ui::LayerNode& node, float dy, float radius, float alpha)
{
    node.innerShadow = true;
    node.innerDy = dy;
    node.innerRadius = radius;
    node.innerAlpha = alpha;
}

void setDropShadow (tesmar::ui::LayerNode& node, float dy, float radius, float alpha)
{
    node.shadow = true;
    node.shadowDy = dy;
    node.shadowRadius = radius;
    node.shadowAlpha = alpha;
}

// Example: hover 1 and press 0 give hoverColour; press 1 moves all the way to hoverColour and then
// all the way to the dimmed base, so a full press shows the dimmed base.
int stateColour (int base, int hoverColour, float hover, float press)
{
    auto c = mixRgb (base, hoverColour, std::max (hover, press));
    if (press > 0.0f)
        c = mixRgb (c, dimRgb (base), press);
    return c;
}

void addFader (LayerList& list, const FaderLook& f)
{
    // t is the track and thumb thickness and k the thumb height; a positive thumbHeight overrides
    // the 22 or 14 default.
    const float t = f.large ? 3.0f : 2.0f;
    const float k = f.thumbHeight > 0.0f ? f.thumbHeight : (f.large ? 22.0f : 14.0f);
    const float h = f.hover, p = f.press;

    list.addRect (f.name + " iz", f.x, f.y - t / 2, f.width, t, mixRgb (0x0D0E10, 0x1A1B1F, std::max (h, p)));

    int fill = 0x3A3B40;
    if (f.enabled)
        fill = f.large ? f.accent : mixRgb (colours::grey, colours::ivory, p);
    // Track and fill share one centre line; the fill grows from the left edge to width times
    // value, so value 0.5 on a 228-wide track fills 114.
    list.addRect (f.name + " dolgu", f.x, f.y - t / 2, f.width * f.value, t, fill);

    // Ticks span the full width in ticks minus one gaps, each 1 wide and centred by the -0.5;
    // every fifth is 4 tall. With 21 ticks on 228 units they sit 11.4 apart.
    if (f.ticks > 1)
        for (int i = 0; i < f.ticks; ++i)
            list.addRect (f.name + " tik" + std::to_string (i), f.x + (float) i * f.width / (float) (f.ticks - 1) - 0.5f,
                f.y + 8, 1, i % 5 == 0 ? 4.0f : 2.0f, colours::dimGrey);

    const float thumbX = f.x + f.width * f.value;
    // The hover halo fades as the press grows, and the larger press halo in the accent colour
    // takes its place.
    if (const float halo = (1.0f - p) * h; halo > 0.0f)
        list.addRect (f.name + " kapak hale", thumbX - t / 2 - 3, f.y - k / 2 - 3, t + 6, k + 6, colours::ivory, -1,
            1.0f, 0.14f * halo);
    if (p > 0.0f)
        list.addRect (f.name + " kapak hale", thumbX - t / 2 - 4, f.y - k / 2 - 4, t + 8, k + 8, f.accent, -1, 1.0f,
            0.3f * p);

    auto& thumb = list.addRect (f.name + " kapak", thumbX - t / 2, f.y - k / 2, t, k,
        f.enabled ? colours::ivory : colours::grey);
    setDropShadow (thumb, 1, 3, 0.6f);
}

void addSwitch (LayerList& list, const SwitchLook& s)
{
    // n is at least 1 so the cell width never divides by zero; with no labels only the slot is
    // drawn.
    const int n = std::max ((int) s.labels.size(), 1);
    const float c = s.width / (float) n, H = s.height;
    list.addRect (s.name + " yuvasi", s.x, s.y, s.width, H, 0x141517, colours::slate);

    // Only animatedSegment takes the hover and press levels; each cell is inset 1 on each side.
    for (int i = 0; i < (int) s.labels.size(); ++i)
    {
        const bool animated = i == s.animatedSegment;
        const float o = animated ? s.hover : 0.0f, q = animated ? s.press : 0.0f;
        const float m = std::max (o, q);
        const float cellX = s.x + (float) i * c + 1;

        // The selected cell always gets a gradient and a top highlight; another cell is drawn only
        // while it is animated with some hover or press.
        if (i == s.selected)
        {
            auto& cell = list.addRect (s.name + " secili", cellX, s.y + 1, c - 2, H - 2);
            cell.gradient = true;
            cell.gradientTop = mixRgb (0x303137, 0x3D3E46, m);
            cell.gradientBottom = mixRgb (0x2A2B30, 0x37383F, m);
            if (q > 0.0f)
            {
                cell.gradientTop = mixRgb (cell.gradientTop, dimRgb (0x303137), q);
                cell.gradientBottom = mixRgb (cell.gradientBottom, dimRgb (0x2A2B30), q);
                setInnerShadow (cell, 1, 4, 0.6f * q);
            }
            list.addRect (s.name + " secili ust", cellX, s.y + 1, c - 2, 1, s.enabled ? colours::ivory : colours::grey,
                -1, 1.0f, 0.55f);
        }
        else if (o > 0.0f || q > 0.0f)
        {
            auto& cell = list.addRect (s.name + " hucre" + std::to_string (i), cellX, s.y + 1, c - 2, H - 2,
                mixRgb (mixRgb (0x141517, 0x212226, m), dimRgb (0x212226), q));
            if (q > 0.0f)
            {
                setInnerShadow (cell, 1, 4, 0.6f * q);
            }
        }

        if (i > 0)
            list.addRect (s.name + " ayrac" + std::to_string (i), s.x + (float) i * c, s.y + 5, 1, H - 10,
                colours::slate);

        int colour = colours::dimGrey;
        if (s.enabled)
            colour = i == s.selected ? colours::ivory : mixRgb (colours::dimGrey, colours::grey, m);
        else if (i == s.selected)
            colour = colours::grey;
        list.addText (s.name + " " + s.labels[(size_t) i], s.x + (float) i * c + c / 2, s.y + H / 2 - 6.6f,
            s.labels[(size_t) i], 9.0f, colour, 12.0f, 'C');
    }
}

void addLamp (LayerList& list, const LampLook& l)
{
    const float m = std::max (l.hover, l.press), p = l.press;
    const float cy = l.y + l.height / 2;

    int lampStroke = mixRgb (colours::grey, colours::ivory, m), lampFill = -1, textColour = colours::ivory;
    switch (l.state)
    {
        case LampState::off:
        {
            auto& body = list.addRect (l.name + " govde", l.x, l.y, l.width, l.height, -1, colours::slate);
            body.gradient = true;
            body.gradientTop = mixRgb (0x2C2D32, 0x393A41, m);
            body.gradientBottom = mixRgb (0x1F2024, 0x2C2D33, m);
            if (p > 0.0f)
            {
                body.gradientTop = mixRgb (body.gradientTop, dimRgb (0x2C2D32), p);
                body.gradientBottom = mixRgb (body.gradientBottom, dimRgb (0x1F2024), p);
                setInnerShadow (body, 2, 4, 0.5f * p);
            }
            // The drop shadow fades linearly with the press and is gone from half press on: p 0
            // gives alpha 0.5, p 0.25 gives 0.25.
            if (p < 0.5f)
            {
                setDropShadow (body, 2, 6, 0.5f * (1.0f - 2.0f * p));
            }
            break;
        }
        case LampState::disabled:
            list.addRect (l.name + " govde", l.x, l.y, l.width, l.height, 0x1C1D21, colours::slate);
            lampStroke = colours::dimGrey;
            textColour = colours::dimGrey;
            break;
        case LampState::on:
        {
            // A lit body lightens with m and darkens toward its dimmed style with p; its inner
            // shadow stays constant, and the lamp square and text switch to the dark tone.
            auto fill = mixRgb (l.style, stepRgb (l.style, 0xFFFFFF, 13.0f), m);
            if (p > 0.0f)
                fill = mixRgb (fill, dimRgb (l.style), p);
            auto& body = list.addRect (l.name + " govde", l.x, l.y, l.width, l.height, fill);
            setInnerShadow (body, 2, 4, 0.35f);
            lampStroke = -1;
            lampFill = 0x16171A;
            textColour = 0x16171A;
            break;
        }
    }

    list.addRect (l.name + " lamba", l.x + 12, cy - 4, 8, 8, lampFill, lampStroke);
    list.addText (l.name + " yazi", l.x + 30, cy - 7.9f, l.label, 12.0f, textColour, 18.0f, 'L');
}

} // namespace reso::ui
