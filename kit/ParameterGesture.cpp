/*
 * Wraps each host-notified parameter change in begin and end gesture calls, after cleaning up the
 * value. DragGesture holds at most one open parameter and closes it before opening another one,
 * and again on destruction.
 */
#include "kit/ParameterGesture.h"

#include <cmath>

namespace tesmar::ui
{

namespace
{
// NaN and the infinities become 0; 1.5 clamps to 1.
float legalNormalised (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; }
} // namespace

void setAsOneGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (legalNormalised (normalised));
    parameter.endChangeGesture();
}

void DragGesture::begin (juce::RangedAudioParameter& p)
{
    // Any open gesture is closed first, so begins never nest.
    end();
    parameter = &p;
    parameter->beginChangeGesture();
}

void DragGesture::set (float normalised)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (legalNormalised (normalised));
}

void DragGesture::end()
{
    if (parameter == nullptr)
        return;
    auto* p = std::exchange (parameter, nullptr);
    p->endChangeGesture();
}

} // namespace tesmar::ui
