#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace tesmar::ui
{

// Opens the menu's and the about window's links (web pages, the preset folder, the licences folder) with
// the system's opener, xdg-open on Linux, without ever waiting for it: the opener is started directly with
// the link as its one argument (no shell, so no character of a path can become a command), its output goes
// nowhere, and a 10 Hz timer collects its exit. An opener that cannot be started or ends with a failure is
// reported through onFailed with a short upper-case reason; one still running after a few seconds has
// handed the link to a program that stays attached and counts as opened. Openers still running when this
// object goes are collected by the next one. Message thread only.
class TesmarLinkOpener : private juce::Timer
{
public:
    static constexpr int pollHz = 10;
    static constexpr double reportSeconds = 10.0;

    TesmarLinkOpener();
    ~TesmarLinkOpener() override;

    // The program started with the link as its argument ("xdg-open" unless replaced, e.g. by tests).
    void setProgram (const juce::String& programName) { program = programName; }
    const juce::String& getProgram() const noexcept { return program; }

    // Starts opening the link. False (and onFailed) when it cannot even start: an empty link, text that
    // is neither an absolute file path nor an address with a scheme, or no opener on this system.
    bool open (const juce::String& target);

    // Called on the message thread for a link that could not be opened.
    std::function<void (const juce::String& target, const juce::String& reason)> onFailed;

    // Openers started by this object and not yet ended.
    int running() const noexcept { return (int) children.size(); }

    // True for the links this opener accepts: an absolute file path, or a scheme followed by "://" or
    // "mailto:", with no control characters and not starting with '-'.
    static bool isOpenableTarget (const juce::String& target);
    // The reason shown for an opener's exit status (xdg-open's codes).
    static juce::String reasonForExit (int status);

private:
    struct Child
    {
        int pid;
        juce::String target;
        double started;
    };

    void timerCallback() override;
    void fail (const juce::String& target, const juce::String& reason);

    juce::String program { "xdg-open" };
    std::vector<Child> children;
};

} // namespace tesmar::ui
