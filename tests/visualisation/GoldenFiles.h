#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace reso::test
{

// Golden files of the visualisation tests live in tests/fixtures/visualisation. With ORVEL_UPDATE_GOLDEN=1
// a test writes what it produced there instead of comparing; commit the files with the reason.
inline juce::File visualisationFixture (const juce::String& name)
{
    return juce::File (ORVEL_FIXTURES_DIR).getChildFile ("visualisation").getChildFile (name);
}

inline bool updatingGoldenFiles() { return juce::SystemStats::getEnvironmentVariable ("ORVEL_UPDATE_GOLDEN", {}) == "1"; }

// Compares two frame dumps line by line: the text between numbers must match exactly, numbers may differ by
// one unit of their last printed decimal (a value on a rounding edge). Empty when they agree, else the first
// difference.
inline std::string compareDumps (const std::string& actual, const std::string& expected)
{
    const auto a = juce::StringArray::fromLines (juce::String (actual));
    const auto e = juce::StringArray::fromLines (juce::String (expected));
    auto split = [] (const juce::String& line, juce::StringArray& words, std::vector<double>& numbers,
                     std::vector<double>& units) {
        juce::String word;
        for (int i = 0; i < line.length();)
        {
            const bool startsNumber = juce::CharacterFunctions::isDigit (line[i])
                                      || (line[i] == '-' && juce::CharacterFunctions::isDigit (line[i + 1])
                                          && (i == 0 || ! juce::CharacterFunctions::isLetterOrDigit (line[i - 1])));
            if (! startsNumber)
            {
                word += line[i++];
                continue;
            }
            int end = i + 1, decimals = -1;
            while (end < line.length() && (juce::CharacterFunctions::isDigit (line[end]) || line[end] == '.'))
            {
                if (line[end] == '.')
                    decimals = 0;
                else if (decimals >= 0)
                    ++decimals;
                ++end;
            }
            words.add (word);
            word.clear();
            numbers.push_back (line.substring (i, end).getDoubleValue());
            units.push_back (decimals > 0 ? std::pow (10.0, -decimals) : 0.0);
            i = end;
        }
        words.add (word);
    };

    if (a.size() != e.size())
        return "line count " + std::to_string (a.size()) + " instead of " + std::to_string (e.size());
    for (int l = 0; l < a.size(); ++l)
    {
        juce::StringArray wa, we;
        std::vector<double> na, ne, ua, ue;
        split (a[l], wa, na, ua);
        split (e[l], we, ne, ue);
        bool same = wa == we && na.size() == ne.size();
        for (size_t i = 0; same && i < na.size(); ++i)
            same = std::abs (na[i] - ne[i]) <= ue[i] * 1.001;
        if (! same)
            return "line " + std::to_string (l + 1) + ":\n  got      " + a[l].toStdString() + "\n  expected "
                   + e[l].toStdString();
    }
    return {};
}

// Pixels whose largest channel difference (alpha included) exceeds tolerance; images of another size count
// every pixel.
inline int pixelsDiffering (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return a.getWidth() * a.getHeight();
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y).getARGB(), pb = db.getPixelColour (x, y).getARGB();
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max (worst, std::abs ((int) ((pa >> shift) & 0xFF) - (int) ((pb >> shift) & 0xFF)));
            count += worst > tolerance ? 1 : 0;
        }
    return count;
}

} // namespace reso::test
