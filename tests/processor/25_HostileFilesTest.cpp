#include "base/UserData.h"
#include "support/HostedPlugin.h"
#include "support/HostileText.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sys/stat.h>

// Files and blobs from outside, made to hurt: values that are not numbers, nesting deep enough to overflow
// the parser's stack, bytes that are not UTF-8, files that are not files. None may crash, hang, silence
// the plug-in or hide the good presets. (The readers on their own: tests/base/01_SafeReadTest.cpp and
// tests/presets/01_PresetFileTest.cpp.)

namespace
{

using namespace reso::test;
using reso::ResoProcessor;

//==============================================================================
// Each test on its own data folder, restored afterwards.
class HostileData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = reso::userDataFolder();
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvel-hostile-" + juce::Uuid().toDashedString());
        userFolder = root.getChildFile ("UserPresets/MY PRESETS");
        ASSERT_TRUE (userFolder.createDirectory().wasOk());
        reso::setUserDataFolderOverride (root);
    }

    void TearDown() override
    {
        reso::setUserDataFolderOverride (previous);
        root.deleteRecursively();
    }

    void writeBytes (const juce::String& fileName, const std::string& bytes, const juce::File& folder = {})
    {
        const auto file = (folder == juce::File() ? userFolder : folder).getChildFile (fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    static std::vector<float> parameterValues (ResoProcessor& processor)
    {
        std::vector<float> v;
        for (auto* p : processor.getParameters().processor.getParameters())
            v.push_back (p->getValue());
        return v;
    }

    juce::File root, userFolder, previous;
};

// A default preset whose every value is "nan" once silenced every new instance.
TEST_F (HostileData, ANanDefaultPresetStillLetsTheSoundThrough)
{
    std::string text = "<RESO_PRESET format=\"1\" name=\"DEFAULT\">";
    for (const auto& id : reso::presetParameterIds())
        text += "<P id=\"" + id.toStdString() + "\" v=\"nan\"/>";
    text += "</RESO_PRESET>";
    writeBytes ("default.orvelpreset", text, root);

    auto processor = makePrepared (48000.0, 2);
    for (auto v : parameterValues (*processor))
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_FLOAT_EQ (processor->getParameters().getRawParameterValue ("mix")->load(), 0.0f)
        << "a value that is not a number reads as 0";

    // mix 0 is the dry signal: the output is the input, delayed
    const auto input = noise (48000, 3);
    const auto output = render (*processor, { input, input }, 512);
    const int latency = processor->getLatencySamples();
    double worst = 0.0;
    for (size_t t = (size_t) latency; t < input.size(); ++t)
        worst = std::max (worst, (double) std::abs (output[0][t] - input[t - (size_t) latency]));
    EXPECT_LT (worst, 1e-4);
}

// Whatever path a non-finite value takes into a parameter, the parameter holds a finite value afterwards.
TEST_F (HostileData, NoPathLeavesAParameterNotFinite)
{
    ResoProcessor processor;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (auto* p : processor.getParameters().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        if (ranged->getNumSteps() < 100) // the choices and switches map through their own index
            continue;

        for (float bad : { nan, inf, -inf })
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (bad)); // a preset's or a project's plain value
            EXPECT_TRUE (std::isfinite (ranged->getValue())) << ranged->getParameterID();
            ranged->setValueNotifyingHost (bad); // a host's normalised value
            EXPECT_TRUE (std::isfinite (ranged->getValue())) << ranged->getParameterID();
            EXPECT_TRUE (std::isfinite (ranged->convertFrom0to1 (ranged->getValue())));
        }
        EXPECT_TRUE (std::isfinite (ranged->getValueForText (juce::String::repeatedString ("9", 400))));
    }
}

// A folder holding a deeply nested file, a huge file, a FIFO, a link to a device and bytes that are not
// UTF-8 opens at once and lists the good preset.
TEST_F (HostileData, ABadPresetFolderOpensAndListsTheGoodPresets)
{
    writeBytes ("deep.orvelpreset", "<RESO_PRESET name=\"DEEP\">" + nested (100000) + "</RESO_PRESET>");
    writeBytes ("deep-small.orvelpreset", "<RESO_PRESET name=\"DEEP\">" + nested (5000) + "<P id=\"depth\" v=\"0.4\"/></RESO_PRESET>");
    writeBytes ("utf8.orvelpreset", "<RESO_PRESET name=\"\xfb\"><P\xfb id=\"depth\" v=\"0.4\"/></RESO_PRESET>");
    writeBytes ("entity.orvelpreset",
                "<!DOCTYPE RESO_PRESET [<!ENTITY e \"&e;\">]><RESO_PRESET name=\"&e;\"><P id=\"depth\" v=\"0.4\"/></RESO_PRESET>");
    writeBytes ("good.orvelpreset", presetWith ("depth", "0.4"));

    {
        juce::FileOutputStream huge (userFolder.getChildFile ("huge.orvelpreset"));
        ASSERT_TRUE (huge.openedOk());
        huge.write (presetWith ("depth", "0.4").data(), 60);
        ASSERT_TRUE (huge.setPosition (100 * 1024 * 1024)); // sparse: 100 MB without writing them
        huge.writeByte ('>');
    }
    ASSERT_EQ (::mkfifo (userFolder.getChildFile ("fifo.orvelpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (userFolder.getChildFile ("zero.orvelpreset"), true));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    ResoProcessor processor;
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    RecordProperty ("construction_ms", juce::String (elapsed, 1).toStdString());

    const auto& library = processor.getPresetLibrary();
    ASSERT_EQ (library.size(), library.factoryCount() + 1);
    EXPECT_EQ (library.entry (library.factoryCount()).file.getFileName(), "good.orvelpreset");
}

// The same folder under the user's own data folder, as the built bundle finds it in a host.
TEST (HostileFolderInAHost, TheBundleOpensAtOnce)
{
    const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tesmar/ORVEL");
    const auto folder = data.getChildFile ("UserPresets/MY PRESETS");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto deep = "<RESO_PRESET name=\"DEEP\">" + nested (100000) + "</RESO_PRESET>";
    ASSERT_TRUE (folder.getChildFile ("deep.orvelpreset").replaceWithData (deep.data(), deep.size()));
    ASSERT_TRUE (folder.getChildFile ("default.orvelpreset").replaceWithText (presetWith ("mix", "nan")));
    ASSERT_TRUE (data.getChildFile ("default.orvelpreset").replaceWithText (presetWith ("mix", "nan")));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.orvelpreset").getFullPathName().toRawUTF8(), 0600), 0);
    {
        juce::FileOutputStream huge (folder.getChildFile ("huge.orvelpreset"));
        ASSERT_TRUE (huge.setPosition (100 * 1024 * 1024));
        huge.writeByte ('>');
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::String error;
    auto instance = HostedPlugin::create (48000.0, 512, error);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    ASSERT_NE (instance, nullptr) << error;
    RecordProperty ("create_ms", juce::String (elapsed, 1).toStdString());
    std::cout << "instance created in " << juce::String (elapsed, 1) << " ms with a hostile preset folder\n";

    auto* mix = HostedPlugin::parameter (*instance, "Mix");
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->getValue(), 0.0f) << "the default preset's \"nan\" reads as 0";
    instance.reset();
    data.deleteRecursively();
}

// A project blob nested too deep, with a document type or with bytes that are not UTF-8 is ignored.
TEST_F (HostileData, AHostileProjectBlobChangesNothing)
{
    ResoProcessor processor;
    setPlain (processor, "depth", 0.7f);
    const auto before = parameterValues (processor);

    const auto blob = [] (const std::string& xml) {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        out.flush();
        return block;
    };
    const std::string param = "<PARAM id=\"depth\" value=\"0.1\"/>";
    for (const auto& xml : { "<RESO>" + nested (100000) + param + "</RESO>", "<RESO>" + nested (40) + param + "</RESO>",
                             "<RESO presetName=\"\xfb\">" + param + "</RESO>",
                             "<!DOCTYPE RESO [<!ENTITY e \"&e;\">]><RESO presetName=\"&e;\">" + param + "</RESO>" })
    {
        const auto b = blob (xml);
        processor.setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_EQ (parameterValues (processor), before);
        EXPECT_EQ (processor.getCurrentPresetLabel(), "INIT");
    }

    // the same blob, well-formed and flat, loads
    const auto good = blob ("<RESO>" + param + "</RESO>");
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_NEAR (processor.getParameters().getRawParameterValue ("depth")->load(), 0.1f, 1e-6f);
}

// An A/B string whose bytes are not well-formed (as a string made from unchecked bytes could be) is ignored.
TEST_F (HostileData, AnAbStringThatIsNotWellFormedIsIgnored)
{
    ResoProcessor processor;
    auto& edits = processor.getEditState();
    const auto before = edits.abString();
    const juce::String surrogate (juce::CharPointer_UTF8 ("B;1;0.5\xed\xa0\x80;0.5"));
    edits.restoreAbString (surrogate);
    EXPECT_EQ (edits.abString(), before);
    EXPECT_FALSE (edits.isBActive());
}

//==============================================================================
// Two user files that carry the same name are still two presets.
class SameNamedPresets : public HostileData
{
protected:
    void SetUp() override
    {
        HostileData::SetUp();
        writeBytes ("a.orvelpreset", "<RESO_PRESET name=\"SAME\"><P id=\"depth\" v=\"0.2\"/></RESO_PRESET>");
        writeBytes ("b.orvelpreset", "<RESO_PRESET name=\"SAME\"><P id=\"depth\" v=\"0.8\"/></RESO_PRESET>");
        processor = std::make_unique<ResoProcessor>();
        first = processor->getPresetLibrary().factoryCount();
        ASSERT_EQ (processor->getPresetLibrary().size(), first + 2);
    }

    std::unique_ptr<ResoProcessor> processor;
    int first = 0;
};

TEST_F (SameNamedPresets, DeleteRemovesTheFileThatWasLoaded)
{
    processor->loadPreset (first + 1);
    ASSERT_EQ (processor->currentPresetPosition(), first + 1);
    EXPECT_TRUE (processor->deleteCurrentUserPreset());
    EXPECT_TRUE (userFolder.getChildFile ("a.orvelpreset").existsAsFile());
    EXPECT_FALSE (userFolder.getChildFile ("b.orvelpreset").exists());
}

TEST_F (SameNamedPresets, SaveWritesTheFileThatWasLoaded)
{
    processor->loadPreset (first + 1);
    processor->getParameters().getParameter ("depth")->setValueNotifyingHost (0.55f);
    ASSERT_TRUE (processor->saveCurrentUserPreset());
    EXPECT_TRUE (userFolder.getChildFile ("a.orvelpreset").loadFileAsString().contains ("v=\"0.2\""));
    EXPECT_TRUE (userFolder.getChildFile ("b.orvelpreset").loadFileAsString().contains ("v=\"0.55"));
    EXPECT_FALSE (userFolder.getChildFile ("SAME.orvelpreset").exists());
    EXPECT_EQ (processor->currentPresetPosition(), first + 1);
}

TEST_F (SameNamedPresets, SteppingVisitsEveryEntryOnce)
{
    auto& library = processor->getPresetLibrary();
    std::vector<int> visits ((size_t) library.size(), 0);
    processor->loadPreset (0);
    for (int step = 0; step < library.size(); ++step)
    {
        ++visits[(size_t) processor->currentPresetPosition()];
        processor->stepPreset (+1);
    }
    EXPECT_EQ (visits, std::vector<int> ((size_t) library.size(), 1));
    EXPECT_EQ (processor->currentPresetPosition(), 0) << "the ring closes";
}

} // namespace
