#pragma once

#include "kit/TesmarProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reso
{

// ORVEL as the main menu and the about window describe it: name, tagline and accent, the version and
// module format this build was made with, the plug-in wrapper the processor runs in, the system, the
// maker's pages and the licences shipped in the bundle.
tesmar::ui::TesmarProductInfo productInfo (const juce::AudioProcessor& processor);

} // namespace reso
