/*
 * Checks the platform helpers: platformDescription gives the exact text on a 64-bit Intel Linux
 * build and never mentions Windows on other builds. isAbsoluteFilePath accepts only rooted local
 * paths and rejects URLs, relative text and empty text.
 */
#include "kit/Platform.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

TEST (Platform, DescribesTheSystemItRunsOn)
{
   #if JUCE_LINUX && JUCE_64BIT && JUCE_INTEL
    EXPECT_EQ (platformDescription(), "Linux x64");
   #else
    EXPECT_FALSE (platformDescription().contains ("Windows"));
   #endif
}

struct PathCase
{
    const char* text;
    bool absolute;
};

class AbsoluteFilePath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P (AbsoluteFilePath, TellsFilesFromWebAddresses)
{
    EXPECT_EQ (isAbsoluteFilePath (GetParam().text), GetParam().absolute) << GetParam().text;
}

// The drive-letter case flips with the build target, and the UNC form is only listed off Windows,
// so the table differs per platform.
const PathCase pathCases[] = {
    { "/usr/lib/vst3/Tesmar ORVEL.vst3/Contents/Resources/Licenses", true },
    { "https://example.org/orvel", false },
    { "file:///tmp/licences", false },
    { "relative/Licenses", false },
    { "", false },
   #if JUCE_WINDOWS
    { "C:\\Licenses", true },
   #else
    { "C:\\Licenses", false }, // a drive letter means nothing here
    { "\\\\server\\share", false },
   #endif
};

INSTANTIATE_TEST_SUITE_P (Texts, AbsoluteFilePath, ::testing::ValuesIn (pathCases));

} // namespace
