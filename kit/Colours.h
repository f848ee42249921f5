#pragma once

namespace tesmar::ui::colours
{

// The design surface's colours, 0xRRGGBB, as the panels' layer nodes and the history view's scene nodes take
// them (a node's opacity is separate).
inline constexpr int ivory = 0xEDE9E1;   // text and values; the view's ridges, sensitivity curve, ghost peaks
inline constexpr int saffron = 0xFFBE26; // the accent: lit controls; the view's needles, cuts, selected handle, delta
inline constexpr int grey = 0x8C8A85;    // labels; bypassed ridges and highlights, handle numbers
inline constexpr int dimGrey = 0x6A6965; // quiet labels; bypassed needles and curve
inline constexpr int slate = 0x2E2F35;   // lines; the sensitivity zero line
inline constexpr int plate = 0x121315;   // fields and value plates, unselected handles
inline constexpr int veil = 0x0B0C0E;    // edges; out-of-focus veils

// the history view's background: fill, the top band's colour at y 48 (fading to the fill at y 144), the outline
inline constexpr int background = 0x121315;
inline constexpr int backgroundTop = 0x1A1B1F;
inline constexpr int outline = 0x0B0C0E;

} // namespace tesmar::ui::colours
