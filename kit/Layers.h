#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tesmar::ui
{

// What a layer node draws.
enum class LayerKind : std::uint8_t
{
    rect = 0,
    text = 1,
    path = 2,
    icon = 3
};

// A glyph range [first, end) of a text node drawn in its own colour.
struct ColourSpan
{
    int first = 0, end = 0;
    int colour = 0;
};

// One named element of a panel's picture, in the 1000 x 560 design space. A plain value: everything needed
// to draw it is in it, so a panel's look is a pure function from its state to a node list. Colours are
// 0xRRGGBB with the opacity separate; -1 means no fill or no stroke.
struct LayerNode
{
    LayerKind kind = LayerKind::rect;
    std::string name, group, icon;
    float x = 0, y = 0, w = 0, h = 0;
    int fill = -1, stroke = -1;
    float strokeWidth = 1.0f;
    float opacity = 1.0f;

    bool gradient = false;
    int gradientTop = 0, gradientBottom = 0;
    bool shadow = false;
    float shadowDx = 0, shadowDy = 0, shadowRadius = 0, shadowAlpha = 0;
    bool innerShadow = false;
    float innerDx = 0, innerDy = 0, innerRadius = 0, innerAlpha = 0;

    std::string text; // UTF-8
    float size = 10.0f;      // nominal font size
    float tracking = 14.0f;  // letter spacing in percent of the size
    char align = 'L';        // 'L', 'C' or 'R'
    int colour = 0x8C8A85;
    std::vector<ColourSpan> spans;

    std::vector<juce::Point<float>> points;
    bool closed = false;
};

// A panel's nodes in drawing order. Every builder stamps the list's current group into its node and
// returns the node for further fields; geometry set by a builder is rounded to hundredths, so the same
// state always gives the same list.
class LayerList
{
public:
    std::vector<LayerNode> nodes;
    std::string group = "root";

    LayerNode& addNode (LayerKind kind, const std::string& name);
    LayerNode& addRect (const std::string& name, float x, float y, float w, float h, int fill = -1,
        int stroke = -1, float strokeWidth = 1.0f, float opacity = 1.0f);
    LayerNode& addText (const std::string& name, float x, float y, const std::string& text, float size = 10.0f,
        int colour = 0x8C8A85, float tracking = 14.0f, char align = 'L', float opacity = 1.0f);
    LayerNode& addPath (const std::string& name, std::vector<juce::Point<float>> points, int colour = 0x8C8A85,
        float strokeWidth = 1.0f, float opacity = 1.0f, bool closed = false, int fill = -1);
    // The kit's "//" label: on the left a grey "//" then the text; otherwise one node "// text".
    void addLabel (const std::string& name, float x, float y, const std::string& text, int colour,
        float size = 10.0f, char align = 'L');

    // The first node of this name, or null.
    LayerNode* find (const std::string& name);
};

// Draws the nodes first <= i < min(last, count), in order.
void paintLayers (juce::Graphics& g, const LayerList& list, size_t first = 0,
    size_t last = std::numeric_limits<size_t>::max());

// Width of the text on one line in the kit's regular face at this nominal size and tracking (percent).
float measureText (const juce::String& text, float size, float tracking);

// A coordinate rounded to hundredths, halves away from zero. The value arrives as a float, so a decimal
// half that the float cannot hold exactly (12.345, -0.005) still counts as a half.
float roundToHundredths (float value);
// The same for count values, from `in` into `out` (which may be `in`): bit for bit what the one above gives
// each, two at a time (every point of every ridge of every frame goes through it).
void roundToHundredths (const float* in, float* out, std::size_t count);

// Colour arithmetic on 0xRRGGBB, per channel, clamped to 0..255, halves rounded to even.
int mixRgb (int a, int b, float t);
int dimRgb (int c);
int stepRgb (int a, int b, float maxStep);

// 0xRRGGBB with an opacity as a framework colour.
juce::Colour rgb (int colour, float opacity = 1.0f);

} // namespace tesmar::ui
