/*
 * Names the running system and the CPU this code was compiled for, and tells file paths apart from
 * addresses.
 */
#include "kit/Platform.h"

namespace tesmar::ui
{

juce::String platformDescription()
{
    const auto os = juce::SystemStats::getOperatingSystemType();
    // Any system type without the Windows or macOS bits is reported as Linux.
    juce::String system = "Linux";
    if ((os & juce::SystemStats::Windows) != 0)
        system = "Windows";
    else if ((os & juce::SystemStats::MacOSX) != 0)
        system = "macOS";

    // the code this module was built as, not what the system could run
   #if JUCE_ARM && JUCE_64BIT
    const juce::String cpu = "arm64";
   #elif JUCE_ARM
    const juce::String cpu = "arm";
   #elif JUCE_64BIT
    const juce::String cpu = "x64";
   #else
    const juce::String cpu = "x86";
   #endif
    return system + " " + cpu;
}

bool isAbsoluteFilePath (const juce::String& text)
{
    // Text containing "://" counts as an address even when the file check alone would accept it as
    // a path.
    return text.isNotEmpty() && ! text.contains ("://") && juce::File::isAbsolutePath (text);
}

} // namespace tesmar::ui
