/*
 * Fills in the product description that the menu and the about window show. It joins the build's
 * format list, names the host wrapper when there is one, and points the licences entry at the
 * licence file found next to the running module, or at the home page when none is found.
 */
#include "editor/ProductInfo.h"

#include "base/BuildInfo.h"
#include "base/ShippedFiles.h"
#include "kit/Platform.h"

namespace reso
{

tesmar::ui::TesmarProductInfo productInfo (const juce::AudioProcessor& processor)
{
    tesmar::ui::TesmarProductInfo info;
    info.name = "ORVEL";
    info.tagline = "Resonance suppressor";
    info.accent = 0xFFFFBE26;
    info.version = build::productVersion;
    // Comma-separated tokens are rejoined with ", ", so "VST3,AU" becomes "VST3, AU".
    info.format = juce::StringArray::fromTokens (build::pluginFormats, ",", {}).joinIntoString (", ");
    // An undefined wrapper leaves hostFormat at its default.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        info.hostFormat = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    info.platform = tesmar::ui::platformDescription();

    info.makerDomain = "tesmar.audio";
    info.homePage = "https://tesmar.audio/";
    info.privacyPage = "https://tesmar.audio/privacy";
    info.supportPage = "https://tesmar.audio/support";
    info.productPage = "https://tesmar.audio/orvel";
    // the module is the plug-in's shared library inside its bundle, or the standalone program itself however it
    // was started (the test program when run in-process)
    const auto module = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
                            ? runningProgram()
                            : juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto licences = shippedLicences (module);
    // When no licence file is found, the entry falls back to the home page link.
    info.licences = licences != juce::File() ? licences.getFullPathName() : info.homePage;
    return info;
}

} // namespace reso
