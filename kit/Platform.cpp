#include "kit/Platform.h"

namespace tesmar::ui
{

juce::String platformDescription()
{
    const auto os = juce::SystemStats::getOperatingSystemType();
    juce::String system = "Linux";
    if ((os & juce::SystemStats::Windows) != 0)
        system = "Windows";
    else if ((os & juce::SystemStats::MacOSX) != 0)
        system = "macOS";

   #if JUCE_ARM
    const juce::String cpu = juce::SystemStats::isOperatingSystem64Bit() ? "arm64" : "arm";
   #else
    const juce::String cpu = juce::SystemStats::isOperatingSystem64Bit() ? "x64" : "x86";
   #endif
    return system + " " + cpu;
}

bool isAbsoluteFilePath (const juce::String& text)
{
    return text.isNotEmpty() && ! text.contains ("://") && juce::File::isAbsolutePath (text);
}

bool openLink (const juce::String& target)
{
    if (target.isEmpty())
        return false;
    if (isAbsoluteFilePath (target))
        return juce::File (target).startAsProcess();
    return juce::URL (target).launchInDefaultBrowser();
}

} // namespace tesmar::ui
