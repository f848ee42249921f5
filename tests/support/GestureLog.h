#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace reso::test
{

// What reaches a parameter's listeners, in order: "begin", "set 0.5000" (normalised, four decimals), "end".
// A host sees the same calls.
class GestureLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { events.add ("set " + juce::String (value, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    int count (const juce::String& event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }
    int sets() const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.startsWith ("set ") ? 1 : 0;
        return n;
    }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

} // namespace reso::test
