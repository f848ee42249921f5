#pragma once

#include <juce_core/juce_core.h>

namespace tesmar::ui
{

// The user's interface preferences in one small JSON object, "ui-settings.json" in the product's per-user
// folder: "reduceMotion", "showHints", "quickstartSeen", "uiWidth" and "version". The file is read once at
// construction (missing, empty, malformed or not an object reads as an empty object). Every change of a
// value re-reads the file and changes only that key in what it finds, so two editors of one user never undo
// each other's changes; an unchanged value writes nothing. Writes go through the safe write with retries.
// Message thread only.
class TesmarUiSettings
{
public:
    static constexpr const char* fileName = "ui-settings.json";
    static constexpr int formatVersion = 1;
    static constexpr int writeAttempts = 3, retryIntervalMs = 140;
    // A settings file is a few dozen bytes of one flat object: anything far larger or deeper is not ours.
    static constexpr std::size_t maxFileBytes = 64 * 1024;
    static constexpr int maxJsonOpenings = 64;

    explicit TesmarUiSettings (const juce::File& rootFolder);

    // The key's value converted, or the default when the key is missing.
    bool getBool (const juce::String& key, bool defaultValue) const;
    int getInt (const juce::String& key, int defaultValue) const;

    // Stores the key (and "version") unless the file already holds this value. Returns at once; retries
    // of a busy file run later on the message thread, and a final failure leaves the old file as it was.
    void set (const juce::String& key, const juce::var& value);
    void setUiWidth (int width) { set ("uiWidth", width); }

    const juce::File& getFile() const noexcept { return file; }
    // The object as last read or written.
    const juce::var& getRoot() const noexcept { return root; }

    // The file's object, or an empty object when the file is missing, empty, malformed or not an object.
    static juce::var readObject (const juce::File& file);

private:
    juce::File file;
    juce::var root;
};

} // namespace tesmar::ui
