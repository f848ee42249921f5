#pragma once

#include <juce_core/juce_core.h>

namespace tesmar::ui
{

// The system the plug-in runs on as the about window names it, e.g. "Linux x64", "Windows x64",
// "macOS arm64".
juce::String platformDescription();

// True for text that names a file by an absolute path on this system rather than a web address.
bool isAbsoluteFilePath (const juce::String& text);

} // namespace tesmar::ui
