/*
 * Checks that kitFont picks a face by role, scales the height and turns tracking into a kerning
 * factor, and that weightedFont maps weights to styles. Also checks that the font cache shares one
 * face per style across the process, and that each role's face actually draws visible glyphs.
 */
#include "kit/TesmarFonts.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

struct KitFontCase
{
    // Role, requested height and tracking go in; the expected family, scaled height and boldness
    // come out.
    int role;
    float height, tracking;
    const char* family;
    float expectedHeight;
    bool bold;
};

class KitFont : public ::testing::TestWithParam<KitFontCase>
{
};

TEST_P (KitFont, PicksTheFaceAndScalesTheHeight)
{
    const auto c = GetParam();
    const auto font = kitFont (c.role, c.height, c.tracking);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefacePtr()->getName(), c.family);
    EXPECT_EQ (font.getTypefacePtr()->getStyle().containsIgnoreCase ("Bold"), c.bold)
        << font.getTypefacePtr()->getStyle();
    // Roles 0, 1, -1 and 7 scale the height by 1.32 (9 gives 11.88); roles 2 and 3 scale it by
    // 1.276 (17 gives 21.692).
    EXPECT_NEAR (font.getHeight(), c.expectedHeight, 1.0e-4f);
    // Tracking is divided by the scaled height: role 1 gives 1.08 / 11.88, about 0.091.
    const float expectedKerning = c.tracking != 0.0f ? c.tracking / c.expectedHeight : 0.0f;
    EXPECT_NEAR (font.getExtraKerningFactor(), expectedKerning, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Roles, KitFont,
    ::testing::Values (KitFontCase { 0, 10.0f, 0.0f, "JetBrains Mono", 13.2f, false },
        KitFontCase { 1, 9.0f, 1.08f, "JetBrains Mono", 11.88f, true },
        KitFontCase { 2, 10.0f, 1.0f, "Space Grotesk", 12.76f, false },
        KitFontCase { 3, 17.0f, 1.36f, "Space Grotesk", 21.692f, true },
        KitFontCase { 7, 10.0f, 0.0f, "JetBrains Mono", 13.2f, false },   // unknown role: regular face
        KitFontCase { -1, 12.0f, 2.0f, "JetBrains Mono", 15.84f, false }));

TEST (KitFont, MediumAndRegularAreDifferentFaces)
{
    // Roles 0 and 2 take the Medium style; role 9 falls back to Regular.
    EXPECT_EQ (kitFont (0, 10.0f).getTypefacePtr()->getStyle(), "Medium");
    EXPECT_EQ (kitFont (9, 10.0f).getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (kitFont (2, 10.0f).getTypefacePtr()->getStyle(), "Medium");
}

// Unlike kitFont, the height stays as given and the kerning factor is taken as passed. Weight 3 is
// Bold, 4 is ExtraBold, and any other weight is Regular.
TEST (WeightedFont, KeepsTheHeightAndMapsTheWeight)
{
    const auto bold = weightedFont (3, 11.0f, 0.06f);
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_FLOAT_EQ (bold.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (bold.getExtraKerningFactor(), 0.06f);
    EXPECT_EQ (weightedFont (4, 11.0f).getTypefacePtr()->getStyle(), "ExtraBold");
    for (int weight : { 0, 1, 2, 5 })
        EXPECT_EQ (weightedFont (weight, 13.0f).getTypefacePtr()->getStyle(), "Regular") << weight;
}

TEST (TesmarFontCache, CreatesEachFaceOnceForTheProcess)
{
    auto* cache = TesmarFontCache::instance();
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (cache, TesmarFontCache::instance());
    const auto first = cache->face (Face::groteskBold);
    EXPECT_EQ (first.get(), cache->face (Face::groteskBold).get());
    // kitFont role 3 resolves to the same cached groteskBold face, not a fresh copy.
    EXPECT_EQ (first.get(), kitFont (3, 20.0f).getTypefacePtr().get());
}

TEST (TesmarFontCache, TextHasInkInEveryFace)
{
    for (int role = 0; role < 4; ++role)
    {
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (kitFont (role, 16.0f));
            g.drawSingleLineText ("ORVEL 42", 4, 30);
        }
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        EXPECT_GT (inked, 60) << "role " << role;
    }
}

} // namespace
