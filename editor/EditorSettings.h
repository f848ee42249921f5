#pragma once

#include "kit/TesmarUiSettings.h"
#include "processor/PluginState.h"

#include <juce_core/juce_core.h>

namespace reso
{

// The editor's side of the per-user folder: the older "window.size" file (the width as decimal text, still
// read and written for earlier versions of the plug-in) and where the editor's first width comes from.
namespace editorsettings
{
inline constexpr const char* legacyWidthFileName = "window.size";

// The width in "window.size": 1000 when the file is missing, empty or not a number of at least 1.
int readLegacyWidth (const juce::File& rootFolder);
// Writes the width to "window.size" (folder created first) through the safe write with retries.
void writeLegacyWidth (const juce::File& rootFolder, int width);
// When "uiWidth" is not a positive number yet and "window.size" exists, takes its width over if it lies
// in 750..2000.
void migrateLegacyWidth (tesmar::ui::TesmarUiSettings& settings, const juce::File& rootFolder);
// The width the editor opens with, before the display's limit: the project's when it has one, else the
// settings file's "uiWidth", else "window.size", else 1000.
int rememberedWidth (const PluginState& project, const tesmar::ui::TesmarUiSettings& settings,
    const juce::File& rootFolder);
} // namespace editorsettings

} // namespace reso
