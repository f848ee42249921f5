/*
 * Keeps the in-memory list of loadable presets: the factory rows copied in once by the
 * constructor, followed by user entries that rescan rebuilds from the preset files in the user
 * folder. Every write (save, importFile through save, overwrite) goes through writeTextSafely and
 * then rescans, so positions are recomputed and the caller gets the new position by looking up the
 * written file rather than the name. Only rescan changes the list, by truncating it back to
 * numFactory and appending again. The default preset sits in the root folder and is read and
 * written directly, outside the list.
 */
#include "PresetLibrary.h"

#include "FactoryPresets.h"
#include "base/SafeWrite.h"

namespace reso
{

namespace
{
// True only for the written outcome; busy and failed both count as a failure here, and nothing is
// retried.
bool written (const juce::File& target, const juce::String& text)
{
    return tesmar::detail::writeTextSafely (target, text) == tesmar::detail::WriteOutcome::written;
}
} // namespace

PresetLibrary::PresetLibrary (const juce::File& rootFolder) : root (rootFolder)
{
    // Factory entries carry an empty juce::File, and findFile starts its search at numFactory, so
    // a factory entry is never found by file.
    for (const auto& row : factory::presets())
        entries.push_back ({ row.folder, row.name, row.description, true, {}, factory::values (row) });
    // Fixed from here on; rescan truncates back to this count to drop the old user entries.
    numFactory = (int) entries.size();
    rescan();
}

const juce::StringArray& PresetLibrary::categories() { return factory::folders(); }

juce::String PresetLibrary::sanitiseName (const juce::String& name)
{
    return name.trim()
        .toUpperCase()
        .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _.+&()#")
        .trim()
        .substring (0, maxNameLength);
}

void PresetLibrary::rescan()
{
    // Keeps the factory prefix and drops every user entry, so a missing user folder leaves only
    // the factory presets.
    entries.resize ((size_t) numFactory);

    const auto folder = userFolder();
    if (! folder.isDirectory())
        return;

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetfile::extension);
    // Sorting by full path makes the order of user entries independent of the order in which the
    // file system lists them.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    for (const auto& file : files)
    {
        juce::String name;
        PresetValues values;
        if (! presetfile::readFile (file, name, values))
            continue;
        // A preset that reads with an empty name is listed under its file name, e.g.
        // "KICK.orvelpreset" shows as "KICK".
        if (name.isEmpty())
            name = file.getFileNameWithoutExtension();
        entries.push_back ({ userFolderName, name, {}, false, file, std::move (values) });
    }
}

int PresetLibrary::find (const juce::String& folder, const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].folder == folder && entries[i].name == name)
            return (int) i;
    return -1;
}

int PresetLibrary::findFile (const juce::File& file) const
{
    // A default-constructed File is refused up front.
    if (file == juce::File())
        return -1;
    for (size_t i = (size_t) numFactory; i < entries.size(); ++i)
        if (entries[i].file == file)
            return (int) i;
    return -1;
}

int PresetLibrary::save (const juce::String& name, const PresetValues& values, bool overwrite)
{
    // For example, "  my lead! " trims, becomes "MY LEAD!", loses the "!" and is saved as "MY
    // LEAD".
    const auto sanitised = sanitiseName (name);
    if (sanitised.isEmpty())
        return -1;

    const auto folder = userFolder();
    // The user folder is created on the first save; if it cannot be made, the save fails.
    if (! tesmar::detail::makeFolder (folder))
        return -1;

    auto finalName = sanitised;
    auto file = folder.getChildFile (finalName + presetfile::extension);
    if (! overwrite && file.exists())
    {
        // numbered copies; when every number is taken the save fails rather than replace a preset
        bool found = false;
        // The base is cut to 36 characters so that a space and up to three digits stay within
        // maxNameLength of 40; with "BASS" taken, the names tried are "BASS 2", then "BASS 3", and
        // so on.
        for (int number = 2; number <= 999 && ! found; ++number)
        {
            finalName = sanitised.substring (0, 36) + " " + juce::String (number);
            file = folder.getChildFile (finalName + presetfile::extension);
            found = ! file.exists();
        }
        if (! found)
            return -1;
    }

    // The name stored in the file is the final, possibly numbered, name, so the entry reads back
    // under that name.
    if (! written (file, presetfile::write (finalName, values)))
        return -1;

    // The rescan rereads the new file, and findFile locates it by path; if the file does not read
    // back, the result is -1 even though the file exists on disk.
    rescan();
    return findFile (file);
}

int PresetLibrary::importFile (const juce::File& file, ImportFailure* failure)
{
    // Stores the reason only when the caller passed a pointer, and yields -1, so each failure path
    // is a single return.
    const auto fail = [failure] (ImportFailure why) {
        if (failure != nullptr)
            *failure = why;
        return -1;
    };

    juce::String name;
    PresetValues values;
    if (! file.existsAsFile() || ! presetfile::readFile (file, name, values))
        return fail (ImportFailure::notAPreset);
    if (name.isEmpty())
        name = file.getFileNameWithoutExtension();
    // Saves with overwrite false, so importing a file whose name is already taken adds a numbered
    // copy instead of replacing the user's preset.
    const int position = save (name, values, false);
    if (position < 0)
        return fail (ImportFailure::notSaved);
    if (failure != nullptr)
        *failure = ImportFailure::none;
    return position;
}

int PresetLibrary::overwrite (int position, const PresetValues& values)
{
    // Factory entries have no file to write to.
    if (! isValid (position) || entries[(size_t) position].isFactory)
        return -1;
    const auto file = entries[(size_t) position].file;
    // Writes under the entry's listed name, which for a file that had an empty name is the
    // file-name fallback; that name is then stored in the file.
    if (! written (file, presetfile::write (entries[(size_t) position].name, values)))
        return -1;
    rescan();
    // Looked up again, because rescan rebuilds the list and the old position need not hold.
    return findFile (file);
}

bool PresetLibrary::loadDefault (PresetValues& values) const
{
    // The default file lives in the root folder, not in the user folder, so rescan never lists it.
    const auto file = root.getChildFile (defaultFileName);
    if (! file.existsAsFile())
        return false;
    juce::String name;
    // The stored name is read and then ignored.
    return presetfile::readFile (file, name, values);
}

bool PresetLibrary::setDefault (const PresetValues& values)
{
    if (! tesmar::detail::makeFolder (root))
        return false;
    return written (root.getChildFile (defaultFileName), presetfile::write ("DEFAULT", values));
}

} // namespace reso
