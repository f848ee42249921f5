#include "kit/TesmarUiSettings.h"

#include "base/SafeRead.h"
#include "kit/RetriedWrite.h"

namespace tesmar::ui
{

juce::var TesmarUiSettings::readObject (const juce::File& source)
{
    // a file from outside like any other: size-capped, regular, UTF-8, and no nesting to overflow the parser
    juce::String text;
    if (tesmar::detail::readTextFile (source, maxFileBytes, text))
        if (auto parsed = tesmar::detail::parseJsonWithinLimits (text, maxJsonOpenings); parsed.getDynamicObject() != nullptr)
            return parsed;
    return juce::var (new juce::DynamicObject());
}

TesmarUiSettings::TesmarUiSettings (const juce::File& rootFolder)
    : file (rootFolder.getChildFile (fileName)), root (readObject (file))
{
}

bool TesmarUiSettings::getBool (const juce::String& key, bool defaultValue) const
{
    const auto* object = root.getDynamicObject();
    return object->hasProperty (key) ? (bool) object->getProperty (key) : defaultValue;
}

int TesmarUiSettings::getInt (const juce::String& key, int defaultValue) const
{
    const auto* object = root.getDynamicObject();
    return object->hasProperty (key) ? (int) object->getProperty (key) : defaultValue;
}

void TesmarUiSettings::set (const juce::String& key, const juce::var& value)
{
    // another editor of this user may have written since we read: merge into what the file holds now
    auto current = readObject (file);
    auto* object = current.getDynamicObject();
    if (object->getProperties().size() == 0)
        current = root.clone(); // nothing usable on disk: keep what this editor knows
    object = current.getDynamicObject();

    if (object->hasProperty (key) && object->getProperty (key) == value)
    {
        root = current;
        return;
    }

    object->setProperty (key, value);
    object->setProperty ("version", formatVersion);
    root = current;

    if (! tesmar::detail::makeFolder (file.getParentDirectory()))
        return; // fails as silently as a write that cannot succeed
    tesmar::detail::writeTextWithRetries (file, juce::JSON::toString (root, false, 15), nullptr, nullptr,
        writeAttempts, retryIntervalMs);
}

} // namespace tesmar::ui
