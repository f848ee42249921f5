#include "editor/ResoEditor.h"

#include "editor/EditorSettings.h"
#include "editor/ProductInfo.h"
#include "kit/HintSwitch.h"
#include "kit/Motion.h"
#include "processor/ResoProcessor.h"
#include "visualisation/SceneRendererGL.h"

#include <cmath>

namespace reso
{

std::atomic<int> ResoEditor::processEditorCount { 0 };

namespace
{
constexpr int cornerSize = 18;
} // namespace

//==============================================================================
ResoEditor::Content::Content()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, true);
}

void ResoEditor::Content::paint (juce::Graphics& g)
{
    // the history view's rectangle is the view's: covered whole by its software picture, or left to the GPU
    g.excludeClipRegion ({ 12, 48, 700, 500 });
    g.fillAll (juce::Colour (backgroundColour));
}

void ResoEditor::Content::paintOverChildren (juce::Graphics& g)
{
    if (paintOver)
        paintOver (g);
}

//==============================================================================
ResoEditor::ResoEditor (ResoProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p),
      uiSettings (p.getPresetLibrary().rootFolder())
{
    const auto root = processor.getPresetLibrary().rootFolder();
    setOpaque (true);

    lookAndFeel.setAccent (accentColour);
    setLookAndFeel (&lookAndFeel);

    content = std::make_unique<Content>();
    addAndMakeVisible (*content);
    content->setBounds (0, 0, editorsize::designWidth, editorsize::designHeight);

    strip = std::make_unique<ui::StripPanel>();
    historyView = std::make_unique<ui::UfukView> (processor);
    rail = std::make_unique<ui::RailPanel> (processor.getParameters());
    lowProtect = std::make_unique<ui::LowProtectPanel> (processor.getParameters());
    browser = std::make_unique<ui::BrowserPanel> (processor);
    gear = std::make_unique<ui::GearPanel> (processor, productInfo (processor).version);
    hintLine = std::make_unique<ui::HintLine>();

    // stacking order, bottom to top
    for (auto* panel : { (juce::Component*) strip.get(), (juce::Component*) historyView.get(),
             (juce::Component*) rail.get(), (juce::Component*) lowProtect.get(), (juce::Component*) hintLine.get() })
        content->addAndMakeVisible (panel);
    content->addChildComponent (*browser);
    content->addChildComponent (*gear);

    browser->onDismiss = [this] { hideOverlays(); };
    browser->onPresetChanged = [this] { refreshStrip(); };
    gear->onClose = [this] { hideOverlays(); };
    gear->onSaveAs = [this] { showBrowserForNaming(); };
    gear->onDelete = [this] { deleteCurrentPreset(); };
    gear->onQuickstart = [this] {
        hideOverlays();
        overlays->showQuickstart();
    };
    strip->onHit = [this] (int hit) { handleStripHit (hit); };
    processor.getEditState().onChange = [this] { refreshStrip(); };
    refreshStrip();

    // the settings file: older width file taken over; the overlays apply and store the menu's switches
    editorsettings::migrateLegacyWidth (uiSettings, root);
    overlays = std::make_unique<EditorOverlays> (*this, processor, uiSettings);

    hintLine->setShowing (tesmar::ui::hintswitch::isShowHints()); // as the settings file has it, bound just above

    // in the window's own pixels, above the scaled design surface
    addChildComponent (valueEntry);
    // the framework shows the buttons' tooltips only through a tooltip window: one per editor, as a child
    tooltips = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    rail->setValueEntry (&valueEntry);
    lowProtect->setValueEntry (&valueEntry);
    historyView->setValueEntry (&valueEntry);

    setConstrainer (&constrainer);
    setResizable (true, true);
    replaceResizeCorner();

    const int width = editorsize::clampWidth (
        editorsettings::rememberedWidth (processor.getPluginState(), uiSettings, root), maxWidthForDisplay());
    setSize (width, editorsize::heightFor (width));
    updateSizeLimits();

    processor.openEditorCount.fetch_add (1);
    processEditorCount.fetch_add (1);

    // the history view draws on the GPU when it can; ORVEL_RENDERER=glfail makes that fail on purpose
    historyView->setGpuRendererFactory ([] {
        return std::make_unique<scene::SceneRendererGL> (juce::SystemStats::getEnvironmentVariable ("ORVEL_RENDERER", {}));
    });
    historyView->attach (*this, false);
    followRenderer();
    content->repaint();

    // Escape reaches the editor when it has the focus (a click on a panel gives it)
    setWantsKeyboardFocus (true);

    addMouseListener (&mouseWaker, true);
    ticker.start (tickHz);
}

ResoEditor::~ResoEditor()
{
    ticker.stop();
    removeMouseListener (&mouseWaker);
    valueEntry.close (false);
    tooltips.reset();
    overlays.reset();

    const int width = getWidth();
    if (width >= editorsize::minWidth && width <= editorsize::maxWidth)
    {
        const auto root = processor.getPresetLibrary().rootFolder();
        editorsettings::writeLegacyWidth (root, width);
        uiSettings.setUiWidth (width);
    }

    historyView->detach();
    processor.getEditState().onChange = nullptr;
    processEditorCount.fetch_sub (1);
    processor.openEditorCount.fetch_sub (1);

    if (corner != nullptr)
        removeChildComponent (corner.get());
    corner.reset();
    setResizable (false, false);
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);

    hintLine.reset();
    gear.reset();
    browser.reset();
    lowProtect.reset();
    rail.reset();
    historyView.reset();
    strip.reset();
    content.reset();
}

//==============================================================================
void ResoEditor::resized()
{
    const int width = getWidth(), height = getHeight();
    content->setTransform (juce::AffineTransform::scale ((float) width / (float) editorsize::designWidth));
    content->setBounds (0, 0, editorsize::designWidth, editorsize::designHeight);

    // only sizes the editor can have go into the project; a host's odd size in between is not kept
    if (editorsize::isLegalSize (width, height))
        processor.getPluginState().setEditorSize (width, editorsize::heightFor (width));

    historyView->updateRendererArea();
    if (overlays != nullptr)
        overlays->editorResized();
    valueEntry.close (false); // its box was placed for the old size

    if (corner != nullptr)
        corner->setBounds (width - cornerSize, height - cornerSize, cornerSize, cornerSize);
}

void ResoEditor::paint (juce::Graphics& g)
{
    const auto covered = getLocalArea (content.get(), content->getLocalBounds().toFloat());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                   (int) std::floor (covered.getRight()),
                                                                   (int) std::floor (covered.getBottom())));
    g.fillAll (juce::Colour (backgroundColour));
}

void ResoEditor::visibilityChanged()
{
    if (isShowing())
        updateSizeLimits();
}

// The framework makes its own corner resizer whenever the constrainer or resizability changes; the editor
// shows the kit's corner in its place.
void ResoEditor::replaceResizeCorner()
{
    juce::ResizableCornerComponent* frameworkCorner = nullptr;
    for (auto* child : getChildren())
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            if (dynamic_cast<tesmar::ui::TesmarResizeCorner*> (c) == nullptr)
                frameworkCorner = c;
    if (frameworkCorner == nullptr)
        return;

    const auto bounds = frameworkCorner->getBounds();
    const bool visible = frameworkCorner->isVisible();
    removeChildComponent (frameworkCorner);

    if (corner != nullptr)
        removeChildComponent (corner.get());
    corner = std::make_unique<tesmar::ui::TesmarResizeCorner> (this, &constrainer);
    corner->setBounds (bounds);
    corner->setVisible (visible);
    corner->setAlwaysOnTop (true);
    addChildComponent (*corner);
}

int ResoEditor::maxWidthForDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    if (isOnDesktop() || getPeer() != nullptr)
        display = displays.getDisplayForPoint (getScreenPosition());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return editorsize::maxWidth;
    return editorsize::maxWidthForUserArea (display->userArea);
}

void ResoEditor::updateSizeLimits()
{
    const int limit = maxWidthForDisplay();
    constrainer.setSizeLimits (editorsize::minWidth, editorsize::minHeight, limit, (limit * 560 + 999) / 1000);
    if (getWidth() > limit)
        setSize (limit, editorsize::heightFor (limit));
}

//==============================================================================
void ResoEditor::refreshStrip()
{
    const auto label = processor.getCurrentPresetLabel();
    auto& edits = processor.getEditState();
    ui::StripState state;
    if (label.contains (" / "))
    {
        state.folder = label.upToFirstOccurrenceOf (" / ", false, false);
        state.name = label.fromFirstOccurrenceOf (" / ", false, false);
    }
    else
    {
        state.folder = {};
        state.name = label;
    }
    state.canUndo = edits.canUndo();
    state.canRedo = edits.canRedo();
    state.bActive = edits.isBActive();
    state.browserOpen = browser->isVisible();
    strip->setState (state);
}

bool ResoEditor::overlayOpen() const { return browser->isVisible() || gear->isVisible(); }

void ResoEditor::hideOverlays()
{
    browser->setVisible (false);
    gear->setVisible (false);
    // the quickstart card too: a panel opened while it shows takes its place instead of opening under it
    if (overlays != nullptr)
        overlays->getQuickstart().setVisible (false);
    refreshStrip();
}

// The overlays keep their place in the stacking order: above the panels, below the help and menu buttons.
void ResoEditor::showBrowser()
{
    hideOverlays();
    browser->setVisible (true);
    browser->opened();
    refreshStrip();
}

void ResoEditor::showBrowserForNaming()
{
    showBrowser();
    browser->startNaming();
}

void ResoEditor::showGear()
{
    hideOverlays();
    gear->open();
}

// Runs after the settings drop-down's DELETE was confirmed. A file that stays is said on the card.
void ResoEditor::deleteCurrentPreset()
{
    if (processor.deleteCurrentUserPreset())
        hideOverlays();
    else
        gear->deleteFailed();
    refreshStrip();
}

void ResoEditor::handleStripHit (int hit)
{
    auto& edits = processor.getEditState();
    switch (hit)
    {
        case hitUndo: edits.undo(); break;
        case hitRedo: edits.redo(); break;
        case hitPreviousPreset: processor.stepPreset (-1); break;
        case hitNextPreset: processor.stepPreset (+1); break;
        case hitBrowser:
            if (browser->isVisible())
                hideOverlays();
            else
                showBrowser();
            return;
        case hitSlotA: edits.selectSlot (false); break;
        case hitSlotB: edits.selectSlot (true); break;
        case hitCopySlot: edits.copyToOtherSlot(); break;
        case hitGear:
            if (gear->isVisible())
                hideOverlays();
            else
                showGear();
            return;
        default: return;
    }
    refreshStrip();
}

//==============================================================================
void ResoEditor::tick()
{
    overlays->tick();
    bool moved = rail->tick();
    moved = lowProtect->tick() || moved;
    refreshStrip();
    moved = strip->tick() || moved;
    if (gear->isVisible())
        gear->refresh();

    const int editors = processEditorCount.load();
    if (editors != lastEditorCount)
    {
        lastEditorCount = editors;
        historyView->setFrameRateCap (editorsize::frameRateCap (editors));
    }

    followRenderer();
    moved = updateHints() || moved;

    // nothing moved for a while: the panels only look for a change, at restingHz
    quietTicks = moved ? 0 : quietTicks + 1;
    const bool rest = quietTicks >= restAfterTicks;
    if (rest != tickResting)
    {
        tickResting = rest;
        ticker.start (rest ? restingHz : tickHz);
    }
}

void ResoEditor::wakeTicks()
{
    quietTicks = 0;
    if (tickResting)
    {
        tickResting = false;
        ticker.start (tickHz);
    }
}

// The switch is process-wide: an editor follows a change made in another editor's menu on its next tick.
bool ResoEditor::updateHints()
{
    const bool on = tesmar::ui::hintswitch::isShowHints();
    hintLine->setShowing (on);
    if (on)
        hintLine->setRegion (hoveredHintRegion());
    return hintLine->tick();
}

ui::hints::Region ResoEditor::hoveredHintRegion() const
{
    using ui::hints::Region;
    if (overlayOpen() || overlays->getMainMenu().isVisible() || overlays->getAboutWindow().isVisible())
        return Region::none;
    if (overlays->getMenuButton().isOver())
        return Region::menuButton;
    if (overlays->getHelpButton().isOver())
        return Region::helpButton;
    if (const auto r = ui::hints::forStrip (strip->pointedRegion()); r != Region::none)
        return r;
    if (const auto r = ui::hints::forRail (rail->hoveredControl()); r != Region::none)
        return r;
    if (lowProtect->isHovered())
        return Region::lowProtect;
    switch (historyView->getHoveredRegion())
    {
        case ui::gestures::Region::bandHandle: return Region::bandHandle;
        case ui::gestures::Region::bandType: return Region::bandType;
        case ui::gestures::Region::focusLow: return Region::focusLow;
        case ui::gestures::Region::focusHigh: return Region::focusHigh;
        case ui::gestures::Region::readout: return Region::readout;
        case ui::gestures::Region::none: break;
    }
    return Region::none;
}

bool ResoEditor::keyPressed (const juce::KeyPress& key)
{
    auto& card = overlays->getQuickstart();
    if (key == juce::KeyPress::escapeKey && card.isVisible())
    {
        card.dismiss (false);
        return true;
    }
    return false;
}

// The background under the history view is left out while the view draws on the GPU behind the content.
void ResoEditor::followRenderer()
{
    const bool gpu = historyView->hasRenderer() && ! historyView->rendererPaintsInComponent();
    if (content->isOpaque() == gpu)
    {
        content->gpuBehind = gpu;
        content->setOpaque (! gpu);
        content->repaint();
    }
}

//==============================================================================
// The processor's editor is made here, next to the editor, so that the processor's library knows nothing of it: a
// program that makes processors links the editor's library as well.
juce::AudioProcessorEditor* ResoProcessor::createEditor() { return new ResoEditor (*this); }

} // namespace reso
