#pragma once

#include "kit/Layers.h"
#include "panels/PanelBasics.h"

#include <array>
#include <string>

namespace reso::ui
{

// The rail's twelve controls, in their order on the rail.
namespace chrome
{
enum Ctl : int
{
    depth,
    sharpness,
    selectivity,
    attack,
    release,
    mix,
    trim,
    mode,
    stereo,
    quality,
    delta,
    bypass
};

inline constexpr int ctlCount = 12;
inline constexpr int faderCount = 7; // depth .. trim
inline constexpr int switchCount = 3; // mode, stereo, quality

inline constexpr bool isFader (int c) noexcept { return c >= depth && c <= trim; }
inline constexpr bool isSwitch (int c) noexcept { return c >= mode && c <= quality; }
} // namespace chrome

// Where everything of the rail is, in design units (the rail sits at 724, 48, 264 x 500).
namespace rail
{
inline constexpr float originX = 724, originY = 48;

struct Item
{
    const char* label;
    const char* parameterId;
    juce::Rectangle<float> hit;
    float trackX = 0, trackWidth = 0;      // faders
    juce::Rectangle<float> doubleClick;    // faders: where a double-click opens the typed entry
    juce::Rectangle<float> entry;          // faders: the typed entry's box
};

const Item& item (int ctl);

// The segments of a switch, left to right, and the choice each stands for.
int segmentCount (int ctl);
const char* segmentLabel (int ctl, int segment);
int choiceOfSegment (int ctl, int segment);
int segmentOfChoice (int ctl, int choice);

// The control under a design point (left and top edges in, right and bottom out), or -1.
int itemAt (juce::Point<float> design);
// The segment of a switch under design x, clamped to the switch.
int segmentAt (int ctl, float designX);
// The fader whose double-click area holds the design point, or -1.
int faderForDoubleClick (juce::Point<float> design);
} // namespace rail

// The cut in dB at full "depth" and its inverse: the "depth" whose table value is this many dB (bisection,
// 48 halvings); at or above the mode's largest cut it is 1, at or below 0 it is 0.
double depthForCutDb (double cutDb, double mode);

// The rail's texts.
namespace railtext
{
// "-4.6", or "0.0" below 0.05 dB.
std::string depth (double cutDb);
// A 0..1 value in tenths: "5.0".
std::string tenths (float value);
// "13 MS" from 10 ms or within 0.05 of a whole number, otherwise "9.5 MS".
std::string time (float ms);
// "100 %".
std::string mix (float value);
// "0.0 DB" within 0.05 of 0, otherwise "+0.1 DB", "-3.0 DB".
std::string trim (float db);
} // namespace railtext

// The parameters' values as the rail reads them in a tick.
struct RailValues
{
    std::array<float, chrome::faderCount> normalised {}; // the faders' normalised values
    float depth = 0, sharpness = 0, selectivity = 0; // 0..1
    float attackMs = 40, releaseMs = 220, mix = 1, trimDb = 0;
    float mode = 0; // "HARD" above 0.5
    int stereo = 0, quality = 1;
    bool delta = false, bypass = false;
};

// What the rail draws: values, texts and every control's eased highlight.
struct RailModel
{
    double depthDb = 0;
    std::string depthText;
    std::array<float, chrome::faderCount> faderValues {};
    std::array<std::string, chrome::faderCount> faderTexts; // [depth] unused: its value is depthText
    std::array<int, chrome::switchCount> switchSelections {};
    bool deltaOn = false, bypassOn = false;
    std::array<float, chrome::ctlCount> hover {}, press {};
    std::array<int, chrome::switchCount> animatedSegments { -1, -1, -1 };
    int softAccent = 0xE8E9EC; // the accent of MIX and TRIM
};

RailModel makeRailModel (const RailValues& values, const std::array<HoverPress, chrome::ctlCount>& levels,
    const std::array<int, chrome::switchCount>& animatedSegments);

// The rail's picture, in design units, group "ray".
tesmar::ui::LayerList railLayers (const RailModel& model);

} // namespace reso::ui
