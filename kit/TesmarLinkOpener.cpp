#include "kit/TesmarLinkOpener.h"

#include "kit/Platform.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/types.h>
 #include <sys/wait.h>
 #include <unistd.h>
extern char** environ;
 #define TESMAR_SPAWN_OPENER 1
#else
 #define TESMAR_SPAWN_OPENER 0
#endif

namespace tesmar::ui
{

namespace
{
double secondsNow() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

// Openers whose owner went away before they ended: collected by whichever opener polls next, so none
// stays behind as a zombie of the host process.
std::vector<int>& orphans()
{
    static std::vector<int> pids;
    return pids;
}

// -1 while the process runs, else its exit status (128 + signal for a signal).
int exitStatus (int pid)
{
#if TESMAR_SPAWN_OPENER
    int state = 0;
    const auto result = ::waitpid (pid, &state, WNOHANG);
    if (result == 0)
        return -1;
    if (result < 0)
        return 0; // not ours to wait for any more: nothing left to report
    if (WIFEXITED (state))
        return WEXITSTATUS (state);
    return WIFSIGNALED (state) ? 128 + WTERMSIG (state) : 0;
#else
    juce::ignoreUnused (pid);
    return 0;
#endif
}

void collectOrphans()
{
    auto& pids = orphans();
    pids.erase (std::remove_if (pids.begin(), pids.end(), [] (int pid) { return exitStatus (pid) >= 0; }), pids.end());
}

#if TESMAR_SPAWN_OPENER
// Starts program with the one argument, in its own session, with no input, output or inherited files
// beyond the standard three (all /dev/null). Returns the pid, or -errno.
int spawn (const juce::String& program, const juce::String& argument)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return -ENOMEM;
    if (posix_spawnattr_init (&attributes) != 0)
    {
        posix_spawn_file_actions_destroy (&actions);
        return -ENOMEM;
    }

    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
   #if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1); // the host's files stay the host's
   #endif

    // the host may block or ignore signals on its threads; the opener starts with the defaults
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
   #ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
   #endif
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, flags);

    char* const argv[] = { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };
    pid_t pid = 0;
    const int error = posix_spawnp (&pid, program.toRawUTF8(), &actions, &attributes, argv, environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return error == 0 ? (int) pid : -error;
}
#endif
} // namespace

TesmarLinkOpener::TesmarLinkOpener() = default;

TesmarLinkOpener::~TesmarLinkOpener()
{
    stopTimer();
    for (const auto& child : children)
        if (exitStatus (child.pid) < 0)
            orphans().push_back (child.pid);
}

bool TesmarLinkOpener::isOpenableTarget (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;
    for (auto p = target.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    if (isAbsoluteFilePath (target))
        return true;

    const auto scheme = target.upToFirstOccurrenceOf (":", false, false);
    const bool schemeOk = scheme.isNotEmpty() && scheme.length() < target.length()
                          && juce::CharacterFunctions::isLetter (scheme[0])
                          && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
    return schemeOk && (target.substring (scheme.length()).startsWith ("://") || scheme.equalsIgnoreCase ("mailto"));
}

juce::String TesmarLinkOpener::reasonForExit (int status)
{
    switch (status)
    {
        case 1: return "THE ADDRESS WAS REFUSED";
        case 2: return "IT DOES NOT EXIST";
        case 3: return "NO PROGRAM ON THIS SYSTEM OPENS IT";
        case 127: return "NO OPENER ON THIS SYSTEM";
        default: return "THE SYSTEM'S OPENER FAILED";
    }
}

void TesmarLinkOpener::fail (const juce::String& target, const juce::String& reason)
{
    if (onFailed)
        onFailed (target, reason);
}

bool TesmarLinkOpener::open (const juce::String& target)
{
    collectOrphans();
    if (! isOpenableTarget (target))
    {
        fail (target, "NOT AN ADDRESS");
        return false;
    }

#if TESMAR_SPAWN_OPENER
    const int pid = spawn (program, target);
    if (pid < 0)
    {
        fail (target, -pid == ENOENT ? "NO " + program.toUpperCase() + " ON THIS SYSTEM" : "THE SYSTEM'S OPENER DID NOT START");
        return false;
    }
    children.push_back ({ pid, target, secondsNow() });
    if (! isTimerRunning())
        startTimerHz (pollHz);
    return true;
#else
    const bool started = isAbsoluteFilePath (target) ? juce::File (target).startAsProcess()
                                                     : juce::URL (target).launchInDefaultBrowser();
    if (! started)
        fail (target, "THE SYSTEM'S OPENER DID NOT START");
    return started;
#endif
}

void TesmarLinkOpener::timerCallback()
{
    collectOrphans();
    const double time = secondsNow();
    // take the ended ones off the list before reporting, so a report may open another link
    std::vector<std::pair<juce::String, int>> failed;
    for (auto it = children.begin(); it != children.end();)
    {
        const int status = exitStatus (it->pid);
        if (status < 0)
        {
            ++it;
            continue;
        }
        if (status != 0 && time - it->started <= reportSeconds)
            failed.emplace_back (it->target, status);
        it = children.erase (it);
    }
    if (children.empty())
        stopTimer();
    else if (std::all_of (children.begin(), children.end(), [time] (const Child& c) { return time - c.started > reportSeconds; }))
        startTimer (1000); // only collecting openers that stay attached to what they opened
    for (const auto& [target, status] : failed)
        fail (target, reasonForExit (status));
}

} // namespace tesmar::ui
