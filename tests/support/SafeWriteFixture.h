#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

// What the tests of the safe write (tests/base) and of its retries (tests/kit) share: a helper process that holds
// a lock or writes in a loop, and a fixture with a fresh folder and a message loop to pump.

namespace reso::test
{

// A helper process (lock holder or looping writer) that is killed and reaped when it goes out of scope.
class HelperProcess
{
public:
    explicit HelperProcess (const juce::StringArray& arguments)
    {
        juce::StringArray command { ORVEL_SAFEWRITE_HELPER_PATH };
        command.addArray (arguments);
        started = process.start (command, juce::ChildProcess::wantStdOut);
    }

    ~HelperProcess() { kill(); }

    // Reads output lines until one equals wanted; false when the output ends first.
    bool waitFor (const juce::String& wanted)
    {
        for (;;)
        {
            juce::String line;
            char c = 0;

            while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
                line += c;

            if (line == wanted)
                return true;

            if (c != '\n')
                return false;

            lines.add (line);
        }
    }

    // SIGKILL, then wait until the process is gone and its locks with it.
    void kill()
    {
        if (started && process.isRunning()) // isRunning reaps an exited child, so no stale pid is signalled
            process.kill();

        process.waitForProcessToFinish (10000);
        started = false;
    }

    bool started = false;
    juce::StringArray lines; // the lines passed over by waitFor

private:
    juce::ChildProcess process;
};


class SafeWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("orvel-safewrite-" + juce::Uuid().toString(), "", false);
        ASSERT_TRUE (folder.createDirectory());
        target = folder.getChildFile ("MY PRESET.orvelpreset");
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Hidden temporary siblings left anywhere under the test folder.
    int leftovers() const { return folder.findChildFiles (juce::File::findFiles, true, ".*.tmp*").size(); }

    // Runs the message loop until done() or a generous deadline.
    static void pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    static void pumpFor (int ms)
    {
        pumpUntil ([] { return false; }, ms);
    }

    juce::File folder, target;
};


} // namespace reso::test
