#pragma once

#include "kit/TesmarAboutWindow.h"
#include "kit/TesmarIntro.h"
#include "kit/TesmarMainMenu.h"
#include "kit/TesmarMenuButton.h"
#include "kit/TesmarNotice.h"
#include "kit/TesmarQuickstart.h"
#include "kit/TesmarUiSettings.h"
#include "panels/HelpButton.h"

namespace reso
{

class ResoEditor;
class ResoProcessor;

// The editor's overlays and the two buttons that open them: the main menu under the menu button, the
// about window, the quickstart card (shown once by itself after the opening reveal, and by the help
// button), the notice for links that did not open, and the intro that reveals the history view and rail
// and dims them while the plug-in is bypassed. The buttons sit on the design surface; the overlays are
// the editor's own children in window pixels. The menu's switches and the card being seen are stored in
// the user's settings. Message thread only.
class EditorOverlays
{
public:
    static constexpr int minUiPercent = 75, maxUiPercent = 200;
    // The mask colour and the masked panels of the reveal (design surface).
    static constexpr std::uint32_t revealMaskColour = 0x16171A;

    EditorOverlays (ResoEditor& editor, ResoProcessor& processor, tesmar::ui::TesmarUiSettings& settings);
    ~EditorOverlays();

    // The overlays' part of the editor's tick: the intro, the menu's switches as the process has them, the
    // automatic quickstart (decided once), the UI-size percentage in the menu.
    void tick();
    // The editor changed size: an open menu closes, the about window and the notice follow, the quickstart
    // card is centred again.
    void editorResized();
    // The reveal over the design surface's panels (the content's paint-over).
    void paintReveal (juce::Graphics& g);

    // Closes the menu and shows the card centred on the editor, without taking focus.
    void showQuickstart();
    // Counts the presets, works out the UI-size percentage and rebuilds the menu's rows.
    void refreshMenuInfo();
    // The menu button's click: closes an open menu, else hides the editor's panels' overlays and opens it.
    void toggleMainMenu();
    // Sets the editor to the percentage of the design width, within its legal sizes for the display.
    void chooseUiSize (int percent);

    bool isBypassed() const;

    tesmar::ui::TesmarMenuButton& getMenuButton() noexcept { return menuButton; }
    ui::HelpButton& getHelpButton() noexcept { return helpButton; }
    tesmar::ui::TesmarMainMenu& getMainMenu() noexcept { return mainMenu; }
    tesmar::ui::TesmarAboutWindow& getAboutWindow() noexcept { return aboutWindow; }
    tesmar::ui::TesmarQuickstart& getQuickstart() noexcept { return quickstart; }
    tesmar::ui::TesmarNotice& getNotice() noexcept { return notice; }
    tesmar::ui::TesmarIntro& getIntro() noexcept { return intro; }
    const tesmar::ui::QuickstartGate& getQuickstartGate() const noexcept { return quickstartGate; }

private:
    void showLinkFailure (const juce::String& target, const juce::String& reason);

    ResoEditor& editor;
    ResoProcessor& processor;
    tesmar::ui::TesmarUiSettings& settings;
    std::atomic<float>* bypass = nullptr;

    tesmar::ui::TesmarMenuButton menuButton;
    ui::HelpButton helpButton;
    tesmar::ui::TesmarMainMenu mainMenu;
    tesmar::ui::TesmarAboutWindow aboutWindow;
    tesmar::ui::TesmarQuickstart quickstart;
    tesmar::ui::TesmarNotice notice;
    tesmar::ui::TesmarIntro intro;
    tesmar::ui::TesmarIntroScene introScene;
    tesmar::ui::QuickstartGate quickstartGate;
    int lastUiPercent = -1;
};

} // namespace reso
