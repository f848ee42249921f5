#pragma once

#include <juce_core/juce_core.h>

namespace reso::scene
{

// Writes one "[Scene] " line (which renderer the view uses, and why it changed) to the host's log: through the
// current logger when there is one, otherwise to the standard error in a single write, so that a line another
// thread prints at the same moment (a host's own output, say) cannot land in the middle of it.
void logLine (const juce::String& line);

} // namespace reso::scene
