#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesmar::ui
{

// A short message at the bottom of the editor for something the user asked for that did not happen (a
// page or folder that could not be opened): a heading, the thing concerned and the reason. It covers the
// editor but takes clicks only on its card, which closes it; it also goes after a few seconds. Window
// pixels. Message thread only.
class TesmarNotice : public juce::Component,
                     private juce::Timer
{
public:
    static constexpr int showMs = 8000, cardHeight = 58, bottomMargin = 16, sideMargin = 16, maxCardWidth = 560;

    TesmarNotice();
    ~TesmarNotice() override;

    // Covers the area and shows the message there until clicked or for a few seconds.
    void show (juce::Rectangle<int> area, const juce::String& heading, const juce::String& subject,
        const juce::String& reason);
    // Follows a new area (the editor resized).
    void setArea (juce::Rectangle<int> area);
    void dismiss();

    const juce::String& getHeading() const noexcept { return heading; }
    const juce::String& getSubject() const noexcept { return subject; }
    const juce::String& getReason() const noexcept { return reason; }
    juce::Rectangle<int> getCard() const noexcept { return card; }

    bool hitTest (int x, int y) override { return card.contains (x, y); }
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override { dismiss(); }

private:
    void timerCallback() override { dismiss(); }
    void placeCard();

    juce::String heading, subject, reason;
    juce::Rectangle<int> card;
};

} // namespace tesmar::ui
