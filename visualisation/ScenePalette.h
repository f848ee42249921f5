#pragma once

namespace reso::scene::colours
{

// The history view's colours, 0xRRGGBB; a node's opacity is its alpha.
inline constexpr int ivory = 0xEDE9E1;   // ridges, sensitivity curve, ghost peaks
inline constexpr int saffron = 0xFFBE26; // needles, cut highlights, selected handle, delta flame and frame
inline constexpr int grey = 0x8C8A85;    // bypassed ridge and highlights, handle numbers
inline constexpr int dimGrey = 0x6A6965; // bypassed needles and curve
inline constexpr int plate = 0x121315;   // value plates, unselected handles
inline constexpr int slate = 0x2E2F35;   // sensitivity zero line
inline constexpr int veil = 0x0B0C0E;    // out-of-focus veils

// the background: fill, the top band's colour at y 48 (fading to the fill at y 144), the outline
inline constexpr int background = 0x121315;
inline constexpr int backgroundTop = 0x1A1B1F;
inline constexpr int outline = 0x0B0C0E;

} // namespace reso::scene::colours
