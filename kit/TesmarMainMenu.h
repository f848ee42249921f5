#pragma once

#include "kit/TesmarLinkOpener.h"
#include "kit/TesmarMenuLayout.h"
#include "kit/TesmarProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesmar::ui
{

class TesmarAboutWindow;

// The main menu that drops down from the menu button: UI size chips, the reduce-motion and hints
// switches, the preset folder and library, the help pages and the about window. It lives in the editor's
// window pixels (not the scaled design surface) and, while open, covers the whole editor so that a click
// outside its panel closes it. Choosing a size or an action closes it; the switches keep it open. The
// editor pushes the state in (switches, percent, counts) and installs the callbacks. Message thread only.
class TesmarMainMenu : public juce::Component
{
public:
    explicit TesmarMainMenu (const TesmarProductInfo& info);
    ~TesmarMainMenu() override;

    //==============================================================================
    // Rebuilds the rows from the current state and repaints.
    void refresh();
    // Opens the panel under the anchor (editor pixels) within the area (the editor's bounds).
    void openAt (juce::Point<int> anchor, juce::Rectangle<int> area);
    // Hides the menu and tells onClose, when it is open.
    void close();

    void setReduceMotion (bool on) { reduceMotion = on; }
    void setShowHints (bool on) { showHints = on; }
    bool getReduceMotion() const noexcept { return reduceMotion; }
    bool getShowHints() const noexcept { return showHints; }
    void setUiSizePercent (int percent) { uiPercent = percent; }
    int getUiSizePercent() const noexcept { return uiPercent; }
    void setUiSizeRange (int minPercent, int maxPercent);
    void setPresetCounts (int factory, int user);
    void setPresetFolder (const juce::File& folder) { presetFolder = folder; }
    // Shown by the about row when onAbout is not set.
    void setAboutWindow (TesmarAboutWindow* window) { aboutWindow = window; }

    std::function<void (int)> onUiSize;
    std::function<void (bool)> onReduceMotion, onShowHints;
    std::function<void()> onOpenPresetFolder, onRescanLibrary, onWhatsNew, onAbout, onClose;

    // Opens the pages; its onFailed is the editor's to install.
    TesmarLinkOpener& getLinkOpener() noexcept { return links; }
    const TesmarProductInfo& getProductInfo() const noexcept { return info; }

    //==============================================================================
    const std::vector<menu::Row>& getRows() const noexcept { return rows; }
    juce::Rectangle<int> getPanel() const noexcept { return panel; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    int getHoveredRow() const noexcept { return hovered; }
    // The rectangle of the first row of this kind at the current scroll offset (empty when hidden).
    juce::Rectangle<int> boundsOf (menu::RowKind kind) const;
    // The UI-size chips where they are drawn now.
    std::vector<menu::Chip> chips() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void act (int rowIndex, juce::Point<int> point);
    void openPage (const juce::String& page);
    void paintRow (juce::Graphics& g, const menu::Row& row, juce::Rectangle<int> bounds, bool isHovered) const;
    void paintChips (juce::Graphics& g, juce::Point<int> mouse) const;

    TesmarProductInfo info;
    juce::File presetFolder;
    TesmarAboutWindow* aboutWindow = nullptr;
    TesmarLinkOpener links;

    std::vector<menu::Row> rows;
    bool reduceMotion = false, showHints = true;
    int uiPercent = 100, minPercent = menu::defaultMinPercent, maxPercent = menu::defaultMaxPercent;
    int factoryCount = 0, userCount = 0;

    juce::Rectangle<int> panel;
    int scrollOffset = 0, hovered = -1;
    juce::Point<int> lastMouse { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesmarMainMenu)
};

} // namespace tesmar::ui
