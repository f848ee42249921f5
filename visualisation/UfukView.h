#pragma once

#include "HistoryModel.h"
#include "SceneBuilder.h"
#include "ScenePainter.h"
#include "SceneRenderer.h"
#include "ViewGestures.h"
#include "ViewPacing.h"
#include "ViewParameters.h"
#include "WellFurnitureLayer.h"
#include "kit/DisplayTicker.h"
#include "kit/ParameterGesture.h"
#include "kit/TesmarValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace reso
{
class ResoProcessor;
}

namespace reso::ui
{

// The history view: eight seconds of spectrum as receding ridges, a needle per resonance being cut, the
// sensitivity curve with its five band handles and the focus range. Its clock (on the window's refresh) polls the
// engine's analysis snapshot, steps the model in fixed 1/60 s steps, builds the six-layer scene and hands it to its
// renderer; its text and chrome are the furniture, a child layer rebuilt only when something on it changes.
// Band handles drag (frequency and gain, one undo step), take the wheel (Q) and reset on Alt-click or a
// right click; focus handles drag, stay a ratio of 1.1 apart and switch their limit off at the view's edge;
// a click on the band type word cycles the type; a double-click on a handle opens the editor's typed entry
// for that band's gain or that focus limit. Message thread only; the audio thread is never waited on.
class UfukView : public juce::Component
{
public:
    static constexpr int tickHz = 60, hiddenHz = 4, restingHz = 20;
    // The clock's rate while drawing: the frame rate (30 Hz in software, 60 on the GPU, lower under a cap),
    // at most tickHz.
    int tickRate() const noexcept;
    static constexpr int initialSelectedBand = 3;

    using RendererFactory = std::function<std::unique_ptr<scene::SceneRenderer>()>;

    explicit UfukView (ResoProcessor& processor);
    ~UfukView() override;

    // Called by the editor once it has placed the view: chooses a renderer (a GPU one first unless
    // forceSoftware) and starts the clock. detach stops the clock, ends any drag's gestures and releases
    // the renderer.
    void attach (juce::Component& editor, bool forceSoftware);
    void detach();
    bool isAttached() const noexcept { return editor != nullptr; }

    bool hasRenderer() const noexcept { return renderer != nullptr; }
    // True when the renderer draws inside this component's paint (so the editor paints the background
    // under it); true without a renderer.
    bool rendererPaintsInComponent() const noexcept;
    scene::SceneRenderer* getRenderer() const noexcept { return renderer.get(); }
    // Passes the view's rectangle in the editor's coordinates to the renderer.
    void updateRendererArea();

    // The editor's shared typed entry; a double-click opens nothing without one.
    void setValueEntry (tesmar::ui::TesmarValueEntry* shared) noexcept { valueEntry = shared; }
    // What the typed entry edits: band b's gain (unit "dB"), the low or high focus limit (unit "Hz", kept a
    // ratio of 1.1 from the other limit).
    tesmar::ui::EntryParam& bandGainEntry (int band) { return bandGainEntries[(size_t) juce::jlimit (0, 4, band)]; }
    tesmar::ui::EntryParam& focusEntry (int handle) { return focusEntries[handle == gestures::highHandle ? 1 : 0]; }

    // Frames per second at most, 0 for no cap; the editor sets it from the number of editors open.
    void setFrameRateCap (int framesPerSecond) noexcept { frameRateCap = framesPerSecond; }
    int getFrameRateCap() const noexcept { return frameRateCap; }

    // Makes the renderer that draws outside the component (on the GPU), tried before the software one.
    // Without one the view draws in software.
    void setGpuRendererFactory (RendererFactory factory) { makeGpuRenderer = std::move (factory); }
    // "soft" skips the GPU renderer. Read from the environment variable ORVEL_RENDERER at construction.
    void setRendererPreference (const juce::String& preference) { rendererPreference = preference; }

    // One frame of the pipeline, as the clock runs it once a frame is due: dt is the elapsed time in s.
    void tick (double dt);
    // Whether a tick now would show anything new: false once the model is at rest (UfukState::atRest) with
    // no parameter, hover or highlight change waiting and the first frame drawn. The clock asks before
    // each tick and lets the view's clock stand while the answer is no, so a silent, frozen or bypassed
    // view draws nothing until something changes. Polls the analysis.
    bool hasSomethingToShow();
    // Frames built since the renderer was attached.
    int framesBuilt() const noexcept { return frameCounter; }

    const UfukState& getState() const noexcept { return model.state; }
    const ufuk::Frame& getFrame() const noexcept { return frame; }
    const WellFurnitureLayer& getFurniture() const noexcept { return furniture; }
    int getSelectedBand() const noexcept { return selectedBand; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getHoveredFocusHandle() const noexcept { return hoveredFocus; }
    // What the pointer is over (a drag keeps the handle it holds).
    gestures::Region getHoveredRegion() const noexcept;
    int getDraggedBand() const noexcept { return draggedBand; }
    int getDraggedFocusHandle() const noexcept { return draggedFocus; }
    double getPeakReadout() const noexcept { return peak; }
    const std::array<HandleEase, 2>& getFocusHandles() const noexcept { return focusHandles; }
    bool isThrottled() const noexcept { return throttled; }
    // At rest: nothing new to show, the clock only looks for a change (restingHz).
    bool isResting() const noexcept { return resting; }
    // What the furniture would show now.
    OverlayModel overlayModel() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    struct BandParameters
    {
        juce::RangedAudioParameter *type = nullptr, *freq = nullptr, *gain = nullptr, *q = nullptr;
    };

    void onTick();
    void selectRenderer (bool forceSoftware);
    bool updateCurve (bool force);
    void paintBandMarker (juce::Graphics& g);
    // The band whose marker is painted over the scene (dragged, or hovered and not the selected one); -1 for none.
    int markedBand() const noexcept;
    bool showsBandMarker() const noexcept;
    void endDrags();
    void selectBand (int band);
    juce::RangedAudioParameter& focusParameter (int handle) const noexcept;

    static float plainValue (const juce::RangedAudioParameter& parameter);

    ResoProcessor& processor;
    juce::Component* editor = nullptr;

    ViewParameters parameters;
    std::array<BandParameters, 5> bands;
    juce::RangedAudioParameter *focusLow = nullptr, *focusHigh = nullptr;

    HistoryModel model;
    ufuk::Frame frame;
    scene::SceneBuilder builder;
    scene::ScenePainter painter;
    BandCurveCache curve;
    UfukHeader headerCopy;

    std::unique_ptr<scene::SceneRenderer> renderer;
    RendererFactory makeGpuRenderer;
    juce::String rendererPreference;
    ReadinessClock readiness;

    std::array<tesmar::ui::EntryParam, 5> bandGainEntries;
    std::array<tesmar::ui::EntryParam, 2> focusEntries;
    tesmar::ui::TesmarValueEntry* valueEntry = nullptr;

    WellFurnitureLayer furniture;
    tesmar::ui::LayerList markerText;

    int selectedBand = initialSelectedBand;
    int hoveredBand = -1, hoveredFocus = -1;
    gestures::Region hoveredOther = gestures::Region::none; // the type word or the readout
    int draggedBand = -1, draggedFocus = -1;
    gestures::Pointer pointer;
    gestures::BandValues bandAtDown;
    juce::Point<double> handleAtDown;
    // a drag's change gestures, open from its first movement to the release: a band's frequency (A) and
    // gain (B), or a focus limit (A)
    tesmar::ui::DragGesture gestureA, gestureB;
    std::array<HandleEase, 2> focusHandles;

    bool needsRebuild = true, overlayDirty = true;
    bool frameSubmitted = false; // the current renderer has a frame to draw
    int frameCounter = 0;
    double peak = 0.0, peakTimer = 0.0;
    double previousDeltaFade = 0.0, previousBypassFade = 0.0;
    FramePacer pacer;
    double tickSeconds = 0.0, paintStarted = 0.0; // for the pacer's estimate of a frame's work
    bool throttled = false, resting = false;
    int frameRateCap = 0;
    // the view's clock: on the window's refresh, last so that it goes first
    tesmar::ui::DisplayTicker ticker { *this, [this] { onTick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UfukView)
};

} // namespace reso::ui
