#include "editor/ProductInfo.h"

#include "kit/Platform.h"

#if ! defined(ORVEL_PRODUCT_VERSION) || ! defined(ORVEL_PLUGIN_FORMATS)
 #error "ORVEL_PRODUCT_VERSION and ORVEL_PLUGIN_FORMATS must be defined by the build"
#endif

namespace reso
{

tesmar::ui::TesmarProductInfo productInfo (const juce::AudioProcessor& processor)
{
    tesmar::ui::TesmarProductInfo info;
    info.name = "ORVEL";
    info.tagline = "Resonance suppressor";
    info.accent = 0xFFFFBE26;
    info.version = ORVEL_PRODUCT_VERSION;
    info.format = juce::StringArray::fromTokens (ORVEL_PLUGIN_FORMATS, ",", {}).joinIntoString (", ");
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        info.hostFormat = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    info.platform = tesmar::ui::platformDescription();

    info.makerDomain = "tesmar.audio";
    info.homePage = "https://tesmar.audio/";
    info.privacyPage = "https://tesmar.audio/privacy";
    info.supportPage = "https://tesmar.audio/support";
    info.productPage = "https://tesmar.audio/orvel";
    // the module is the plug-in's shared library inside its bundle (the test program when run in-process)
    info.licences = tesmar::ui::licencesLocation (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile), info.homePage);
    return info;
}

} // namespace reso
