#pragma once

#include "kit/Layers.h"

#include <string>
#include <vector>

namespace reso::ui
{

// The drawing primitives of the controls: a horizontal fader, a segmented switch and a lamp button, each
// appended to a layer list as named nodes (in design units). Hover h and press p are the control's eased
// levels, 0..1.

struct FaderLook
{
    std::string name;
    float x = 0, y = 0, width = 0; // y: the track's centre line
    float value = 0;               // normalised
    bool large = false, enabled = true;
    int ticks = 0;
    float thumbHeight = 0; // above 0 replaces the default (22 large, 14 normal)
    float hover = 0, press = 0;
    int accent = 0xFFBE26;
};

void addFader (tesmar::ui::LayerList& list, const FaderLook& fader);

struct SwitchLook
{
    std::string name;
    float x = 0, y = 0, width = 0, height = 22;
    std::vector<std::string> labels;
    int selected = 0;
    bool enabled = true;
    // the segment the hover and press levels belong to; the others are drawn at rest
    int animatedSegment = -1;
    float hover = 0, press = 0;
};

void addSwitch (tesmar::ui::LayerList& list, const SwitchLook& look);

enum class LampState
{
    off,
    on,
    disabled
};

struct LampLook
{
    std::string name, label;
    float x = 0, y = 0, width = 0, height = 0;
    LampState state = LampState::off;
    int style = 0xFFBE26; // the colour of the lit body
    float hover = 0, press = 0;
};

void addLamp (tesmar::ui::LayerList& list, const LampLook& look);

// The inner shadow and the drop shadow of a rect node, offset downward by dy.
void setInnerShadow (tesmar::ui::LayerNode& node, float dy, float radius, float alpha);
void setDropShadow (tesmar::ui::LayerNode& node, float dy, float radius, float alpha);

// The state colour of a control: its base moved toward the hover colour by the stronger of hover and press,
// then toward the base's dimmed tone by the press.
int stateColour (int base, int hoverColour, float hover, float press);

} // namespace reso::ui
