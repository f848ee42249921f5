// The standalone program's application: the framework's standalone window around the processor, with a quit
// that is safe however it comes.
//
// Closing the window asks first and closes any open dialog; a quit that does not ask (Ctrl-C in the terminal
// that started the program) goes straight to shutdown. The audio settings dialog refers to the device manager
// that the main window owns, so it has to be gone before the window is: otherwise the framework deletes it
// at exit, after the window, and it reads freed memory.
//
// "--help" and "--version" are answered on the standard output before any window or device is opened (the
// manual page is made from the first).

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "base/BuildInfo.h"
#include "base/ShippedFiles.h"

#include <iostream>

namespace
{

const char* const usage = R"(Usage: orvel [OPTION]
The resonance suppressor as a program of its own: audio in, processed audio out, the plug-in's editor in a
window. "Options" > "Audio/MIDI Settings" picks the device (ALSA); the program starts and runs with no
device at all.

Options:
  -h, --help       show this text and exit
  -V, --version    show the version and the folder of the licence texts, and exit

The audio settings are kept in ~/.config/Tesmar ORVEL.settings; the user presets, the default preset and the
editor's settings in ~/.config/Tesmar/ORVEL/. Files are rendered from the shell with orvel-render.
)";

class OrvelStandaloneApp final : public juce::JUCEApplication
{
public:
    OrvelStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        options.osxLibrarySubFolder = "Application Support";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = juce::StringArray::fromTokens (commandLine, true);
        const bool help = arguments.contains ("--help") || arguments.contains ("-h");
        if (help || arguments.contains ("--version") || arguments.contains ("-V"))
        {
            if (help)
                std::cout << usage;
            else
                std::cout << "orvel (Tesmar ORVEL) " << reso::build::productVersion
                          << "\nLicence texts: " << reso::shippedLicences (reso::runningProgram()).getFullPathName()
                          << std::endl;
            std::cout.flush();
            setApplicationReturnValue (0);
            quit();
            return;
        }

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(),
            false);
        window->setVisible (true);
    }

    void shutdown() override
    {
        closeDialogs();
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // dialogs get a moment to close before the program asks again
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    // Deletes the open dialogs (the audio settings) now: after shutdown there is no message on which they would
    // delete themselves. Each one's modal state ends with it; the topmost goes first.
    static void closeDialogs()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal->getNumModalComponents();)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (modal->getModalComponent (i)))
                delete dialog;
            else
                ++i;
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new OrvelStandaloneApp(); }
