/*
 * Runs the preset browser on the message thread: it keeps the tab, folder, search or name text,
 * filtered rows, scroll, hover, pressed button and status, and each change that feeds the filter
 * goes through rebuildRows, which asks the model again for rows from the processor's library.
 * Painting turns that state into a View and the model's layers. One single-line text box is both
 * the search field and, between startNaming and endNaming, the name field; its callbacks and the
 * mouse and key handlers end in stepList, endNaming, setTab or say. The Timer serves only to
 * expire timed status messages.
 */
#include "panels/BrowserPanel.h"

#include "kit/TesmarFonts.h"
#include "kit/TesmarTextBox.h"
#include "panels/PanelBasics.h"
#include "processor/ResoProcessor.h"

namespace reso::ui
{

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// The text after "FOLDER / " of the current-preset label.
juce::String currentName (const ResoProcessor& processor)
{
    // For "BASS / DEEP" this gives "DEEP"; a label without " / " gives an empty name.
    return processor.getCurrentPresetLabel().fromFirstOccurrenceOf (" / ", false, false);
}
} // namespace

// The framework's look without the text box's own background and outline: the card's "arama alani" layer
// frames the box.
class BrowserPanel::PlainLAF : public juce::LookAndFeel_V4
{
public:
    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
};

// The search and name box. A single-line text box takes Up and Down for its caret; here they step through
// the list instead, unless the panel leaves them to the box (while a name is typed). Return and Escape act
// at once, so a name typed and saved is saved before the click that follows it.
class BrowserPanel::SearchBox : public tesmar::ui::TesmarTextBox
{
public:
    // Up (-1) or Down (+1); true when the panel used the key.
    std::function<bool (int)> onUpDown;

    bool keyPressed (const juce::KeyPress& key) override
    {
        const int direction = key.isKeyCode (juce::KeyPress::upKey) ? -1 : key.isKeyCode (juce::KeyPress::downKey) ? 1 : 0;
        // Only bare Up and Down go to the panel; with a modifier, or when onUpDown refuses (while
        // naming, or with an empty list), the editor's own key handling takes them.
        if (direction != 0 && ! key.getModifiers().isAnyModifierKeyDown() && onUpDown && onUpDown (direction))
            return true;
        return juce::TextEditor::keyPressed (key);
    }
};

//==============================================================================
BrowserPanel::BrowserPanel (ResoProcessor& p)
    : juce::Component ("Preset browser"), processor (p), boxLook (std::make_unique<PlainLAF>()),
      box (std::make_unique<SearchBox>())
{
    setTitle ("Preset browser");
    // The component spans the whole design surface so hitAt can tell presses outside the card; it
    // takes no focus itself because the box is the browser's keyboard.
    setBounds (0, 0, 1000, 560);
    setOpaque (false);
    setWantsKeyboardFocus (false);

    const juce::Colour ivory (0xFFEDE9E1), saffron (0xFFFFBE26);
    box->setLookAndFeel (boxLook.get());
    box->setTitle ("Search presets");
    box->setMultiLine (false);
    box->setInputRestrictions (browser::maxTypedLength, browser::typeableCharacters);
    box->setFont (tesmar::ui::weightedFont (0, 11.0f * 1.32f, 16.0f / 132.0f));
    box->setJustification (juce::Justification::centredLeft);
    box->setBorder ({});
    box->setIndents (0, 0);
    box->setColour (juce::TextEditor::textColourId, ivory);
    box->setColour (juce::TextEditor::highlightColourId, saffron.withAlpha (0.35f));
    box->setColour (juce::TextEditor::highlightedTextColourId, ivory);
    box->setColour (juce::CaretComponent::caretColourId, saffron);
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
             juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        box->setColour (id, juce::Colours::transparentBlack);
    box->setBounds (browser::textBoxArea);

    // Each text change starts the list from the top and filters again; while naming, rebuildRows
    // ignores the text, so only the scroll resets.
    box->onTextChange = [this] {
        scroll = 0;
        rebuildRows();
        repaint();
    };
    box->onReturnKey = [this] { endNaming (true); };
    box->onEscapeKey = [this] { escapeInBox(); };
    box->onFocusLost = [this] { repaint(); };
    // While naming, Up and Down stay with the box; otherwise they step through the list.
    box->onUpDown = [this] (int direction) { return ! naming && stepList (direction); };
    addAndMakeVisible (*box);

    // The chooser is kept in a member because launchAsync returns at once and the chooser must
    // stay alive until it answers; launching again replaces any earlier chooser.
    filePicker = [this] (std::function<void (const juce::File&)> chosen) {
        chooser = std::make_unique<juce::FileChooser> ("Import a Tesmar ORVEL preset",
            juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.orvelpreset");
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [chosen] (const juce::FileChooser& c) { chosen (c.getResult()); });
    };

    setTab (false);
}

BrowserPanel::~BrowserPanel()
{
    stopTimer();
    chooser.reset(); // an open chooser goes with the panel; its callback no longer reaches it
    box->setLookAndFeel (nullptr);
}

juce::TextEditor& BrowserPanel::getTextBox() noexcept { return *box; }

//==============================================================================
void BrowserPanel::opened()
{
    auto& library = processor.getPresetLibrary();
    library.rescan();
    const int current = processor.currentPresetPosition();
    const bool factory = current >= 0 && library.entry (current).isFactory;

    naming = false;
    setTab (current >= 0 && ! factory);
    if (factory)
        selectedFolder = std::max (0, folders.indexOf (library.entry (current).folder));
    // The search is cleared before the rows are rebuilt, so the whole folder is listed and the
    // current row can be found in it.
    box->clear();
    status.clear();
    stopTimer();
    rebuildRows();
    // The scroll puts the current row four rows below the top; a preset not in the list, row -1,
    // gives scroll 0.
    scroll = browser::scrollAround (browser::rowOf (rows, current), (int) rows.size());
    repaint();
    if (box->isShowing())
        box->grabKeyboardFocus();
}

void BrowserPanel::startNaming()
{
    naming = true;
    setTab (true);
    juce::String name;
    // The current user preset's name, or NEW PRESET, goes in without a change notification and
    // fully selected, so typing replaces it.
    box->setText (processor.currentUserPresetName (name) ? name : juce::String ("NEW PRESET"), false);
    box->selectAll();
    if (box->isShowing())
        box->grabKeyboardFocus();
    status.sayLasting (browser::namingPrompt);
    stopTimer();
    rebuildRows();
    repaint();
}

void BrowserPanel::endNaming (bool commit)
{
    if (! naming)
        return;
    const auto text = box->getText();
    naming = false;
    status.clear();
    box->clear();
    // A name of only spaces leaves naming without saving and without a message.
    if (commit && text.trim().isNotEmpty())
    {
        if (processor.saveUserPreset (text, false))
        {
            say ("SAVED " + currentName (processor));
            // After a save the USER tab is shown from the top.
            setTab (true);
            scroll = 0;
            notifyChanged();
        }
        else
            say ("COULD NOT SAVE");
    }
    rebuildRows();
    repaint();
}

void BrowserPanel::importChosenFile (const juce::File& file)
{
    if (file == juce::File())
        return;
    auto failure = PresetLibrary::ImportFailure::none;
    const int position = processor.getPresetLibrary().importFile (file, &failure);
    if (position < 0)
    {
        // a file that is no preset, or one that is but whose copy could not be written
        say (failure == PresetLibrary::ImportFailure::notSaved ? "COULD NOT SAVE" : "NOT A ORVEL PRESET");
        return;
    }
    // The imported copy is loaded at once and the USER tab is shown.
    processor.loadPreset (position);
    setTab (true);
    say ("IMPORTED " + currentName (processor));
    notifyChanged();
}

void BrowserPanel::say (const juce::String& text)
{
    status.say (text, nowMs());
    // Restarting the timer replaces any earlier one, so a newer message counts its 2600 ms from
    // now.
    startTimer ((int) std::ceil (browser::StatusLine::lifetimeMs));
    repaint();
}

// Only the message that is shown can go, and only when its own time has come.
void BrowserPanel::timerCallback()
{
    const double now = nowMs();
    if (status.expire (now))
        repaint();
    // A timed message still pending, when the timer fires early, re-arms for the time left, at
    // least 1 ms: due 120.3 ms ahead gives 121.
    if (status.dueAt() < 0.0)
        stopTimer();
    else
        startTimer (std::max (1, (int) std::ceil (status.dueAt() - now)));
}

//==============================================================================
void BrowserPanel::setTab (bool user)
{
    userTab = user;
    folders = browser::folders (user);
    // A tab change always selects folder 0; the scroll is not reset here, but rebuildRows holds it
    // to the new list.
    selectedFolder = 0;
    rebuildRows();
    repaint();
}

void BrowserPanel::rebuildRows()
{
    // While naming, the box holds a name, not a search, so the list is filtered by folder only.
    const auto search = naming ? juce::String() : box->getText().trim();
    const auto folder = folders.isEmpty() ? juce::String() : folders[juce::jlimit (0, folders.size() - 1, selectedFolder)];
    rows = browser::filterRows (processor.getPresetLibrary(), userTab, folder, search);
    scroll = browser::clampScroll (scroll, (int) rows.size());
}

void BrowserPanel::notifyChanged()
{
    if (onPresetChanged)
        onPresetChanged();
}

void BrowserPanel::press (int button)
{
    switch (button)
    {
        case browser::save: saveCurrent(); break;
        case browser::saveAs: startNaming(); break;
        case browser::setDefault: say (processor.setDefaultPreset() ? "DEFAULT SET" : "COULD NOT SET DEFAULT"); break;
        case browser::import: launchImport(); break;
        default: break;
    }
}

void BrowserPanel::saveCurrent()
{
    // Only a current user preset can be saved over; anything else, such as a factory preset, turns
    // SAVE into SAVE AS.
    juce::String name;
    if (! processor.currentUserPresetName (name))
    {
        startNaming();
        return;
    }
    say (processor.saveCurrentUserPreset() ? "SAVED " + currentName (processor) : juce::String ("COULD NOT SAVE"));
    rebuildRows();
    notifyChanged();
}

void BrowserPanel::launchImport()
{
    if (! filePicker)
        return;
    // The SafePointer makes a chooser answer that arrives after the panel is deleted do nothing.
    filePicker ([safe = juce::Component::SafePointer<BrowserPanel> (this)] (const juce::File& file) {
        if (safe != nullptr)
            safe->importChosenFile (file);
    });
}

bool BrowserPanel::stepList (int direction)
{
    // the box tells of a change of its text through the message queue: a key right behind the typing
    // steps through the rows of the text as it is now
    rebuildRows();
    const auto next = browser::step (rows, processor.currentPresetPosition(), direction, scroll);
    // An empty list refuses the key, so inside the box it falls back to the editor.
    if (next.row < 0)
        return false;
    processor.loadPreset (rows[(size_t) next.row].position);
    scroll = next.scroll;
    notifyChanged();
    repaint();
    return true;
}

void BrowserPanel::escapeInBox()
{
    // Escape in the box undoes one thing at a time: it first abandons a name, then clears a
    // search, and only with an empty box closes the browser.
    if (naming)
        endNaming (false);
    else if (box->getText().isNotEmpty())
    {
        box->clear();
        scroll = 0;
        rebuildRows();
        repaint();
    }
    else if (onDismiss)
        onDismiss();
}

//==============================================================================
browser::View BrowserPanel::view() const
{
    browser::View v;
    v.userTab = userTab;
    v.folders = folders;
    v.selectedFolder = selectedFolder;
    v.hoveredFolder = hovered.part == browser::Hit::folder ? hovered.index : -1;
    for (const auto& row : rows)
        v.rowNames.push_back (row.name);
    v.currentRow = browser::rowOf (rows, processor.currentPresetPosition());
    v.hoveredRow = hovered.part == browser::Hit::row ? hovered.index : -1;
    v.scroll = scroll;
    v.boxFocused = box->hasKeyboardFocus (true);
    v.naming = naming;
    v.boxText = box->getText();
    v.status = status.text();
    if (hovered.part == browser::Hit::factoryTab || hovered.part == browser::Hit::userTab)
        v.hoveredTab = hovered.index;
    v.hoveredButton = hovered.part == browser::Hit::button ? hovered.index : -1;
    v.pressedButton = pressedButton;
    return v;
}

tesmar::ui::LayerList BrowserPanel::layers() const { return browser::layers (view()); }

void BrowserPanel::paint (juce::Graphics& g)
{
    auto list = layers();
    if (auto* text = list.find ("arama yazi"))
        text->text.clear(); // the live box draws its own text
    tesmar::ui::paintLayers (g, list);
}

void BrowserPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = browser::hitAt (e.position, folders.size(), scroll, (int) rows.size());
    // Only tabs, folders, rows and buttons count as hover and get the hand cursor; the rest of the
    // card and the outside do not, and the repaint happens only when the hovered part changes.
    const bool active = hit.part != browser::Hit::outside && hit.part != browser::Hit::card;
    const auto shown = active ? hit : browser::Hit {};
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (shown == hovered)
        return;
    hovered = shown;
    repaint();
}

void BrowserPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = {};
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void BrowserPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = browser::hitAt (e.position, folders.size(), scroll, (int) rows.size());
    // A press outside the card closes the browser even while a name is being typed.
    if (hit.part == browser::Hit::outside)
    {
        if (onDismiss)
            onDismiss();
        return;
    }
    // While naming, a press in the card anywhere but a button is ignored and naming goes on; a
    // button first abandons the name and then acts, so SAVE AS starts a fresh naming.
    if (naming)
    {
        if (hit.part != browser::Hit::button)
            return;
        endNaming (false);
    }
    // the box is the browser's keyboard: after a click in the card the keys step through the list again
    if (box->isShowing() && ! box->hasKeyboardFocus (true))
        box->grabKeyboardFocus();

    switch (hit.part)
    {
        case browser::Hit::factoryTab:
        case browser::Hit::userTab:
            // A press on the tab already shown does nothing; a switch clears the search first, so
            // the new tab lists its whole first folder.
            if ((hit.part == browser::Hit::userTab) != userTab)
            {
                box->clear();
                setTab (hit.part == browser::Hit::userTab);
            }
            break;
        case browser::Hit::button:
            pressedButton = hit.index;
            repaint();
            press (hit.index);
            break;
        case browser::Hit::folder:
            selectedFolder = hit.index;
            box->clear();
            scroll = 0;
            rebuildRows();
            repaint();
            break;
        case browser::Hit::row:
            // hitAt only gives row indices below rows.size(), taken against the same scroll and
            // rows.
            processor.loadPreset (rows[(size_t) hit.index].position);
            notifyChanged();
            repaint();
            break;
        case browser::Hit::outside:
        case browser::Hit::card:
            break;
    }
}

void BrowserPanel::mouseUp (const juce::MouseEvent&)
{
    pressedButton = -1;
    repaint();
}

void BrowserPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each wheel event moves one row whatever its size: a positive deltaY goes up, anything else
    // goes down.
    scroll = browser::clampScroll (scroll + (wheel.deltaY > 0.0f ? -1 : 1), (int) rows.size());
    repaint();
}

bool BrowserPanel::keyPressed (const juce::KeyPress& key)
{
    // Escape that reaches the panel closes the browser at once, without the box's stages.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onDismiss)
            onDismiss();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
        return stepList (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1);
    return false;
}

} // namespace reso::ui
