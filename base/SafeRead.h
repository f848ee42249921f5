#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace tesmar::detail
{

// Reading text that comes from outside (files in the user's folders, host blobs) before any framework string
// or XML code sees it. The framework trusts a UTF-8 lead byte to say how many bytes follow and walks past the
// end of a buffer that lies; its XML parser recurses once per nesting level and expands entities of a
// document type without bound. Everything here refuses such input instead, and never blocks.

// Whether the bytes are well-formed UTF-8: shortest forms only, no UTF-16 surrogates, nothing above
// U+10FFFF, and no NUL byte.
bool isWellFormedUtf8 (const void* data, std::size_t size) noexcept;

// A string made from outside bytes; false (out untouched) unless they are well-formed UTF-8. A leading UTF-8
// byte-order mark is dropped.
bool stringFromUtf8 (const void* data, std::size_t size, juce::String& out);

// Whether a string's own bytes are well-formed UTF-8 (a string built elsewhere from unchecked bytes may not be).
bool isWellFormed (const juce::String& text) noexcept;

// Reads a regular file (a link to one is followed) of at most maxBytes as well-formed UTF-8. A FIFO, a device
// or a folder is refused without opening it for long and without waiting; a larger file without reading it.
bool readTextFile (const juce::File& file, std::size_t maxBytes, juce::String& out);

// Whether text is plain, well-formed XML of the kind our files hold: an optional declaration, comments,
// elements with ASCII names and quoted attributes, text, CDATA, the five predefined entities and character
// references, nested at most maxDepth deep. No document type, no entity declarations, no processing
// instructions inside elements, nothing after the root but comments and space. One pass, no recursion.
bool isPlainXml (const juce::String& text, int maxDepth);

// Parses XML from outside: null when the text is not well-formed UTF-8 or not plain XML (see above).
std::unique_ptr<juce::XmlElement> parseXmlWithinLimits (const juce::String& text, int maxDepth);

// Parses JSON from outside: void when the text opens more than maxOpenings arrays and objects in all (counted
// everywhere, inside strings too: a bound on the parser's recursion whatever it takes for a string), holds a
// number with more digits than the framework's parser can count without overflowing, or does not parse.
// Escaped surrogate pairs read as the one character they stand for (as the framework writes such a character).
// The text must already be a checked string (see stringFromUtf8 and readTextFile).
juce::var parseJsonWithinLimits (const juce::String& text, int maxOpenings);

// The number at the start of a text (after white space; an optional sign, digits, a point, an exponent), as
// the framework's own reading gives it but without its parser, which overflows an int on a long exponent.
// 0 when the text starts with no number; not finite when the number is out of range.
double leadingNumber (const juce::String& text);

} // namespace tesmar::detail
