/*
 * Turns a preset argument into a RenderPreset of parameter ids and plain values. A name that
 * resolves to an existing file under the working directory is read as a preset file. Any other
 * name is matched, ignoring case, against the user's preset library, either as "FOLDER/NAME" or by
 * name alone. When nothing matches, the error names the closest entries in the form the user
 * typed. listPresets copies every library entry the same way.
 */
#include "PresetSource.h"

#include "ParameterText.h"
#include "base/UserData.h"
#include "presets/PresetLibrary.h"

namespace reso::render
{

namespace
{
// Copies the folder, name and description, then each id/value pair in the entry's order.
RenderPreset fromEntry (const PresetEntry& entry)
{
    RenderPreset preset { entry.folder, entry.name, entry.description, {} };
    for (const auto& v : entry.values)
        preset.values.emplace_back (v.id, v.value);
    return preset;
}
} // namespace

bool findPreset (const juce::String& nameOrPath, RenderPreset& result, juce::String& error)
{
    // The file test comes first, so an existing file in the working directory wins over a library
    // preset with the same name.
    const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (asFile.existsAsFile())
    {
        PresetEntry entry;
        if (! presetfile::readFile (asFile, entry.name, entry.values))
        {
            error = "\"" + asFile.getFullPathName() + "\" is not a ORVEL preset";
            return false;
        }
        // "FILE" stands as the folder of a preset read from disk. The file's base name is used
        // when the file gives no name of its own.
        entry.folder = "FILE";
        if (entry.name.isEmpty())
            entry.name = asFile.getFileNameWithoutExtension();
        result = fromEntry (entry);
        return true;
    }

    PresetLibrary library (userDataFolder());
    const auto wanted = nameOrPath.trim();
    // Only the first slash splits the argument: "A/B/C" gives folder "A" and name "B/C". Without a
    // slash, folder and name are unused.
    const bool withFolder = wanted.containsChar ('/');
    const auto folder = wanted.upToFirstOccurrenceOf ("/", false, false).trim();
    const auto name = wanted.fromFirstOccurrenceOf ("/", false, false).trim();

    juce::StringArray known, names;
    for (int i = 0; i < library.size(); ++i)
    {
        const auto& entry = library.entry (i);
        // Entries are tried in library order, and the first match is returned.
        const bool matches = withFolder ? entry.folder.equalsIgnoreCase (folder) && entry.name.equalsIgnoreCase (name)
                                        : entry.name.equalsIgnoreCase (wanted);
        if (matches)
        {
            result = fromEntry (entry);
            return true;
        }
        known.add (entry.folder + "/" + entry.name);
        names.add (entry.name);
    }

    // suggestions in the form the user typed: by full "FOLDER/NAME", or by name alone
    juce::StringArray close;
    // known and names share indices. A suggested bare name is mapped back to "FOLDER/NAME" through
    // the first entry with that name.
    if (withFolder)
        close = closestNames (wanted, known);
    else
        for (const auto& n : closestNames (wanted, names))
            close.add (known[names.indexOf (n)]);
    error = "unknown preset \"" + nameOrPath + "\"";
    if (! close.isEmpty())
        error << "; did you mean " << close.joinIntoString (", ") << "?";
    error << " (--list-presets lists them all)";
    return false;
}

// The error argument is ignored, and the result is always true.
bool listPresets (std::vector<RenderPreset>& result, juce::String&)
{
    PresetLibrary library (userDataFolder());
    result.clear();
    for (int i = 0; i < library.size(); ++i)
        result.push_back (fromEntry (library.entry (i)));
    return true;
}

} // namespace reso::render
