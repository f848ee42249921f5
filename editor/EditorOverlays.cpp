/*
 * Wires up the editor's overlays and the two buttons that open them. The constructor places the
 * buttons on the design surface, connects the menu's, the about window's and the quickstart card's
 * callbacks, adds each overlay hidden as a child of the editor, and installs the content's
 * paint-over for the reveal. From then on, tick drives the intro, copies the process-wide switches
 * into the menu, decides the automatic quickstart once and follows the UI size. The destructor
 * unhooks the paint-over and the intro target while the editor still exists.
 */
#include "editor/EditorOverlays.h"

#include "editor/ProductInfo.h"
#include "editor/RatioConstrainer.h"
#include "editor/ResoEditor.h"
#include "kit/HintSwitch.h"
#include "kit/Motion.h"
#include "kit/TesmarFamilyChrome.h"
#include "processor/ResoProcessor.h"

namespace reso
{

namespace
{
// A file of this name in the preset library's root folder counts as the card already seen, just as
// the "quickstartSeen" setting does.
constexpr const char* legacyQuickstartMarker = "quickstart.seen";

// The count of three is passed again where the body text is joined, so adding a line means
// changing both places.
const char* const quickstartLines[] = {
    "The front ridge is your sound now; the past recedes behind it.",
    "Each saffron needle is a resonance ORVEL is cutting, in dB.",
    "Set DEPTH, shape SENSITIVITY, press DELTA to hear what goes.",
};
} // namespace

EditorOverlays::EditorOverlays (ResoEditor& e, ResoProcessor& p, tesmar::ui::TesmarUiSettings& s)
    : editor (e), processor (p), settings (s), bypass (p.getParameters().getRawParameterValue ("bypass")),
      mainMenu (productInfo (p)), aboutWindow (mainMenu.getProductInfo()),
      quickstart (mainMenu.getProductInfo().name, mainMenu.getProductInfo().accent)
{
    // the two buttons on the design surface, above the browser and settings overlays
    auto& content = editor.getContent();
    // Design-surface coordinates, since the button is a child of the content, not of the editor.
    menuButton.setBounds (964, 8, 26, 24);
    content.addAndMakeVisible (helpButton);
    content.addAndMakeVisible (menuButton);
    // The editor's panel overlays are hidden first so that the card does not open underneath one
    // of them.
    helpButton.onClick = [this] {
        editor.hideOverlays();
        showQuickstart();
    };
    menuButton.onClick = [this] { toggleMainMenu(); };
    // However the menu closes, the button loses its toggle without sending a notification, so its
    // onClick does not fire again.
    mainMenu.onClose = [this] { menuButton.setToggleState (false, juce::dontSendNotification); };

    auto& library = processor.getPresetLibrary();
    mainMenu.setAboutWindow (&aboutWindow);
    mainMenu.setPresetFolder (library.userFolder());
    // The rescan comes before the refresh, so the menu's preset counts come from the new library.
    mainMenu.onRescanLibrary = [this] {
        processor.getPresetLibrary().rescan();
        refreshMenuInfo();
    };
    mainMenu.onUiSize = [this] (int percent) { chooseUiSize (percent); };
    mainMenu.setUiSizeRange (minUiPercent, maxUiPercent);
    mainMenu.refresh();
    mainMenu.getLinkOpener().onFailed = [this] (const juce::String& t, const juce::String& r) { showLinkFailure (t, r); };
    // The about window gets a copy of the same handler, so a failed link from either one shows the
    // same notice.
    aboutWindow.getLinkOpener().onFailed = mainMenu.getLinkOpener().onFailed;

    quickstart.setBodyText (juce::StringArray (quickstartLines, 3).joinIntoString ("\n"));
    tesmar::ui::bindFamilyChrome (settings, mainMenu, &quickstart);

    // Added hidden: showIn, openAt and show make these visible later.
    editor.addChildComponent (aboutWindow);
    editor.addChildComponent (mainMenu);
    editor.addChildComponent (quickstart);
    editor.addChildComponent (notice);

    introScene.maskColour = revealMaskColour;
    // The two masked panels in design-surface coordinates: the history view and the rail.
    introScene.masks = { { 12, 48, 700, 500, 0 }, { 724, 48, 264, 500, 0 } };
    // The reveal holds for as long as the plug-in is bypassed.
    intro.setHold ([this] { return isBypassed(); });
    intro.setTarget (&editor);
    content.paintOver = [this] (juce::Graphics& g) { paintReveal (g); };
}

EditorOverlays::~EditorOverlays()
{
    // Cleared so that the content cannot paint through a pointer to this destroyed object.
    editor.getContent().paintOver = nullptr;
    intro.setTarget (nullptr); // clears the editor's still marker while the editor is whole
}

// When the parameter is missing, bypass is null and the plug-in counts as not bypassed.
bool EditorOverlays::isBypassed() const { return bypass != nullptr && bypass->load() > 0.5f; }

//==============================================================================
void EditorOverlays::tick()
{
    // Updated first, so that hasStarted and currentProgress below reflect this tick.
    intro.update();

    // both switches are process-wide: a change in another editor's menu shows in this one's too
    const bool reduce = tesmar::ui::motion::isReduceMotion(), hints = tesmar::ui::hintswitch::isShowHints();
    // Compared first so the menu repaints only when a switch actually changed, not on every tick.
    if (mainMenu.getReduceMotion() != reduce || mainMenu.getShowHints() != hints)
    {
        mainMenu.setReduceMotion (reduce);
        mainMenu.setShowHints (hints);
        mainMenu.repaint();
    }

    // Once the gate has decided, this whole block is skipped.
    if (! quickstartGate.isDecided() && intro.hasStarted())
    {
        // Wrapped in a lambda so that the settings read and the file check run only when the gate
        // asks for them.
        const auto seenBefore = [this] {
            return settings.getBool ("quickstartSeen", false)
                || processor.getPresetLibrary().rootFolder().getChildFile (legacyQuickstartMarker).exists();
        };
        // not over a panel the user opened in the meantime: the card waits until it is closed
        const bool held = isBypassed() || editor.overlayOpen() || mainMenu.isVisible() || aboutWindow.isVisible()
                          || notice.isVisible();
        // Assuming the gate returns true only once, the automatic card appears a single time;
        // onSeen runs only on this path, not when the help button opens the card.
        if (quickstartGate.shouldShow (true, intro.currentProgress(), tesmar::ui::TesmarIntro::length, held, seenBefore))
        {
            showQuickstart();
            if (quickstart.onSeen)
                quickstart.onSeen();
        }
    }

    // For example, a width of 1500 over the design width of 1000 gives 150.
    const int percent = juce::roundToInt (editor.getWidth() * 100.0 / editorsize::designWidth);
    if (percent != lastUiPercent)
    {
        lastUiPercent = percent;
        mainMenu.setUiSizePercent (percent);
        mainMenu.repaint();
    }
}

void EditorOverlays::editorResized()
{
    const auto area = editor.getLocalBounds();
    // The menu is positioned under the button in window pixels, so it closes instead of being
    // moved.
    mainMenu.close();
    if (aboutWindow.isVisible())
        aboutWindow.setArea (area);
    if (quickstart.isVisible())
        quickstart.showIn (area);
    if (notice.isVisible())
        notice.setArea (area);
}

void EditorOverlays::paintReveal (juce::Graphics& g)
{
    // A paint can come before the first tick; updating here when the target is on screen lets the
    // first frame already be masked.
    if (intro.getTarget() != nullptr && ! intro.hasStarted() && intro.getTarget()->isShowing())
        intro.update();
    const double progress = intro.currentProgress();
    // Nothing is painted before the reveal starts or once it has run its full length.
    if (! intro.hasStarted() || progress >= tesmar::ui::TesmarIntro::length)
        return;
    // A negative progress is clamped to 0 before the timeline is built.
    tesmar::ui::paintReveal (g, tesmar::ui::introTimeline (std::max (progress, 0.0), 2), introScene);
}

//==============================================================================
void EditorOverlays::showQuickstart()
{
    mainMenu.close();
    quickstart.showIn (editor.getLocalBounds());
}

void EditorOverlays::refreshMenuInfo()
{
    auto& library = processor.getPresetLibrary();
    int factory = 0, user = 0;
    for (int i = 0; i < library.size(); ++i)
        (library.entry (i).isFactory ? factory : user) += 1;
    mainMenu.setPresetCounts (factory, user);
    mainMenu.setUiSizePercent (juce::roundToInt (editor.getWidth() * 100.0 / editorsize::designWidth));
    mainMenu.refresh();
}

void EditorOverlays::toggleMainMenu()
{
    if (mainMenu.isVisible())
    {
        mainMenu.close();
        return;
    }
    editor.hideOverlays();
    refreshMenuInfo();
    // The button's bounds are converted from the content's coordinates into editor pixels, because
    // the menu is the editor's child; the menu then opens 6 px below the button's bottom-left
    // corner.
    const auto button = editor.getLocalArea (&menuButton, menuButton.getLocalBounds());
    mainMenu.openAt ({ button.getX(), button.getBottom() + 6 }, editor.getLocalBounds());
    menuButton.setToggleState (true, juce::dontSendNotification);
}

void EditorOverlays::chooseUiSize (int percent)
{
    // For example, 150 percent gives 1500, which is then clamped between the minimum width and the
    // display's maximum; the height follows from the width.
    const int width = editorsize::clampWidth (juce::roundToInt (percent * editorsize::designWidth / 100.0),
        editor.maxWidthForDisplay());
    editor.setSize (width, editorsize::heightFor (width));
}

void EditorOverlays::showLinkFailure (const juce::String& target, const juce::String& reason)
{
    // The notice covers the whole editor and shows the target that failed along with the reason.
    notice.show (editor.getLocalBounds(), "COULD NOT OPEN", target, reason);
}

} // namespace reso
