#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesmar::ui
{

// The kit's bottom-right resize corner: the framework's corner resizer drawn as a stroked corner icon in
// the look and feel's resize-corner colour, with callbacks around a drag.
class TesmarResizeCorner : public juce::ResizableCornerComponent
{
public:
    TesmarResizeCorner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* sizeConstrainer);

    std::function<void()> onDragStart, onDragEnd;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

} // namespace tesmar::ui
