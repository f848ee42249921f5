/*
 * Checks the furniture drawn over the well view: `furniture::build` turns an `OverlayModel` into a
 * `LayerList` of rect, text and path nodes, and `dumpLayers` prints that list as text to compare
 * against committed golden files. Single nodes found by name are then checked for their text,
 * colours, positions and opacity across edge cases, with the readout's width estimate and fitting
 * checked apart. `WellFurnitureLayer` is driven through `rebuild`, `paint` and `drawOnto`. These
 * tests check that it keeps one picture between rebuilds, redraws it only on a rebuild, and gives
 * the same pixels whether it paints itself or is drawn into the view's own image.
 */
#include "GoldenFiles.h"
#include "visualisation/DisplayGrid.h"
#include "visualisation/ScenePalette.h"
#include "visualisation/WellFurnitureLayer.h"

#include <gtest/gtest.h>

#include <iostream>

#include <functional>

namespace
{

using namespace reso;
using reso::ui::OverlayModel;
using tesmar::ui::LayerKind;
using tesmar::ui::LayerList;
using tesmar::ui::LayerNode;
namespace colours = reso::scene::colours;
namespace furniture = reso::ui::furniture;

// One line per node: group, name, kind and what it draws.
std::string dumpLayers (const LayerList& list)
{
    // Collects one formatted line per node, in the list's order, so the golden comparison also
    // catches a change of drawing order.
    std::string out;
    // Each node's line is formatted into this buffer, and `snprintf` bounds the output to its
    // size.
    char line[512];
    for (const auto& n : list.nodes)
    {
        // Rect and text nodes each get their own format; every other kind falls to the path format
        // below.
        switch (n.kind)
        {
            case LayerKind::rect:
                // Coordinates are printed to two decimals, opacity to three and colours as six hex
                // digits, so tiny float noise below those places does not change the dump.
                std::snprintf (line, sizeof (line), "%s | %s | rect %.2f %.2f %.2f %.2f fill %06X stroke %d opacity %.3f\n",
                               n.group.c_str(), n.name.c_str(), n.x, n.y, n.w, n.h, n.fill, n.stroke, n.opacity);
                break;
            case LayerKind::text:
                // The text's alignment is printed as a single character and its tracking to one
                // decimal.
                std::snprintf (line, sizeof (line), "%s | %s | text \"%s\" at %.2f %.2f size %.2f tracking %.1f %c colour %06X opacity %.3f\n",
                               n.group.c_str(), n.name.c_str(), n.text.c_str(), n.x, n.y, n.size, n.tracking, n.align,
                               n.colour, n.opacity);
                break;
            // Any kind that is neither rect nor text is printed as a path: its points as "x,y"
            // pairs to two decimals, then closed as 0 or 1.
            default:
            {
                std::string points;
                for (const auto& p : n.points)
                    points += " " + juce::String (p.x, 2).toStdString() + "," + juce::String (p.y, 2).toStdString();
                std::snprintf (line, sizeof (line), "%s | %s | path%s closed %d fill %06X colour %06X width %.2f opacity %.3f\n",
                               n.group.c_str(), n.name.c_str(), points.c_str(), n.closed ? 1 : 0, n.fill, n.colour,
                               n.strokeWidth, n.opacity);
            }
        }
        // Appends the line formatted in the matching branch.
        out += line;
    }
    return out;
}

// Returns the first node with that exact name, or nullptr. The pointer points into `list.nodes`,
// so it is only valid while the list lives, and most callers dereference it without checking.
const LayerNode* find (const LayerList& list, const std::string& name)
{
    for (const auto& n : list.nodes)
        if (n.name == name)
            return &n;
    return nullptr;
}

// Band 2 selected and lowered, the focus on 200 Hz..8 kHz with the high handle hovered, a 5.3 dB cut.
OverlayModel cutting()
{
    // The numbers line up with later checks. With `activeFocusHandle` 1 and `hover` 0.6, the upper
    // focus limit's opacity becomes 0.22 + 0.23 × 0.6 = 0.358, while the lower one stays at 0.22.
    OverlayModel m;
    m.focusLow = 200.0;
    m.focusHigh = 8000.0;
    m.peak = 5.3;
    m.bandNumber = 2;
    m.type = 0;
    m.frequency = 250.0;
    m.gain = -3.5;
    m.q = 2.0;
    m.activeFocusHandle = 1;
    m.hover = 0.6;
    return m;
}

// Pairs a golden file name with a factory, so each case builds its model fresh when it runs.
struct DumpCase
{
    const char* file;
    std::function<OverlayModel()> model;
};

// Lets gtest name a failing case by its file instead of printing the struct's bytes.
void PrintTo (const DumpCase& c, std::ostream* os) { *os << c.file; }

class FurnitureDump : public ::testing::TestWithParam<DumpCase>
{
};

TEST_P (FurnitureDump, MatchesTheCommittedDump)
{
    // Builds the furniture for this case's model and turns it into the text form the golden files
    // hold.
    const auto dump = dumpLayers (furniture::build (GetParam().model()));
    const auto golden = test::visualisationFixture (GetParam().file);
    // In update mode the dump is written out and the test skipped, so it never reports a pass from
    // comparing a file with itself.
    if (test::updatingGoldenFiles())
    {
        golden.replaceWithText (dump);
        GTEST_SKIP() << "wrote " << golden.getFullPathName();
    }
    // Stops before reading when the golden file is missing, and reports its path.
    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
    // `compareDumps` gives an empty string for equal dumps and a description of the differences
    // otherwise.
    const auto difference = test::compareDumps (dump, golden.loadFileAsString().toStdString());
    EXPECT_TRUE (difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P (Models, FurnitureDump,
                          ::testing::Values (DumpCase { "furniture-defaults.dump", [] { return OverlayModel(); } },
                                             DumpCase { "furniture-cutting.dump", cutting }));

TEST (Furniture, DefaultsShowBandFourTheWholeRangeAndNoCut)
{
    const auto list = furniture::build (OverlayModel());
    // A default model shows band 4 as a bell at 4 kHz, with 0 dB gain and Q 1.
    EXPECT_EQ (find (list, "secili bant bilgisi")->text,
               juce::String::fromUTF8 ("BAND 4 \xc2\xb7 BELL \xc2\xb7 4.00 KHZ \xc2\xb7 +0.0 DB \xc2\xb7 Q 1.00").toStdString());
    EXPECT_EQ (find (list, "focus alt deger")->text, "20 HZ");
    EXPECT_EQ (find (list, "focus ust deger")->text, "20.0 KHZ");
    EXPECT_EQ (find (list, "toplam deger")->text, "0.0");
    // Without bypass or delta, neither badge node exists at all.
    EXPECT_EQ (find (list, "bypass rozet"), nullptr);
    EXPECT_EQ (find (list, "delta rozet"), nullptr);
    // nine ticks with their labels
    int ticks = 0;
    for (const auto& n : list.nodes)
        ticks += n.name.rfind ("frekans tik ", 0) == 0 ? 1 : 0;
    EXPECT_EQ (ticks, 9);
    // The label's x is the grid's x for 1 kHz, rounded to hundredths in the same way as the nodes.
    EXPECT_EQ (find (list, "frekans 1K")->x, tesmar::ui::roundToHundredths ((float) grid::xOfFrequency (1000.0)));
}

TEST (Furniture, ACutShowsInTheReadoutAndTheHoveredHandleLightsUp)
{
    const auto list = furniture::build (cutting());
    // The readout shows the cut as a negative number: a peak of 5.3 reads "-5.3".
    EXPECT_EQ (find (list, "toplam deger")->text, "-5.3");
    EXPECT_EQ (find (list, "secili bant bilgisi")->text,
               juce::String::fromUTF8 ("BAND 2 \xc2\xb7 BELL \xc2\xb7 250 HZ \xc2\xb7 -3.5 DB \xc2\xb7 Q 2.00").toStdString());
    EXPECT_NEAR (find (list, "focus ust sinir")->opacity, 0.22 + 0.23 * 0.6, 1e-6);
    EXPECT_NEAR (find (list, "focus alt sinir")->opacity, 0.22, 1e-6);
    EXPECT_EQ (find (list, "focus ust deger")->text, "8.0 KHZ");
}

//==============================================================================
struct EdgeCase
{
    // A readable case name, a change applied to a default model, and the checks run on the list
    // built from it.
    const char* what;
    std::function<void (OverlayModel&)> setup;
    std::function<void (const LayerList&)> check;
};

void PrintTo (const EdgeCase& c, std::ostream* os) { *os << c.what; }

class FurnitureEdges : public ::testing::TestWithParam<EdgeCase>
{
};

// Each case starts from a default `OverlayModel`, so the setup only has to set what the case is
// about.
TEST_P (FurnitureEdges, Build)
{
    OverlayModel model;
    GetParam().setup (model);
    GetParam().check (furniture::build (model));
}

// Dereferences without a check, so it assumes the band line node is always built.
std::string bandLine (const LayerList& list) { return find (list, "secili bant bilgisi")->text; }

INSTANTIATE_TEST_SUITE_P (
    Cases, FurnitureEdges,
    ::testing::Values (
        EdgeCase { "a band at 999 Hz reads 999 HZ", [] (OverlayModel& m) { m.frequency = 999.0; },
                   [] (const LayerList& l) { EXPECT_NE (bandLine (l).find (" 999 HZ "), std::string::npos) << bandLine (l); } },
        EdgeCase { "at 1000 Hz the line reads 1.00 KHZ and a focus handle 1.0 KHZ",
                   [] (OverlayModel& m) { m.frequency = 1000.0; m.focusLow = 1000.0; },
                   [] (const LayerList& l) {
                       // Below the focus labels, the band line prints kilohertz with two decimals
                       // and the focus label with one, so 1000 Hz reads "1.00 KHZ" in one and "1.0
                       // KHZ" in the other.
                       EXPECT_NE (bandLine (l).find (" 1.00 KHZ "), std::string::npos) << bandLine (l);
                       EXPECT_EQ (find (l, "focus alt deger")->text, "1.0 KHZ");
                   } },
        EdgeCase { "a shelf shows its type's name", [] (OverlayModel& m) { m.type = 2; m.gain = 4.3; },
                   [] (const LayerList& l) {
                       EXPECT_NE (bandLine (l).find (juce::String::fromUTF8 (" HIGH SHELF \xc2\xb7 4.00 KHZ \xc2\xb7 +4.3 DB ")
                                                     .toStdString()),
                                  std::string::npos)
                           << bandLine (l);
                   } },
        EdgeCase { "bypass and delta both on: only the BYPASS badge and a readout of 0.0",
                   [] (OverlayModel& m) { m.bypass = m.delta = true; m.peak = 6.0; },
                   [] (const LayerList& l) {
                       // Asserts first so that the dereferences below cannot go through a null
                       // pointer.
                       ASSERT_NE (find (l, "bypass rozet"), nullptr);
                       EXPECT_EQ (find (l, "bypass rozet")->fill, colours::ivory);
                       EXPECT_EQ (find (l, "bypass rozet yazi")->text,
                                  juce::String::fromUTF8 ("BYPASS \xc2\xb7 ORVEL IS OFF").toStdString());
                       EXPECT_EQ (find (l, "delta rozet"), nullptr);
                       // Bypass wins over a peak of 6.0 and over delta, so the readout shows
                       // "0.0".
                       EXPECT_EQ (find (l, "toplam deger")->text, "0.0");
                   } },
        EdgeCase { "delta alone: the saffron DELTA badge", [] (OverlayModel& m) { m.delta = true; },
                   [] (const LayerList& l) {
                       ASSERT_NE (find (l, "delta rozet"), nullptr);
                       EXPECT_EQ (find (l, "delta rozet")->fill, colours::saffron);
                       EXPECT_EQ (find (l, "delta rozet yazi")->text,
                                  juce::String::fromUTF8 ("DELTA \xc2\xb7 REMOVED ONLY").toStdString());
                       EXPECT_EQ (find (l, "bypass rozet"), nullptr);
                   } },
        EdgeCase { "focus low at 20 Hz keeps its handle at x 12.5, on the view", [] (OverlayModel&) {},
                   [] (const LayerList& l) {
                       // At the default 20 Hz the lower limit sits at x 12 and its handle at 12.5.
                       // The upper handle sits at 711.5 and the band between them is 699 wide.
                       EXPECT_EQ (find (l, "focus alt sinir")->x, 12.0f);
                       EXPECT_EQ (find (l, "focus alt tutamak")->points[0].x, 12.5f);
                       EXPECT_EQ (find (l, "focus ust tutamak")->points[0].x, 711.5f);
                       EXPECT_EQ (find (l, "focus bandi")->w, 699.0f);
                   } },
        EdgeCase { "a dragged handle turns saffron", [] (OverlayModel& m) { m.activeFocusHandle = 0; m.drag = 1.0; m.hover = 1.0; },
                   [] (const LayerList& l) {
                       // A dragged, fully hovered lower handle turns its limit and handle saffron
                       // at opacity 0.6. The other handle stays ivory.
                       EXPECT_EQ (find (l, "focus alt sinir")->fill, colours::saffron);
                       EXPECT_NEAR (find (l, "focus alt sinir")->opacity, 0.6, 1e-6);
                       EXPECT_EQ (find (l, "focus alt tutamak")->fill, colours::saffron);
                       EXPECT_EQ (find (l, "focus ust tutamak")->fill, colours::ivory);
                   } },
        EdgeCase { "bypassed: the line and the edge in grey, the readout dim", [] (OverlayModel& m) { m.bypassFade = 1.0; },
                   [] (const LayerList& l) {
                       // A full bypass fade greys the band line and the "on kenar" rect, and dims
                       // the readout.
                       EXPECT_EQ (find (l, "secili bant bilgisi")->colour, colours::grey);
                       EXPECT_EQ (find (l, "on kenar")->fill, colours::grey);
                       EXPECT_EQ (find (l, "toplam deger")->colour, colours::dimGrey);
                   } }));

//==============================================================================
struct FitCase
{
    // The readout text with the right edge and font size expected from fitting it.
    const char* text;
    double right, size;
};

class ReadoutFitting : public ::testing::TestWithParam<FitCase>
{
};

// The width estimate of "DB" at 10 / 14 % is 13.4, so the right edge can move out to 698 - 13.4 - 6 = 678.6.
TEST_P (ReadoutFitting, KeepsTheSizeWhileItFitsThenMovesRightThenShrinks)
{
    const auto& c = GetParam();
    // `fitReadout` gives the right edge, size and top that the text is laid out with.
    const auto fit = furniture::fitReadout (c.text);
    EXPECT_NEAR (fit.right, c.right, 1e-9) << c.text;
    EXPECT_NEAR (fit.size, c.size, 1e-9) << c.text;
    // The top drops by 1.02 for each unit the size shrinks. For "-12.3" the size is 72.6 × 24 /
    // 75.84 ≈ 22.97, so the top is about 496 + 1.02 × 1.03 ≈ 497.05.
    EXPECT_NEAR (fit.top, 496.0 + 1.02 * (24.0 - c.size), 1e-9) << c.text;
}

// The text shrinks to the space between 606 and 678.6. For example, "-123.4" is 91.2 wide, so its
// size becomes 72.6 × 24 / 91.2 ≈ 19.1.
INSTANTIATE_TEST_SUITE_P (
    Cases, ReadoutFitting,
    ::testing::Values (FitCase { "0.0", 674.0, 24.0 },
                       FitCase { "-9.9", 674.0, 24.0 }, // 60.48 wide: fits right of 606
                       // 75.84 wide: 674 - 75.84 < 606, so the edge moves right to 678.6 and the text shrinks
                       // to (678.6 - 606) 24 / 75.84
                       FitCase { "-12.3", 678.6, 72.6 * 24.0 / 75.84 },
                       FitCase { "-123.4", 678.6, 72.6 * 24.0 / 91.2 })); // 91.2 wide

TEST (ReadoutFitting, WidthEstimate)
{
    // An empty string has zero width whatever the size and tracking.
    EXPECT_EQ (furniture::estimatedWidth ("", 24, 4), 0.0);
    EXPECT_NEAR (furniture::estimatedWidth ("DB", 10, 14), 13.4, 1e-12);
    EXPECT_NEAR (furniture::estimatedWidth ("-12.3", 24, 4), 75.84, 1e-12);
    // `readoutText` shows the peak negated to one decimal, and shows "0.0" when its second
    // argument is true.
    EXPECT_EQ (furniture::readoutText (0.0, false), "0.0");
    EXPECT_EQ (furniture::readoutText (12.34, false), "-12.3");
    EXPECT_EQ (furniture::readoutText (12.34, true), "0.0");
}

//==============================================================================
// The layer paints in scene units, the frame's inner shadow first, and keeps its picture: paints between
// rebuilds copy it (only the tiles that hold something), a rebuild draws it again.
TEST (WellFurnitureLayer, PaintsItsLayersOverTheViewAndIgnoresTheMouse)
{
    // The layer sits over the view but lets every click through, both for itself and for its
    // children.
    ui::WellFurnitureLayer layer;
    layer.setBounds (0, 0, 700, 500);
    bool self = true, children = true;
    layer.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    ui::OverlayModel model;
    model.bypass = true;
    // A rebuild keeps the model and counts itself; painting is what draws the picture.
    layer.rebuild (model);
    EXPECT_EQ (layer.rebuildCount(), 1);
    EXPECT_TRUE (layer.model().bypass);

    // A transparent ARGB image, so any pixel the layer leaves alone keeps alpha 0.
    juce::Image image (juce::Image::ARGB, 700, 500, true);
    {
        juce::Graphics g (image);
        layer.paint (g);
    }
    // the ivory BYPASS badge at scene (30, 500), the shadow darkening the top edge, clear in the middle
    EXPECT_EQ (image.getPixelAt (30 - 12, 500 - 48).getARGB(), 0xFFEDE9E1u);
    EXPECT_GT (image.getPixelAt (350, 1).getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt (350, 250).getAlpha(), 0);
    // The first paint draws the picture once.
    EXPECT_EQ (layer.picturesDrawn(), 1);
    // The picture is copied in tiles that cover only what was drawn, so the empty middle falls in
    // no tile.
    EXPECT_FALSE (layer.pictureTiles().containsPoint ({ 350, 250 })) << "the empty middle is not copied";
    EXPECT_TRUE (layer.pictureTiles().containsPoint ({ 30 - 12, 500 - 48 }));
    int copied = 0;
    for (const auto& tile : layer.pictureTiles())
        copied += tile.getWidth() * tile.getHeight();
    // Prints how many pixels the tiles cover, to show how much each paint copies.
    std::cout << "furniture tiles: " << copied << " of " << 700 * 500 << " pixels\n";
    EXPECT_LT (copied * 4, 700 * 500) << "a paint copies a small part of the picture";

    // painted again over a cleared picture: the same pixels, from the kept picture
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        layer.paint (g);
    }
    // After clearing the image, the second paint gives the same pixels from the kept picture
    // without drawing a new one.
    EXPECT_EQ (layer.picturesDrawn(), 1);
    EXPECT_EQ (image.getPixelAt (30 - 12, 500 - 48).getARGB(), 0xFFEDE9E1u);
    EXPECT_GT (image.getPixelAt (350, 1).getAlpha(), 60);

    // Rebuilding without bypass makes the next paint draw a second picture, and the badge pixel
    // changes with it.
    model.bypass = false;
    layer.rebuild (model);
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        layer.paint (g);
    }
    EXPECT_EQ (layer.picturesDrawn(), 2);
    EXPECT_NE (image.getPixelAt (30 - 12, 500 - 48).getARGB(), 0xFFEDE9E1u) << "the badge went with the rebuild";
}

// A scene under the furniture that is not one colour, so every blended level shows.
juce::Image patternedScene (int width, int height)
{
    // An RGB software image with no alpha. The (uint8) casts wrap x × 7, y × 3 and x ^ y, so
    // colours vary across the whole image.
    juce::Image scene (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (scene, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (
                x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 3), (juce::uint8) (x ^ y)));
    return scene;
}

// A view that draws its scene into a picture of its own takes the furniture into it: the same pixels as the
// layer painting itself over that picture, at the pixel scale and wherever the layer's corner falls.
class FurnitureInThePicture : public ::testing::TestWithParam<std::tuple<float, juce::Point<int>>>
{
};

TEST_P (FurnitureInThePicture, GivesThePixelsTheLayerPaints)
{
    const auto [scale, corner] = GetParam();
    ui::WellFurnitureLayer layer;
    layer.setBounds (0, 0, 700, 500);
    ui::OverlayModel model;
    model.delta = true;
    model.peak = 7.5;
    model.activeFocusHandle = 0;
    model.hover = 1.0;
    layer.rebuild (model);

    // The 6 extra pixels leave room for the corner offsets in the cases. For example, at scale 1.5
    // the image is 1056 × 756.
    const int width = juce::roundToInt (700.0f * scale) + 6, height = juce::roundToInt (500.0f * scale) + 6;
    const auto scene = patternedScene (width, height);

    auto painted = scene.convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (painted);
        // Scales to pixels first, then shifts by the corner in pixels, to match what `drawOnto` is
        // given.
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) corner.x, (float) corner.y));
        layer.paint (g);
    }
    auto drawn = scene.createCopy();
    // Once it is drawn by the view, the layer draws into the given image, and its own `paint`
    // draws nothing.
    layer.setDrawnByView (true);
    layer.drawOnto (drawn, scale, corner);
    // `drawOnto` reuses the picture that `paint` just drew, so the count stays at one.
    EXPECT_EQ (layer.picturesDrawn(), 1) << "one picture for both";

    int differing = 0, blended = 0;
    const juce::Image::BitmapData p (painted, juce::Image::BitmapData::readOnly),
        d (drawn, juce::Image::BitmapData::readOnly), s (scene, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto a = p.getPixelColour (x, y), b = d.getPixelColour (x, y);
            // Only red, green and blue are compared, because one image is ARGB and the other is
            // RGB.
            differing += a.getRed() != b.getRed() || a.getGreen() != b.getGreen() || a.getBlue() != b.getBlue();
            // Counts the pixels the furniture changed, to show something was drawn at all.
            blended += b != s.getPixelColour (x, y);
        }
    EXPECT_EQ (differing, 0);
    // More than one pixel in 50 must differ from the scene.
    EXPECT_GT (blended * 50, width * height) << "the furniture is there";

    // drawn by the view, the layer paints nothing of its own
    auto untouched = scene.convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (untouched);
        layer.paint (g);
    }
    // Painting now leaves the scene pixel under the badge position unchanged.
    EXPECT_EQ (untouched.getPixelAt (30 - 12, 500 - 48), scene.getPixelAt (30 - 12, 500 - 48));
}

// The last case uses a negative corner, so part of the layer falls outside the image.
INSTANTIATE_TEST_SUITE_P (ScalesAndCorners, FurnitureInThePicture,
    ::testing::Values (std::tuple (1.0f, juce::Point<int> (0, 0)), std::tuple (1.5f, juce::Point<int> (0, 0)),
        std::tuple (2.0f, juce::Point<int> (3, 2)), std::tuple (1.0f, juce::Point<int> (-4, -3))));

// A rebuild that moves only the peak draws the picture again over the readout's box alone: what the view
// takes into its picture, and what the layer paints by itself, must be what a layer built afresh for the new
// peak gives, readouts of every length and the fitted, shrunk ones among them, at two pixel scales.
class ReadoutRedraw : public ::testing::TestWithParam<std::tuple<float, std::pair<double, double>>>
{
};

TEST_P (ReadoutRedraw, GivesThePictureOfAFreshRebuild)
{
    const auto [scale, peaks] = GetParam();
    const auto [before, after] = peaks;
    // No margin is needed here, since every case draws at corner (0, 0).
    const int width = juce::roundToInt (700.0f * scale), height = juce::roundToInt (500.0f * scale);
    const auto scene = patternedScene (width, height);
    ui::OverlayModel model;
    model.peak = before;
    model.activeFocusHandle = 1;
    model.hover = 1.0;

    // the same layer in the view's picture and painting itself, both drawn before the peak moves
    ui::WellFurnitureLayer inView, alone;
    // Both layers start from the same model and bounds.
    for (auto* layer : { &inView, &alone })
    {
        layer->setBounds (0, 0, 700, 500);
        layer->rebuild (model);
    }
    // Both layers draw their picture for the old peak before it moves, so the rebuild after the
    // move only redraws the readout's box.
    inView.setDrawnByView (true);
    auto scratch = scene.createCopy();
    inView.drawOnto (scratch, scale, {});
    auto scratchArgb = scene.convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (scratchArgb);
        g.addTransform (juce::AffineTransform::scale (scale));
        alone.paint (g);
    }

    model.peak = after;
    inView.rebuild (model);
    alone.rebuild (model);
    // Built once, straight from the new peak, to give the reference pixels.
    ui::WellFurnitureLayer fresh;
    fresh.setBounds (0, 0, 700, 500);
    fresh.rebuild (model);

    auto drawn = scene.createCopy(), expected = scene.createCopy();
    inView.drawOnto (drawn, scale, {});
    fresh.drawOnto (expected, scale, {});
    // The peak-only rebuild still counts as a second picture.
    EXPECT_EQ (inView.picturesDrawn(), 2);
    // Pixels must match exactly, with a tolerance of 0.
    EXPECT_EQ (test::pixelsDiffering (drawn, expected, 0), 0) << "in the view's picture";
    EXPECT_GT (test::pixelsDiffering (drawn, scene, 0) * 50, width * height) << "the furniture is there";

    auto painted = scene.convertedToFormat (juce::Image::ARGB), paintedFresh = painted.createCopy();
    for (auto [layer, image] : { std::pair (&alone, &painted), std::pair (&fresh, &paintedFresh) })
    {
        // Painting by itself needs the layer not to be drawn by the view. `alone` never was, but
        // `fresh` drew via `drawOnto` above.
        layer->setDrawnByView (false);
        juce::Graphics g (*image);
        g.addTransform (juce::AffineTransform::scale (scale));
        layer->paint (g);
    }
    EXPECT_EQ (test::pixelsDiffering (painted, paintedFresh, 0), 0) << "painted by the layer itself";
}

// Two scales times five peak pairs gives ten cases. The pairs include growing, shrinking and very
// long readouts, such as 99999.9, which has to be fitted and shrunk.
INSTANTIATE_TEST_SUITE_P (Peaks, ReadoutRedraw,
    ::testing::Combine (::testing::Values (1.0f, 1.5f),
        ::testing::Values (std::pair (0.0, 7.5), std::pair (7.5, 12.25), std::pair (123.4, 0.2),
            std::pair (3.0, 99999.9), std::pair (99999.9, 0.0))),
    [] (const auto& test)
    {
        const auto peaks = std::get<1> (test.param);
        // Builds the case name from the first peak to one decimal, the second to two and the scale
        // to one. For example, (0.0, 7.5) at 1.0 gives "0.0_to_7.50_x1.0".
        const auto name = juce::String (peaks.first, 1) + "_to_" + juce::String (peaks.second, 2) + "_x"
                          + juce::String (std::get<0> (test.param), 1);
        // gtest names can hold no dots, so "0.0_to_7.50_x1.0" becomes "0_0_to_7_50_x1_0".
        return name.replaceCharacter ('.', '_').toStdString();
    });

} // namespace
