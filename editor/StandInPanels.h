#pragma once

#include "kit/Layers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reso::ui
{

// A panel of the design surface that is not built yet: it takes its place and paints its background
// layers, so the layout, scaling and wiring can be seen and tested before the panel itself exists.
class PanelStandIn : public juce::Component
{
public:
    // Appends the panel's layers in design-surface units.
    using LayerBuilder = std::function<void (tesmar::ui::LayerList&)>;

    PanelStandIn (const juce::String& name, juce::Rectangle<int> designBounds, std::string group,
        LayerBuilder builder);

    // The panel's layers as they would be painted now.
    tesmar::ui::LayerList layers() const;
    void paint (juce::Graphics& g) override;

private:
    std::string group;
    LayerBuilder build;
};

// The history view until it exists: its background and frame. It offers what the editor drives: attach
// and detach, the renderer area and the renderer query, and the frame-rate cap.
class HistoryViewStandIn : public PanelStandIn
{
public:
    HistoryViewStandIn();

    void attach (juce::Component& editor, bool forceSoftware);
    void detach();
    bool isAttached() const noexcept { return attached; }
    // No renderer here: the component paints its own background.
    bool hasRenderer() const noexcept { return false; }
    bool rendererPaintsInComponent() const noexcept { return true; }
    void updateRendererArea() {}
    void setFrameRateCap (int framesPerSecond) { frameRateCap = framesPerSecond; }
    int getFrameRateCap() const noexcept { return frameRateCap; }

private:
    bool attached = false;
    int frameRateCap = 0;
};

// A full-surface overlay (preset browser, settings) until it exists: hidden until shown, a card over a
// veil; a click outside the card dismisses it.
class OverlayStandIn : public PanelStandIn
{
public:
    OverlayStandIn (const juce::String& name, const juce::String& caption, juce::Rectangle<int> card);

    std::function<void()> onDismiss;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Rectangle<int> card;
};

} // namespace reso::ui
