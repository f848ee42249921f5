#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace reso::test
{

// Sends what the process writes to its standard error into a file while alive, so that a test can read the
// lines a hosted bundle logs there (its framework's logger writes to std::cerr). Everything captured is
// written to the real standard error again at the end, sanitizer reports included.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::cerr.flush();
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        file.deleteFile();
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (saved >= 0 && fd >= 0)
            ::dup2 (fd, STDERR_FILENO);
        if (fd >= 0)
            ::close (fd);
    }

    ~StderrCapture()
    {
        std::cerr.flush();
        std::fflush (stderr);
        if (saved >= 0)
        {
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
        }
        std::cerr << file.loadFileAsString();
        file.deleteFile();
    }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

    // The lines written so far that start with prefix.
    juce::StringArray lines (const juce::String& prefix = {}) const
    {
        std::cerr.flush();
        juce::StringArray result;
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
            if (line.startsWith (prefix) && line.isNotEmpty())
                result.add (line);
        return result;
    }

private:
    juce::File file = juce::File::createTempFile (".stderr");
    int saved = -1;
};

} // namespace reso::test
