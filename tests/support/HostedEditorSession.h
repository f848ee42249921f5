#pragma once

#include "host/EditorWindowHost.h"
#include "support/HostedPlugin.h"
#include "support/RendererChoice.h"
#include "support/XCapture.h"

#include <gtest/gtest.h>

namespace reso::test
{

// The built bundle as a DAW runs it, driven as a user drives it: audio at real-time pace on its own thread,
// the editor in a top-level window, and the X pointer and keyboard moved by xdotool. Points are given on
// the 1000 x 560 design surface and scaled to the editor's size. Parameters are read back through the host.
class HostedEditorSession
{
public:
    HostedEditorSession()
    {
        useSoftwareView();
        const auto config = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Tesmar/ORVEL");
        config.getChildFile ("ui-settings.json").deleteFile();
        config.getChildFile ("window.size").deleteFile();
        juce::String error;
        instance = HostedPlugin::create (48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
    }

    ~HostedEditorSession()
    {
        window.reset();
        if (audio != nullptr)
            audio->stop();
        audio.reset();
        instance.reset();
        pump (50);
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Starts the audio and opens the editor; false when it did not show.
    bool open()
    {
        if (instance == nullptr)
            return false;
        // a returning user: no greeting card over the panels
        const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tesmar/ORVEL");
        data.createDirectory();
        data.getChildFile ("quickstart.seen").create();
        audio = std::make_unique<host::RealtimeAudio> (*instance, 48000.0, 512);
        audio->start();
        window = std::make_unique<host::EditorWindowHost> (*instance);
        if (! window->open (8, 8)) // near the corner: 1250 pixels wide still fit the test display
            return false;
        const bool shown = HostedPlugin::pumpUntil ([this] {
            return window->topLevelWindow()->isShowing() && window->editorBounds().getWidth() > 100;
        });
        // a loaded machine can take a while for the first picture; clicks before it may go nowhere
        const bool painted = shown && HostedPlugin::pumpUntil ([this] { return hasPainted (grab()); });
        pump (1400); // the opening reveal has run: the panels show their own colours
        return painted;
    }

    juce::AudioPluginInstance& plugin() { return *instance; }

    // The hosted parameter by display name.
    juce::AudioProcessorParameter& param (const juce::String& name)
    {
        auto* p = HostedPlugin::parameter (*instance, name);
        if (p == nullptr)
        {
            ADD_FAILURE() << "no parameter " << name;
            static juce::AudioParameterFloat none (juce::ParameterID { "none", 1 }, "none", 0.0f, 1.0f, 0.0f);
            return none;
        }
        return *p;
    }

    // The plug-in's own project state as XML, taken out of the host's VST3 wrapping.
    std::unique_ptr<juce::XmlElement> projectState()
    {
        juce::MemoryBlock chunk, component;
        instance->getStateInformation (chunk);
        if (auto host = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
            if (auto* part = host->getChildByName ("IComponent"))
                component.fromBase64Encoding (part->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    juce::Rectangle<int> resizeTo (int w, int h)
    {
        window->requestEditorSize (w, h);
        pump (400);
        return window->editorBounds();
    }

    //==============================================================================
    // Runs xdotool with these arguments and lets both message loops see the result.
    void xdotool (const juce::String& arguments, int settleMs = 120)
    {
        run (juce::StringArray::fromTokens ("xdotool " + arguments, false), settleMs);
    }

    // The window-relative pixel of a design point, as xdotool's "mousemove --window" takes it.
    juce::String pointer (float designX, float designY) const
    {
        const auto area = editorArea();
        const float scale = (float) area.getWidth() / 1000.0f;
        return "mousemove --window " + windowId() + " " + juce::String (area.getX() + juce::roundToInt (designX * scale))
             + " " + juce::String (area.getY() + juce::roundToInt (designY * scale));
    }

    void moveTo (float x, float y) { xdotool (pointer (x, y)); }
    void click (float x, float y, int button = 1) { clicked (pointer (x, y) + " click " + juce::String (button)); }
    void doubleClick (float x, float y) { clicked (pointer (x, y) + " click --repeat 2 --delay 80 1", 250); }
    void altClick (float x, float y) { clicked (pointer (x, y) + " keydown alt click 1 keyup alt"); }
    void wheel (float x, float y, bool up) { xdotool (pointer (x, y) + (up ? " click 4" : " click 5")); }

    // Presses at the first point, moves through the others in small steps and releases at the last.
    void drag (std::initializer_list<juce::Point<float>> points)
    {
        auto it = points.begin();
        xdotool (pointer (it->x, it->y) + " mousedown 1", 60);
        for (++it; it != points.end(); ++it)
            xdotool (pointer (it->x, it->y), 40);
        xdotool ("mouseup 1");
    }

    // Types into whatever has the keyboard focus (the editor's window after a click in it).
    // Keys wait until half a second has passed since the last click: the keyboard focus that a click gives
    // (to a search or name box, or to the editor's window) reaches the editor a moment later, and a busy
    // machine can make that moment long.
    void type (const juce::String& text)
    {
        waitForFocus();
        run ({ "xdotool", "type", "--delay", "30", text }, 150);
    }

    void key (const juce::String& name)
    {
        waitForFocus();
        xdotool ("key " + name, 200);
    }

    //==============================================================================
    // What the window shows. A window the editor has not painted since it was shown or resized is black (the
    // editor's own background never is): on a busy machine that can take a while, so wait for it.
    juce::Image capture() const
    {
        juce::Image shot;
        HostedPlugin::pumpUntil ([&] { return hasPainted (shot = grab()); }, 5000);
        return shot;
    }

    // What the window shows once it shows what ready() looks for, or after a few seconds: the editor repaints
    // a moment after it handles a click or a key, and a loaded machine can make that moment long.
    juce::Image captureWhen (const std::function<bool (const juce::Image&)>& ready, int timeoutMs = 3000) const
    {
        juce::Image shot;
        HostedPlugin::pumpUntil ([&] { return ready (shot = capture()); }, timeoutMs);
        return shot;
    }

    // The colour the window shows at a design point.
    juce::Colour shownAt (const juce::Image& shot, float designX, float designY) const
    {
        const float scale = (float) window->editorBounds().getWidth() / 1000.0f;
        return shot.getPixelAt (juce::roundToInt (designX * scale), juce::roundToInt (designY * scale));
    }

    // The share of pixels in a design rectangle where the window and a 1000 x 560 picture differ clearly.
    double differingShare (const juce::Image& shot, const juce::Image& picture, juce::Rectangle<int> area) const
    {
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = shownAt (shot, (float) x, (float) y), b = picture.getPixelAt (x, y);
                differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                     + std::abs (a.getBlue() - b.getBlue())
                                 > 60
                               ? 1
                               : 0;
            }
        return (double) differing / (double) (area.getWidth() * area.getHeight());
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<host::RealtimeAudio> audio;
    std::unique_ptr<host::EditorWindowHost> window;

private:
    void run (const juce::StringArray& command, int settleMs)
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command)) << "xdotool is needed (scripts/install-deps.sh)";
        process.waitForProcessToFinish (5000);
        EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ");
        pump (settleMs);
    }

    juce::Image grab() const { return captureXWindow (window->nativeWindowId(), editorArea()); }

    void clicked (const juce::String& arguments, int settleMs = 120)
    {
        xdotool (arguments, settleMs);
        lastClick = juce::Time::getMillisecondCounter();
    }

    void waitForFocus()
    {
        const auto since = juce::Time::getMillisecondCounter() - lastClick;
        if (since < 500)
            pump ((int) (500 - since));
    }

    juce::uint32 lastClick = 0;

    juce::String windowId() const { return juce::String ((juce::uint64) window->nativeWindowId()); }

    juce::Rectangle<int> editorArea() const
    {
        auto* top = window->topLevelWindow();
        return top->getLocalArea (window->editor(), window->editor()->getLocalBounds());
    }
};

} // namespace reso::test
