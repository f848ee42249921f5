/*
 * Prefixes each line and hands it to the current JUCE logger, or else writes it with a newline to
 * stderr in one fwrite, then flushes.
 */
#include "SceneLog.h"

#include <cstdio>

namespace reso::scene
{

void logLine (const juce::String& line)
{
    const auto text = "[Scene] " + line;
    if (juce::Logger::getCurrentLogger() != nullptr)
    {
        juce::Logger::writeToLog (text);
        return;
    }
    const auto bytes = (text + "\n").toStdString();
    std::fwrite (bytes.data(), 1, bytes.size(), stderr);
    std::fflush (stderr);
}

} // namespace reso::scene
