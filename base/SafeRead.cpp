#include "base/SafeRead.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmar::detail
{
namespace
{
bool isRegularFile (const struct stat& info, std::size_t maxBytes) noexcept
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && (std::size_t) info.st_size <= maxBytes;
}
} // namespace

bool isWellFormedUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::size_t i = 0;

    while (i < size)
    {
        const unsigned lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra;
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3;
        else
            return false; // a continuation byte, an overlong two-byte lead, or a lead beyond U+10FFFF

        if (size - i <= extra)
            return false;

        unsigned codePoint = lead & (0x3fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        if (extra == 2 && (codePoint < 0x800 || (codePoint >= 0xd800 && codePoint <= 0xdfff)))
            return false;
        if (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10ffff))
            return false;

        i += extra + 1;
    }

    return true;
}

bool stringFromUtf8 (const void* data, std::size_t size, juce::String& out)
{
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr)
        size = 0;

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    if (size > (std::size_t) INT_MAX || ! isWellFormedUtf8 (bytes, size))
        return false;

    out = size == 0 ? juce::String() : juce::String::fromUTF8 (bytes, (int) size);
    return true;
}

bool isWellFormed (const juce::String& text) noexcept
{
    const char* bytes = text.toRawUTF8();
    return isWellFormedUtf8 (bytes, std::strlen (bytes));
}

bool readTextFile (const juce::File& file, std::size_t maxBytes, juce::String& out)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    // asked first, so a FIFO or a device is never opened at all
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0 || ! isRegularFile (info, maxBytes))
        return false;

    // never waits, even if the path was swapped for a FIFO since the question
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;

    std::vector<char> bytes;
    bool ok = ::fstat (fd, &info) == 0 && isRegularFile (info, maxBytes);

    if (ok)
    {
        // one byte more than allowed tells a file that grew since the question
        bytes.resize (maxBytes + 1);
        std::size_t total = 0;

        while (total < bytes.size())
        {
            const auto n = ::read (fd, bytes.data() + total, bytes.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                ok = n == 0;
                break;
            }
            total += (std::size_t) n;
        }

        ok = ok && total <= maxBytes;
        bytes.resize (total);
    }

    ::close (fd);
    return ok && stringFromUtf8 (bytes.data(), bytes.size(), out);
}

namespace
{
// A reader of the plain XML our own files use, one pass, no recursion. Everything it accepts is well-formed
// XML that the framework's parser reads the same way; everything else is refused, so no difference between
// the two readers can hide a deep nesting or one of the parser's endless loops.
class PlainXmlScanner
{
public:
    PlainXmlScanner (const char* text, std::size_t size, int maxDepth)
        : p (text)
        , end (text + size)
        , limit (maxDepth)
    {
    }

    bool document()
    {
        skipSpace();
        if (startsWith ("<?") && ! skipPast ("?>")) // the declaration, before the root only
            return false;
        if (! skipSpaceAndComments() || ! startsWith ("<") || startsWith ("<!") || startsWith ("<?"))
            return false;

        // the root element and everything in it
        if (! startTag())
            return false;
        while (! open.empty())
        {
            if (p >= end)
                return false;
            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("</"))
            {
                if (! endTag())
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<!") || startsWith ("<?"))
            {
                return false; // declarations, and instructions inside an element (the parser loops on those)
            }
            else if (! startTag())
            {
                return false;
            }
        }

        return skipSpaceAndComments() && p == end;
    }

private:
    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return (std::size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    bool skipPast (const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);
        for (; p + length <= end; ++p)
            if (std::memcmp (p, terminator, length) == 0)
            {
                p += length;
                return true;
            }
        return false;
    }

    bool skipSpace() noexcept
    {
        const auto* start = p;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p != start;
    }

    bool skipSpaceAndComments() noexcept
    {
        for (skipSpace(); startsWith ("<!--"); skipSpace())
            if (! skipPast ("-->"))
                return false;
        return true;
    }

    static bool isNameStart (char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    }

    static bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // An ASCII name: what our files use.
    bool name (std::string_view& result) noexcept
    {
        if (p >= end || ! isNameStart (*p))
            return false;
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        result = std::string_view (start, (std::size_t) (p - start));
        return true;
    }

    // "&lt;" and its four siblings, or a character reference to a Unicode scalar value other than NUL.
    bool reference() noexcept
    {
        ++p;
        if (p < end && *p == '#')
        {
            ++p;
            const bool hex = p < end && *p == 'x';
            if (hex)
                ++p;
            unsigned long value = 0;
            int digits = 0;
            for (; p < end; ++p, ++digits)
            {
                int digit = -1;
                if (*p >= '0' && *p <= '9')
                    digit = *p - '0';
                else if (hex && *p >= 'a' && *p <= 'f')
                    digit = *p - 'a' + 10;
                else if (hex && *p >= 'A' && *p <= 'F')
                    digit = *p - 'A' + 10;
                if (digit < 0)
                    break;
                value = value * (hex ? 16u : 10u) + (unsigned long) digit;
                if (value > 0x10ffff)
                    return false;
            }
            if (digits == 0 || p >= end || *p != ';')
                return false;
            ++p;
            return value != 0 && (value < 0xd800 || value > 0xdfff);
        }

        std::string_view entity;
        if (! name (entity) || p >= end || *p != ';')
            return false;
        ++p;
        return entity == "lt" || entity == "gt" || entity == "amp" || entity == "quot" || entity == "apos";
    }

    bool startTag()
    {
        ++p; // '<'
        std::string_view tag;
        if (! name (tag))
            return false;
        attributes.clear();

        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }
            if (p < end && *p == '>')
            {
                ++p;
                if ((int) open.size() >= limit)
                    return false;
                open.push_back (tag);
                return true;
            }

            std::string_view attribute;
            if (! spaced || ! name (attribute))
                return false;
            // a name given twice is not XML, and readers disagree on which value counts
            if (std::find (attributes.begin(), attributes.end(), attribute) != attributes.end())
                return false;
            attributes.push_back (attribute);
            skipSpace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            if (p >= end)
                return false;
            ++p;
        }
    }

    bool endTag()
    {
        p += 2; // "</"
        std::string_view tag;
        if (! name (tag) || tag != open.back())
            return false;
        skipSpace();
        if (p >= end || *p != '>')
            return false;
        ++p;
        open.pop_back();
        return true;
    }

    const char* p;
    const char* const end;
    const int limit;
    std::vector<std::string_view> open;       // the elements entered and not yet closed
    std::vector<std::string_view> attributes; // the names of the start tag being read
};
} // namespace

bool isPlainXml (const juce::String& text, int maxDepth)
{
    const char* bytes = text.toRawUTF8();
    return PlainXmlScanner (bytes, std::strlen (bytes), maxDepth).document();
}

std::unique_ptr<juce::XmlElement> parseXmlWithinLimits (const juce::String& text, int maxDepth)
{
    if (! isWellFormed (text) || ! isPlainXml (text, maxDepth))
        return {};
    return juce::parseXML (text);
}

// Whether the JSON text holds a number the framework's parser would overflow an integer on while reading it
// (undefined behaviour): more than 18 digits before a decimal point or an exponent (its 64-bit accumulator), or
// more than 9 in an exponent (an int). Digits after a decimal point are safe at any length; strings are skipped.
static bool hasOverlongNumber (const char* text) noexcept
{
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    bool inString = false;
    for (const char* c = text; *c != 0; ++c)
    {
        if (inString)
        {
            if (*c == '\\' && c[1] != 0)
                ++c;
            else if (*c == '"')
                inString = false;
            continue;
        }
        if (*c == '"')
        {
            inString = true;
            continue;
        }
        if (! isDigit (*c))
            continue;

        // a run of digits: what stands before it (past a sign) says which part of a number it is
        const char* start = c;
        while (isDigit (c[1]))
            ++c;
        const auto digits = c - start + 1;
        const char* sign = start > text && (start[-1] == '+' || start[-1] == '-') ? start - 1 : start;
        const bool fraction = start > text && start[-1] == '.';
        const bool exponent = sign > text && (sign[-1] == 'e' || sign[-1] == 'E');
        if (exponent ? digits > 9 : (! fraction && digits > 18))
            return true;
    }
    return false;
}

// The JSON text with every escaped UTF-16 surrogate pair (\uD800-\uDBFF followed by \uDC00-\uDFFF, how the
// framework's writer escapes a character beyond U+FFFF) replaced by the character itself in UTF-8: the
// framework's reader takes the two halves for two characters, so a key or text written with one would read
// back as something else. Everything else, lone halves included, is left as it is.
static juce::String joinEscapedSurrogatePairs (const juce::String& text)
{
    if (! text.contains ("\\u"))
        return text;

    const auto hex4 = [] (const char* p, unsigned& value) {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[i]);
            if (digit < 0)
                return false;
            value = value * 16 + (unsigned) digit;
        }
        return true;
    };

    const std::string in = text.toStdString();
    std::string out;
    out.reserve (in.size());
    bool inString = false;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const char c = in[i];
        if (! inString || c != '\\' || i + 1 >= in.size())
        {
            inString = inString ? c != '"' : c == '"';
            out += c;
            continue;
        }

        unsigned high = 0, low = 0;
        if (in[i + 1] == 'u' && i + 12 <= in.size() && hex4 (in.data() + i + 2, high) && high >= 0xd800 && high <= 0xdbff
            && in[i + 6] == '\\' && in[i + 7] == 'u' && hex4 (in.data() + i + 8, low) && low >= 0xdc00 && low <= 0xdfff)
        {
            const unsigned code = 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
            out += (char) (0xf0 | (code >> 18));
            out += (char) (0x80 | ((code >> 12) & 0x3f));
            out += (char) (0x80 | ((code >> 6) & 0x3f));
            out += (char) (0x80 | (code & 0x3f));
            i += 11;
            continue;
        }
        out += c; // any other escape: its two characters as they are
        out += in[++i];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::var parseJsonWithinLimits (const juce::String& text, int maxOpenings)
{
    int openings = 0;
    for (const char* c = text.toRawUTF8(); *c != 0; ++c)
        if ((*c == '[' || *c == '{') && ++openings > maxOpenings)
            return {};

    juce::var parsed;
    if (! isWellFormed (text) || hasOverlongNumber (text.toRawUTF8())
        || juce::JSON::parse (joinEscapedSurrogatePairs (text), parsed).failed())
        return {};
    return parsed;
}

double leadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    if (begin != end && (*begin == '+' || *begin == '-'))
        return 0.0; // a second sign: no number

    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    if (error != std::errc() || stop == begin)
        return 0.0;
    return negative ? -value : value;
}

} // namespace tesmar::detail
