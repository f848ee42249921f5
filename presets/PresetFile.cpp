/*
 * Writes a preset as an XML element carrying format 1, the name and one child per value with its
 * id and v attributes, and reads such text back. Reading keeps only known ids, turns non-finite
 * values into 0 and supplies the default low protect when a file lacks it.
 */
#include "PresetFile.h"

#include "base/ParameterIds.h"
#include "base/SafeRead.h"

#include <cmath>

namespace reso::presetfile
{

namespace
{
const juce::Identifier rootTag { "RESO_PRESET" }, valueTag { "P" };
const juce::Identifier formatAttribute { "format" }, nameAttribute { "name" };
const juce::Identifier idAttribute { "id" }, valueAttribute { "v" };
} // namespace

juce::String write (const juce::String& name, const PresetValues& values)
{
    juce::XmlElement root (rootTag);
    root.setAttribute (formatAttribute, 1);
    root.setAttribute (nameAttribute, name);
    for (const auto& v : values)
    {
        auto* p = root.createNewChildElement (valueTag);
        p->setAttribute (idAttribute, v.id);
        p->setAttribute (valueAttribute, (double) v.value);
    }
    return root.toString();
}

bool read (const juce::String& text, juce::String& name, PresetValues& values)
{
    // Nesting is capped while parsing; a wrong root tag fails just like unparsable text.
    const auto xml = tesmar::detail::parseXmlWithinLimits (text, maxNesting);
    if (xml == nullptr || ! xml->hasTagName (rootTag.toString()))
        return false;

    const auto& known = presetParameterIds();
    PresetValues found;
    bool hasLowProtect = false;
    for (auto* p : xml->getChildWithTagNameIterator (valueTag.toString()))
    {
        const auto id = p->getStringAttribute (idAttribute);
        if (! known.contains (id))
            continue;
        const auto value = (float) tesmar::detail::leadingNumber (p->getStringAttribute (valueAttribute));
        found.push_back ({ id, std::isfinite (value) ? value : 0.0f });
        hasLowProtect = hasLowProtect || id == ids::lowProtect;
    }

    // On failure name and values stay untouched, since both are assigned only after success;
    // duplicate ids are all kept, in file order.
    if (found.empty())
        return false;
    if (! hasLowProtect)
        found.push_back ({ ids::lowProtect, defaults::lowProtect });

    name = xml->getStringAttribute (nameAttribute);
    values = std::move (found);
    return true;
}

bool readFile (const juce::File& file, juce::String& name, PresetValues& values)
{
    juce::String text;
    // read runs only when the capped file read succeeds.
    return tesmar::detail::readTextFile (file, maxFileBytes, text) && read (text, name, values);
}

} // namespace reso::presetfile
