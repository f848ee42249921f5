/*
 * Tests the resize corner's drawing and its drag callbacks. PaintedCorner renders a corner of a
 * given side into an offscreen image under the kit's look and feel. It counts the inked pixels and
 * keeps the most opaque one. The tests check that pixel's colour, that the top-left stays empty,
 * the size below which nothing is drawn, and that a press and release fire onDragStart then
 * onDragEnd.
 */
#include "kit/TesmarLookAndFeel.h"
#include "kit/TesmarResizeCorner.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

// Paints a corner of the given side under the kit's look and feel; returns the ink's colours.
struct PaintedCorner
{
    juce::Image image;
    int inked = 0;
    juce::Colour strongest;

    explicit PaintedCorner (int side)
    {
        TesmarLookAndFeel lf;
        lf.setAccent (0xFFFFBE26);
        juce::Component target;
        juce::ComponentBoundsConstrainer constrainer;
        TesmarResizeCorner corner (&target, &constrainer);
        corner.setLookAndFeel (&lf);
        corner.setBounds (0, 0, side, side);
        corner.setVisible (true);
        // At least one pixel each way so a side of 0 still makes a valid image. The image starts
        // fully transparent, so any alpha above 0 is ink.
        image = juce::Image (juce::Image::ARGB, std::max (side, 1), std::max (side, 1), true);
        {
            juce::Graphics g (image);
            corner.paint (g);
        }
        // Detaches the local look and feel before the locals are destroyed.
        corner.setLookAndFeel (nullptr);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0)
                {
                    ++inked;
                    if (p.getAlpha() > strongest.getAlpha())
                        strongest = p;
                }
    }
};

TEST (TesmarResizeCorner, DrawsTheCornerInTheIdleColour)
{
    const PaintedCorner corner (24);
    EXPECT_GT (corner.inked, 20);
    // Alpha is forced to 255 before comparing, so only the colour of the most opaque pixel is
    // checked, not how strongly the edges are anti-aliased.
    EXPECT_EQ (corner.strongest.withAlpha ((juce::uint8) 255), juce::Colour (0xFF9DA1A9));
    EXPECT_EQ (corner.image.getPixelAt (2, 2).getAlpha(), 0); // the top-left stays free
}

TEST (TesmarResizeCorner, TooSmallDrawsNothing)
{
    // The size threshold lies between 7 and 8 px: 7 paints no pixel, 8 paints some.
    EXPECT_EQ (PaintedCorner (7).inked, 0);
    EXPECT_GT (PaintedCorner (8).inked, 0);
}

TEST (TesmarResizeCorner, CallsBackAroundADrag)
{
    juce::Component target;
    target.setBounds (0, 0, 400, 300);
    juce::ComponentBoundsConstrainer constrainer;
    TesmarResizeCorner corner (&target, &constrainer);
    target.addAndMakeVisible (corner);
    corner.setBounds (382, 282, 18, 18);
    std::vector<std::string> calls;
    corner.onDragStart = [&] { calls.push_back ("start"); };
    corner.onDragEnd = [&] { calls.push_back ("end"); };

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (5.0f, 5.0f);
    const juce::MouseEvent down (source, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
        0.0f, 0.0f, &corner, &corner, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    corner.mouseDown (down);
    corner.mouseUp (down);
    EXPECT_EQ (calls, (std::vector<std::string> { "start", "end" }));
}

} // namespace
