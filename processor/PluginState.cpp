/*
 * Keeps the project state that sits beside the parameters and packs it into the host's blob and
 * back. save copies the parameter tree, sets the remembered root properties on the copy, and
 * writes it as XML through the framework's binary wrapper. load unwraps and checks the bytes
 * itself, gives missing or non-finite parameter entries their current values, and replaces the
 * tree. It then restores the editor size, the preset, the A/B string and the root properties. The
 * preset strings sit under presetLock, and save takes presetLock inside blobLock, while load
 * releases presetLock before it takes blobLock.
 */
#include "PluginState.h"

#include "Parameters.h"
#include "base/SafeRead.h"

#include <cmath>
#include <cstring>

namespace reso
{

namespace
{
const juce::Identifier uiWidthId { "uiW" }, uiHeightId { "uiH" };
const juce::Identifier presetFolderId { "presetFolder" }, presetNameId { "presetName" };
const juce::Identifier abId { "ab" };

// The names the framework gives a parameter's entry in the tree.
const juce::Identifier paramType { "PARAM" }, paramId { "id" }, paramValue { "value" };

// A size property: missing gives the default, anything else is read as a number (non-numeric as 0) and
// clamped.
int readSize (const juce::var& value, int defaultValue, int minimum, int maximum)
{
    // "1200" gives 1200, and 5000 is clamped to the maximum.
    if (value.isVoid())
        return defaultValue;
    double v = tesmar::detail::leadingNumber (value.toString());
    // A non-finite reading becomes 0 and is then clamped up, so a width given as infinity comes
    // back as minWidth.
    if (! std::isfinite (v))
        v = 0.0;
    return (int) juce::jlimit ((double) minimum, (double) maximum, v);
}

// The framework's wrapping of XML in a blob: a magic number, the text's length, the text. Unwrapped here
// rather than by the framework so that the bytes are checked before any string or XML code sees them.
constexpr juce::uint32 blobMagic = 0x21324356;
constexpr int maxBlobNesting = 32; // the state nests two deep

std::unique_ptr<juce::XmlElement> xmlFromBlob (const void* data, int sizeInBytes)
{
    // At least one byte of text must follow the 8-byte header, and the first 4 bytes must hold the
    // magic value read as little-endian.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // Bytes 4 to 7 hold the declared text length.
    const auto declared = (size_t) juce::ByteOrder::littleEndianInt (text - 4);
    // The scan never goes past the declared length or the block: a 100-byte blob declaring 500 is
    // scanned over at most 92 bytes.
    const auto length = ::strnlen (text, juce::jmin (declared, (size_t) sizeInBytes - 8)); // the text ends at a NUL

    juce::String xmlText;
    // Empty text, or text that stringFromUtf8 rejects, rejects the whole blob.
    if (length == 0 || ! tesmar::detail::stringFromUtf8 (text, length, xmlText))
        return {};
    return tesmar::detail::parseXmlWithinLimits (xmlText, maxBlobNesting);
}

bool hasFiniteValue (const juce::ValueTree& entry)
{
    if (! entry.hasProperty (paramValue))
        return false;
    // A missing value, or one whose leading number is not finite, counts as unusable.
    return std::isfinite (tesmar::detail::leadingNumber (entry[paramValue].toString()));
}
} // namespace

//==============================================================================
void PluginState::setPreset (const juce::String& folder, const juce::String& name, const juce::File& file)
{
    // All three fields are set under one lock, so a reader never sees a folder from one preset and
    // a name from another.
    const std::lock_guard<std::mutex> guard (presetLock);
    presetFolder = folder;
    presetName = name;
    presetFile = file;
}

juce::File PluginState::getPresetFile() const
{
    const std::lock_guard<std::mutex> guard (presetLock);
    return presetFile;
}

juce::String PluginState::getPresetFolder() const
{
    const std::lock_guard<std::mutex> guard (presetLock);
    return presetFolder;
}

juce::String PluginState::getPresetName() const
{
    const std::lock_guard<std::mutex> guard (presetLock);
    return presetName;
}

juce::String PluginState::currentPresetLabel() const
{
    const std::lock_guard<std::mutex> guard (presetLock);
    return presetName.isEmpty() ? juce::String ("INIT") : presetFolder + " / " + presetName;
}

void PluginState::setEditorSize (int width, int height) noexcept
{
    editorWidth.store (width);
    editorHeight.store (height);
    editorSizeKnown.store (true);
}

//==============================================================================
void PluginState::save (juce::AudioProcessorValueTreeState& tree, const EditState& edits,
                        juce::MemoryBlock& destination)
{
    // Serialises saves with the part of load that rewrites rootProperties.
    const std::lock_guard<std::mutex> guard (blobLock);

    // Until the editor reports a size, any uiW and uiH copied in by an earlier load stay in
    // rootProperties and are written back.
    if (editorSizeKnown.load())
    {
        rootProperties.set (uiWidthId, editorWidth.load());
        rootProperties.set (uiHeightId, editorHeight.load());
    }
    {
        const std::lock_guard<std::mutex> presetGuard (presetLock);
        rootProperties.set (presetFolderId, presetFolder);
        rootProperties.set (presetNameId, presetName);
    }
    rootProperties.set (abId, edits.abString());

    auto state = tree.copyState();
    // The copy's own properties are removed, so the root carries only rootProperties, in their
    // order.
    state.removeAllProperties (nullptr);
    for (const auto& property : rootProperties)
        state.setProperty (property.name, property.value, nullptr);

    // If no XML is made, destination is left unchanged.
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool PluginState::load (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& tree,
                        EditState& edits)
{
    const auto xml = xmlFromBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return false;

    // Checked before the loop below, which adds an entry for every missing ID.
    bool hadLowProtect = false;
    for (auto* child : xml->getChildIterator())
        hadLowProtect = hadLowProtect || child->getStringAttribute (paramId) == ids::lowProtect;

    // Parameters the blob leaves out, or gives no usable number for, keep their current values: the
    // framework would otherwise reset a missing one to its default and pass a "nan" straight through.
    auto state = juce::ValueTree::fromXml (*xml);
    for (const auto& id : allParameterIds())
    {
        const float current = tree.getRawParameterValue (id)->load();
        bool found = false;
        // Every matching entry is checked, so duplicates are all patched.
        for (auto entry : state)
        {
            if (! entry.hasType (paramType) || entry[paramId].toString() != id)
                continue;
            found = true;
            if (! hasFiniteValue (entry))
                entry.setProperty (paramValue, current, nullptr);
        }
        if (! found)
            state.appendChild (juce::ValueTree (paramType, { { paramId, id }, { paramValue, current } }), nullptr);
    }

    tree.replaceState (state);

    // A blob with no Low Protect entry sets it to legacyLowProtectHz rather than keeping the
    // current value.
    if (! hadLowProtect)
    {
        auto* lowProtect = tree.getParameter (ids::lowProtect);
        lowProtect->setValueNotifyingHost (lowProtect->convertTo0to1 (legacyLowProtectHz));
    }

    editorWidth.store (readSize (state[uiWidthId], defaultWidth, minWidth, maxWidth));
    editorHeight.store (readSize (state[uiHeightId], defaultHeight, minHeight, maxHeight));
    // Only uiW marks the size as known, and a missing uiH alone still falls back to the default
    // height.
    if (state.hasProperty (uiWidthId))
        editorSizeKnown.store (true);

    // The file argument defaults to empty, so a project restores only the folder and name.
    setPreset (state[presetFolderId].toString(), state[presetNameId].toString());
    edits.restoreAbString (state[abId].toString());

    const std::lock_guard<std::mutex> guard (blobLock);
    // Every root property of the loaded state is kept, unknown ones included, so the next save
    // writes them back.
    rootProperties.clear();
    for (int i = 0; i < state.getNumProperties(); ++i)
        rootProperties.set (state.getPropertyName (i), state.getProperty (state.getPropertyName (i)));
    return true;
}

} // namespace reso
