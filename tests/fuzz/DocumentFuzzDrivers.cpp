#include "DocumentFuzzDrivers.h"

#include "base/SafeRead.h"
#include "base/UserData.h"
#include "kit/TesmarUiSettings.h"
#include "presets/PresetFile.h"
#include "processor/ResoProcessor.h"

#include <cmath>

#include <unistd.h>

namespace reso::fuzz
{

namespace
{
// Every parameter's normalised value finite and in 0..1; empty when so.
std::string parametersSane (ResoProcessor& processor)
{
    for (auto* p : processor.getParameters().processor.getParameters())
    {
        const float v = p->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            return "parameter " + p->getName (100).toStdString() + " holds " + std::to_string (v);
    }
    return {};
}

std::vector<float> values (ResoProcessor& processor)
{
    std::vector<float> v;
    for (auto* p : processor.getParameters().processor.getParameters())
        v.push_back (p->getValue());
    return v;
}
} // namespace

void useTemporaryDataFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-fuzz-data");
    folder.createDirectory();
    setUserDataFolderOverride (folder);
}

std::string checkPresetText (const std::uint8_t* data, std::size_t size)
{
    // the bytes as a preset file's reader takes them: refused unless well-formed UTF-8
    juce::String text;
    if (! tesmar::detail::stringFromUtf8 (data, size, text))
        return {};
    juce::String name;
    PresetValues read;
    if (! presetfile::read (text, name, read))
        return {};

    bool hasLowProtect = false;
    for (const auto& v : read)
    {
        if (! presetParameterIds().contains (v.id))
            return "read an unknown ID " + v.id.toStdString();
        hasLowProtect = hasLowProtect || v.id == "low_protect";
    }
    if (! hasLowProtect)
        return "no low_protect after reading";

    ResoProcessor processor;
    processor.applyPresetValues (read);
    if (auto problem = parametersSane (processor); ! problem.empty())
        return "after applying: " + problem;

    // what the processor holds now writes and reads back to the same values
    const auto captured = processor.captureCurrentValues();
    juce::String backName;
    PresetValues back;
    if (! presetfile::read (presetfile::write (name, captured), backName, back) || back != captured || backName != name)
        return "a written preset does not read back";
    return {};
}

std::string checkStateBlob (const std::uint8_t* data, std::size_t size)
{
    ResoProcessor processor;
    processor.setStateInformation (data, (int) size);
    if (auto problem = parametersSane (processor); ! problem.empty())
        return "after loading: " + problem;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ResoProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    // plain values go through the text of the blob and back through each range: equal within float rounding
    const auto a = values (again), b = values (processor);
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-6f)
            return "a saved state does not load back to the same parameters ("
                   + processor.getParameters().processor.getParameters()[(int) i]->getName (100).toStdString() + ")";
    if (again.getCurrentPresetLabel() != processor.getCurrentPresetLabel())
        return "a saved state does not load back to the same preset";
    return {};
}

std::string checkAbString (const std::uint8_t* data, std::size_t size)
{
    // the string as it comes out of a checked blob: well-formed UTF-8, or no string at all
    juce::String text;
    if (! tesmar::detail::stringFromUtf8 (data, size, text))
        return {};
    ResoProcessor processor;
    auto& edits = processor.getEditState();
    edits.restoreAbString (text);
    if (auto problem = parametersSane (processor); ! problem.empty())
        return "after restoring: " + problem;

    const auto written = edits.abString();
    ResoProcessor again;
    again.getEditState().restoreAbString (written);
    if (again.getEditState().abString() != written)
        return "a written A/B string does not restore to itself";
    return {};
}

std::string checkSettingsFile (const std::uint8_t* data, std::size_t size)
{
    using tesmar::ui::TesmarUiSettings;
    // a folder of this process's own (test programs run side by side), emptied again at the end
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvel-fuzz-settings-" + juce::String ((int) ::getpid()));
    folder.createDirectory();
    const juce::ScopeGuard cleanup { [&folder] { folder.deleteRecursively(); } };
    const auto file = folder.getChildFile (TesmarUiSettings::fileName);
    if (! file.replaceWithData (data, size))
        return "the input could not be written";

    const TesmarUiSettings read (folder);
    auto* object = read.getRoot().getDynamicObject();
    if (object == nullptr)
        return "read no object";

    // a change keeps every key that was read (values may be rewritten: numbers with fewer decimals) and reads back
    const bool seen = read.getBool ("quickstartSeen", false);
    TesmarUiSettings changing (folder);
    changing.set ("quickstartSeen", ! seen);
    const TesmarUiSettings again (folder);
    if (again.getBool ("quickstartSeen", seen) == seen)
        return "a changed key does not read back";
    const auto* after = again.getRoot().getDynamicObject();
    for (const auto& property : object->getProperties())
        if (! after->hasProperty (property.name))
            return "a change lost the key " + property.name.toString().toStdString();
    return {};
}

} // namespace reso::fuzz
