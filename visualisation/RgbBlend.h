#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace reso::scene::rgb
{

// Blends into one row of an RGB image (three bytes a pixel, the framework's order), pixel for pixel what the
// framework's own PixelRGB blends give, sixteen pixels at a time where the processor allows (SSSE3) and one at
// a time elsewhere. Message thread; nothing is allocated.

// One opaque colour over the pixels [start, stop) of a row `width` pixels wide at each pixel's coverage
// (0..255) times the opacity (0..255): the level (opacity coverage + 127) / 255 blended as
// PixelRGB::blend (colour, level), the colour set outright at level 255, nothing done where the coverage is 0.
// The coverage is left at 0. The row's coverage must be 0 outside [start, stop): its pixels there may be
// visited, and stay as they are.
void blendCoverage (std::uint8_t* line, std::uint8_t* coverage, int start, int stop, int width, juce::PixelARGB colour,
    juce::uint32 opacity) noexcept;

// Premultiplied pixels source[0 .. count-1] over the row's pixels from line on, as PixelRGB::blend (source).
void blendPremultiplied (std::uint8_t* line, const juce::PixelARGB* source, int count) noexcept;

} // namespace reso::scene::rgb
