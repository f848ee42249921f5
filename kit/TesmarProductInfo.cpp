/*
 * Formats the product's details for the menu's about row and the about window's information box.
 * Each part is added only when it is known, with the shared separator between the parts.
 */
#include "kit/TesmarProductInfo.h"

namespace tesmar::ui
{

namespace
{
const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
} // namespace

juce::String TesmarProductInfo::aboutSubLabel() const
{
    juce::String text = "v" + version;
    // Example: version 1.0.3 with no build, hostFormat VST3 and no platform gives v1.0.3, the
    // separator, then VST3.
    if (build.isNotEmpty())
        text << dot << "build " << build;
    if (formatInUse().isNotEmpty())
        text << dot << formatInUse();
    if (platform.isNotEmpty())
        text << dot << platform;
    return text;
}

std::vector<std::pair<juce::String, juce::String>> TesmarProductInfo::aboutRows() const
{
    juce::String versionText = version;
    if (build.isNotEmpty())
        versionText << " (build " << build << ")";

    juce::StringArray formatParts;
    formatParts.add (formatInUse());
    formatParts.add (platform);
    // Dropping the empty parts keeps the join from leaving a stray separator. When both parts are
    // empty, FORMAT is empty.
    formatParts.removeEmptyStrings();
    return { { "VERSION", versionText }, { "FORMAT", formatParts.joinIntoString (dot) } };
}

} // namespace tesmar::ui
