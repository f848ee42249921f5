/*
 * Tests the about window and the text it shows. TesmarProductInfo builds the VERSION and FORMAT
 * rows and the menu's sub label from version, build, formats and platformDescription.
 * TesmarAboutWindow centres a card in an area and keeps it in place across resizes while it fits.
 * It also lays out a row of links and closes on Escape, on outside clicks or on the close mark.
 * The fixture opens the window in 1000 x 560 and counts onClose calls, so tests can check how
 * often closing was reported.
 */
#include "kit/Platform.h"
#include "kit/TesmarAboutWindow.h"
#include "support/FakeOpener.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;
using reso::test::mouseAt;
using reso::test::pumpUntil;

// Separator placed between the parts of each sub label and format row below.
const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

struct InfoCase
{
    const char* build;
    const char* hostFormat;
    const char* format;
    juce::String version, formatRow, subLabel;
};

class AboutText : public ::testing::TestWithParam<InfoCase>
{
};

TEST_P (AboutText, NamesTheVersionFormatAndPlatform)
{
    const auto& c = GetParam();
    TesmarProductInfo info;
    info.version = "1.0.3";
    // An empty build adds nothing; a set one shows as (build 42) in VERSION and as build 42 in the
    // sub label.
    info.build = c.build;
    // With hostFormat empty the FORMAT row still names format; with both empty it is just the
    // platform.
    info.hostFormat = c.hostFormat;
    info.format = c.format;
    info.platform = platformDescription();
    const auto rows = info.aboutRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0], std::make_pair (juce::String ("VERSION"), c.version));
    EXPECT_EQ (rows[1], std::make_pair (juce::String ("FORMAT"), c.formatRow));
    EXPECT_EQ (info.aboutSubLabel(), c.subLabel);
}

// Computed for the running build, so expectations follow whatever platform the tests run on.
const juce::String here = platformDescription();

INSTANTIATE_TEST_SUITE_P (Builds, AboutText,
    ::testing::Values (InfoCase { "", "VST3", "VST3", "1.0.3", "VST3" + dot + here, "v1.0.3" + dot + "VST3" + dot + here },
        InfoCase { "42", "VST3", "VST3", "1.0.3 (build 42)", "VST3" + dot + here,
            "v1.0.3" + dot + "build 42" + dot + "VST3" + dot + here },
        InfoCase { "", "", "VST3", "1.0.3", "VST3" + dot + here, "v1.0.3" + dot + "VST3" + dot + here }, // no wrapper
        InfoCase { "", "", "", "1.0.3", here, "v1.0.3" + dot + here }));

TEST (AboutText, NeverAnotherSystem)
{
   #if JUCE_LINUX && JUCE_64BIT && JUCE_INTEL
    // The exact string is checked only on 64-bit Intel Linux; elsewhere only the absence of
    // Windows in the FORMAT row is checked.
    EXPECT_EQ (here, "Linux x64");
   #endif
    TesmarProductInfo info;
    info.platform = here;
    EXPECT_FALSE (info.aboutRows()[1].second.contains ("Windows"));
}

//==============================================================================
class AboutWindow : public ::testing::Test
{
protected:
    TesmarProductInfo info = [] {
        TesmarProductInfo i;
        i.name = "ORVEL";
        i.makerDomain = "tesmar.audio";
        i.homePage = "https://tesmar.audio/";
        i.privacyPage = "https://tesmar.audio/privacy";
        // A filesystem path rather than a web page; the licences link hands it to the opener
        // unchanged.
        i.licences = "/usr/lib/vst3/Tesmar ORVEL.vst3/Contents/Resources/Licenses";
        return i;
    }();
    TesmarAboutWindow about { info };
    int closes = 0;

    void SetUp() override
    {
        about.onClose = [this] { ++closes; };
        about.showIn ({ 0, 0, 1000, 560 });
    }
};

TEST_F (AboutWindow, CardIsCentredInWholePixels)
{
    // A card at (280, 146) in 1000 x 560 is 440 x 268; in 1001 x 561 the halves 280.5 and 146.5
    // are rounded down to whole pixels.
    EXPECT_EQ (about.getCardPosition(), juce::Point<float> (280, 146));
    about.showIn ({ 0, 0, 1001, 561 });
    EXPECT_EQ (about.getCardPosition(), juce::Point<float> (280, 146));
    EXPECT_TRUE (about.isVisible());
}

struct AreaCase
{
    juce::Rectangle<int> openedIn, resizedTo;
    juce::Point<float> card;
};

class AboutResize : public AboutWindow, public ::testing::WithParamInterface<AreaCase>
{
};

TEST_P (AboutResize, CardStaysWhereItWasWhileItFits)
{
    // setArea keeps the earlier card position while the card still fits: 280 + 440 = 720 fits in
    // 750 and 146 + 268 = 414 in 420.
    about.showIn (GetParam().openedIn);
    about.setArea (GetParam().resizedTo);
    EXPECT_EQ (about.getCardPosition(), GetParam().card);
    EXPECT_EQ (about.getBounds(), GetParam().resizedTo);
}

// In the last case the card starts at (780, 426) in 2000 x 1120, and in 750 x 420 it is pulled
// back to 750 - 440 = 310 and 420 - 268 = 152, the furthest spot where it fits.
INSTANTIATE_TEST_SUITE_P (Sizes, AboutResize,
    ::testing::Values (AreaCase { { 0, 0, 1000, 560 }, { 0, 0, 1500, 840 }, { 280, 146 } },
        AreaCase { { 0, 0, 1000, 560 }, { 0, 0, 750, 420 }, { 280, 146 } },
        AreaCase { { 0, 0, 2000, 1120 }, { 0, 0, 750, 420 }, { 310, 152 } })); // would be out of sight

TEST_F (AboutWindow, LinksSitInARowAndOpenTheirPages)
{
    const auto links = about.linkBoxes();
    ASSERT_EQ (links.size(), 3u);
    EXPECT_EQ (links[0].label, "tesmar.audio");
    EXPECT_EQ (links[2].label, "Third-party licenses");
    // Links start at (309, 352), 22 pixels apart, each icon overlapping its text by 1.5 pixels.
    EXPECT_EQ (links[0].textBox.getPosition(), juce::Point<float> (309, 352));
    EXPECT_FLOAT_EQ (links[1].textBox.getX(), links[0].textBox.getRight() + 22.0f);
    EXPECT_FLOAT_EQ (links[0].iconBox.getX(), links[0].textBox.getRight() - 1.5f);

    reso::test::FakeOpener fake;
    about.getLinkOpener().setProgram (fake.program());
    // The click goes straight to mouseUp at the centre of the licences link's hit box.
    about.mouseUp (mouseAt (about, links[2].hitBox().getCentre()));
    EXPECT_TRUE (about.isVisible()); // a link leaves the window open
    ASSERT_TRUE (pumpUntil ([this] { return about.getLinkOpener().running() == 0; }));
    EXPECT_EQ (fake.argument(), info.licences);
}

struct AboutClick
{
    const char* what;
    juce::Point<float> at; // relative to the card
    bool closes;
};

void PrintTo (const AboutClick& c, std::ostream* os) { *os << c.what; }

class AboutClicks : public AboutWindow, public ::testing::WithParamInterface<AboutClick>
{
};

TEST_P (AboutClicks, CloseOutsideTheCardAndOnTheMark)
{
    // Positions are relative to the card's top left, so the cases hold wherever it sits; the close
    // mark is at (407, 36) near the card's right edge, and its area reaches at least up to (394,
    // 23).
    about.mouseUp (mouseAt (about, about.getCardPosition() + GetParam().at));
    EXPECT_EQ (about.isVisible(), ! GetParam().closes);
    EXPECT_EQ (closes, GetParam().closes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Places, AboutClicks,
    ::testing::Values (AboutClick { "outside the card", { -20, 50 }, true }, AboutClick { "below it", { 100, 300 }, true },
        AboutClick { "close mark", { 407, 36 }, true }, AboutClick { "inside the close area's corner", { 394, 23 }, true },
        AboutClick { "tagline", { 100, 70 }, false }, AboutClick { "information box", { 200, 120 }, false }));

TEST_F (AboutWindow, EscapeCloses)
{
    EXPECT_TRUE (about.getWantsKeyboardFocus());
    // Escape is consumed and closes, as with the main menu.
    EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (closes, 1);
    about.close();
    EXPECT_EQ (closes, 1); // closing a closed window says nothing
}

} // namespace
