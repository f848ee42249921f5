#pragma once

#include "kit/Colours.h"

namespace reso::scene
{

// The history view's colours are the design surface's (0xRRGGBB; a node's opacity is its alpha).
namespace colours = tesmar::ui::colours;

} // namespace reso::scene
