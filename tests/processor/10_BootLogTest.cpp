/*
 * Tests the boot log: the exact line format (product and engine versions, build stamp, local
 * timestamp with milliseconds and offset), the offset suffix for several zones, conversion of an
 * instant under a given TZ, appending with CRLF, concurrent appends and failure when the folder
 * cannot exist. The process-level tests rerun this very test program as a child with a gtest
 * filter selecting only BootLogChild and a data-root argument, then inspect the boot.log left
 * behind; the child test skips itself in an ordinary run. Every test works in its own uuid-named
 * temporary tree, removed by Cleanup when the test ends.
 */
#include "base/BuildInfo.h"
#include "base/UserData.h"
#include "processor/BootLog.h"
#include "processor/ResoProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <thread>
#include <unistd.h>

namespace
{

using reso::BootLog;

// Product and engine versions are both literal 1.0.3, the build stamp uses a month name and a
// space-padded day, and the timestamp ends in milliseconds and either Z or a signed
// hours-and-minutes offset.
const char* const linePattern = R"(\[Boot\] Tesmar ORVEL 1\.0\.3 engine 1\.0\.3 vst3 build )"
                                R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d \d{4} \d\d:\d\d:\d\d )"
                                R"(at \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))";

// regex_match must cover the whole string, so any trailing text, such as an untrimmed carriage
// return, fails the match.
bool matchesLine (const juce::String& text) { return std::regex_match (text.toStdString(), std::regex (linePattern)); }

juce::File scratchFolder (const char* name)
{
    // A fresh uuid per call gives each test its own tree; the returned folder is named but not
    // created.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvel-bootlog-" + juce::Uuid().toString())
                      .getChildFile (name);
    return folder;
}

// Removes a scratch folder tree when the test ends.
struct Cleanup
{
    explicit Cleanup (juce::File f) : top (f) {}
    ~Cleanup()
    {
        // Write permission is restored through the whole tree first, so a folder left read-only
        // can still be deleted.
        top.setReadOnly (false, true);
        top.deleteRecursively();
    }
    juce::File top;
};

//==============================================================================
TEST (BootLog, LineHasTheExactFormat)
{
    // Fields are year, month, day, hour, minute, second, millisecond and offset in seconds;
    // millisecond 5 shows as ".005" and 3600 s as "+01:00".
    const BootLog::LocalTime start { 2026, 11, 15, 0, 36, 37, 5, 3600 };
    const auto line = BootLog::line (start);
    EXPECT_TRUE (matchesLine (line)) << line;
    EXPECT_TRUE (line.endsWith (" at 2026-11-15T00:36:37.005+01:00")) << line;
    EXPECT_TRUE (line.startsWith ("[Boot] Tesmar ORVEL " + juce::String (reso::build::productVersion)
                                  + " engine 1.0.3 vst3 build "))
        << line;
}

struct Offset
{
    int seconds;
    const char* suffix;
};

void PrintTo (const Offset& offset, std::ostream* os) { *os << offset.seconds << " s"; }

class BootTimestamp : public ::testing::TestWithParam<Offset>
{
};

TEST_P (BootTimestamp, OffsetIsZOrSignedHoursAndMinutes)
{
    const BootLog::LocalTime t { 2027, 1, 2, 3, 4, 5, 60, GetParam().seconds };
    // The offset in seconds becomes minutes and then hh:mm: -12600 s is -210 min, shown "-03:30";
    // 20700 s is 345 min, "+05:45"; -1800 s keeps its sign with zero hours, "-00:30".
    EXPECT_EQ (BootLog::timestamp (t), juce::String ("2027-01-02T03:04:05.060") + GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P (BootLog, BootTimestamp,
    ::testing::Values (Offset { 0, "Z" }, Offset { 3600, "+01:00" }, Offset { -12600, "-03:30" },
        Offset { 20700, "+05:45" }, Offset { -1800, "-00:30" }, Offset { 50400, "+14:00" },
        Offset { -36000, "-10:00" }));

// The local time of an instant follows the process's time zone, offset included.
TEST (BootLog, LocalTimeOfAnInstant)
{
    // TZ is process-wide, so its value is saved and restored before the checks and other tests see
    // the zone they started with.
    const char* previous = std::getenv ("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    // juce::Time takes a zero-based month, and false reads the fields as UTC.
    const auto instant = juce::Time (2026, 10, 15, 4, 6, 37, 5, false).toMilliseconds(); // 2026-11-15 UTC

    // In POSIX TZ syntax a positive offset lies west of UTC, so local time here is UTC minus 3:30;
    // tzset makes the C library reread TZ before the conversion.
    setenv ("TZ", "XYZ+3:30", 1);
    tzset();
    const auto west = BootLog::timestamp (BootLog::localTime (instant));
    setenv ("TZ", "UTC0", 1);
    tzset();
    const auto utc = BootLog::timestamp (BootLog::localTime (instant));

    if (previous != nullptr)
        setenv ("TZ", saved.c_str(), 1);
    else
        unsetenv ("TZ");
    tzset();

    EXPECT_EQ (west, "2026-11-15T00:36:37.005-03:30");
    EXPECT_EQ (utc, "2026-11-15T04:06:37.005Z");
}

TEST (BootLog, AppendsLinesWithCrLfAndCreatesTheFolder)
{
    const auto folder = scratchFolder ("data").getChildFile ("Tesmar").getChildFile ("ORVEL");
    // Cleanup holds the uuid folder three levels up, so every folder append created is removed
    // too.
    const Cleanup cleanup (folder.getParentDirectory().getParentDirectory().getParentDirectory());

    // The folder and its missing parents do not exist yet; append creates them.
    EXPECT_TRUE (BootLog::append (folder, "first"));
    EXPECT_TRUE (BootLog::append (folder, "second"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("boot.log").loadFileAsData (bytes));
    // Exact bytes: CRLF after each line, the second line after the first, and nothing before the
    // first.
    EXPECT_EQ (bytes.toString(), "first\r\nsecond\r\n") << "no byte-order mark, never truncated";
}

// Host processes starting together append at once; each line lands whole and none is overwritten.
TEST (BootLog, AppendsAtTheSameTimeKeepEveryLine)
{
    const auto folder = scratchFolder ("parallel");
    const Cleanup cleanup (folder.getParentDirectory());

    // 8 writers of 200 lines each must leave exactly 1600 lines of about 120 bytes.
    constexpr int writers = 8, linesEach = 200;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&folder, w] {
            for (int i = 0; i < linesEach; ++i)
                BootLog::append (folder, "writer " + juce::String (w) + " line " + juce::String (i) + " "
                                             + juce::String::repeatedString ("x", 100));
        });
    for (auto& t : threads)
        t.join();

    juce::StringArray lines;
    // Split on line feed only, so each line keeps its carriage return; a torn or interleaved line
    // would not end in the 100 x's followed by it.
    lines.addTokens (folder.getChildFile ("boot.log").loadFileAsString(), "\n", "");
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), writers * linesEach);
    for (const auto& line : lines)
        ASSERT_TRUE (line.endsWith (juce::String::repeatedString ("x", 100) + "\r")) << line;
}

TEST (BootLog, AFolderThatCannotBeCreatedFailsQuietly)
{
    const auto top = scratchFolder ("blocked");
    const Cleanup cleanup (top.getParentDirectory());
    ASSERT_TRUE (top.getParentDirectory().createDirectory());
    // A regular file stands where the folder must be created, so no folder below it can be made.
    ASSERT_TRUE (top.replaceWithText ("a file where the folder would go"));

    EXPECT_FALSE (BootLog::append (top.getChildFile ("ORVEL"), "line"));
    // Failing leaves nothing behind.
    EXPECT_FALSE (top.getChildFile ("ORVEL").exists());
}

//==============================================================================
// The run-once guard is per process, so these run the test program itself as a host process with its data
// folder pointed at a prepared place, and look at what it left behind.
int runHostProcess (const juce::File& dataRoot, juce::String& output)
{
    // Gives -1 when the child cannot be started, otherwise its exit code after waiting up to 60 s.
    juce::ChildProcess child;
    const juce::StringArray args { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=BootLogChild.*", "--orvel-data-root=" + dataRoot.getFullPathName() };
    if (! child.start (args))
        return -1;
    // The output is read until the child closes it, then the wait only collects the exit code.
    output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return (int) child.getExitCode();
}

juce::StringArray logLines (const juce::File& dataRoot)
{
    juce::StringArray lines;
    lines.addTokens (dataRoot.getChildFile ("boot.log").loadFileAsString(), "\n", "");
    // False drops only strings that are truly empty and keeps whitespace-only ones.
    lines.removeEmptyStrings (false);
    return lines;
}

TEST (BootLogProcess, TwoProcessorsInOneProcessAddOneLineAndEachProcessAnother)
{
    const auto dataRoot = scratchFolder ("data");
    const Cleanup cleanup (dataRoot.getParentDirectory());

    juce::String output;
    ASSERT_EQ (runHostProcess (dataRoot, output), 0) << output;
    // Skipped tests are not counted as passed, so this confirms the child test really ran.
    ASSERT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    auto lines = logLines (dataRoot);
    // Two processors in one process leave a single line.
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith ("\r"));
    EXPECT_TRUE (matchesLine (lines[0].trimCharactersAtEnd ("\r"))) << lines[0];

    ASSERT_EQ (runHostProcess (dataRoot, output), 0) << output;
    lines = logLines (dataRoot);
    // A second process adds its own line.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (matchesLine (lines[1].trimCharactersAtEnd ("\r"))) << lines[1];
}

// Data folders the process may not write to leave the processor working and get nothing written.
enum class Unwritable
{
    readOnlyFolder, // exists, without write permission (stops only an unprivileged user)
    procFolder,     // exists and refuses new files even to the superuser
    cannotBeCreated // its parent is a regular file
};

std::string unwritableName (const ::testing::TestParamInfo<Unwritable>& caseInfo)
{
    const char* const names[] = { "ReadOnlyFolder", "ProcFolder", "CannotBeCreated" };
    // Indexed by the enumerator's value, so the names must stay in enumerator order.
    return names[(int) caseInfo.param];
}

// Index 0 is only there to build a TestParamInfo for the same names.
void PrintTo (Unwritable kind, std::ostream* os) { *os << unwritableName ({ kind, 0 }); }

class UnwritableDataFolder : public ::testing::TestWithParam<Unwritable>
{
};

TEST_P (UnwritableDataFolder, ProcessorWorksAndNothingIsWritten)
{
    const auto scratch = scratchFolder ("scratch");
    const Cleanup cleanup (scratch.getParentDirectory());
    ASSERT_TRUE (scratch.createDirectory());

    juce::File dataRoot;
    switch (GetParam())
    {
        case Unwritable::readOnlyFolder:
            // The superuser ignores permission bits, so this folder would not refuse writes.
            if (geteuid() == 0)
                GTEST_SKIP() << "running as the superuser: permissions do not stop writes";
            dataRoot = scratch.getChildFile ("data");
            ASSERT_TRUE (dataRoot.createDirectory());
            ASSERT_TRUE (dataRoot.setReadOnly (true));
            break;
        case Unwritable::procFolder:
            dataRoot = juce::File ("/proc/self");
            break;
        case Unwritable::cannotBeCreated:
            ASSERT_TRUE (scratch.getChildFile ("blocker").replaceWithText ("a file where a folder would go"));
            // Both folders would have to be created below a regular file, which cannot be done.
            dataRoot = scratch.getChildFile ("blocker").getChildFile ("Tesmar").getChildFile ("ORVEL");
            break;
    }

    juce::String output;
    EXPECT_EQ (runHostProcess (dataRoot, output), 0) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_FALSE (dataRoot.getChildFile ("boot.log").exists());
    juce::Array<juce::File> written;
    scratch.findChildFiles (written, juce::File::findFilesAndDirectories, true);
    // The recursive listing finds only what the test prepared: the read-only folder or the blocker
    // file, and nothing in the scratch tree for the /proc case; anything written inside would
    // raise the count.
    EXPECT_EQ (written.size(), GetParam() == Unwritable::procFolder ? 0 : 1) << "only the prepared folder or file";
}

INSTANTIATE_TEST_SUITE_P (BootLogProcess, UnwritableDataFolder,
    ::testing::Values (Unwritable::readOnlyFolder, Unwritable::procFolder, Unwritable::cannotBeCreated),
    unwritableName);

// Runs only inside such a host process: two processors, one built on another thread, both working.
TEST (BootLogChild, TwoProcessorsThatWork)
{
    // An empty childDataRoot marks an ordinary test run rather than a child started with a data
    // root.
    if (reso::test::childDataRoot == juce::File())
        GTEST_SKIP() << "runs as a child process of the BootLogProcess tests";
    // The processor's data folder must be the root given to this child.
    ASSERT_EQ (reso::userDataFolder(), reso::test::childDataRoot);

    std::unique_ptr<reso::ResoProcessor> second;
    // The second processor is built on another thread while the first is built here, so both reach
    // the once-per-process logging together.
    std::thread other ([&] { second = std::make_unique<reso::ResoProcessor>(); });
    auto first = reso::test::makePrepared (48000.0, 2);
    other.join();
    ASSERT_NE (second, nullptr);

    const auto input = reso::test::noise (8192, 4);
    const auto output = reso::test::render (*first, { input, input }, 512);
    for (const auto& channel : output)
        for (float v : channel)
            ASSERT_TRUE (std::isfinite (v));

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    // State saved by one processor loads into the other, which then reports the "INIT" preset
    // label.
    second->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (second->getCurrentPresetLabel(), "INIT");
}

} // namespace
