/*
 * Runs outside bytes and texts through the checks in tesmar::detail and compares each verdict with
 * the expected one. One suite sends each byte case to both isWellFormedUtf8 and stringFromUtf8,
 * which must agree, and a rejected conversion must leave its output string alone. A separate test
 * checks that a leading byte-order mark is dropped. A second suite hands whole texts to isPlainXml
 * with a nesting limit of 32 and expects each to be accepted or rejected.
 */
#include "base/SafeRead.h"
#include "support/HostileText.h"

#include <gtest/gtest.h>

// Bytes and texts from outside, made to hurt, against the checks that stand before every framework reader.

namespace
{

using namespace reso::test;
namespace safe = tesmar::detail;

//==============================================================================
struct Bytes
{
    // Becomes the test's name through the generator below and PrintTo, so each must be unique and
    // use only letters, digits and underscores.
    const char* name;
    // A std::string with an explicit size, so embedded NUL bytes survive; NulInside is built with
    // length 3 for that reason.
    std::string bytes;
    bool wellFormed;
};

// Failure messages print the case name instead of the raw bytes.
void PrintTo (const Bytes& b, std::ostream* os) { *os << b.name; }

class Utf8Check : public ::testing::TestWithParam<Bytes>
{
};

TEST_P (Utf8Check, AcceptsOnlyWellFormedText)
{
    const auto& b = GetParam();
    // The check alone and the conversion must give the same verdict for every case.
    EXPECT_EQ (safe::isWellFormedUtf8 (b.bytes.data(), b.bytes.size()), b.wellFormed);

    // A sentinel value that shows whether a failed conversion wrote anything into its output.
    juce::String text ("untouched");
    EXPECT_EQ (safe::stringFromUtf8 (b.bytes.data(), b.bytes.size(), text), b.wellFormed);
    if (! b.wellFormed)
    {
        // A rejected input must not leave a partial or empty text behind.
        EXPECT_EQ (text, "untouched");
    }
}

// The first four cases are well-formed. Each later one breaks one rule, as its name says.
// NulInside is rejected even though the NUL byte is ASCII.
INSTANTIATE_TEST_SUITE_P (
    Bytes, Utf8Check,
    ::testing::Values (Bytes { "Empty", "", true }, Bytes { "Ascii", "<P id=\"depth\"/>", true },
                       Bytes { "TwoThreeAndFourByteCharacters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true },
                       Bytes { "HighestCodePoint", "\xf4\x8f\xbf\xbf", true },
                       Bytes { "StrayLeadByteInATagName", "<RESO_PRESET><P\xfb id=\"mix\"/>", false },
                       Bytes { "LeadByteAtTheEnd", "<a>\xe2\x82", false },
                       Bytes { "LoneContinuationByte", "a\x80z", false },
                       Bytes { "OverlongSlash", "\xc0\xaf", false }, Bytes { "OverlongThreeBytes", "\xe0\x80\xaf", false },
                       Bytes { "Surrogate", "\xed\xa0\x80", false }, Bytes { "BeyondUnicode", "\xf4\x90\x80\x80", false },
                       Bytes { "FiveByteLead", "\xf8\x88\x80\x80\x80", false },
                       Bytes { "NulInside", std::string ("a\0b", 3), false }),
    [] (const ::testing::TestParamInfo<Bytes>& param) { return std::string (param.param.name); });

TEST (Utf8Check, AByteOrderMarkIsDropped)
{
    juce::String text;
    // The length is 7: three mark bytes plus the four of "<a/>". The mark must be removed, not
    // carried into the string.
    ASSERT_TRUE (safe::stringFromUtf8 ("\xef\xbb\xbf<a/>", 7, text));
    EXPECT_EQ (text, "<a/>");
}

//==============================================================================
struct XmlCase
{
    const char* name;
    std::string text;
    bool accepted;
};

void PrintTo (const XmlCase& c, std::ostream* os) { *os << c.name; }

class PlainXml : public ::testing::TestWithParam<XmlCase>
{
};

TEST_P (PlainXml, AcceptsOurKindOfXmlOnly)
{
    // The limit of 32 passed here is what makes ThirtyTwoDeep pass and ThirtyThreeDeep fail.
    EXPECT_EQ (safe::isPlainXml (juce::String::fromUTF8 (GetParam().text.c_str()), 32), GetParam().accepted);
}

// Depth counts only elements open at once, so 5000 siblings pass. Markup inside comments and CDATA
// is not counted. A quoted "/>" does not close a tag, so 33 levels of it still fail. Entities are
// limited to the predefined and numeric ones, and references to a surrogate or to zero are
// refused.
INSTANTIATE_TEST_SUITE_P (
    Texts, PlainXml,
    ::testing::Values (
        XmlCase { "APreset", presetWith ("depth", "0.5"), true },
        XmlCase { "AsTheFrameworkWritesIt", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<RESO_PRESET format=\"1\" name=\"A &amp; B &#10;\">\n  <P id='depth' v = \"0.5\"/>\n</RESO_PRESET>\n", true },
        XmlCase { "ThirtyTwoDeep", nested (32), true }, XmlCase { "ThirtyThreeDeep", nested (33), false },
        XmlCase { "ManySiblingsAreNotDepth", "<a>" + repeat ("<b><c/></b>", 5000) + "</a>", true },
        XmlCase { "TagsInCommentsAndCdataDoNotCount", "<a><!--" + repeat ("<a>", 100) + "--><![CDATA[" + repeat ("<a>", 100) + "]]></a>", true },
        XmlCase { "QuotedSlashDoesNotCloseATag", repeat ("<a x=\"/>\">", 33) + repeat ("</a>", 33), false },
        XmlCase { "RawLessThanInAnAttribute", "<a x=\"<b>\"/>", false },
        XmlCase { "UnquotedAttribute", "<a x=1/>", false },
        XmlCase { "AttributeGivenTwice", "<a x=\"1\" y=\"2\" x=\"3\"/>", false },
        XmlCase { "StrayClosingTag", "<a></a></a>", false }, XmlCase { "MismatchedClosingTag", "<a><b></a></b>", false },
        XmlCase { "Unterminated", "<a><b/>", false }, XmlCase { "TextAfterTheRoot", "<a/>text", false },
        XmlCase { "DocumentType", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"&e;\">]><r>&e;</r>", false },
        XmlCase { "UnknownEntity", "<r>&e;</r>", false },
        XmlCase { "CharacterReference", "<r x=\"&#x41;&#66;\">&lt;&gt;&quot;&apos;</r>", true },
        XmlCase { "SurrogateReference", "<r>&#xD800;</r>", false }, XmlCase { "NulReference", "<r>&#0;</r>", false },
        XmlCase { "ProcessingInstructionInsideAnElement", "<RESO><?x?>text</RESO>", false }),
    [] (const ::testing::TestParamInfo<XmlCase>& param) { return std::string (param.param.name); });

} // namespace
