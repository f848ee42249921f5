#pragma once

#include "panels/BrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace reso
{
class ResoProcessor;
}

namespace reso::ui
{

// The preset browser: a card over the whole design surface in which the user finds, loads, saves, imports
// and sets the default preset. FACTORY and USER tabs, a search box that doubles as the name field while
// saving, a folder column, a list of ten rows a page, SAVE / SAVE AS / SET DEFAULT / IMPORT and a status
// line. A press outside the card asks the editor to close it. Up and Down step through the list even while
// the search box has the keyboard. User presets are known by their file, never by their name. Files are read
// and written only through the processor's library. Message thread only.
class BrowserPanel : public juce::Component,
                     private juce::Timer
{
public:
    // How IMPORT asks for a file: it hands over the function that takes the chosen file (an empty File when
    // the user gave up). By default the framework's asynchronous chooser, filtered to "*.orvelpreset".
    using FilePicker = std::function<void (std::function<void (const juce::File&)>)>;

    explicit BrowserPanel (ResoProcessor& processor);
    ~BrowserPanel() override;

    // Asks the editor to close the browser.
    std::function<void()> onDismiss;
    // A preset was loaded, saved or imported here (the editor refreshes the strip).
    std::function<void()> onPresetChanged;

    // The editor has shown the browser: the library is read again, the tab and folder of the current preset
    // are selected, its row is brought into view and the search box takes the keyboard.
    void opened();
    // The box becomes the name field of a new user preset; Return saves, Escape gives up.
    void startNaming();
    // Leaves naming; with commit, the box's text is saved as a new user preset (numbered when taken).
    void endNaming (bool commit);
    // Imports the file IMPORT's chooser returned; nothing for an empty File.
    void importChosenFile (const juce::File& file);
    // Shows a message on the status line for 2.6 s.
    void say (const juce::String& text);

    void setFilePicker (FilePicker picker) { filePicker = std::move (picker); }

    bool isNaming() const noexcept { return naming; }
    bool isUserTab() const noexcept { return userTab; }
    int getSelectedFolder() const noexcept { return selectedFolder; }
    int getScroll() const noexcept { return scroll; }
    const std::vector<browser::Row>& getRows() const noexcept { return rows; }
    const juce::String& getStatus() const noexcept { return status.text(); }
    juce::TextEditor& getTextBox() noexcept;
    // The picture as it is painted now, in design units ("arama yazi" still holding the box text).
    tesmar::ui::LayerList layers() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class PlainLAF;
    class SearchBox;

    void timerCallback() override;
    void setTab (bool user);
    void rebuildRows();
    void press (int button);
    void saveCurrent();
    void launchImport();
    // Up (-1) or Down (+1) through the list; false when there is nothing to step through.
    bool stepList (int direction);
    void escapeInBox();
    void notifyChanged();
    browser::View view() const;

    ResoProcessor& processor;
    std::unique_ptr<PlainLAF> boxLook;
    std::unique_ptr<SearchBox> box;
    std::unique_ptr<juce::FileChooser> chooser;
    FilePicker filePicker;

    bool naming = false, userTab = false;
    juce::StringArray folders;
    int selectedFolder = 0, scroll = 0;
    std::vector<browser::Row> rows;
    browser::Hit hovered;
    int pressedButton = -1;
    browser::StatusLine status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserPanel)
};

} // namespace reso::ui
