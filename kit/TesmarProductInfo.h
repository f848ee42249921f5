#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tesmar::ui
{

// What the main menu and the about window say about the product. The editor fills it from the build (the
// version, the module's format, the wrapper in use) and the system it runs on; nothing here is a literal
// that could disagree with the build.
struct TesmarProductInfo
{
    juce::String name, tagline;
    std::uint32_t accent = 0xFFFF6A1F;
    juce::String version, build;
    juce::String hostFormat;            // the plug-in wrapper in use, e.g. "VST3"; empty outside a wrapper
    juce::String format;                // the format the module was built as
    juce::String platform;              // e.g. "Linux x64"
    juce::String makerDomain;           // the link label of the home page
    juce::String homePage, privacyPage, supportPage, productPage;
    juce::String licences;              // the licences folder, or the home page when the module has none

    // The about row's sub-label in the menu: "v1.0.3 · build 7 · VST3 · Linux x64" (build and format only
    // when known).
    juce::String aboutSubLabel() const;
    // The rows of the about window's information box: ("VERSION", …), ("FORMAT", …).
    std::vector<std::pair<juce::String, juce::String>> aboutRows() const;
    // The wrapper in use, else the module's format.
    juce::String formatInUse() const { return hostFormat.isNotEmpty() ? hostFormat : format; }
};

} // namespace tesmar::ui
