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
    formatParts.removeEmptyStrings();
    return { { "VERSION", versionText }, { "FORMAT", formatParts.joinIntoString (dot) } };
}

juce::String licencesLocation (const juce::File& moduleFile, const juce::String& homePage)
{
    // a VST3 bundle keeps them in Contents/Resources, an LV2 bundle and the standalone program next to the module
    for (const auto& folder : { moduleFile.getParentDirectory().getSiblingFile ("Resources").getChildFile ("Licenses"),
             moduleFile.getSiblingFile ("Licenses") })
        if (folder.isDirectory())
            return folder.getFullPathName();
    return homePage;
}

} // namespace tesmar::ui
