#include "kit/Layers.h"
#include "panels/HintLine.h"
#include "support/HostedEditorSession.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso::test;
using reso::ui::hints::Region;
namespace hints = reso::ui::hints;
namespace chrome = reso::ui::chrome;

constexpr juce::uint32 editorBackground = 0xFF16171A, tooltipFill = 0xFF131417, cardFill = 0xFF202228;
const juce::Rectangle<int> lineArea{ 16, 549, 900, 11 };

juce::File configFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Tesmar/ORVEL");
}

// The status line as it is drawn for a region on the editor's background, at the editor's scale.
juce::Image linePicture (Region region, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (1000 * scale), juce::roundToInt (560 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (editorBackground));
    g.addTransform (juce::AffineTransform::scale (scale));
    tesmar::ui::paintLayers (g, reso::ui::hintLayers (region, 1.0f));
    return image;
}

// Pixels of a window area brighter than the threshold: 0.3 stands out from the editor's background and
// fills (text), 0.8 only ivory text.
int brightPixels (const juce::Image& shot, juce::Rectangle<int> area, float threshold = 0.3f)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += shot.getPixelAt (x, y).getBrightness() > threshold ? 1 : 0;
    return n;
}

juce::Rectangle<int> scaled (juce::Rectangle<int> design, float scale)
{
    return design.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
}

// The editor hosted as a DAW hosts it, pointed at with xdotool. With ORVEL_SHOTS_DIR set, the captures are
// written there as PNGs to look at.
class HostedHints : public ::testing::Test
{
protected:
    HostedEditorSession session;

    void keep (const juce::Image& shot, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVEL_SHOTS_DIR", {});
        if (folder.isEmpty() || ! shot.isValid())
            return;
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    float scale() const { return (float) session.window->editorBounds().getWidth() / 1000.0f; }

    // The region whose drawn line the window's status line is closest to: the fewest pixels that differ
    // clearly between the window and the line drawn at the window's scale.
    Region closestLine (const juce::Image& shot) const
    {
        const auto area = scaled (lineArea, scale());
        Region best = Region::none;
        int fewest = area.getWidth() * area.getHeight() + 1;
        for (int r = 0; r < reso::ui::hints::regionCount; ++r)
        {
            const auto picture = linePicture ((Region) r, scale());
            int differing = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto a = shot.getPixelAt (x, y), b = picture.getPixelAt (x, y);
                    differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                             + std::abs (a.getBlue() - b.getBlue())
                                         > 60
                                     ? 1
                                     : 0;
                }
            if (differing < fewest)
                fewest = differing, best = (Region) r;
        }
        return best;
    }
};

//==============================================================================
struct HoverCase
{
    const char* name;
    float x, y;
    Region expected;
};

class HintsAtWidth : public HostedHints, public ::testing::WithParamInterface<int>
{
};

TEST_P (HintsAtWidth, TheLineExplainsTheFaderTheSwitchAndTheBandHandle)
{
    ASSERT_TRUE (session.open());
    const int width = GetParam();
    ASSERT_EQ (session.resizeTo (width, (width * 1120 + 1000) / 2000).getWidth(), width);

    // the DEPTH fader, the MODE switch and the third band's handle (1 kHz, 0 dB)
    const HoverCase cases[] = { { "fader", 856, 161, hints::rail (chrome::depth) },
        { "switch", 930, 419, hints::rail (chrome::mode) }, { "band", 361, 106, Region::bandHandle } };
    for (const auto& c : cases)
    {
        session.moveTo (c.x, c.y);
        const auto shot = session.captureWhen ([&] (const juce::Image& s) { return closestLine (s) == c.expected; });
        keep (shot, "hint-" + juce::String (c.name) + "-" + juce::String (width));
        EXPECT_EQ (closestLine (shot), c.expected) << c.name;
        EXPECT_GT (brightPixels (shot, scaled (lineArea, scale())), 100) << c.name;
    }

    // off every control the line fades out
    session.moveTo (300, 300);
    const auto empty =
        session.captureWhen ([&] (const juce::Image& s) { return brightPixels (s, scaled (lineArea, scale())) == 0; });
    EXPECT_EQ (brightPixels (empty, scaled (lineArea, scale())), 0);
}

// the smallest editor, the design size and the widest the test display holds
INSTANTIATE_TEST_SUITE_P (Widths, HintsAtWidth, ::testing::Values (750, 1000, 1250));

TEST_F (HostedHints, SwitchedOffNothingIsDrawn)
{
    configFolder().createDirectory();
    ASSERT_TRUE (
        configFolder().getChildFile ("ui-settings.json").replaceWithText ("{\"showHints\": false, \"version\": 1}"));
    ASSERT_TRUE (session.open());
    const auto line = scaled (lineArea, scale());
    const auto label = scaled ({ 742, 206, 90, 14 }, scale()); // "// SHARPNESS"
    const auto before = session.capture();
    const int idle = brightPixels (before, label, 0.8f);

    session.moveTo (856, 236);
    // the label lights up under the pointer: by then a line would have shown as well
    const auto hovered =
        session.captureWhen ([&] (const juce::Image& s) { return brightPixels (s, label, 0.8f) > idle + 20; });
    keep (hovered, "hint-off");
    EXPECT_GT (brightPixels (hovered, label, 0.8f), idle + 20);
    EXPECT_EQ (brightPixels (hovered, line), 0);
}

TEST_F (HostedHints, TheMenuButtonsTooltipAppearsAfterHovering)
{
    ASSERT_TRUE (session.open());
    session.click (300, 300); // a click on the empty view: the editor's window has the focus, as a user's has
    session.moveTo (977, 20);
    const auto pointer = juce::Point<int> (juce::roundToInt (977 * scale()), juce::roundToInt (20 * scale()));
    // left of the pointer and below it, as the tooltip goes near the top right corner
    const auto below = juce::Rectangle<int> (pointer.x - 120, pointer.y + 6, 120, 40);
    const auto tooltipPixels = [&] (const juce::Image& s)
    {
        int n = 0;
        for (int y = below.getY(); y < below.getBottom(); ++y)
            for (int x = below.getX(); x < below.getRight(); ++x)
                n += s.getPixelAt (x, y).getARGB() == tooltipFill ? 1 : 0;
        return n;
    };
    const auto shot = session.captureWhen ([&] (const juce::Image& s) { return tooltipPixels (s) > 300; }, 6000);
    keep (shot, "tooltip-menu");
    EXPECT_GT (tooltipPixels (shot), 300) << "the tooltip's fill";
    EXPECT_GT (brightPixels (shot, below), 20) << "its text";
}

TEST_F (HostedHints, EscapeClosesTheQuickstartAndMarksItSeen)
{
    ASSERT_TRUE (session.open());
    session.click (949, 20); // the help button
    const auto shown = session.captureWhen (
        [&] (const juce::Image& s) { return session.shownAt (s, 500, 200).getARGB() == cardFill; });
    ASSERT_EQ (session.shownAt (shown, 500, 200).getARGB(), cardFill);

    session.key ("Escape");
    const auto closed = session.captureWhen (
        [&] (const juce::Image& s) { return session.shownAt (s, 500, 200).getARGB() != cardFill; });
    EXPECT_NE (session.shownAt (closed, 500, 200).getARGB(), cardFill);
    EXPECT_TRUE (HostedPlugin::pumpUntil (
        []
        {
            return juce::JSON::parse (configFolder().getChildFile ("ui-settings.json").loadFileAsString())
                .getProperty ("quickstartSeen", false);
        }));
}

} // namespace
