#pragma once

#include <string>

namespace reso::lv2
{

// The framework's LV2 generator labels the steps of a discrete parameter at its normalised values (0, 0.5, 1)
// while the parameter itself is declared over its plain range (0 to 2 for "quality"): a host that shows the
// labels shows them at the wrong values, and one that snaps to them sets the wrong ones. This puts every
// scale point of such a parameter at its plain value (minimum + v × (maximum − minimum)) and checks the
// result: each point inside the range, no two alike. A description already right is left as it is, so the
// step can run on every build.
struct ScalePointMend
{
    bool ok = false;
    std::string text;  // the mended description (the input unchanged when nothing needed mending)
    int mended = 0;    // parameters whose points were moved
    std::string error; // what is wrong, when not ok
};

ScalePointMend mendScalePoints (const std::string& turtle);

} // namespace reso::lv2
