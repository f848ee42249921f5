#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <unistd.h>

namespace reso::test
{

// A stand-in for the system's link opener: a shell script that records the one argument it was given and
// ends with the chosen status, after an optional pause. Its folder goes with it.
class FakeOpener
{
public:
    explicit FakeOpener (int exitStatus = 0, double pauseSeconds = 0.0)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvel-opener-" + juce::Uuid().toString())),
          script (folder.getChildFile ("opener")), record (folder.getChildFile ("argument"))
    {
        folder.createDirectory();
        juce::String text;
        text << "#!/bin/sh\n";
        if (pauseSeconds > 0.0)
            text << "sleep " << pauseSeconds << "\n";
        text << "printf '%s' \"$1\" > '" << record.getFullPathName() << "'\n"
             << "exit " << exitStatus << "\n";
        script.replaceWithText (text, false, false, "\n");
        script.setExecutePermission (true);
    }

    ~FakeOpener() { folder.deleteRecursively(); }

    juce::String program() const { return script.getFullPathName(); }
    bool wasCalled() const { return record.existsAsFile(); }
    juce::String argument() const { return record.loadFileAsString(); }
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder, script, record;
};

// Children of this process that have ended but were never waited for.
inline int zombieChildren()
{
    int zombies = 0;
    const auto self = (long) getpid();
    if (auto* proc = opendir ("/proc"))
    {
        while (auto* entry = readdir (proc))
        {
            const juce::String name (entry->d_name);
            if (! name.containsOnly ("0123456789"))
                continue;
            const auto stat = juce::File ("/proc/" + name + "/stat").loadFileAsString();
            // pid (command) state ppid ...
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
            if (fields.size() > 1 && fields[0] == "Z" && fields[1].getLargeIntValue() == self)
                ++zombies;
        }
        closedir (proc);
    }
    return zombies;
}

} // namespace reso::test
