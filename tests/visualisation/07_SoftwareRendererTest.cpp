#include "GoldenFiles.h"
#include "SceneSamples.h"
#include "visualisation/SceneRendererSoft.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using namespace reso;
using namespace reso::test;
using scene::SceneRendererSoft;

constexpr juce::uint32 backgroundArgb = 0xFF121315, borderArgb = 0xFF0B0C0E, saffronArgb = 0xFFFFBE26;

juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

class RenderedScene : public ::testing::TestWithParam<std::tuple<SceneSetup, float>>
{
};

// Pictures of three scenes at two scales against committed PNGs. The framework's software rasteriser is
// deterministic, but anti-aliased edges may move by a level between builds: every channel within 2 levels,
// except at most 0.1 % of the pixels.
TEST_P (RenderedScene, MatchesTheCommittedPicture)
{
    const auto [setup, scale] = GetParam();
    FakeSnapshotSource source;
    std::unique_ptr<HistoryModel> model;
    const auto frame = buildScene (setup, model, source);

    SceneRendererSoft renderer;
    juce::Image image;
    ASSERT_TRUE (renderer.renderToImage (frame, scale, image));
    ASSERT_EQ (image.getWidth(), (int) std::lround (700 * scale));
    ASSERT_EQ (image.getHeight(), (int) std::lround (500 * scale));

    // exact where the picture is fixed: the outline, and the plain background below the front edge
    EXPECT_EQ (pixel (image, 0, 0), setup.delta ? saffronArgb : borderArgb);
    EXPECT_EQ (pixel (image, 0, (int) (12 * scale)), setup.delta ? saffronArgb : borderArgb);
    EXPECT_EQ (pixel (image, image.getWidth() - 1, image.getHeight() - 1), setup.delta ? saffronArgb : borderArgb);
    EXPECT_EQ (pixel (image, (int) (588 * scale), (int) (482 * scale)), backgroundArgb);

    const auto file = visualisationFixture (juce::String ("render-") + setup.name + "-" + juce::String (scale, 1) + ".png");
    if (updatingGoldenFiles())
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        GTEST_SKIP() << "golden picture written: " << file.getFullPathName();
    }

    const auto golden = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (golden.isValid()) << "missing fixture " << file.getFullPathName();
    const int differing = pixelsDiffering (image, golden, 2);
    if (differing * 1000 > image.getWidth() * image.getHeight())
    {
        const auto actual = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (file.getFileName());
        actual.deleteFile();
        juce::FileOutputStream out (actual);
        juce::PNGImageFormat().writeImageToStream (image, out);
        ADD_FAILURE() << differing << " pixels differ; this picture is in " << actual.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (
    Scenes, RenderedScene,
    ::testing::Combine (::testing::Values (SceneSetup { "silence", false, false },
                                           SceneSetup { "resonance", true, false }, SceneSetup { "delta", true, true }),
                        ::testing::Values (1.0f, 1.5f)),
    [] (const auto& test) {
        return std::string (std::get<0> (test.param).name) + (std::get<1> (test.param) == 1.0f ? "_x1" : "_x1_5");
    });

TEST (SoftwareRenderer, PaintsNothingBeforeAFrameIsSubmitted)
{
    SceneRendererSoft renderer;
    juce::Image image (juce::Image::ARGB, 700, 500, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
        renderer.paint (g);
    }
    EXPECT_EQ (pixel (image, 0, 0), 0u);
    EXPECT_EQ (pixel (image, 350, 250), 0u);

    ufuk::Frame frame;
    renderer.submit (frame);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
        renderer.paint (g);
    }
    EXPECT_EQ (pixel (image, 350, 250), backgroundArgb);
}

TEST (SoftwareRenderer, ImageAtScale2StartsAtTheViewsCorner)
{
    SceneRendererSoft renderer;
    ufuk::Frame frame;
    juce::Image image;
    ASSERT_TRUE (renderer.renderToImage (frame, 2.0f, image));
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 1000);
    EXPECT_EQ (pixel (image, 0, 0), borderArgb);
    EXPECT_EQ (pixel (image, 1, 1), borderArgb) << "the 1-unit outline is two pixels wide";
    EXPECT_EQ (pixel (image, 2, 500), backgroundArgb);
    EXPECT_GT (image.getPixelAt (2, 2).getRed(), 0x12) << "the top band starts lighter";
    EXPECT_EQ (image.getPixelAt (2, 2).getRed(), image.getPixelAt (700, 2).getRed()) << "and is level";
}

TEST (SoftwareRenderer, RefusesScalesThatGiveNoSensibleImage)
{
    SceneRendererSoft renderer;
    ufuk::Frame frame;
    juce::Image image;
    for (float scale : { 0.0f, -1.0f, 0.0001f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 1000.0f })
        EXPECT_FALSE (renderer.renderToImage (frame, scale, image)) << scale;
    EXPECT_FALSE (image.isValid());
}

// A frame of single nodes drawn at scale 4, so that one scene unit is four pixels.
juce::Image renderNodes (const std::function<void (ufuk::Frame&)>& fill)
{
    ufuk::Frame frame;
    fill (frame);
    SceneRendererSoft renderer;
    juce::Image image;
    renderer.renderToImage (frame, 4.0f, image);
    return image;
}

// Between two frames only the rectangle where their pictures differ is repainted. That rectangle must hold
// every differing pixel and no more (a pixel of margin in the view's units): checked against a plain
// pixel-by-pixel comparison of the two frames' pictures, for changes whose widest row is at the top, at the
// bottom or between them, and for no change at all.
struct RepaintCase
{
    const char* name;
    std::vector<std::array<float, 3>> before, after; // horizontal lines: x from, x to, y (scene units)
};

void PrintTo (const RepaintCase& c, std::ostream* os) { *os << c.name; }

class RepaintArea : public ::testing::TestWithParam<RepaintCase>
{
protected:
    static void addLines (ufuk::Frame& frame, const std::vector<std::array<float, 3>>& lines)
    {
        for (const auto& [from, to, y] : lines)
        {
            const ufuk::Point line[2] = { { from, y }, { to, y } };
            frame.addPath (0, line, 2, 0xFFBE26, 1.0f, 1.0f, false, 0.0f, 0.0f, false, -1);
        }
    }
};

TEST_P (RepaintArea, HoldsEveryDifferingPixelAndNoMore)
{
    const auto& c = GetParam();
    ufuk::Frame before, after;
    addLines (before, c.before);
    addLines (after, c.after);

    // what differs, pixel by pixel, in the view's units (its pictures start at the view's corner)
    SceneRendererSoft reference;
    juce::Image a, b;
    ASSERT_TRUE (reference.renderToImage (before, 1.0f, a));
    ASSERT_TRUE (reference.renderToImage (after, 1.0f, b));
    juce::Rectangle<int> expected;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pixel (a, x, y) != pixel (b, x, y))
                expected = expected.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : expected.getUnion ({ x, y, 1, 1 });
    if (! expected.isEmpty())
        expected = expected.expanded (1).getIntersection ({ 0, 0, 700, 500 });

    juce::Component view;
    view.setBounds (12, 48, 700, 500);
    SceneRendererSoft renderer;
    renderer.attach (view);
    renderer.submit (before);
    juce::Image window (juce::Image::ARGB, 1000, 560, true);
    {
        juce::Graphics g (window);
        renderer.paint (g);
    }
    renderer.submit (after);
    renderer.requestRepaint();
    EXPECT_EQ (renderer.lastRepaintArea(), expected);
    EXPECT_EQ (c.before == c.after, expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Changes, RepaintArea,
    ::testing::Values (RepaintCase{ "one_short_line", {}, { { 300.0f, 320.0f, 250.0f } } },
        RepaintCase{ "corners", { { 20.0f, 40.0f, 60.0f } }, { { 20.0f, 40.0f, 61.0f }, { 650.0f, 700.0f, 540.0f } } },
        RepaintCase{ "widest_between", {},
            { { 300.0f, 320.0f, 100.0f }, { 60.0f, 690.0f, 250.0f }, { 300.0f, 320.0f, 400.0f } } },
        RepaintCase{ "whole_width_at_the_top", {},
            { { 0.0f, 720.0f, 60.0f }, { 15.0f, 30.0f, 300.0f }, { 300.0f, 320.0f, 500.0f } } },
        RepaintCase{ "widest_at_the_bottom", {}, { { 300.0f, 320.0f, 100.0f }, { 20.0f, 700.0f, 530.0f } } },
        RepaintCase{ "nothing", { { 100.0f, 200.0f, 300.0f } }, { { 100.0f, 200.0f, 300.0f } } }),
    [] (const auto& test) { return std::string (test.param.name); });

// Frame after frame, what the view shows is what a fresh render of the frame gives: nothing of the frames
// before stays behind (the background goes into each picture again, its level stretches filled and the rest
// copied), at two pixel scales, the top band's shaded rows and the outline included.
class FrameAfterFrame : public ::testing::TestWithParam<float>
{
};

TEST_P (FrameAfterFrame, ShowsOnlyTheLatestFrame)
{
    const float scale = GetParam();
    juce::Component view;
    view.setBounds (12, 48, 700, 500);
    SceneRendererSoft renderer, reference;
    renderer.attach (view);
    juce::Image window (juce::Image::ARGB, (int) std::ceil (1000 * scale), (int) std::ceil (560 * scale), true);
    const int x0 = (int) std::floor (12.0f * scale + 0.001f), y0 = (int) std::floor (48.0f * scale + 0.001f);

    for (int step = 0; step < 4; ++step)
    {
        ufuk::Frame frame;
        // lines across the top band, the middle and the outline, somewhere else in each frame
        for (const float y : { 50.0f, 90.0f + 7.0f * (float) step, 300.0f - 11.0f * (float) step, 547.0f })
        {
            const ufuk::Point line[3] = { { 5.0f + 9.0f * (float) step, y }, { 350.0f, y + 20.0f }, { 720.0f, y } };
            frame.addPath (0, line, 3, 0xFFBE26, 1.5f, 0.7f, false, 0.0f, 0.0f, false, -1);
        }
        renderer.submit (frame);
        renderer.requestRepaint();
        {
            juce::Graphics g (window);
            g.addTransform (juce::AffineTransform::scale (scale));
            renderer.paint (g);
        }
        juce::Image fresh;
        ASSERT_TRUE (reference.renderToImage (frame, scale, fresh));
        ASSERT_EQ (
            pixelsDiffering (window.getClippedImage (fresh.getBounds() + juce::Point<int> (x0, y0)), fresh, 0), 0)
            << "frame " << step;
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, FrameAfterFrame, ::testing::Values (1.0f, 1.5f),
    [] (const auto& test) { return test.param == 1.0f ? std::string ("x1") : std::string ("x1_5"); });

TEST (SoftwareRenderer, DashesHaveFlatEnds)
{
    const auto image = renderNodes ([] (ufuk::Frame& frame) {
        const ufuk::Point line[2] = { { 20.0f, 300.0f }, { 40.0f, 300.0f } };
        frame.addPath (0, line, 2, 0xFFBE26, 1.0f, 1.0f, true, 1.5f, 2.0f, false, -1);
    });
    const int y = (300 - 48) * 4, x0 = (20 - 12) * 4;
    // on for 1.5 units (6 px), off for 2 units (8 px)
    EXPECT_EQ (pixel (image, x0 + 1, y), saffronArgb);
    EXPECT_EQ (pixel (image, x0 + 4, y), saffronArgb);
    EXPECT_EQ (pixel (image, x0 + 6, y), backgroundArgb) << "no cap beyond the dash";
    EXPECT_EQ (pixel (image, x0 + 12, y), backgroundArgb);
    EXPECT_EQ (pixel (image, x0 + 15, y), saffronArgb);
}

// A translucent line is blended once where its segments meet (a joint, or a run doubling back over itself),
// as a filled stroke outline is: never darker or lighter at its points than between them.
TEST (SoftwareRenderer, ATranslucentPolylineIsBlendedOnceAtItsJoints)
{
    const auto image = renderNodes ([] (ufuk::Frame& frame) {
        const ufuk::Point line[4] = { { 20.0f, 300.0f }, { 30.0f, 300.0f }, { 40.0f, 300.0f }, { 35.0f, 300.0f } };
        frame.addPath (0, line, 4, 0xFFBE26, 1.5f, 0.4f, false, 0.0f, 0.0f, false, -1);
    });
    const int y = (300 - 48) * 4;
    const auto between = pixel (image, (25 - 12) * 4, y);
    EXPECT_NE (between, backgroundArgb);
    EXPECT_EQ (pixel (image, (30 - 12) * 4, y), between) << "at a joint";
    EXPECT_EQ (pixel (image, (37 - 12) * 4, y), between) << "where the run turns back over itself";
}

TEST (SoftwareRenderer, ADashPatternWithoutLengthDrawsASolidLine)
{
    const auto image = renderNodes ([] (ufuk::Frame& frame) {
        const ufuk::Point line[2] = { { 20.0f, 300.0f }, { 40.0f, 300.0f } };
        frame.addPath (0, line, 2, 0xFFBE26, 1.0f, 1.0f, true, 0.0f, 0.0f, false, -1);
    });
    const int y = (300 - 48) * 4, x0 = (20 - 12) * 4;
    for (int x = x0; x < x0 + 80; x += 7)
        ASSERT_EQ (pixel (image, x, y), saffronArgb) << x;
}

TEST (SoftwareRenderer, ARectIsFilledThenOutlined)
{
    const auto image = renderNodes ([] (ufuk::Frame& frame) {
        frame.addRect (0, 100.0f, 100.0f, 20.0f, 10.0f, 0x2040FF, 1.0f, 0xFF0000);
    });
    const int x = (100 - 12) * 4, y = (100 - 48) * 4;
    EXPECT_EQ (pixel (image, x + 1, y + 20), 0xFFFF0000u) << "the outline lies over the fill";
    EXPECT_EQ (pixel (image, x + 40, y + 20), 0xFF2040FFu);
}

// What a renderer drawing outside the component leaves to the view: texts, value plates, veils and the
// delta frame; nothing else.
TEST (ScenePainter, OverlayDrawsTextsPlatesVeilsAndTheDeltaFrameOnly)
{
    ufuk::Frame frame;
    const ufuk::Point line[2] = { { 20.0f, 300.0f }, { 700.0f, 300.0f } };
    frame.addPath (0, line, 2, 0xFFFFFF, 4.0f, 1.0f, false, 0, 0, false, -1);
    frame.addRect (3, 100.0f, 100.0f, 20.0f, 20.0f, 0x121315, 1.0f, -1); // a value plate
    frame.addRect (3, 200.0f, 100.0f, 20.0f, 20.0f, 0xFFBE26, 1.0f, -1); // a cut bar
    frame.addRect (4, 300.0f, 100.0f, 20.0f, 20.0f, 0x0B0C0E, 1.0f, -1); // a veil
    auto& text = frame.node (3, frame.nextNode (3));
    text.kind = ufuk::NodeKind::text;
    text.x = 500.0f;
    text.y = 200.0f;
    text.text = "-6.0";
    text.strokeColour = 0xFFBE26;

    juce::Image image (juce::Image::ARGB, 700, 500, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
        scene::ScenePainter painter;
        painter.paintOverlay (g, frame);
    }
    EXPECT_EQ (pixel (image, 300, 252), 0u) << "paths are the renderer's";
    EXPECT_EQ (pixel (image, 98, 62), 0xFF121315u);
    EXPECT_EQ (pixel (image, 198, 62), 0u) << "other rects are the renderer's";
    EXPECT_EQ (pixel (image, 298, 62), 0xFF0B0C0Eu);
    int textPixels = 0;
    for (int y = 150; y < 170; ++y)
        for (int x = 470; x < 510; ++x)
            textPixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (textPixels, 20) << "the value text";
}

} // namespace
