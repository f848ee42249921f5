#pragma once

#include <juce_core/juce_core.h>

namespace tesmar::detail
{

// What became of a text write.
enum class WriteOutcome
{
    written, // the target now holds the new text
    busy,    // someone else holds a lock on the target at the moment; retrying may succeed
    failed   // cannot succeed (bad path, temporary file, write or rename error) or was cancelled
};

// Creates a folder with its parents; true when it is there afterwards, also when another thread or process
// created some of it at the same moment (the framework reports that race as a failure).
bool makeFolder (const juce::File& folder);

// The hidden sibling a write goes through: "." + file name + ".tmp" + 8 lower-case hex digits of a new
// random UUID, so two writes of one target never share it.
juce::File makeTemporarySibling (const juce::File& target);

// A new version of a file, made beside it and put in its place all at once; the presets, the settings files and
// the render tool's outputs are all written through one.
// The new content goes into a hidden temporary sibling (makeTemporarySibling); commit() syncs it to disk and
// renames it over the file, so that readers, and a power cut, see the old file or the new one, never a mix.
// A symbolic link is written through: the file it names (following a chain of links, also a dangling one) is
// replaced and the link stays. The replaced file keeps its mode (and its owner, where the system allows).
// An uncommitted temporary is deleted with the object. Takes no locks; works on the caller's thread.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);
    ~PendingFile();

    // False when target names no file that can be written: an empty path, a loop of links, or a link whose
    // text is not a usable path. Content can still go to the temporary (beside the link), but the commit fails.
    bool isUsable() const noexcept { return usable; }
    // The file as named, and the file a commit replaces (links followed).
    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getReplaced() const noexcept { return replaced; }
    // Where the new content goes until the commit: write it here, or with writeText.
    const juce::File& getTemporary() const noexcept { return temporary; }

    // Creates the temporary (never opening a file that is already there), with the replaced file's mode and owner
    // from the start, and writes the text into it (UTF-8, no byte-order mark, line endings untouched).
    bool writeText (const juce::String& text);

    // Syncs the temporary, renames it over the replaced file and syncs the folder. On failure the temporary is
    // removed and the result names the reason.
    juce::Result commit();

    // Deletes the temporary (also done by the destructor when not committed).
    void discard();

private:
    juce::File target, replaced, temporary;
    bool usable = false, ownershipSet = false, committed = false;

    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};

// Replaces target with text through a PendingFile. Returns busy, and leaves the target alone, while another open
// file holds an flock or fcntl lock on it; failed for every other problem. Never leaves the temporary file behind.
// Synchronous, on the caller's thread; takes no locks.
WriteOutcome writeTextSafely (const juce::File& target, const juce::String& text);

} // namespace tesmar::detail
