/*
 * Shows the history view and turns pointer input into parameter changes. A ticker calls onTick.
 * onTick slows the ticker while the view is hidden or has nothing new, and otherwise asks the
 * pacer for a time step and runs tick. tick reads the parameters, advances the model, builds the
 * frame's layers, rebuilds the overlay furniture when it is marked dirty, and submits the frame to
 * the renderer. The renderer is a GPU one when a factory is set and it attaches; otherwise it is
 * the software one. The mouse handlers move band and focus handles inside gestures, while the
 * flags needsRebuild and overlayDirty tell the next tick what to redo.
 */
#include "UfukView.h"

#include "SceneLog.h"
#include "SceneRendererSoft.h"
#include "ScenePalette.h"
#include "kit/Motion.h"
#include "processor/ResoProcessor.h"

#include <cmath>

namespace reso::ui
{

namespace
{
namespace palette = scene::colours;
using gestures::toScene;

// jassert checks only in debug builds. Callers dereference the result without a check.
juce::RangedAudioParameter* bind (ResoProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getParameters().getParameter (id);
    jassert (parameter != nullptr);
    return parameter;
}

void log (const juce::String& line) { scene::logLine (line); }

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Shift or Ctrl selects the fine step for drags and the wheel.
bool fine (const juce::ModifierKeys& mods) { return mods.isShiftDown() || mods.isCtrlDown(); }

// The path is a square turned 45°, with vertices r above, right of, below and left of c.
juce::Path diamond (juce::Point<double> c, double r)
{
    const auto x = (float) c.x, y = (float) c.y, s = (float) r;
    juce::Path path;
    path.startNewSubPath (x, y - s);
    path.lineTo (x + s, y);
    path.lineTo (x, y + s);
    path.lineTo (x - s, y);
    path.closeSubPath();
    return path;
}

void strokeDiamond (juce::Graphics& g, juce::Point<double> c, double r, float width, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (diamond (c, r), juce::PathStrokeType (width, juce::PathStrokeType::mitered));
}
} // namespace

//==============================================================================
UfukView::UfukView (ResoProcessor& p)
    : processor (p),
      parameters (p.getParameters()),
      focusLow (bind (p, ids::focusLow)),
      focusHigh (bind (p, ids::focusHigh)),
      model (p, parameters.header()),
      rendererPreference (juce::SystemStats::getEnvironmentVariable ("ORVEL_RENDERER", {}))
{
    for (int b = 0; b < (int) bands.size(); ++b)
    {
        // Parameter ids count bands from 1, while the array counts from 0.
        bands[(size_t) b] = { bind (p, ids::band (b + 1, "type")), bind (p, ids::band (b + 1, "freq")),
                              bind (p, ids::band (b + 1, "gain")), bind (p, ids::band (b + 1, "q")) };
        bandGainEntries[(size_t) b] = tesmar::ui::EntryParam (*bands[(size_t) b].gain, "dB", this);
    }
    for (int handle : { gestures::lowHandle, gestures::highHandle })
    {
        auto& entry = focusEntries[(size_t) handle];
        entry = tesmar::ui::EntryParam (focusParameter (handle), "Hz", this);
        // typed limits stay apart like dragged ones
        entry.mapping = [this, handle] (float hz) {
            const double limited = gestures::limitFocus (handle, hz, plainValue (*focusLow), plainValue (*focusHigh));
            return focusParameter (handle).convertTo0to1 ((float) limited);
        };
    }

    setTitle ("Spectrum history, suppression needles, sensitivity curve and focus range");
    // The view sits at (12, 48); paint shifts back by that offset so it draws in the same
    // coordinates as the scene.
    setBounds (12, 48, 700, 500);
    setOpaque (false);
    setInterceptsMouseClicks (true, false);
    addAndMakeVisible (furniture);
    furniture.setBounds (getLocalBounds());

    headerCopy = parameters.header();
    model.state.setHeader (headerCopy);
}

UfukView::~UfukView() { detach(); }

//==============================================================================
void UfukView::attach (juce::Component& owningEditor, bool forceSoftware)
{
    // The editor must be set before selectRenderer, because a GPU renderer is tried only with an
    // editor. The ticker starts after selectRenderer, because tickRate depends on the renderer.
    editor = &owningEditor;
    selectRenderer (forceSoftware);
    pacer.reset();
    throttled = resting = false;
    frameCounter = 0;
    ticker.start (tickRate());
    updateRendererArea();
}

void UfukView::detach()
{
    // Stopping the ticker first keeps a tick from running while the renderer is being torn down.
    // endDrags closes any open gesture.
    ticker.stop();
    endDrags();
    if (renderer != nullptr)
    {
        renderer->detach();
        renderer.reset();
    }
    editor = nullptr;
}

bool UfukView::rendererPaintsInComponent() const noexcept
{
    return renderer == nullptr || renderer->paintsInComponent();
}

int UfukView::tickRate() const noexcept
{
    // The rate is the lower of the fixed tick rate and the rate the pacer allows for this kind of
    // renderer.
    return std::min (tickHz, FramePacer::framesPerSecond (rendererPaintsInComponent(), frameRateCap));
}

void UfukView::selectRenderer (bool forceSoftware)
{
    // The old renderer is detached before a new one is tried.
    if (renderer != nullptr)
    {
        renderer->detach();
        renderer.reset();
    }

    // The environment value "soft" skips the GPU attempt, as does forceSoftware or a missing
    // factory. A GPU renderer whose attach fails is dropped, and the software one follows.
    if (! forceSoftware && rendererPreference != "soft" && makeGpuRenderer && editor != nullptr)
    {
        if (auto gpu = makeGpuRenderer(); gpu != nullptr && gpu->attach (*editor))
        {
            renderer = std::move (gpu);
            // Starts the time a GPU renderer gets to become ready before tick falls back.
            readiness.restart();
        }
    }

    if (renderer == nullptr)
    {
        auto software = std::make_unique<scene::SceneRendererSoft>();
        software->attach (*this);
        renderer = std::move (software);
    }

    // The renderer says whether it will draw the furniture into its own picture, and the furniture
    // learns the answer through setDrawnByView.
    furniture.setDrawnByView (renderer->takeOverlay (
        [this] (juce::Image& rgb, float scale, juce::Point<int> corner) { furniture.drawOnto (rgb, scale, corner); }));
    log ("renderer: " + renderer->describe());
    // drawing in the component covers it whole, so the editor need not paint the background under it
    setOpaque (renderer->paintsInComponent());
    // Until the new renderer has a frame, paint draws the background. needsRebuild makes the next
    // tick build every layer for it.
    frameSubmitted = false;
    updateRendererArea();
    needsRebuild = true;
    repaint();
}

void UfukView::updateRendererArea()
{
    // The area is given in editor coordinates, so it must follow every resize, move and
    // reparenting.
    if (renderer != nullptr && editor != nullptr)
        renderer->setArea (editor->getLocalArea (this, getLocalBounds().toFloat()));
}

void UfukView::resized()
{
    furniture.setBounds (getLocalBounds());
    updateRendererArea();
}

void UfukView::moved() { updateRendererArea(); }

void UfukView::parentHierarchyChanged() { updateRendererArea(); }

//==============================================================================
void UfukView::onTick()
{
    auto* peer = getPeer();
    // While hidden or minimised the ticker drops to hiddenHz once, and the pacer pauses so the
    // hidden time is not turned into steps.
    if (! isShowing() || peer == nullptr || peer->isMinimised())
    {
        if (! throttled)
        {
            throttled = true;
            ticker.start (hiddenHz);
        }
        pacer.pause();
        return;
    }
    // On showing again, the resting flag is cleared and the ticker gets its frame rate back.
    if (throttled)
    {
        throttled = false;
        resting = false;
        ticker.start (tickRate());
        // a renderer that starts again whenever the window shows again gets its full time again
        if (renderer != nullptr && ! renderer->isReady())
            readiness.restart();
    }

    const double now = nowMs();
    readiness.showing (now);
    // While the view's motion is held still, no step runs.
    if (tesmar::ui::motion::isMotionStill (this))
    {
        pacer.pause();
        return;
    }
    // nothing new to show: the clock stands (the model does not drift on) and nothing is drawn
    if (! hasSomethingToShow())
    {
        pacer.pause();
        if (! resting)
        {
            resting = true;
            ticker.start (restingHz); // a change is seen within 50 ms
        }
        return;
    }
    resting = false;
    // the clock runs at the frame rate (after a rest, or when a renderer or a cap changes it)
    if (ticker.getRate() != tickRate())
        ticker.start (tickRate());
    // The pacer turns wall time into the step length, given the frame rate and how unevenly the
    // ticker has been firing. A zero step skips the tick.
    const double dt = pacer.take (now / 1000.0, tickRate(), ticker.unevennessMs() / 1000.0);
    if (dt > 0.0)
        tick (dt);
}

bool UfukView::hasSomethingToShow()
{
    // The cheap checks come first. model.poll and atRest run only when nothing else already calls
    // for a frame.
    if (frameCounter == 0 || needsRebuild || overlayDirty)
        return true;
    // a renderer that waits for the GPU, or has failed, is seen to at the next tick
    if (renderer == nullptr || renderer->hasFailed() || ! renderer->isReady())
        return true;
    const auto header = parameters.header();
    if (header.focusLow != headerCopy.focusLow || header.focusHigh != headerCopy.focusHigh
        || header.delta != headerCopy.delta || header.bypass != headerCopy.bypass || header.depth != headerCopy.depth
        || header.attack != headerCopy.attack || header.release != headerCopy.release)
        return true;
    // A curve change found here is caught only once, so the flags are set now. tick's own
    // updateCurve call would no longer see it.
    if (updateCurve (false))
    {
        needsRebuild = overlayDirty = true;
        return true;
    }
    for (const auto& handle : focusHandles)
        if (handle.hover.value != handle.hover.target || handle.press.value != handle.press.target)
            return true;
    // The reader is polled before atRest so the comparison uses its latest arrays.
    model.poll();
    return ! model.state.atRest (model.reader, model.needles);
}

void UfukView::tick (double dt)
{
    if (renderer == nullptr)
        return;
    // Start of the tick's time on this thread; the pacer is told it through tickSeconds.
    const double started = nowMs();

    // (a software renderer is always ready)
    if (renderer->hasFailed() || (! renderer->isReady() && readiness.expired (nowMs())))
    {
        log ("falling back to the software renderer: " + renderer->describe());
        selectRenderer (true);
    }
    // a GPU renderer paints in the component until it is ready
    if (isOpaque() != renderer->paintsInComponent())
        setOpaque (renderer->paintsInComponent());

    const auto header = parameters.header();
    // Moving a focus bound changes the drawn scene as well as the overlay. delta and bypass change
    // only the overlay.
    if (header.focusLow != headerCopy.focusLow || header.focusHigh != headerCopy.focusHigh)
        needsRebuild = overlayDirty = true;
    if (header.delta != headerCopy.delta || header.bypass != headerCopy.bypass)
        overlayDirty = true; // the badge
    headerCopy = header;
    model.state.setHeader (header);
    if (updateCurve (false))
        needsRebuild = overlayDirty = true;

    // The model advances only after the new header is set, so the fades head towards the current
    // delta and bypass.
    model.tick (dt);

    auto& state = model.state;
    // buildFlags chooses the layers from the rebuild flag, whether this is the first frame, and
    // each fade with its value at the previous build. Those previous values are stored next.
    const auto layersToBuild = buildFlags (needsRebuild, frameCounter == 0, state.deltaFade, previousDeltaFade,
                                           state.bypassFade, previousBypassFade);
    needsRebuild = false;
    previousDeltaFade = state.deltaFade;
    previousBypassFade = state.bypassFade;
    builder.build (state, frame, layersToBuild);

    // the furniture before the frame is shown: a renderer that draws it into its picture takes it from there
    const bool jump = tesmar::ui::motion::isReduceMotion() || tesmar::ui::motion::isMotionStill (this);
    bool eased = false;
    for (auto& handle : focusHandles)
        eased = handle.step (jump) || eased;

    peakTimer += dt;
    // The peak readout is sampled at most every 0.1 s, and the overlay is redone only when the
    // shown value changes.
    if (peakTimer >= 0.1)
    {
        peakTimer = 0.0;
        const double latest = peakReadout (state);
        if (latest != peak)
        {
            peak = latest;
            overlayDirty = true;
        }
    }

    const auto& shown = furniture.model();
    // The overlay is also redone when the fades it shows have moved more than 0.001 from the
    // furniture's last model.
    if (eased || std::abs (state.bypassFade - shown.bypassFade) > 0.001
        || std::abs (state.deltaFade - shown.deltaFade) > 0.001)
        overlayDirty = true;
    if (overlayDirty)
    {
        // The furniture is rebuilt before submit, so a renderer that draws it into its picture
        // takes the new one with this frame.
        furniture.rebuild (overlayModel());
        overlayDirty = false;
    }

    renderer->submit (frame);
    frameSubmitted = true;
    renderer->requestRepaint();

    ++frameCounter;
    // a renderer with the furniture in its picture has asked for what changed; the band marker is painted
    // over it
    if (! furniture.isDrawnByView() || showsBandMarker())
        repaint();
    tickSeconds = (nowMs() - started) / 1000.0;
}

bool UfukView::updateCurve (bool force)
{
    const double readerRate = model.reader.sampleRate();
    // The reader's sample rate is used once it is known; before that, the processor's prepared
    // rate.
    const double rate = readerRate > 0.0 ? readerRate : processor.getPreparedSampleRate();
    return curve.update (parameters.bands(), rate, selectedBand, force, model.state);
}

OverlayModel UfukView::overlayModel() const
{
    OverlayModel m;
    m.focusLow = headerCopy.focusLow;
    m.focusHigh = headerCopy.focusHigh;
    m.delta = headerCopy.delta;
    m.bypass = headerCopy.bypass;
    m.bypassFade = model.state.bypassFade;
    m.deltaFade = model.state.deltaFade;
    m.peak = peak;

    const auto& band = bands[(size_t) selectedBand];
    m.bandNumber = selectedBand + 1;
    m.frequency = plainValue (*band.freq);
    const double gain = plainValue (*band.gain);
    // A gain within ±0.005 dB shows as 0; for example −0.003 becomes 0.0.
    m.gain = std::abs (gain) < 0.005 ? 0.0 : gain;
    m.q = plainValue (*band.q);
    m.type = choiceIndex (plainValue (*band.type), 3);

    // Hover and drag amounts come only from the active focus handle; with none active they stay at
    // the model's defaults.
    m.activeFocusHandle = activeFocusHandle (focusHandles);
    if (m.activeFocusHandle >= 0)
    {
        m.hover = focusHandles[(size_t) m.activeFocusHandle].hover.value;
        m.drag = focusHandles[(size_t) m.activeFocusHandle].press.value;
    }
    return m;
}

//==============================================================================
void UfukView::paint (juce::Graphics& g)
{
    paintStarted = nowMs();
    g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
    // A renderer that paints in the component draws the scene here, with the background under it
    // until a frame has been submitted. Otherwise this paints only the overlay over the renderer's
    // own output.
    if (renderer != nullptr && renderer->paintsInComponent())
    {
        if (! frameSubmitted)
            scene::ScenePainter::paintBackground (g);
        renderer->paint (g);
    }
    else
    {
        if (renderer == nullptr)
            scene::ScenePainter::paintBackground (g);
        painter.paintOverlay (g, frame);
    }
    // The band marker is painted last, over whatever the renderer drew.
    paintBandMarker (g);
}

void UfukView::paintOverChildren (juce::Graphics&)
{
    // the frame's work on this thread: its tick, and painting the view with its furniture
    pacer.noteWork (tickSeconds + (nowMs() - paintStarted) / 1000.0);
}

int UfukView::markedBand() const noexcept
{
    // A dragged band is always marked. Otherwise the hovered band is marked unless it is the
    // selected one: with band 2 selected, hovering 2 gives −1 and hovering 3 gives 3.
    return draggedBand >= 0 ? draggedBand : (hoveredBand != selectedBand ? hoveredBand : -1);
}

bool UfukView::showsBandMarker() const noexcept { return markedBand() >= 0; }

void UfukView::paintBandMarker (juce::Graphics& g)
{
    const int band = markedBand();
    // A band whose frequency is not yet known, or is NaN, has no position and gets no marker.
    if (band < 0 || ! (model.state.bandFrequency[(size_t) band] > 0.0))
        return;
    const auto at = gestures::bandHandle (model.state.bandFrequency[(size_t) band], model.state.bandCurve[(size_t) band]);

    if (draggedBand >= 0)
    {
        const auto saffron = tesmar::ui::rgb (palette::saffron);
        strokeDiamond (g, at, 10.0, 1.0f, saffron.withAlpha (0.35f));
        g.setColour (saffron);
        g.fillPath (diamond (at, 6.0));
        g.setColour (saffron.withAlpha (0.5f));
        // A dotted line of 1×1 dots runs every 3 units from 12 below the handle down to y 452.
        for (double y = at.y + 12.0; y < 452.0; y += 3.0)
            g.fillRect (juce::Rectangle<float> ((float) at.x - 0.5f, (float) y, 1.0f, 1.0f));

        const double hz = plainValue (*bands[(size_t) band].freq), gain = plainValue (*bands[(size_t) band].gain);
        char text[48];
        // Frequencies of 1000 Hz and above are shown in kHz with two decimals, so 2500 Hz reads
        // 2.50 KHZ; 440 Hz reads 440 HZ.
        if (hz >= 1000.0)
            std::snprintf (text, sizeof (text), "%.2f KHZ \xc2\xb7 %+.1f DB", hz / 1000.0, gain);
        else
            std::snprintf (text, sizeof (text), "%.0f HZ \xc2\xb7 %+.1f DB", hz, gain);
        // The text layer is cleared on each paint, so it holds only the current readout.
        markerText.nodes.clear();
        markerText.addText ("tutamak deger", (float) at.x + 14.0f, (float) at.y - 22.0f, text, 9.0f, palette::saffron,
                            10.0f, 'L');
        tesmar::ui::paintLayers (g, markerText);
        return;
    }

    // A hovered marker turns grey once the bypass fade passes half.
    const auto c = tesmar::ui::rgb (model.state.bypassFade > 0.5 ? palette::grey : palette::ivory);
    strokeDiamond (g, at, 10.0, 1.0f, c.withAlpha (0.25f));
    g.setColour (tesmar::ui::rgb (palette::plate));
    g.fillPath (diamond (at, 6.0));
    strokeDiamond (g, at, 6.0, 1.25f, c);
}

//==============================================================================
gestures::Region UfukView::getHoveredRegion() const noexcept
{
    using gestures::Region;
    // Band handles take priority over focus handles, and a dragged focus handle over a hovered
    // one.
    if (draggedBand >= 0 || hoveredBand >= 0)
        return Region::bandHandle;
    const int focus = draggedFocus >= 0 ? draggedFocus : hoveredFocus;
    if (focus >= 0)
        return focus == gestures::highHandle ? Region::focusHigh : Region::focusLow;
    return hoveredOther;
}

void UfukView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = toScene (e.position);
    const int band = gestures::hitBand (model.state, p);
    // Focus handles are hit-tested only where no band handle is, so a band wins where they
    // overlap.
    const int focus = band < 0 ? gestures::hitFocus (headerCopy.focusLow, headerCopy.focusHigh, p) : -1;
    hoveredOther = gestures::Region::none;
    if (band < 0 && focus < 0)
    {
        if (gestures::readoutArea.contains (p))
            hoveredOther = gestures::Region::readout;
        else if (gestures::onInfoLine (p.y))
        {
            const auto shown = overlayModel();
            const auto span = gestures::typeWordSpan (furniture::bandInfo (shown), shown.bandNumber,
                                                      furniture::typeName (shown.type));
            if (p.x >= span.getStart() && p.x <= span.getEnd())
                hoveredOther = gestures::Region::bandType;
        }
    }
    // Hover targets, overlay and repaint change only when the hovered handle changes, not on every
    // move.
    if (band != hoveredBand || focus != hoveredFocus)
    {
        if (hoveredFocus >= 0)
            focusHandles[(size_t) hoveredFocus].hover.target = 0.0f;
        if (focus >= 0)
            focusHandles[(size_t) focus].hover.target = 1.0f;
        hoveredBand = band;
        hoveredFocus = focus;
        overlayDirty = true;
        repaint();
    }
    setMouseCursor (band >= 0 || hoveredOther == gestures::Region::bandType ? juce::MouseCursor::PointingHandCursor
                    : focus >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                 : juce::MouseCursor::NormalCursor);
}

void UfukView::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the view, and the hover state is kept until mouseUp.
    if (draggedBand >= 0 || draggedFocus >= 0)
        return;
    hoveredOther = gestures::Region::none;
    hoveredBand = -1;
    if (hoveredFocus >= 0)
        focusHandles[(size_t) hoveredFocus].hover.target = 0.0f;
    hoveredFocus = -1;
    overlayDirty = true;
    repaint();
}

void UfukView::mouseDown (const juce::MouseEvent& e)
{
    endDrags(); // a release that never came (a second button, a lost grab) ends the drag before it
    const auto p = toScene (e.position);
    // Alt or the right button resets the hit parameter to its default instead of starting a drag.
    const bool reset = e.mods.isAltDown() || e.mods.isRightButtonDown();

    if (const int band = gestures::hitBand (model.state, p); band >= 0)
    {
        selectBand (band);
        auto& parameter = bands[(size_t) band];
        if (reset)
        {
            tesmar::ui::setAsOneGesture (*parameter.gain, parameter.gain->getDefaultValue());
            updateCurve (true);
        }
        else
        {
            draggedBand = band;
            pointer.start (p);
            // The values and handle position at the press are kept, so each drag position is
            // applied relative to them.
            bandAtDown = { plainValue (*parameter.freq), plainValue (*parameter.gain) };
            handleAtDown = gestures::bandHandle (model.state.bandFrequency[(size_t) band],
                                                 model.state.bandCurve[(size_t) band]);
        }
        repaint();
        return;
    }

    if (const int focus = gestures::hitFocus (headerCopy.focusLow, headerCopy.focusHigh, p); focus >= 0)
    {
        auto& parameter = focusParameter (focus);
        if (reset)
        {
            tesmar::ui::setAsOneGesture (parameter, parameter.getDefaultValue());
            needsRebuild = true;
        }
        else
        {
            draggedFocus = focus;
            pointer.start (p);
            // the grabbed handle is the hovered one, so that letting go elsewhere takes its highlight off
            if (hoveredFocus >= 0 && hoveredFocus != focus)
                focusHandles[(size_t) hoveredFocus].hover.target = 0.0f;
            hoveredBand = -1;
            hoveredFocus = focus;
            focusHandles[(size_t) focus].hover.target = 1.0f;
            focusHandles[(size_t) focus].press.target = 1.0f;
        }
        overlayDirty = true;
        return;
    }

    // A left click on the band type word cycles the type, so type 2 becomes 0. A right click there
    // does nothing.
    if (gestures::onInfoLine (p.y) && ! e.mods.isRightButtonDown())
    {
        const auto shown = overlayModel();
        const auto span = gestures::typeWordSpan (furniture::bandInfo (shown), shown.bandNumber,
                                                  furniture::typeName (shown.type));
        if (p.x >= span.getStart() && p.x <= span.getEnd())
        {
            auto& type = *bands[(size_t) selectedBand].type;
            tesmar::ui::setAsOneGesture (type, type.convertTo0to1 ((float) ((shown.type + 1) % 3)));
            updateCurve (true);
            needsRebuild = overlayDirty = true;
        }
    }
}

void UfukView::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedBand < 0 && draggedFocus < 0)
        return;
    pointer.move (toScene (e.position), fine (e.mods));
    // Gestures open only on the first real movement, so a plain click writes nothing to the host.
    if (! pointer.hasMoved())
        return; // grabbed, not moved yet: nothing changes and no gesture is open

    if (draggedBand >= 0)
    {
        auto& parameter = bands[(size_t) draggedBand];
        // gestureA carries the frequency and gestureB the gain. Both stay open until endDrags.
        if (! gestureA.isOpen())
        {
            gestureA.begin (*parameter.freq);
            gestureB.begin (*parameter.gain);
        }
        const auto values = gestures::dragBand (bandAtDown, handleAtDown, pointer.atDown(), pointer.position());
        gestureA.set (parameter.freq->convertTo0to1 ((float) values.frequency));
        gestureB.set (parameter.gain->convertTo0to1 ((float) values.gain));
        updateCurve (true);
        repaint();
    }
    else
    {
        // A focus drag uses only gestureA; dragFocus keeps the two bounds apart.
        auto& parameter = focusParameter (draggedFocus);
        if (! gestureA.isOpen())
            gestureA.begin (parameter);
        const double hz = gestures::dragFocus (draggedFocus, pointer.position().x, plainValue (*focusLow),
                                               plainValue (*focusHigh));
        gestureA.set (parameter.convertTo0to1 ((float) hz));
        needsRebuild = true;
    }
    overlayDirty = true;
}

void UfukView::mouseUp (const juce::MouseEvent& e)
{
    endDrags();
    overlayDirty = true;
    // Re-running mouseMove sets hover and cursor for wherever the button was released.
    mouseMove (e);
}

void UfukView::endDrags()
{
    gestureA.end();
    gestureB.end();
    // A band drag ends with a repaint so its saffron marker and readout are redrawn.
    if (draggedBand >= 0)
        repaint();
    if (draggedFocus >= 0)
        focusHandles[(size_t) draggedFocus].press.target = 0.0f;
    draggedBand = draggedFocus = -1;
}

void UfukView::selectBand (int band)
{
    selectedBand = band;
    needsRebuild = overlayDirty = true;
    // Invalidating the curve makes the next update compute it for the newly selected band.
    curve.invalidate();
}

void UfukView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Without a value entry set, double clicks do nothing.
    if (valueEntry == nullptr)
        return;
    const auto p = toScene (e.position);
    tesmar::ui::TesmarValueEntry::Options options;

    if (const int band = gestures::hitBand (model.state, p); band >= 0)
    {
        selectBand (band);
        const auto handle = gestures::bandHandle (model.state.bandFrequency[(size_t) band],
                                                  model.state.bandCurve[(size_t) band]);
        // The entry box is placed by the band's handle and edits that band's gain.
        options.box = gestures::bandEntryBox (handle).toFloat();
        valueEntry->openFor (*this, bandGainEntries[(size_t) band], options);
        return;
    }
    if (const int focus = gestures::hitFocus (headerCopy.focusLow, headerCopy.focusHigh, p); focus >= 0)
    {
        options.box = gestures::focusEntryBox (focus, focus == gestures::highHandle ? headerCopy.focusHigh
                                                                                   : headerCopy.focusLow)
                          .toFloat();
        valueEntry->openFor (*this, focusEntries[(size_t) focus], options);
    }
}

void UfukView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Scrolling with no vertical movement changes nothing.
    if (wheel.deltaY == 0.0f)
        return;
    const auto p = toScene (e.position);

    if (const int band = gestures::hitBand (model.state, p); band >= 0)
    {
        auto& q = *bands[(size_t) band].q;
        const double current = plainValue (q);
        const double next = gestures::wheelQ (current, wheel.deltaY, fine (e.mods));
        if (next != current)
            tesmar::ui::setAsOneGesture (q, q.convertTo0to1 ((float) next));
        // The band under the wheel becomes selected directly, and the forced update below redraws
        // the curve for it.
        selectedBand = band;
        needsRebuild = overlayDirty = true;
        updateCurve (true);
        return;
    }

    if (const int focus = gestures::hitFocus (headerCopy.focusLow, headerCopy.focusHigh, p); focus >= 0)
    {
        auto& parameter = focusParameter (focus);
        // Focus wheel steps work in normalised values; only a changed value is written as a
        // gesture.
        const float current = parameter.getValue();
        const float next = gestures::wheelFocus (parameter.getNormalisableRange(), current, focus, wheel.deltaY,
                                                 fine (e.mods), plainValue (*focusLow), plainValue (*focusHigh));
        if (next != current)
        {
            tesmar::ui::setAsOneGesture (parameter, next);
            needsRebuild = true;
        }
    }
}

//==============================================================================
juce::RangedAudioParameter& UfukView::focusParameter (int handle) const noexcept
{
    return handle == gestures::highHandle ? *focusHigh : *focusLow;
}

float UfukView::plainValue (const juce::RangedAudioParameter& parameter)
{
    // The parameter's normalised value mapped back through its range into plain units such as Hz
    // or dB.
    return parameter.convertFrom0to1 (parameter.getValue());
}

} // namespace reso::ui
