#include "ResoProcessor.h"

// The processor's preset operations: they keep the current preset folder and name up to date.

namespace reso
{

namespace
{
// Makes a saved entry the current preset; false for a save that failed (-1).
bool makeCurrent (PluginState& state, const PresetLibrary& library, int position)
{
    if (position < 0)
        return false;
    const auto& entry = library.entry (position);
    state.setPreset (entry.folder, entry.name, entry.file);
    return true;
}
} // namespace

PresetValues ResoProcessor::captureCurrentValues() const
{
    PresetValues values;
    for (const auto& id : presetParameterIds())
        if (auto* p = parameters.getParameter (id))
            values.push_back ({ id, p->convertFrom0to1 (p->getValue()) });
    return values;
}

void ResoProcessor::applyPresetValues (const PresetValues& values)
{
    editState.performAsOneStep ([&] {
        for (const auto& v : values)
            if (auto* p = parameters.getParameter (v.id))
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (p->convertTo0to1 (v.value));
                p->endChangeGesture();
            }
    });
}

int ResoProcessor::currentPresetPosition() const
{
    // a user preset loaded or saved here is its file; after a project restore only its name is known
    const auto file = pluginState.getPresetFile();
    if (file != juce::File())
        return presetLibrary->findFile (file);
    return presetLibrary->find (pluginState.getPresetFolder(), pluginState.getPresetName());
}

bool ResoProcessor::currentUserPresetName (juce::String& name) const
{
    const auto current = pluginState.getPresetName();
    if (pluginState.getPresetFolder() != PresetLibrary::userFolderName || current.isEmpty())
        return false;
    name = current;
    return true;
}

void ResoProcessor::loadPreset (int position)
{
    if (! presetLibrary->isValid (position))
        return;
    const auto entry = presetLibrary->entry (position);
    applyPresetValues (entry.values);
    pluginState.setPreset (entry.folder, entry.name, entry.file);
}

void ResoProcessor::stepPreset (int direction)
{
    const int count = presetLibrary->size();
    if (count == 0)
        return;
    const int position = currentPresetPosition();
    if (position < 0)
        loadPreset (direction < 0 ? count - 1 : 0);
    else
        loadPreset (((position + direction) % count + count) % count);
}

bool ResoProcessor::saveUserPreset (const juce::String& name, bool overwrite)
{
    return makeCurrent (pluginState, *presetLibrary, presetLibrary->save (name, captureCurrentValues(), overwrite));
}

bool ResoProcessor::saveCurrentUserPreset()
{
    juce::String name;
    if (! currentUserPresetName (name))
        return false;
    const int current = currentPresetPosition();
    if (current < 0)
        return saveUserPreset (name, true);

    // the file that was loaded, never another one that carries the same name
    return makeCurrent (pluginState, *presetLibrary, presetLibrary->overwrite (current, captureCurrentValues()));
}

bool ResoProcessor::setDefaultPreset() { return presetLibrary->setDefault (captureCurrentValues()); }

bool ResoProcessor::deleteCurrentUserPreset()
{
    juce::String name;
    if (! currentUserPresetName (name))
        return false;
    const int position = currentPresetPosition();
    if (position < 0)
        return false;

    // the framework counts a file that was not there as deleted; what matters is that it is gone now
    const auto file = presetLibrary->entry (position).file;
    file.deleteFile();
    presetLibrary->rescan();
    if (file.exists())
        return false;
    pluginState.setPreset ({}, {});
    return true;
}

} // namespace reso
