/*
 * Finds shipped files from where the module or program lies, trying fixed places in a set order.
 */
#include "base/ShippedFiles.h"

#include "base/BuildInfo.h"

namespace reso
{

juce::File shippedLicences (const juce::File& module)
{
    if (module == juce::File())
        return {};

    const auto folder = module.getParentDirectory();
    // The first folder holding a LICENSE file wins: a bundle's Resources/Licenses, then Licenses
    // beside the module, then the prefix's documentation folder.
    for (const auto& candidate : { folder.getSiblingFile ("Resources").getChildFile ("Licenses"),
             folder.getChildFile ("Licenses"), folder.getChildFile (build::docsFromPrograms) })
        if (candidate.isDirectory() && candidate.getChildFile ("LICENSE").existsAsFile())
            return candidate;
    return {};
}

juce::File runningProgram()
{
    // On Linux this link names the program itself, even when it was started through PATH or a
    // link.
    const juce::File self ("/proc/self/exe");
    if (self.isSymbolicLink())
        return self.getLinkedTarget();
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

} // namespace reso
