/*
 * Holds the rail's layout and the pure functions that turn parameter values into its picture. A
 * fixed table gives each of the twelve controls its label, parameter id, hit area and, for faders,
 * track, double-click area and entry box; lookup helpers map design points to controls and switch
 * segments. makeRailModel gathers values, texts and eased levels into a RailModel, and railLayers
 * draws that model with the fader, switch and lamp primitives. depthForCutDb inverts the depth
 * table, and railtext formats each shown value.
 */
#include "panels/RailModel.h"

#include "base/DepthTable.h"
#include "panels/Primitives.h"

#include <cmath>
#include <cstdio>

namespace reso::ui
{

using tesmar::ui::LayerList;
using tesmar::ui::mixRgb;

namespace rail
{

namespace
{
using R = juce::Rectangle<float>;

// Rows follow the chrome::Ctl order, so an index into this table is a control id; switches and
// lamps give only a label, id and hit area, leaving their track fields 0 and their rectangles
// empty.
const Item items[chrome::ctlCount] = {
    { "DEPTH", "depth", R (736, 144, 240, 34), 742, 228, R (736, 58, 240, 128), R (812, 82, 128, 52) },
    { "SHARPNESS", "sharpness", R (736, 224, 240, 26), 742, 228, R (736, 198, 240, 48), R (878, 200, 92, 24) },
    { "SELECTIVITY", "selectivity", R (736, 274, 240, 26), 742, 228, R (736, 248, 240, 48), R (878, 250, 92, 24) },
    { "ATTACK", "attack", R (736, 328, 118, 22), 742, 106, R (736, 310, 118, 38), R (776, 311, 72, 20) },
    { "RELEASE", "release", R (858, 328, 118, 22), 864, 106, R (858, 310, 118, 38), R (898, 311, 72, 20) },
    { "MIX", "mix", R (736, 368, 118, 22), 742, 106, R (736, 350, 118, 38), R (776, 351, 72, 20) },
    { "TRIM", "trim", R (858, 368, 118, 22), 864, 106, R (858, 350, 118, 38), R (898, 351, 72, 20) },
    { "MODE", "mode", R (806, 408, 164, 22) },
    { "STEREO", "stereo", R (806, 438, 164, 22) },
    { "QUALITY", "quality", R (806, 468, 164, 22) },
    { "DELTA", "delta", R (742, 500, 110, 40) },
    { "BYPASS", "bypass", R (860, 500, 110, 40) },
};

const char* const modeLabels[] = { "SOFT", "HARD" };
const char* const stereoLabels[] = { "LINK", "L/R", "M/S" };
const char* const qualityLabels[] = { "LOW LAT", "NORMAL", "HIGH" };
// LINK comes first on screen but is choice 1, so segments 0, 1, 2 stand for choices 1, 0, 2.
constexpr int stereoChoices[] = { 1, 0, 2 }; // LINK is choice 1, L/R choice 0
} // namespace

const Item& item (int ctl) { return items[juce::jlimit (0, chrome::ctlCount - 1, ctl)]; }

// Only mode has two segments; stereo and quality have three, and faders and lamps none.
int segmentCount (int ctl) { return ctl == chrome::mode ? 2 : (chrome::isSwitch (ctl) ? 3 : 0); }

const char* segmentLabel (int ctl, int segment)
{
    // For a control without segments the clamp holds s at 0, so the label arrays are never read
    // out of range.
    const int s = juce::jlimit (0, std::max (segmentCount (ctl) - 1, 0), segment);
    switch (ctl)
    {
        case chrome::mode: return modeLabels[s];
        case chrome::stereo: return stereoLabels[s];
        case chrome::quality: return qualityLabels[s];
        default: return "";
    }
}

int choiceOfSegment (int ctl, int segment)
{
    const int s = juce::jlimit (0, std::max (segmentCount (ctl) - 1, 0), segment);
    return ctl == chrome::stereo ? stereoChoices[s] : s;
}

int segmentOfChoice (int ctl, int choice)
{
    const int c = juce::jlimit (0, std::max (segmentCount (ctl) - 1, 0), choice);
    // Example: choice 1 (LINK) maps to stereoChoices[1], segment 0, and mapping segment 0 back
    // gives choice 1 again.
    return ctl == chrome::stereo ? stereoChoices[c] : c; // the stereo order is its own inverse
}

int itemAt (juce::Point<float> design)
{
    for (int c = 0; c < chrome::ctlCount; ++c)
        if (items[c].hit.contains (design))
            return c;
    return -1;
}

int segmentAt (int ctl, float designX)
{
    const int n = segmentCount (ctl);
    if (n == 0)
        return -1;
    const auto& hit = item (ctl).hit;
    // The segment is the offset into the hit area divided by the segment width: on the stereo
    // switch x 890 gives floor (84 / 54.67) = 1, and points outside the area clamp to the end
    // segments.
    const int s = (int) std::floor ((designX - hit.getX()) / (hit.getWidth() / (float) n));
    return juce::jlimit (0, n - 1, s);
}

int faderForDoubleClick (juce::Point<float> design)
{
    // Only the first faderCount rows are searched, as those are the faders in Ctl order.
    for (int c = 0; c < chrome::faderCount; ++c)
        if (items[c].doubleClick.contains (design))
            return c;
    return -1;
}

} // namespace rail

//==============================================================================
double depthForCutDb (double cutDb, double mode)
{
    // Non-finite and non-positive cuts map to depth 0 and a cut at or past the mode's largest maps
    // to 1, so bisection only runs for a cut strictly between.
    if (! std::isfinite (cutDb) || cutDb <= 0.0)
        return 0.0;
    if (cutDb >= maximumDepthDb (mode))
        return 1.0;
    double lo = 0.0, hi = 1.0;
    // Each halving keeps lo where the table is below the cut and hi where it is not, so with
    // depthDb rising in depth the crossing is pinned to within 2^-48 and its midpoint returned.
    for (int i = 0; i < 48; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (depthDb (mid, mode) < cutDb ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

namespace railtext
{

namespace
{
double finite (double v) { return std::isfinite (v) ? v : 0.0; }

// Formats one number into a 64-byte buffer; snprintf follows the C locale, so a decimal comma set
// by the host is turned back into a dot.
std::string format (const char* pattern, double value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof buffer, pattern, value);
    std::string s (buffer);
    for (auto& c : s)
        if (c == ',')
            c = '.'; // whatever locale the host set
    return s;
}
} // namespace

std::string depth (double cutDb)
{
    cutDb = finite (cutDb);
    // Example: a cut of 4.63 dB reads "-4.6"; below 0.05, negative or non-finite, it reads "0.0"
    // rather than a signed zero.
    return cutDb >= 0.05 ? "-" + format ("%.1f", cutDb) : "0.0";
}

std::string tenths (float value) { return format ("%.1f", finite (value) * 10.0); }

std::string time (float ms)
{
    const double v = finite (ms);
    // Example: 9.97 is within 0.05 of 10 and reads "10 MS"; 9.5 reads "9.5 MS"; from 10 up, 12.34
    // reads "12 MS".
    const bool whole = v >= 10.0 || std::abs (v - std::round (v)) <= 0.05;
    return format (whole ? "%.0f MS" : "%.1f MS", v);
}

std::string mix (float value) { return std::to_string ((int) std::lround (finite (value) * 100.0)) + " %"; }

std::string trim (float db)
{
    const double v = finite (db);
    // Values within 0.05 of zero read unsigned so the text never shows "-0.0 DB"; all others carry
    // a sign.
    return std::abs (v) < 0.05 ? "0.0 DB" : format ("%+.1f DB", v);
}

} // namespace railtext

//==============================================================================
RailModel makeRailModel (const RailValues& v, const std::array<HoverPress, chrome::ctlCount>& levels,
    const std::array<int, chrome::switchCount>& animatedSegments)
{
    RailModel m;
    m.depthDb = depthDb (v.depth, v.mode);
    m.depthText = railtext::depth (m.depthDb);
    m.faderValues = v.normalised;
    m.faderTexts[chrome::sharpness] = railtext::tenths (v.sharpness);
    m.faderTexts[chrome::selectivity] = railtext::tenths (v.selectivity);
    m.faderTexts[chrome::attack] = railtext::time (v.attackMs);
    m.faderTexts[chrome::release] = railtext::time (v.releaseMs);
    m.faderTexts[chrome::mix] = railtext::mix (v.mix);
    m.faderTexts[chrome::trim] = railtext::trim (v.trimDb);
    // Mode above 0.5 selects HARD; stereo and quality go through segmentOfChoice, so a stereo
    // choice of 1 selects the LINK segment.
    m.switchSelections = { v.mode > 0.5f ? 1 : 0, rail::segmentOfChoice (chrome::stereo, v.stereo),
        rail::segmentOfChoice (chrome::quality, v.quality) };
    m.deltaOn = v.delta;
    m.bypassOn = v.bypass;
    for (int c = 0; c < chrome::ctlCount; ++c)
    {
        m.hover[(size_t) c] = levels[(size_t) c].hover.value;
        m.press[(size_t) c] = levels[(size_t) c].press.value;
    }
    m.animatedSegments = animatedSegments;
    return m;
}

namespace
{
// A fader of the rail for control c, drawn from the model's value and the control's eased levels.
FaderLook railFader (const RailModel& m, int c, float x, float y, float width, int accent)
{
    FaderLook f;
    f.name = rail::item (c).label;
    f.x = x;
    f.y = y;
    f.width = width;
    f.value = m.faderValues[(size_t) c];
    f.enabled = ! m.bypassOn;
    f.hover = m.hover[(size_t) c];
    f.press = m.press[(size_t) c];
    f.accent = accent;
    return f;
}
} // namespace

LayerList railLayers (const RailModel& m)
{
    using namespace colours;
    LayerList list;
    list.group = "ray";

    // While bypassed, value texts turn grey and the faders, switches and DELTA lamp draw disabled.
    const int v = m.bypassOn ? grey : ivory; // the value colour
    const bool enabled = ! m.bypassOn;
    const auto h = [&] (int c) { return m.hover[(size_t) c]; };
    const auto p = [&] (int c) { return m.press[(size_t) c]; };

    auto& body = list.addRect ("ray", 724, 48, 264, 500, -1, slate);
    body.gradient = true;
    body.gradientTop = 0x222328;
    body.gradientBottom = 0x1C1D21;
    list.addRect ("ray ust isik", 725, 49, 262, 1, 0xFFFFFF, -1, 1.0f, 0.05f);

    // DEPTH
    list.addLabel ("DEPTH etiket", 742, 64, "DEPTH", mixRgb (v, saffron, p (chrome::depth)), 11.0f, 'L');
    list.addText ("DEPTH ortalama", 742, 116, "AVG", 13.0f, grey, 14.0f, 'L');
    list.addText ("DEPTH deger", 940, 86, m.depthText, 44.0f, v, 2.0f, 'R');
    list.addText ("DEPTH birim", 970, 116, "DB", 13.0f, grey, 14.0f, 'R');
    auto depthFader = railFader (m, chrome::depth, 742, 160, 228, saffron);
    depthFader.large = true;
    depthFader.ticks = 21;
    addFader (list, depthFader);
    list.addRect ("ray ayrac 1", 742, 192, 228, 1, slate);

    // SHARPNESS, SELECTIVITY
    for (int k = 0; k < 2; ++k)
    {
        const int c = chrome::sharpness + k;
        const std::string name = rail::item (c).label;
        const float y = 206.0f + 50.0f * (float) k;
        // Labels brighten toward ivory with hover, less so as press grows, then move toward
        // saffron with press: hover 1 and press 0 give ivory, press 1 gives saffron.
        const int labelColour = mixRgb (mixRgb (grey, ivory, (1.0f - p (c)) * h (c)), saffron, p (c));
        list.addLabel (name + " etiket", 742, y, name, labelColour, 10.0f, 'L');
        list.addText (name + " deger", 970, y - 3, m.faderTexts[(size_t) c], 15.0f, v, 4.0f, 'R');
        auto f = railFader (m, c, 742, y + 30, 228, saffron);
        f.thumbHeight = 16;
        addFader (list, f);
    }
    list.addRect ("ray ayrac 2", 742, 304, 228, 1, slate);

    // ATTACK, RELEASE, MIX, TRIM
    for (int k = 0; k < 4; ++k)
    {
        const int c = chrome::attack + k;
        const std::string name = rail::item (c).label;
        // Two columns 122 apart and two rows 40 apart: ATTACK at 742, 316, RELEASE at 864, 316,
        // MIX at 742, 356 and TRIM at 864, 356, matching the items' track x values.
        const float x = 742.0f + 122.0f * (float) (k % 2), y = 316.0f + 40.0f * (float) (k / 2);
        const bool soft = c == chrome::mix || c == chrome::trim;
        const int accent = soft ? m.softAccent : saffron;
        list.addText (name + " etiket", x, y, name, 9.0f,
            mixRgb (mixRgb (grey, ivory, (1.0f - p (c)) * h (c)), accent, p (c)), 14.0f, 'L');
        list.addText (name + " deger", x + 106, y, m.faderTexts[(size_t) c], 9.0f,
            m.bypassOn ? grey : (soft ? accent : ivory), 4.0f, 'R');
        auto f = railFader (m, c, x, y + 22, 106, accent);
        f.thumbHeight = 12;
        addFader (list, f);
    }
    list.addRect ("ray ayrac 3", 742, 396, 228, 1, slate);

    // MODE, STEREO, QUALITY
    for (int r = 0; r < chrome::switchCount; ++r)
    {
        const int c = chrome::mode + r;
        const std::string name = rail::item (c).label;
        const float y = 408.0f + 30.0f * (float) r;
        list.addText (name + " etiket", 742, y + 7, name, 8.0f, grey, 14.0f, 'L');
        SwitchLook s;
        s.name = name;
        s.x = 806;
        s.y = y;
        s.width = 164;
        s.height = 22;
        for (int i = 0; i < rail::segmentCount (c); ++i)
            s.labels.emplace_back (rail::segmentLabel (c, i));
        s.selected = m.switchSelections[(size_t) r];
        s.enabled = enabled;
        s.animatedSegment = m.animatedSegments[(size_t) r];
        s.hover = h (c);
        s.press = p (c);
        addSwitch (list, s);
    }

    LampLook deltaLamp;
    deltaLamp.name = deltaLamp.label = "DELTA";
    deltaLamp.x = 742;
    deltaLamp.y = 500;
    deltaLamp.width = 110;
    deltaLamp.height = 40;
    // DELTA shows disabled under bypass whatever its own value.
    deltaLamp.state = m.bypassOn ? LampState::disabled : (m.deltaOn ? LampState::on : LampState::off);
    deltaLamp.style = saffron;
    deltaLamp.hover = h (chrome::delta);
    deltaLamp.press = p (chrome::delta);
    addLamp (list, deltaLamp);

    LampLook bypassLamp = deltaLamp;
    bypassLamp.name = bypassLamp.label = "BYPASS";
    bypassLamp.x = 860;
    bypassLamp.state = m.bypassOn ? LampState::on : LampState::off;
    bypassLamp.style = ivory;
    bypassLamp.hover = h (chrome::bypass);
    bypassLamp.press = p (chrome::bypass);
    addLamp (list, bypassLamp);
    return list;
}

} // namespace reso::ui
