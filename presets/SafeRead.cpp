/*
 * Reads text from files and from strings that come from outside the program, within fixed limits.
 * readTextFile reads a regular file of bounded size without blocking, and stringFromUtf8 and
 * isWellFormedUtf8 demand strict UTF-8. xmlWithinLimits pre-scans the nesting depth of XML and
 * refuses declarations, and parseXmlWithinLimits runs both checks before handing the text to
 * juce::parseXML, so the parser only sees well-formed UTF-8 with bounded nesting and no document
 * type. The file access uses POSIX stat, open, fstat and read directly.
 */
#include "presets/SafeRead.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmar::detail
{
namespace
{
// strncmp stops at the terminating NUL of text, so a prefix longer than the rest of the text
// compares unequal instead of reading past it.
bool startsWith (const char* text, const char* prefix) noexcept
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

// Position just past the first occurrence of terminator at or after from, or the end of the text.
const char* skipPast (const char* from, const char* end, const char* terminator) noexcept
{
    const auto length = std::strlen (terminator);
    // The condition p + length <= end keeps memcmp inside the text; when no terminator is found
    // the result is end, which ends the caller's scan.
    for (auto* p = from; p + length <= end; ++p)
        if (std::memcmp (p, terminator, length) == 0)
            return p + length;
    return end;
}

bool isRegularFile (const struct stat& info, std::size_t maxBytes) noexcept
{
    // st_size is checked to be non-negative before the cast to an unsigned size.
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

        // A NUL byte is refused, because the text is later measured with strlen, which would stop
        // at it.
        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra;
        // Leads 0x80..0xc1 (continuation bytes and overlong two-byte forms) and 0xf5..0xff fall
        // through to the refusal below.
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3;
        else
            return false; // a continuation byte, an overlong two-byte lead, or a lead beyond U+10FFFF

        // size - i counts the lead byte and everything after it, so it must exceed extra; for
        // example, a three-byte lead with only two bytes left fails.
        if (size - i <= extra)
            return false;

        // 0x3f >> extra keeps the payload bits of the lead: 0x1f for one continuation byte, 0x0f
        // for two, 0x07 for three.
        unsigned codePoint = lead & (0x3fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        // Overlong three-byte forms and UTF-16 surrogates are refused; E0 80 80 decodes to 0 and
        // fails.
        if (extra == 2 && (codePoint < 0x800 || (codePoint >= 0xd800 && codePoint <= 0xdfff)))
            return false;
        // F4 90 80 80 decodes to 0x110000 and fails here, as does an overlong four-byte form below
        // 0x10000.
        if (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10ffff))
            return false;

        i += extra + 1;
    }

    return true;
}

bool stringFromUtf8 (const void* data, std::size_t size, juce::String& out)
{
    const auto* bytes = static_cast<const char*> (data);
    // Null data is treated as empty; this happens when readTextFile passes an empty vector.
    if (bytes == nullptr)
        size = 0;

    // A leading UTF-8 byte-order mark is dropped before the check.
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    // juce::String::fromUTF8 takes an int length, hence the INT_MAX bound.
    if (size > (std::size_t) INT_MAX || !isWellFormedUtf8 (bytes, size))
        return false;

    out = size == 0 ? juce::String() : juce::String::fromUTF8 (bytes, (int) size);
    return true;
}

bool isWellFormed (const juce::String& text) noexcept
{
    // Checks the String's own UTF-8 bytes up to the first NUL.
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
    // Closes the file descriptor on every path.
    if (::stat (path.toRawUTF8(), &info) != 0 || !isRegularFile (info, maxBytes))
        return false;

    // never waits, even if the path was swapped for a FIFO since the question
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;

    std::vector<char> bytes;
    // fstat checks the file that was actually opened, which may differ from the one stat looked
    // at.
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
            // 0 means end of file; any other negative result, including EAGAIN from O_NONBLOCK,
            // fails the read.
            if (n <= 0)
            {
                ok = n == 0;
                break;
            }
            total += (std::size_t) n;
        }

        // With maxBytes 65536, a file that grew to 70000 bytes fills all 65537 slots and is
        // refused.
        ok = ok && total <= maxBytes;
        bytes.resize (total);
    }

    ::close (fd);
    return ok && stringFromUtf8 (bytes.data(), bytes.size(), out);
}

bool xmlWithinLimits (const juce::String& text, int maxDepth) noexcept
{
    // Scans raw UTF-8 bytes; only the ASCII markers matter, so multi-byte characters pass as plain
    // text.
    const char* p = text.toRawUTF8();
    const char* const end = p + std::strlen (p);
    int depth = 0;

    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            // An unterminated comment or section skips to the end, and the scan accepts it,
            // leaving the rest to the parser.
            p = skipPast (p + 4, end, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, end, "]]>");
        }
        else if (startsWith (p, "<!"))
        {
            return false; // a document type or a declaration: never part of our files
        }
        else if (startsWith (p, "<?"))
        {
            p = skipPast (p + 2, end, "?>");
        }
        else if (startsWith (p, "</"))
        {
            depth = std::max (depth - 1, 0); // stray closing tags never buy depth for later ones
            p = skipPast (p + 2, end, ">");
        }
        else
        {
            // Every start tag adds a level; with maxDepth 32, the 33rd open element in a chain
            // fails.
            if (++depth > maxDepth)
                return false;

            // to the end of the start tag; quoted attribute values may hold '>' and '/'
            char quote = 0;
            for (++p; p < end; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                {
                    quote = *p;
                }
                else if (*p == '>')
                {
                    // An empty-element tag such as <P id="x" v="1"/> opens and closes at once, so
                    // its level is given back; p[-1] is always inside the text here, because p has
                    // moved past the '<'.
                    if (p[-1] == '/')
                        depth = std::max (depth - 1, 0);
                    ++p;
                    break;
                }
            }
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlWithinLimits (const juce::String& text, int maxDepth)
{
    // The UTF-8 check comes first, so the depth scan and the parser only see well-formed text.
    if (!isWellFormed (text) || !xmlWithinLimits (text, maxDepth))
        return {};
    return juce::parseXML (text);
}

} // namespace tesmar::detail
