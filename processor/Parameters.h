#pragma once

#include "base/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reso
{

// The plug-in's host parameters: the layout in host order and the text conversions. The IDs, defaults and ID
// lists they are made from live in base/ParameterIds.h.

// All 35 parameters in declaration (host) order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Text conversions shared by hosts and typed entry.
namespace text
{
juce::String percent (float value);
juce::String frequency (float hz);
juce::String milliseconds (float ms);
juce::String decibels (float db);
juce::String qValue (float q);
juce::String lowProtect (float hz);

float parsePercent (const juce::String& text);
float parseFrequency (const juce::String& text);
float parsePlainNumber (const juce::String& text);
float parseLowProtect (const juce::String& text);
} // namespace text

} // namespace reso
