#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesmar::ui
{

// The kit's stroked icons, drawn from 24 x 24 path data: 0 menu (also any unknown id), 1 close,
// 2 chevron right, 3 external link.
enum KitIcon
{
    kitIconMenu = 0,
    kitIconClose = 1,
    kitIconChevronRight = 2,
    kitIconExternalLink = 3
};

// The icon's path in its 24-unit box, parsed once per process.
const juce::Path& kitIconPath (int id);

// Strokes a 24-unit path scaled by min(w, h) / 24 and centred in the rectangle, 2 units wide, curved
// joints and round caps.
void strokeIconPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour);
void drawKitIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour colour);

// The settings gear in a 16 x 16 box: eight teeth and a round hole, for even-odd filling.
const juce::Path& gearOutline();
// The maker's mark: four filled shapes in a 100 x 100 box.
const juce::Path& markOutline();

} // namespace tesmar::ui

namespace tesmar::detail
{
// A shadow that falls inward from the shape's edges; nothing for a transparent colour.
void drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float blur, float dx,
    float dy);
} // namespace tesmar::detail
