#pragma once

#include "ScenePainter.h"
#include "SceneRenderer.h"

namespace reso::scene
{

// Draws frames with juce::Graphics inside the view's own paint call, or off screen into an image. Holds the
// submitted frame by pointer (the view's own frame, never a copy). Message thread only.
class SceneRendererSoft final : public SceneRenderer
{
public:
    juce::String name() const override { return "software"; }
    bool attach (juce::Component& target) override;
    void detach() override { targetView = nullptr; }
    bool isReady() const override { return true; }
    bool hasFailed() const override { return false; }
    juce::String describe() const override { return "software (juce::Graphics)"; }
    void setArea (juce::Rectangle<float>) override {}
    void submit (const ufuk::Frame& frame) override { submitted = &frame; }
    void requestRepaint() override;
    bool paintsInComponent() const override { return true; }
    // The background and every layer of the submitted frame; nothing before the first submit.
    void paint (juce::Graphics& g) override;
    // False when the scale gives no pixel (zero, negative or not a number).
    bool renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image) override;

private:
    juce::Component::SafePointer<juce::Component> targetView;
    const ufuk::Frame* submitted = nullptr;
    ScenePainter painter;
};

} // namespace reso::scene
