/*
 * Loads the built VST3 bundle through a hosting helper and checks what a host sees: the factory's
 * single description, the factory info read through the module's own exported functions, the
 * parameter list compared with a directly constructed processor, the host bypass, text parsing,
 * accepted bus layouts and latency after quality changes. Each fixture test gets a fresh hosted
 * instance from SetUp at 48 kHz with 512-sample blocks. The factory-info test skips the helper,
 * opens the shared library with dlopen and calls its functions in the order the module needs:
 * ModuleEntry, GetPluginFactory, release, ModuleExit, dlclose.
 */
#include "base/BuildInfo.h"
#include "processor/Parameters.h"
#include "processor/ResoProcessor.h"
#include "support/HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h> // the VST3 SDK inside the framework

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{

using reso::test::HostedPlugin;

class HostedBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = HostedPlugin::create (48000.0, 512, error);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null instance; the helper's error text explains why loading failed.
        ASSERT_NE (instance, nullptr) << error;
    }

    // Finds a parameter by its displayed name, the way a host's user sees it, and names it in the
    // failure message when it is missing.
    juce::AudioProcessorParameter& param (const char* name)
    {
        auto* p = HostedPlugin::parameter (*instance, name);
        EXPECT_NE (p, nullptr) << name;
        return *p;
    }

    // One input bus and one output bus, the only shape the layout checks below ask about.
    juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostedBundle, FactoryDescribesOneEffect)
{
    const auto types = HostedPlugin::describe();
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Tesmar ORVEL");
    EXPECT_EQ (d.manufacturerName, "Tesmar");
    // Compared with the build's product version instead of a literal, so the check follows the
    // version the bundle was built with.
    EXPECT_EQ (d.version, reso::build::productVersion);
    EXPECT_EQ (d.category, "Fx|Restoration");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

// What a host's plug-in list and the SDK's validator read from the module's factory: the maker, its web page
// and its address.
TEST (HostedBundleFactory, NamesTheMakerWithItsPageAndAddress)
{
    // The shared object's place inside the bundle for the x86-64 Linux layout.
    const auto library = HostedPlugin::bundle().getChildFile ("Contents/x86_64-linux/Tesmar ORVEL.so");
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol fails here instead of at a
    // later call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    using EntryPoint = bool (*) (void*);
    auto* moduleEntry = reinterpret_cast<EntryPoint> (dlsym (handle, "ModuleEntry"));
    auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (moduleEntry, nullptr);
    ASSERT_NE (moduleExit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    // The module must be entered before its factory is asked for.
    ASSERT_TRUE (moduleEntry (handle));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Tesmar");
    EXPECT_STREQ (info.url, "https://tesmar.audio/");
    EXPECT_STREQ (info.email, "support@tesmar.audio");
    // The factory reference is given back before ModuleExit, and the library is closed only after
    // the module has exited.
    factory->release();
    moduleExit();
    dlclose (handle);
}

TEST_F (HostedBundle, ThirtyFiveParametersInOrderWithNamesAndDefaults)
{
    // A processor built directly is the reference; the hosted list must match it index by index in
    // name, default, current value and shown text.
    reso::ResoProcessor reference;
    const auto& expected = reference.getParameters().processor.getParameters();
    const auto& hosted = instance->getParameters();
    // Exactly 35 means the wrapper adds no bypass of its own, so the bypass comes from the
    // processor's own list.
    ASSERT_EQ (hosted.size(), 35) << "no extra bypass parameter";

    for (int i = 0; i < 35; ++i)
    {
        // Up to 100 characters are asked for, so names are compared unshortened.
        EXPECT_EQ (hosted[i]->getName (100), expected[i]->getName (100)) << i;
        EXPECT_NEAR (hosted[i]->getDefaultValue(), expected[i]->getDefaultValue(), 1e-6f) << i;
        EXPECT_NEAR (hosted[i]->getValue(), expected[i]->getValue(), 1e-6f) << i;
        EXPECT_EQ (hosted[i]->getCurrentValueAsText(), expected[i]->getCurrentValueAsText()) << i;
    }
}

TEST_F (HostedBundle, BypassIsTheHostBypass)
{
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    // The host bypass is the very object listed as "Bypass", not a second parameter.
    EXPECT_EQ (bypass, &param ("Bypass"));
}

TEST_F (HostedBundle, TypedTextGoesThroughTheParametersOwnRules)
{
    auto& focusLow = param ("Focus Low");
    // The shorthand "2k" is parsed into a normalized value and shown back in the parameter's own
    // format.
    focusLow.setValueNotifyingHost (focusLow.getValueForText ("2k"));
    EXPECT_EQ (focusLow.getCurrentValueAsText(), "2.00 kHz");

    auto& lowProtect = param ("Low Protect");
    // Lower-case "off" is accepted and shown as "Off".
    lowProtect.setValueNotifyingHost (lowProtect.getValueForText ("off"));
    EXPECT_EQ (lowProtect.getCurrentValueAsText(), "Off");

    auto& trim = param ("Trim");
    trim.setValueNotifyingHost (trim.getValueForText ("-3 dB"));
    EXPECT_EQ (trim.getCurrentValueAsText(), "-3.0 dB");
}

TEST_F (HostedBundle, AcceptsMonoAndStereoOnly)
{
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    // Three channels in and out are refused even though input and output match.
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::createLCR(), Set::createLCR())));
}

TEST_F (HostedBundle, LatencyFollowsTheQuality)
{
    // At the default quality and 48 kHz the reported latency is 2048 samples.
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 2048);

    auto& quality = param ("Quality");
    quality.setValueNotifyingHost (quality.getValueForText ("HIGH"));
    // The new latency is waited for, not read at once, since it does not change within
    // setValueNotifyingHost.
    EXPECT_TRUE (HostedPlugin::pumpUntil ([&] { return instance->getLatencySamples() == 4096; }))
        << "latency " << instance->getLatencySamples();

    quality.setValueNotifyingHost (quality.getValueForText ("LOW LAT"));
    EXPECT_TRUE (HostedPlugin::pumpUntil ([&] { return instance->getLatencySamples() == 1024; }))
        << "latency " << instance->getLatencySamples();
    // Pairs with the prepareToPlay at the start of the test.
    instance->releaseResources();
}

} // namespace
