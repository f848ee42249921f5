#pragma once

#include <string>

// Texts made to hurt the readers of files and blobs from outside.

namespace reso::test
{

inline std::string repeat (const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A preset text with one value.
inline std::string presetWith (const std::string& id, const std::string& value)
{
    return "<RESO_PRESET format=\"1\" name=\"X\"><P id=\"" + id + "\" v=\"" + value + "\"/></RESO_PRESET>";
}

// XML nested this deep: <a><a>...</a></a>.
inline std::string nested (int depth) { return repeat ("<a>", depth) + repeat ("</a>", depth); }

} // namespace reso::test
