/*
 * Drives writeTextSafely against the fixture's target and folder and checks three things: the
 * outcome (written, failed or busy), the bytes left on disk, and that leftovers() finds no
 * temporary files. The tests cover exact bytes, writing through symbolic links, keeping the file
 * mode, and the names of temporary siblings. They also cover paths that must fail, a file-size
 * limit, advisory locks held by a HelperProcess, two threads writing at once, and writer processes
 * killed part-way. numberedText and completeTextNumber let a test tell which whole text the target
 * holds. The calls used are POSIX ones.
 */
#include "base/SafeWrite.h"
#include "support/NumberedText.h"
#include "support/SafeWriteFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using reso::test::HelperProcess;
using reso::test::SafeWriteTest;
using tesmar::detail::WriteOutcome;
using tesmar::detail::writeTextSafely;

TEST_F (SafeWriteTest, WritesTheExactBytesOverALongerTarget)
{
    // The old content is 9000 bytes, longer than the new text, so a write that overwrote without
    // truncating would leave old bytes at the end.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old text\n", 1000)));

    // Mixes CR LF, plain LF and multi-byte characters so the byte comparison catches any
    // line-ending or encoding change.
    const char utf8[] = "first line\r\nsecond line\n\xc5\x9f\xc3\xbc\xe2\x82\xac end";
    ASSERT_EQ (writeTextSafely (target, juce::String::fromUTF8 (utf8)), WriteOutcome::written);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // sizeof counts the array's terminating NUL, hence the minus one.
    EXPECT_EQ (bytes, juce::MemoryBlock (utf8, sizeof (utf8) - 1)) << "UTF-8, no byte-order mark, CR LF kept";
    EXPECT_EQ (leftovers(), 0);

    // An empty text is still a successful write and leaves a zero-byte file.
    EXPECT_EQ (writeTextSafely (target, {}), WriteOutcome::written);
    EXPECT_EQ (target.getSize(), 0);
}

// A preset or settings file kept as a link (into a synced folder, say) stays a link; the file it names gets
// the text, through a chain of links, relative or absolute, and even when it does not exist yet.
struct LinkCase
{
    const char* name;
    // Each link is made relative to the fixture folder. "$FOLDER" in a target is replaced by the
    // folder's absolute path.
    juce::StringArray links; // link name -> what it points to, in pairs: "link", "target", ...
    const char* written;     // the file that must end up holding the text
};

void PrintTo (const LinkCase& c, std::ostream* os) { *os << c.name; }

class SafeWriteThroughLinks : public SafeWriteTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P (SafeWriteThroughLinks, ReplacesTheLinkedFileAndKeepsTheLink)
{
    // The "real" folder holds the files the links finally name.
    ASSERT_TRUE (folder.getChildFile ("real").createDirectory().wasOk());
    const auto& links = GetParam().links;
    // Steps in pairs; the i + 1 bound ignores a trailing unpaired entry.
    for (int i = 0; i + 1 < links.size(); i += 2)
    {
        const auto link = folder.getChildFile (links[i]);
        // symlink takes the link's contents first and the link's own path second.
        ASSERT_EQ (::symlink (links[i + 1].replace ("$FOLDER", folder.getFullPathName()).toRawUTF8(),
                              link.getFullPathName().toRawUTF8()),
                   0);
    }
    const auto written = folder.getChildFile (GetParam().written);
    // The named file gets "old" first so the write must replace existing content.
    if (! written.exists())
    {
        ASSERT_TRUE (written.replaceWithText ("old"));
    }

    // Writes through links[0], the head of the chain, so every hop must be followed.
    EXPECT_EQ (writeTextSafely (folder.getChildFile (links[0]), "new text"), WriteOutcome::written);
    EXPECT_EQ (written.loadFileAsString(), "new text");
    // Every link in the list must still be a link, not replaced by a regular file.
    for (int i = 0; i + 1 < links.size(); i += 2)
        EXPECT_TRUE (folder.getChildFile (links[i]).isSymbolicLink()) << links[i];
    EXPECT_EQ (leftovers(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Links, SafeWriteThroughLinks,
    ::testing::Values (LinkCase { "Relative", { "a.orvelpreset", "real/a.orvelpreset" }, "real/a.orvelpreset" },
                       LinkCase { "Absolute", { "a.orvelpreset", "$FOLDER/real/a.orvelpreset" }, "real/a.orvelpreset" },
                       LinkCase { "Chain", { "a.orvelpreset", "b.orvelpreset", "b.orvelpreset", "real/../real/c.orvelpreset" }, "real/c.orvelpreset" }),
    [] (const ::testing::TestParamInfo<LinkCase>& param) { return std::string (param.param.name); });

TEST_F (SafeWriteTest, ADanglingLinkGetsItsFileCreatedAndALoopFails)
{
    // A relative dangling link: the write must create missing.json beside it and keep
    // settings.json a link.
    ASSERT_EQ (::symlink ("missing.json", folder.getChildFile ("settings.json").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (writeTextSafely (folder.getChildFile ("settings.json"), "{}"), WriteOutcome::written);
    EXPECT_EQ (folder.getChildFile ("missing.json").loadFileAsString(), "{}");
    EXPECT_TRUE (folder.getChildFile ("settings.json").isSymbolicLink());

    // A link naming itself cannot be resolved, so the write fails and the link is left as it was.
    ASSERT_EQ (::symlink ("loop", folder.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (writeTextSafely (folder.getChildFile ("loop"), "x"), WriteOutcome::failed);
    EXPECT_TRUE (folder.getChildFile ("loop").isSymbolicLink());
    EXPECT_EQ (leftovers(), 0);
}

// A private file stays private: the replacement gets the mode of the file it replaces.
class SafeWriteKeepsTheMode : public SafeWriteTest, public ::testing::WithParamInterface<mode_t>
{
};

TEST_P (SafeWriteKeepsTheMode, OfTheReplacedFile)
{
    ASSERT_TRUE (target.replaceWithText ("old"));
    // chmod is not masked by the umask, so the file has exactly the parameter's mode before the
    // write.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), GetParam()), 0);
    EXPECT_EQ (writeTextSafely (target, "new"), WriteOutcome::written);

    struct stat info;
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask keeps the permission and special bits and drops the file-type bits of st_mode.
    EXPECT_EQ (info.st_mode & 07777, GetParam());
    EXPECT_EQ (target.loadFileAsString(), "new");
}

INSTANTIATE_TEST_SUITE_P (Modes, SafeWriteKeepsTheMode, ::testing::Values (0600, 0640, 0644, 0664));

TEST_F (SafeWriteTest, TemporaryFilesAreUniqueHiddenSiblings)
{
    // Two calls for the same target must give different names.
    const auto a = tesmar::detail::makeTemporarySibling (target);
    const auto b = tesmar::detail::makeTemporarySibling (target);

    EXPECT_NE (a, b);

    for (const auto& t : { a, b })
    {
        EXPECT_EQ (t.getParentDirectory(), folder);
        // A leading dot, the target's name, ".tmp" and eight lowercase hex digits, all in the
        // target's own folder.
        EXPECT_TRUE (std::regex_match (t.getFileName().toStdString(),
            std::regex (R"(\.MY PRESET\.orvelpreset\.tmp[0-9a-f]{8})")))
            << t.getFileName();
    }
}

//==============================================================================
struct FailureCase
{
    const char* name;
    // Builds the bad target inside the fixture folder and may create files there to set it up.
    std::function<juce::File (const juce::File& folder)> makeTarget;
};

class SafeWriteFailure : public SafeWriteTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (SafeWriteFailure, FailsAndLeavesNoTemporaryFile)
{
    const auto badTarget = GetParam().makeTarget (folder);
    // A recursive listing taken after setup, compared below to show the failed write added or
    // removed nothing.
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true);

    EXPECT_EQ (writeTextSafely (badTarget, "text"), WriteOutcome::failed);
    EXPECT_EQ (leftovers(), 0);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true), before) << "nothing else changed";
}

// The three failure cases: an empty File, a path whose parent would have to be under a regular
// file, and a target that is a folder.
INSTANTIATE_TEST_SUITE_P (SafeWrite, SafeWriteFailure,
    ::testing::Values (FailureCase { "EmptyPath", [] (const juce::File&) { return juce::File(); } },
        FailureCase { "FolderUnderARegularFile",
            [] (const juce::File& folder)
            {
                const auto plain = folder.getChildFile ("plain");
                plain.replaceWithText ("a file, not a folder");
                return plain.getChildFile ("sub").getChildFile ("x.orvelpreset");
            } },
        FailureCase { "TargetIsAFolder",
            [] (const juce::File& folder)
            {
                const auto dir = folder.getChildFile ("taken.orvelpreset");
                dir.createDirectory();
                return dir;
            } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A write the system cuts short (here files may not grow past 4 KiB) fails, keeps the old target and removes
// its temporary file.
TEST_F (SafeWriteTest, AWriteErrorFailsAndKeepsTheOldTarget)
{
    ASSERT_TRUE (target.replaceWithText ("old"));

    struct rlimit saved;
    // The current limit is saved so it can be restored whatever the outcome.
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would end the process by default. Ignoring it makes writes past the limit return an
    // error instead.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 4096 bytes; the hard limit is kept so the saved value can be
    // restored.
    const struct rlimit small { 4096, saved.rlim_max };
    const bool limited = ::setrlimit (RLIMIT_FSIZE, &small) == 0;

    // 65536 bytes, far past the 4096-byte limit.
    const auto outcome = writeTextSafely (target, juce::String::repeatedString ("x", 65536));

    ::setrlimit (RLIMIT_FSIZE, &saved);
    // Restored before any ASSERT, since a failing ASSERT returns at once and would leave the limit
    // and handler set for later tests.
    std::signal (SIGXFSZ, previousHandler);

    ASSERT_TRUE (limited);
    EXPECT_EQ (outcome, WriteOutcome::failed);
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (leftovers(), 0);
}

//==============================================================================
// Every kind of advisory lock another process can hold: flock (exclusive, shared) and fcntl record locks
// (classic write and read locks, open-file-description write lock).
class SafeWriteLocked : public SafeWriteTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (SafeWriteLocked, BusyWhileAnotherProcessHoldsALockThenWrittenAfterRelease)
{
    ASSERT_TRUE (target.replaceWithText ("old"));
    // The helper opens the target in lock mode. waitFor("locked") blocks until it holds the lock,
    // and the helper's output is printed if it never does.
    HelperProcess holder ({ "lock", GetParam(), target.getFullPathName() });
    ASSERT_TRUE (holder.waitFor ("locked")) << holder.lines.joinIntoString ("\n");

    EXPECT_EQ (writeTextSafely (target, "new"), WriteOutcome::busy);
    // A second busy result shows the first attempt neither took nor broke the other process's
    // lock.
    EXPECT_EQ (writeTextSafely (target, "new"), WriteOutcome::busy) << "the first look left the lock in place";
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (leftovers(), 0);

    // The lock goes when the holding process dies, so the next write must succeed.
    holder.kill();
    EXPECT_EQ (writeTextSafely (target, "new"), WriteOutcome::written);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (leftovers(), 0);
}

INSTANTIATE_TEST_SUITE_P (SafeWrite, SafeWriteLocked,
    ::testing::Values ("flock-ex", "flock-sh", "posix-write", "posix-read", "ofd-write"), [] (const auto& testInfo)
    {
        // gtest names allow only letters, digits and underscores, so the hyphens are replaced.
        auto name = std::string (testInfo.param);
        std::replace (name.begin(), name.end(), '-', '_');
        return name;
    });

//==============================================================================
TEST_F (SafeWriteTest, TwoWritesAtOnceLeaveOneCompleteText)
{
    // 1 MiB texts make each write long enough for the two to overlap.
    constexpr int bytes = 1 << 20;

    for (int round = 0; round < 4; ++round)
    {
        // Each round uses new numbers (1 and 2, then 3 and 4, up to 7 and 8), so a text left from
        // an earlier round cannot pass.
        const int first = 2 * round + 1;
        const juce::String texts[] = { reso::test::numberedText (first, bytes),
            reso::test::numberedText (first + 1, bytes) };
        WriteOutcome outcomes[2] {};
        // Each thread counts itself in and spins until both have, so the two writes start
        // together.
        std::atomic<int> ready { 0 };

        // The exclusive create of each temporary file means two writes sharing a name could not both succeed.
        std::vector<std::thread> writers;

        for (int i = 0; i < 2; ++i)
            writers.emplace_back ([&, i]
            {
                ++ready;

                while (ready.load() < 2)
                    std::this_thread::yield();

                outcomes[i] = writeTextSafely (target, texts[i]);
            });

        for (auto& t : writers)
            t.join();

        EXPECT_EQ (outcomes[0], WriteOutcome::written);
        EXPECT_EQ (outcomes[1], WriteOutcome::written);
        const int number = reso::test::completeTextNumber (target, bytes);
        // The target must hold one of the two texts complete, whichever rename came last.
        EXPECT_TRUE (number == first || number == first + 1) << "round " << round << ": " << number;
        EXPECT_EQ (leftovers(), 0);
    }
}

// A writer process parked half-way through writing its temporary file, then killed: the target is still
// the old text, complete.
TEST_F (SafeWriteTest, AWriterKilledInTheMiddleOfAWriteLeavesTheOldTarget)
{
    constexpr int bytes = 1 << 20;
    ASSERT_EQ (writeTextSafely (target, reso::test::numberedText (1, bytes)), WriteOutcome::written);

    // Helper arguments: the target, text number 2, the text size, and a stall at half that size
    // (524288 bytes), where the helper parks inside the write.
    HelperProcess writer ({ "write", target.getFullPathName(), "2", juce::String (bytes), juce::String (bytes / 2) });
    ASSERT_TRUE (writer.waitFor ("stalled")) << writer.lines.joinIntoString ("\n");

    // The wildcards match the hidden temporary sibling the stalled writer is filling.
    const auto partial = folder.findChildFiles (juce::File::findFiles, false, ".*.tmp*");
    ASSERT_EQ (partial.size(), 1);
    EXPECT_EQ (partial[0].getSize(), bytes / 2) << "the writer stopped in the middle of the new text";

    writer.kill();
    // Killing the writer before its rename leaves text 1 complete in the target.
    EXPECT_EQ (reso::test::completeTextNumber (target, bytes), 1);
}

// Writers killed wherever they happen to be: the target is always one complete text, at least as new as the
// last write its writer saw succeed.
TEST_F (SafeWriteTest, AWriterKilledAtAnyMomentLeavesTheLatestCompleteTarget)
{
    // 4 MiB texts widen the window in which a kill lands inside a write.
    constexpr int bytes = 4 << 20;
    ASSERT_EQ (writeTextSafely (target, reso::test::numberedText (0, bytes)), WriteOutcome::written);

    for (int round = 0; round < 3; ++round)
    {
        // First numbers 1000, 2000 and 3000 are above every earlier text, so the check below shows
        // this round's write landed.
        const int first = 1000 * (round + 1);
        HelperProcess writer ({ "write", target.getFullPathName(), juce::String (first), juce::String (bytes) });
        // The helper says "start" for the next number only after it has reported the current one,
        // so at least one write of this round has finished.
        ASSERT_TRUE (writer.waitFor ("start " + juce::String (first + 1))) << writer.lines.joinIntoString ("\n");
        writer.kill();

        // The helper's reported lines must show its first write succeeding before the kill.
        EXPECT_EQ (writer.lines.joinIntoString ("|"), "start " + juce::String (first) + "|written " + juce::String (first));
        // The target may hold first, or a later text whose rename finished before the kill, but
        // nothing older.
        EXPECT_GE (reso::test::completeTextNumber (target, bytes), first) << "round " << round;
    }
}

} // namespace
