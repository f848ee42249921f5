/*
 * Keeps a process-wide override folder behind a mutex and otherwise builds the per-user folder
 * from the application-data directory.
 */
#include "base/UserData.h"

#include <mutex>

namespace reso
{

namespace
{
std::mutex overrideLock;

juce::File& overrideFolder()
{
    // A function-local static is built on first use, whatever the order of static initialisation.
    static juce::File folder;
    return folder;
}
} // namespace

juce::File userDataFolder()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);
        // A default File means no override.
        if (overrideFolder() != juce::File())
            return overrideFolder();
    }
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tesmar")
        .getChildFile ("ORVEL");
}

void setUserDataFolderOverride (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    overrideFolder() = folder;
}

} // namespace reso
