/*
 * Tests the link opener, which hands a target to an external opener program run as a child
 * process. isOpenableTarget admits only addresses with a scheme and absolute paths. FakeOpener
 * provides a program that records the argument it got and whether it ran, with an exit status and
 * a delay given to its constructor. pumpUntil runs the message loop until a condition holds, here
 * until the opener no longer counts any child as running. Failures reach onFailed with the target
 * and an upper-case reason.
 */
#include "kit/TesmarLinkOpener.h"
#include "support/FakeOpener.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tesmar::ui::TesmarLinkOpener;
using reso::test::FakeOpener;
using reso::test::pumpUntil;

struct Failure
{
    juce::String target, reason;
};

// An opener that records what it reports.
struct Opener : TesmarLinkOpener
{
    std::vector<Failure> failures;
    explicit Opener (const juce::String& programName)
    {
        setProgram (programName);
        // Records every failure so tests can count them and check the reason text.
        onFailed = [this] (const juce::String& t, const juce::String& r) { failures.push_back ({ t, r }); };
    }
};

struct TargetCase
{
    const char* text;
    bool openable;
};

class OpenableTarget : public ::testing::TestWithParam<TargetCase>
{
};

TEST_P (OpenableTarget, OnlyAddressesAndAbsolutePaths)
{
    EXPECT_EQ (TesmarLinkOpener::isOpenableTarget (juce::String::fromUTF8 (GetParam().text)), GetParam().openable)
        << GetParam().text;
}

// Openable are texts with a scheme such as https, file or mailto, and absolute paths even when
// they hold shell characters. Rejected are empty text, text starting with a dash, relative paths,
// bare host names, embedded newlines, and schemes that are missing or start with a digit.
INSTANTIATE_TEST_SUITE_P (Texts, OpenableTarget,
    ::testing::Values (TargetCase { "https://tesmar.audio/orvel", true }, TargetCase { "file:///tmp/Licenses", true },
        TargetCase { "mailto:support@tesmar.audio", true }, TargetCase { "/home/user/.config/Tesmar/ORVEL/UserPresets", true },
        TargetCase { "/home/o'neil/$(rm -rf ~)/`x`/\"q\"", true }, // odd but a path: it is passed on as one argument
        TargetCase { "", false }, TargetCase { "--help", false }, TargetCase { "-e https://x", false },
        TargetCase { "relative/folder", false }, TargetCase { "tesmar.audio", false },
        TargetCase { "https://tesmar.audio/\nsecond line", false }, TargetCase { "1http://x", false },
        TargetCase { "://nothing", false }));

TEST (LinkOpener, HandsTheLinkOverAsOneArgumentWithoutAShell)
{
    FakeOpener fake;
    Opener opener (fake.program());
    const auto marker = fake.getFolder().getChildFile ("ran");
    // The quotes, $(...), backticks and semicolon would each run touch on the marker if a shell
    // parsed the text.
    const juce::String target = "/tmp/a folder/\"$(touch '" + marker.getFullPathName() + "')\"`touch '"
                                + marker.getFullPathName() + "'`;touch x";
    ASSERT_TRUE (opener.open (target));
    ASSERT_TRUE (pumpUntil ([&] { return opener.running() == 0; }));
    EXPECT_EQ (fake.argument(), target);
    EXPECT_FALSE (marker.exists()); // nothing in the text was run
    EXPECT_TRUE (opener.failures.empty());
}

TEST (LinkOpener, ReturnsAtOnceWhileTheOpenerRuns)
{
    FakeOpener slow (0, 1.0);
    Opener opener (slow.program());
    const auto before = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (opener.open ("https://tesmar.audio/"));
    // Open must return well before the slow fake ends, with the child still counted as running.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 250.0);
    EXPECT_EQ (opener.running(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return opener.running() == 0; }));
    EXPECT_TRUE (slow.wasCalled());
}

struct ExitCase
{
    int status;
    const char* reason;
};

class OpenerExit : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P (OpenerExit, FailureIsReportedWithItsReason)
{
    FakeOpener fake (GetParam().status);
    Opener opener (fake.program());
    ASSERT_TRUE (opener.open ("https://tesmar.audio/support"));
    ASSERT_TRUE (pumpUntil ([&] { return opener.running() == 0; }));
    if (GetParam().reason == nullptr)
    {
        EXPECT_TRUE (opener.failures.empty());
        return;
    }
    ASSERT_EQ (opener.failures.size(), 1u);
    EXPECT_EQ (opener.failures[0].target, "https://tesmar.audio/support");
    EXPECT_EQ (opener.failures[0].reason, GetParam().reason);
}

// Exit statuses 2, 3 and 4 map to distinct reasons, and 0 reports nothing.
INSTANTIATE_TEST_SUITE_P (Statuses, OpenerExit,
    ::testing::Values (ExitCase { 0, nullptr }, ExitCase { 2, "IT DOES NOT EXIST" },
        ExitCase { 3, "NO PROGRAM ON THIS SYSTEM OPENS IT" }, ExitCase { 4, "THE SYSTEM'S OPENER FAILED" }));

TEST (LinkOpener, NoOpenerOnTheSystemIsSaidAtOnce)
{
    Opener opener ("orvel-no-such-opener");
    EXPECT_FALSE (opener.open ("https://tesmar.audio/"));
    ASSERT_EQ (opener.failures.size(), 1u);
    // A program that cannot be found is reported synchronously, with its name upper-cased in the
    // reason, and nothing is counted as running.
    EXPECT_EQ (opener.failures[0].reason, "NO ORVEL-NO-SUCH-OPENER ON THIS SYSTEM");
    EXPECT_EQ (opener.running(), 0);
}

TEST (LinkOpener, RefusedTextNeverReachesTheOpener)
{
    FakeOpener fake;
    Opener opener (fake.program());
    EXPECT_FALSE (opener.open ("--version"));
    // The condition never holds, so this only runs the message loop for a bounded spell, giving
    // any started child time to show up.
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (fake.wasCalled());
    ASSERT_EQ (opener.failures.size(), 1u);
    EXPECT_EQ (opener.failures[0].reason, "NOT AN ADDRESS");
}

// Ended openers are waited for, also those whose opener object went away before they ended.
TEST (LinkOpener, LeavesNoZombieBehind)
{
    FakeOpener quick, slow (0, 0.3);
    {
        Opener early (slow.program());
        ASSERT_TRUE (early.open ("https://tesmar.audio/"));
    } // gone while its child still runs
    Opener opener (quick.program());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (opener.open ("https://tesmar.audio/" + juce::String (i)));
    juce::Thread::sleep (500);
    // This open reaps the children that have ended, including the one left by early.
    ASSERT_TRUE (opener.open ("https://tesmar.audio/last")); // collects what the first one left
    ASSERT_TRUE (pumpUntil ([&] { return opener.running() == 0; }));
    EXPECT_EQ (reso::test::zombieChildren(), 0);
}

} // namespace
