#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace reso
{

// What the presets, the processor, the editor and the tools share about the parameter set, with nothing of the
// host parameters themselves (those are made by createParameterLayout, processor/Parameters.h): the IDs, the
// defaults, and the ID lists that presets and the edit history depend on.
namespace ids
{
inline constexpr const char* depth = "depth";
inline constexpr const char* sharpness = "sharpness";
inline constexpr const char* selectivity = "selectivity";
inline constexpr const char* focusLow = "focus_low";
inline constexpr const char* focusHigh = "focus_high";
inline constexpr const char* mix = "mix";
inline constexpr const char* delta = "delta";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* mode = "mode";
inline constexpr const char* stereo = "stereo";
inline constexpr const char* quality = "quality";
inline constexpr const char* trim = "trim";
inline constexpr const char* lowProtect = "low_protect";

// "b1_type", "b1_freq", ... for band 1 to 5 and suffix "type", "freq", "gain" or "q"
juce::String band (int bandNumber, const char* suffix);
} // namespace ids

inline constexpr int numParameters = 35;
inline constexpr int numBands = 5;

// The plain default of every parameter: what a new instance starts from, what the factory presets keep of the
// bands and low protect, and what a preset without "low_protect" reads as.
namespace defaults
{
inline constexpr float depth = 0.31f, sharpness = 0.5f, selectivity = 0.5f;
inline constexpr float focusLow = 20.0f, focusHigh = 20000.0f; // Hz, the limits of the range: no focus
inline constexpr float mix = 1.0f;
inline constexpr bool delta = false, bypass = false;
inline constexpr float attack = 40.0f, release = 220.0f; // ms
inline constexpr int mode = 0, stereo = 0, quality = 1;  // "SOFT", "L/R", "NORMAL"
inline constexpr float trim = 0.0f;                      // dB
inline constexpr float lowProtect = 250.0f;              // Hz

// One sensitivity band: type 0 "BELL", 1 "LOW SHELF", 2 "HIGH SHELF"; frequency in Hz, gain in dB.
struct Band
{
    int type;
    float freq, gain, q;
};

inline constexpr std::array<Band, numBands> bands { { { 1, 63.0f, 0.0f, 0.71f },
                                                      { 0, 250.0f, 0.0f, 1.0f },
                                                      { 0, 1000.0f, 0.0f, 1.0f },
                                                      { 0, 4000.0f, 0.0f, 1.0f },
                                                      { 2, 11000.0f, 0.0f, 0.71f } } };
} // namespace defaults

// Parameter tree state type.
inline const juce::Identifier stateType { "RESO" };

// FFT size (= latency) per quality index.
inline constexpr std::array<int, 3> qualityFftSizes { 1024, 2048, 4096 };

// The 35 IDs in declaration (host) order.
const juce::StringArray& allParameterIds();

// The 30 IDs a preset stores, in preset order; built once, shared.
const juce::StringArray& presetParameterIds();

// The 33 parameters the undo history and A/B slots cover: all but "delta" and "bypass", in declaration order.
const juce::StringArray& editTrackedParameterIds();

} // namespace reso
