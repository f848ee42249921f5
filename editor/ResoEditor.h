#pragma once

#include "editor/EditorOverlays.h"
#include "editor/RatioConstrainer.h"
#include "kit/DisplayTicker.h"
#include "kit/TesmarLookAndFeel.h"
#include "kit/TesmarResizeCorner.h"
#include "kit/TesmarUiSettings.h"
#include "kit/TesmarValueEntry.h"
#include "panels/BrowserPanel.h"
#include "panels/GearPanel.h"
#include "panels/HintLine.h"
#include "panels/LowProtectPanel.h"
#include "panels/RailPanel.h"
#include "panels/StripPanel.h"
#include "processor/WindowPoll.h"
#include "visualisation/UfukView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace reso
{

class ResoProcessor;

// The plug-in's editor. Every panel is laid out once on the 1000 x 560 design surface (Content), which is
// scaled as a whole to the window's width; the window keeps the 1000 : 560 ratio between 750 and 2000
// pixels wide. The editor wires the panels to each other and to the processor and runs one tick for them.
// It holds only a reference to the processor; history and A/B slots live there and outlive the editor.
// Message thread only.
class ResoEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr std::uint32_t accentColour = 0xFFFFBE26;
    static constexpr std::uint32_t backgroundColour = 0xFF16171A;
    // The panels' clock: 60 Hz while something moves, restingHz once nothing has for restAfterTicks ticks;
    // a mouse event anywhere over the editor wakes it at once, a parameter change within 1/restingHz s.
    static constexpr int tickHz = 60, restingHz = 20, restAfterTicks = 30;
    static constexpr int tooltipDelayMs = 700;

    // Strip click codes.
    enum StripHit
    {
        hitUndo = 0,
        hitRedo = 1,
        hitPreviousPreset = 2,
        hitNextPreset = 3,
        hitBrowser = 4,
        hitSlotA = 5,
        hitSlotB = 6,
        hitCopySlot = 7,
        hitGear = 8
    };

    // The design surface: opaque unless the history view draws on the GPU behind it.
    class Content : public juce::Component
    {
    public:
        Content();
        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

        bool gpuBehind = false;
        std::function<void (juce::Graphics&)> paintOver;
    };

    explicit ResoEditor (ResoProcessor& processor);
    ~ResoEditor() override;

    void resized() override;
    void visibilityChanged() override;
    // Only what the scaled design surface leaves uncovered (a row at most): the editor is opaque, so that the
    // host's component under it never paints where the surface does.
    void paint (juce::Graphics& g) override;
    // Escape closes the quickstart card as SKIP does; other keys go on to the host.
    bool keyPressed (const juce::KeyPress& key) override;

    //==============================================================================
    // Pushes the current preset label, history and A/B state and the browser's visibility into the strip.
    void refreshStrip();
    // Hides the browser, the settings panel and the quickstart card.
    void hideOverlays();
    // Whether the browser or the settings panel is open.
    bool overlayOpen() const;
    void showBrowser();
    // The browser with its box ready for the name of a new preset.
    void showBrowserForNaming();
    void showGear();
    // What a click on the strip does; unknown codes do nothing.
    void handleStripHit (int hit);

    // The widest the editor may be on the display it is on (the main display before it has a window).
    int maxWidthForDisplay() const;
    // Sets the constrainer's limits for the display and shrinks the editor when it is wider.
    void updateSizeLimits();

    // Editors open in this process, over every instance.
    static int editorsInProcess() noexcept { return processEditorCount.load(); }

    Content& getContent() noexcept { return *content; }
    RatioConstrainer& getRatioConstrainer() noexcept { return constrainer; }
    tesmar::ui::TesmarUiSettings& getUiSettings() noexcept { return uiSettings; }
    tesmar::ui::TesmarLookAndFeel& getKitLookAndFeel() noexcept { return lookAndFeel; }
    // The one typed-value box that every panel opens over its controls; a child of the editor itself.
    tesmar::ui::TesmarValueEntry& getValueEntry() noexcept { return valueEntry; }
    ui::StripPanel& getStrip() noexcept { return *strip; }
    ui::UfukView& getHistoryView() noexcept { return *historyView; }
    ui::RailPanel& getRail() noexcept { return *rail; }
    ui::LowProtectPanel& getLowProtect() noexcept { return *lowProtect; }
    ui::BrowserPanel& getBrowser() noexcept { return *browser; }
    ui::GearPanel& getGear() noexcept { return *gear; }
    ui::HintLine& getHintLine() noexcept { return *hintLine; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return *tooltips; }
    // The region the status line explains now: what the pointer is over, none while a panel covers the surface.
    ui::hints::Region hoveredHintRegion() const;
    tesmar::ui::TesmarResizeCorner* getResizeCorner() noexcept { return corner.get(); }
    EditorOverlays& getOverlays() noexcept { return *overlays; }
    // True while the panels' clock runs at restingHz.
    bool isTickResting() const noexcept { return tickResting; }

private:
    // Wakes the resting clock on any mouse event over the editor or its children.
    struct MouseWaker : juce::MouseListener
    {
        explicit MouseWaker (ResoEditor& e) : editor (e) {}
        void mouseMove (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseEnter (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseExit (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseDown (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseDrag (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseUp (const juce::MouseEvent&) override { editor.wakeTicks(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { editor.wakeTicks(); }
        ResoEditor& editor;
    };

    void wakeTicks();
    void tick();
    void replaceResizeCorner();
    void followRenderer();
    void deleteCurrentPreset();
    bool updateHints(); // true when the status line repainted

    ResoProcessor& processor;
    tesmar::ui::TesmarLookAndFeel lookAndFeel;
    tesmar::ui::TesmarUiSettings uiSettings;
    tesmar::ui::TesmarValueEntry valueEntry;
    RatioConstrainer constrainer;

    std::unique_ptr<Content> content;
    std::unique_ptr<ui::StripPanel> strip;
    std::unique_ptr<ui::UfukView> historyView;
    std::unique_ptr<ui::RailPanel> rail;
    std::unique_ptr<ui::LowProtectPanel> lowProtect;
    std::unique_ptr<ui::BrowserPanel> browser;
    std::unique_ptr<ui::GearPanel> gear;
    std::unique_ptr<ui::HintLine> hintLine;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::unique_ptr<tesmar::ui::TesmarResizeCorner> corner;
    std::unique_ptr<EditorOverlays> overlays;

    int lastEditorCount = -1;
    MouseWaker mouseWaker { *this };
    int quietTicks = 0;
    bool tickResting = false;
    // the processors' poll on the window's refresh instead of a timer of its own while the window refreshes
    WindowPoll windowPoll{ *this };
    // the panels' clock: on the window's refresh, last so that it goes first
    tesmar::ui::DisplayTicker ticker { *this, [this] { tick(); } };

    static std::atomic<int> processEditorCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResoEditor)
};

} // namespace reso
