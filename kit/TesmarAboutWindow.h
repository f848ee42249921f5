#pragma once

#include "kit/TesmarLinkOpener.h"
#include "kit/TesmarProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesmar::ui
{

// The about window: a 440 x 268 card with the maker and product, the tagline, the version and the format
// this build runs as, and three links (the maker's site, privacy, third-party licences). It covers the
// editor while shown; a click outside the card or on its close mark, or Escape, closes it. Window pixels,
// not the scaled design surface. Message thread only.
class TesmarAboutWindow : public juce::Component
{
public:
    static constexpr int cardWidth = 440, cardHeight = 268;

    explicit TesmarAboutWindow (const TesmarProductInfo& info);
    ~TesmarAboutWindow() override;

    // Covers the area and centres the card in it.
    void showIn (juce::Rectangle<int> area);
    // Follows a new area (the editor resized): the card stays where it was unless that would put part of
    // it outside the area, in which case it moves just enough to be whole again.
    void setArea (juce::Rectangle<int> area);
    // Hides the window and tells onClose, when it is shown.
    void close();

    std::function<void()> onClose;
    TesmarLinkOpener& getLinkOpener() noexcept { return opener; }

    struct Link
    {
        juce::String label, target;
        juce::Rectangle<float> textBox, iconBox;
        juce::Rectangle<float> hitBox() const { return textBox.getUnion (iconBox).expanded (2.0f); }
    };

    juce::Point<float> getCardPosition() const noexcept { return card; }
    juce::Rectangle<float> cardBounds() const { return { card.x, card.y, (float) cardWidth, (float) cardHeight }; }
    juce::Rectangle<float> closeArea() const { return { card.x + 393.0f, card.y + 22.0f, 28.0f, 28.0f }; }
    // The links where they are drawn now.
    std::vector<Link> linkBoxes() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    TesmarProductInfo info;
    juce::Point<float> card;
    TesmarLinkOpener opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesmarAboutWindow)
};

} // namespace tesmar::ui
