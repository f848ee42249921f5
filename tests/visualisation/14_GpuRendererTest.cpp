#include "SceneSamples.h"
#include "processor/ResoProcessor.h"
#include "support/GlDriver.h"
#include "support/UiEvents.h"
#include "visualisation/ScenePalette.h"
#include "visualisation/SceneRendererGL.h"
#include "visualisation/SceneRendererSoft.h"
#include "visualisation/UfukView.h"

#include <gtest/gtest.h>

#include <regex>

// The history view with its OpenGL renderer on a window of the test display (Xvfb with GLX: Mesa's
// llvmpipe gives a 4.5 core context): how it starts and what it logs, its off-screen pictures against the
// software renderer's, and what happens when the GPU is not there in time.

namespace
{

using namespace reso;
using namespace reso::test;
using scene::SceneRendererGL;

[[maybe_unused]] const bool glDriverKept = keepGlDriverLoaded();

// Collects the "[Scene] " lines, from whichever thread logs them.
class LogLines : public juce::Logger
{
public:
    LogLines() { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock guard (lock);
        all.add (message);
    }
    juce::StringArray lines() const
    {
        const juce::ScopedLock guard (lock);
        return all;
    }

private:
    juce::CriticalSection lock;
    juce::StringArray all;
};

// A view with the OpenGL renderer, attached to a stand-in for the editor that the test puts on the screen.
class GpuView : public ::testing::Test
{
protected:
    LogLines log;
    std::unique_ptr<ResoProcessor> processor = std::make_unique<ResoProcessor> (ResoProcessor::StartValues::factoryDefaults);
    juce::Component editor;
    std::unique_ptr<ui::UfukView> view;

    void SetUp() override { editor.setBounds (0, 0, 1000, 560); }

    void TearDown() override
    {
        view.reset();
        editor.removeFromDesktop();
        processor.reset();
        pump (20);
    }

    // "opengl": the test display's GPU is Mesa's llvmpipe, which the renderer gives up by default
    void open (const juce::String& developerSwitch = "opengl")
    {
        view = std::make_unique<ui::UfukView> (*processor);
        view->setRendererPreference ({});
        view->setGpuRendererFactory ([developerSwitch] { return std::make_unique<SceneRendererGL> (developerSwitch); });
        editor.addAndMakeVisible (*view);
        view->attach (editor, false);
    }

    void show()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    SceneRendererGL* gpu() const { return dynamic_cast<SceneRendererGL*> (view->getRenderer()); }

    // Opened, shown and drawing on the GPU, within the 3 s the view gives it.
    ::testing::AssertionResult readyOnScreen()
    {
        open();
        show();
        if (! pumpUntil ([this] { return gpu() != nullptr && gpu()->isReady() && gpu()->framesDrawn() > 0; }, 3000))
            return ::testing::AssertionFailure() << "not ready: " << log.lines().joinIntoString (" | ");
        return ::testing::AssertionSuccess();
    }
};

TEST_F (GpuView, StartsOnTheGpuWithinThreeSecondsOfShowing)
{
    open();
    ASSERT_NE (gpu(), nullptr);
    EXPECT_EQ (gpu()->describe(), "opengl (context pending)");
    // until the GPU is ready the view draws in software, and off screen there is no context yet
    EXPECT_TRUE (view->rendererPaintsInComponent());
    view->tick (1.0 / 30.0);
    const auto pending = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (pending.getPixelAt (300, 200).getARGB(), 0xFF121315u) << "the software background";
    pump (200);
    EXPECT_FALSE (gpu()->isContextAttached());

    show();
    const double shown = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([this] { return gpu() != nullptr && gpu()->isReady(); }, 3000));
    const double waited = juce::Time::getMillisecondCounterHiRes() - shown;
    ASSERT_TRUE (pumpUntil ([this] { return gpu()->framesDrawn() > 0 && ! view->rendererPaintsInComponent(); }));
    pump (100);
    EXPECT_FALSE (view->isOpaque()) << "the GPU's picture shows through the view";

    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "[Scene] renderer: opengl (context pending)");
    EXPECT_TRUE (std::regex_match (lines[1].toStdString(), std::regex (R"(\[Scene\] opengl [0-9]+\.[0-9]+.* / .+)")))
        << lines[1];
    EXPECT_EQ (lines[1], "[Scene] " + gpu()->describe());
    std::cout << "ready " << juce::roundToInt (waited) << " ms after showing: " << lines[1] << "\n";
}

TEST_F (GpuView, TheFailureSwitchSendsTheViewToSoftwareAtOnce)
{
    open ("glfail");
    ASSERT_NE (view->getRenderer(), nullptr);
    EXPECT_EQ (view->getRenderer()->name(), "software");
    EXPECT_EQ (log.lines().joinIntoString ("\n"), "[Scene] opengl renderer failed: forced failure (developer switch)\n"
                                                  "[Scene] renderer: software (juce::Graphics)");
}

// Without the switch, the test display's llvmpipe is taken for what it is: the renderer fails as soon as
// the context reports it, and the view goes on in software for good.
TEST_F (GpuView, ASoftwareRasteriserSendsTheViewToSoftware)
{
    open ({});
    show();
    ASSERT_TRUE (pumpUntil ([this] { return view->getRenderer() != nullptr && view->getRenderer()->name() == "software"; },
                            3000))
        << log.lines().joinIntoString ("\n");
    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "[Scene] renderer: opengl (context pending)");
    EXPECT_TRUE (lines[1].startsWith ("[Scene] opengl renderer failed: llvmpipe")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" is a software rasteriser, drawing in software")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("[Scene] falling back to the software renderer: opengl FAILED: llvmpipe")) << lines[2];
    EXPECT_EQ (lines[3], "[Scene] renderer: software (juce::Graphics)");
}

struct RendererString
{
    const char* glRenderer;
    bool software;
};

void PrintTo (const RendererString& c, std::ostream* os) { *os << c.glRenderer; }

class RendererStrings : public ::testing::TestWithParam<RendererString>
{
};

// What GL_RENDERER says on machines the plug-in meets: Mesa's CPU rasterisers (in any case of letters, also
// behind a layer such as zink) and other software renderers are told apart from GPUs, whose strings may
// name LLVM too (Mesa's AMD driver compiles its shaders with it).
TEST_P (RendererStrings, SoftwareRasterisersAreRecognised)
{
    EXPECT_EQ (scene::isSoftwareRasteriser (GetParam().glRenderer), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P (
    GlRenderer, RendererStrings,
    ::testing::Values (RendererString { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
                       RendererString { "LLVMPIPE (LLVM 11.0.1, 128 bits)", true },
                       RendererString { "softpipe", true },
                       RendererString { "Software Rasterizer", true },
                       RendererString { "Mesa X11 swrast", true },
                       RendererString { "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true },
                       RendererString { "Apple Software Renderer", true },
                       RendererString { "D3D12 (Microsoft Basic Render Driver)", true },
                       RendererString { "GDI Generic", true },
                       RendererString { "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
                       RendererString { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
                       RendererString { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
                       RendererString { "SVGA3D; build: RELEASE;  LLVM;", false },
                       RendererString { "virgl (Intel(R) Iris(R) Xe Graphics)", false },
                       RendererString { "", false }));

// Hidden for longer than the GPU's 3 s to start, the window's context closes; shown again, the view draws
// in software until the context is back, and the GPU gets its 3 s again instead of being given up.
TEST_F (GpuView, AWindowHiddenAndShownAgainGoesBackToTheGpu)
{
    ASSERT_TRUE (readyOnScreen());
    editor.setVisible (false);
    ASSERT_TRUE (pumpUntil ([this] { return ! gpu()->isReady(); }));
    EXPECT_TRUE (view->rendererPaintsInComponent());
    pump (3500);

    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return gpu() == nullptr || gpu()->isReady(); }, 3000));
    ASSERT_NE (gpu(), nullptr) << log.lines().joinIntoString ("\n");
    pump (300);
    EXPECT_EQ (view->getRenderer()->name(), "opengl");
    for (const auto& line : log.lines())
        EXPECT_FALSE (line.contains ("falling back")) << line;
}

// A picture the render thread does not deliver in time is drawn in software; the task still runs later,
// harmlessly, and the next picture comes from the GPU again.
TEST_F (GpuView, APictureTheGpuDoesNotDeliverInTimeIsDrawnInSoftware)
{
    ASSERT_TRUE (readyOnScreen());
    FakeSnapshotSource source;
    std::unique_ptr<HistoryModel> model;
    const auto frame = buildScene ({ "resonance", true, false }, model, source);

    gpu()->setImageWaitLimit (0);
    juce::Image late, software;
    ASSERT_TRUE (gpu()->renderToImage (frame, 1.0f, late));
    EXPECT_FALSE (gpu()->lastImageFromGpu());
    ASSERT_TRUE (scene::SceneRendererSoft().renderToImage (frame, 1.0f, software));
    EXPECT_EQ (pixelsDiffering (late, software, 0), 0);
    EXPECT_TRUE (log.lines().contains ("[Scene] opengl image not drawn within 0 ms; drawn in software"));

    gpu()->setImageWaitLimit (SceneRendererGL::defaultImageWaitMs);
    juce::Image next;
    ASSERT_TRUE (gpu()->renderToImage (frame, 1.0f, next));
    EXPECT_TRUE (gpu()->lastImageFromGpu());
}

//==============================================================================
// The same frame without what the GPU leaves to the view: texts, value plates, layers 4 and 5.
ufuk::Frame withoutOverlay (const ufuk::Frame& frame)
{
    ufuk::Frame kept;
    for (int layer = 0; layer < 4; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
        {
            const auto& n = frame.node (layer, i);
            if (n.kind == ufuk::NodeKind::text || (n.kind == ufuk::NodeKind::rect && n.fillColour == scene::colours::plate))
                continue;
            kept.node (layer, kept.nextNode (layer)) = n;
        }
    return kept;
}

struct PictureCase
{
    const char* scene; // a made-up scene, or "recorded"
    float scale;
};

void PrintTo (const PictureCase& c, std::ostream* os) { *os << c.scene << " x" << c.scale; }

class GpuPicture : public GpuView, public ::testing::WithParamInterface<PictureCase>
{
protected:
    ufuk::Frame frame()
    {
        const juce::String name (GetParam().scene);
        if (name == "recorded")
        {
            Replay r;
            EXPECT_TRUE (r.recording.load (recordedSnapshotsFile()));
            replay (r);
            return r.frame;
        }
        FakeSnapshotSource source;
        std::unique_ptr<HistoryModel> model;
        return buildScene ({ GetParam().scene, name != "silence", name == "delta" }, model, source);
    }
};

// The GPU's picture of a scene against the software renderer's, texts, plates, veils and the delta frame
// left out of both: within 8 levels per channel on at least 99 % of all pixels, and on at least 80 % of the
// pixels where the software picture shows more than the background (the ridges, needles and curve, which
// are a few per cent of the picture: the first figure alone would pass a GPU that drew nothing on them).
// Edges are anti-aliased by different means (the framework's edge tables, the shader's coverage) and
// joints differ (round in software, mitered on the GPU), so on jagged ridges at scale 1 about a tenth of
// the drawn pixels differ by more.
TEST_P (GpuPicture, AgreesWithTheSoftwareRenderer)
{
    const auto scene = frame();
    ASSERT_TRUE (readyOnScreen());
    juce::Image gpuPicture, softPicture, background;
    ASSERT_TRUE (gpu()->renderToImage (scene, GetParam().scale, gpuPicture));
    ASSERT_TRUE (gpu()->lastImageFromGpu());
    scene::SceneRendererSoft software;
    ASSERT_TRUE (software.renderToImage (withoutOverlay (scene), GetParam().scale, softPicture));
    ASSERT_TRUE (software.renderToImage (ufuk::Frame(), GetParam().scale, background));
    ASSERT_EQ (gpuPicture.getBounds(), softPicture.getBounds());

    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
               && std::abs (a.getBlue() - b.getBlue()) <= 8 && std::abs (a.getAlpha() - b.getAlpha()) <= 8;
    };
    int agreeing = 0, drawn = 0, drawnAgreeing = 0;
    for (int y = 0; y < softPicture.getHeight(); ++y)
        for (int x = 0; x < softPicture.getWidth(); ++x)
        {
            const auto s = softPicture.getPixelAt (x, y);
            const bool same = near (gpuPicture.getPixelAt (x, y), s);
            agreeing += same ? 1 : 0;
            if (! near (s, background.getPixelAt (x, y)))
            {
                ++drawn;
                drawnAgreeing += same ? 1 : 0;
            }
        }
    const int total = softPicture.getWidth() * softPicture.getHeight();
    std::cout << GetParam().scene << " x" << GetParam().scale << ": " << agreeing << " of " << total
              << " pixels agree, " << drawnAgreeing << " of the " << drawn << " drawn ones\n";
    EXPECT_GT (drawn, total / 200) << "the scene draws something";
    EXPECT_GE (agreeing * 100.0, total * 99.0);
    EXPECT_GE (drawnAgreeing * 100.0, drawn * 80.0);

    if (HasFailure())
        for (auto [picture, suffix] : { std::pair (gpuPicture, "gpu"), std::pair (softPicture, "software") })
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile (juce::String ("picture-") + GetParam().scene + "-" + suffix + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (picture, out);
            ADD_FAILURE() << "written to " << file.getFullPathName();
        }
}

INSTANTIATE_TEST_SUITE_P (Scenes, GpuPicture,
                          ::testing::Values (PictureCase { "silence", 1.0f }, PictureCase { "resonance", 1.0f },
                                             PictureCase { "resonance", 1.5f }, PictureCase { "delta", 1.0f },
                                             PictureCase { "recorded", 1.0f }, PictureCase { "recorded", 1.5f }),
                          [] (const auto& test) {
                              return std::string (test.param.scene) + (test.param.scale == 1.0f ? "_x1" : "_x1_5");
                          });

} // namespace
