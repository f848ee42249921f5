/*
 * Handles the legacy width file and chooses the width the editor opens with. Settings without a
 * width take over a legal width from the file once. At open, the project's width wins, then the
 * settings' "uiWidth", then the file.
 */
#include "editor/EditorSettings.h"

#include "base/SafeRead.h"
#include "editor/RatioConstrainer.h"
#include "kit/RetriedWrite.h"

namespace reso::editorsettings
{

int readLegacyWidth (const juce::File& rootFolder)
{
    const auto file = rootFolder.getChildFile (legacyWidthFileName);
    juce::String text;
    // A read that fails, or text that is empty or not a number, yields 0, which falls back to the
    // design width.
    const int width = tesmar::detail::readTextFile (file, 256, text) ? text.trim().getIntValue() : 0;
    return width >= 1 ? width : editorsize::designWidth;
}

void writeLegacyWidth (const juce::File& rootFolder, int width)
{
    if (! tesmar::detail::makeFolder (rootFolder))
        return;
    tesmar::detail::writeTextWithRetries (rootFolder.getChildFile (legacyWidthFileName), juce::String (width),
        nullptr, nullptr, tesmar::ui::TesmarUiSettings::writeAttempts, tesmar::ui::TesmarUiSettings::retryIntervalMs);
}

void migrateLegacyWidth (tesmar::ui::TesmarUiSettings& settings, const juce::File& rootFolder)
{
    // Skipped once "uiWidth" is positive, so the migration takes effect only once.
    if (settings.getInt ("uiWidth", 0) > 0 || ! rootFolder.getChildFile (legacyWidthFileName).existsAsFile())
        return;
    const int width = readLegacyWidth (rootFolder);
    // A width out of range is ignored and "uiWidth" stays unset.
    if (width >= editorsize::minWidth && width <= editorsize::maxWidth)
        settings.setUiWidth (width);
}

int rememberedWidth (const PluginState& project, const tesmar::ui::TesmarUiSettings& settings,
    const juce::File& rootFolder)
{
    if (project.isEditorSizeKnown())
        return project.getEditorWidth();
    if (const int stored = settings.getInt ("uiWidth", 0); stored > 0)
        return stored;
    // Not checked against the legal range here.
    return readLegacyWidth (rootFolder);
}

} // namespace reso::editorsettings
