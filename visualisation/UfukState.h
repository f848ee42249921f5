#pragma once

#include "AnalysisReader.h"

#include <array>
#include <vector>

namespace reso
{

// The parameter values the history view draws with, read once per tick.
struct UfukHeader
{
    double depth = 0.0;     // largest cut the "depth" and "mode" settings imply, dB
    double attack = 0.0;    // ms
    double release = 0.0;   // ms
    double focusLow = 0.0;  // Hz
    double focusHigh = 0.0; // Hz
    bool delta = false;
    bool bypass = false;
};

// What the history view keeps between frames: the header, the sensitivity curve, the eased spectra, eight
// seconds of history as 25 rows (one per 0.32 s), the needles with their eased visibility and the delta and
// bypass fades. It is advanced in fixed steps of 1/60 s, so easing and history cadence do not depend on
// how often the view's timer fires. The constructor allocates the history; nothing else does.
// Message thread only.
class UfukState
{
public:
    static constexpr int historyRows = 25;
    static constexpr double rowSeconds = 0.32;
    static constexpr double stepMs = 1000.0 / 60.0;

    struct HistoryRow
    {
        Spectrum outputLevel {};
        Spectrum reduction {};
    };

    explicit UfukState (const UfukHeader& initialHeader = {});

    // Replaces the header; the fades follow it step by step.
    void setHeader (const UfukHeader& newHeader) noexcept { header = newHeader; }
    // Moves the clock on.
    void advance (double milliseconds) noexcept { time += milliseconds / 1000.0; }
    // Takes the first count needles (at most 8) and eases every needle's visibility by one step.
    void updateNeedles (const NeedleList& list, int count) noexcept;
    // Eases the smoothed spectra towards the new ones, keeps the cut, pushes a history row when one is due
    // and eases the fades.
    void ingest (const Spectrum& inputLevel, const Spectrum& outputLevel, const Spectrum& reductionDb) noexcept;
    // One fixed step: advance by 1/60 s, update the needles (all 8 once the reader has data, none before),
    // ingest the reader's arrays.
    void step (const AnalysisReader& reader, const NeedleList& list) noexcept;

    // True when further steps with the reader's arrays and this needle list would change nothing the view
    // shows but the drift of rows that are all alike: the eased spectra have reached the arrays (within
    // restDb), every history row holds them and the cut, the history is full, the needles are the list's and
    // their visibilities and the delta and bypass fades have reached their targets (within restFade).
    // A silent input or a frozen analysis comes to rest once the history has scrolled through.
    bool atRest (const AnalysisReader& reader, const NeedleList& list) const noexcept;
    static constexpr double restDb = 0.005, restFade = 0.0005;

    // Row k of the history, k = 0 the newest; k < historyCount.
    const HistoryRow& historyRow (int k) const noexcept
    {
        return history[(size_t) ((historyHead + k) % historyRows)];
    }

    UfukHeader header;

    // sensitivity curve over the grid and at each band's own frequency, dB (written by BandCurveCache)
    Spectrum curve {};
    std::array<double, 5> bandCurve {};
    std::array<double, 5> bandFrequency {};
    std::array<int, 5> bandLabel {};
    int selectedLabel = 4;

    double time = 0.0; // s
    bool seeded = false;
    Spectrum smoothedOutput {}, smoothedInput {};
    Spectrum reduction {};

    std::vector<HistoryRow> history;
    int historyCount = 0;
    int historyHead = 0;
    bool hasPushed = false;
    double lastPushTime = 0.0;

    int needleCount = 0;
    NeedleList needles {};
    std::array<double, maxNeedles> needleDepth {};
    std::array<double, maxNeedles> needleVisibility {};

    double deltaFade = 0.0, bypassFade = 0.0;

private:
    void push() noexcept;
};

// Turns timer intervals into whole 1/60 s steps, carrying the fraction over: at most 6 steps per tick.
class FixedSteps
{
public:
    static constexpr int maxPerTick = 6;

    // Steps due after dtSeconds.
    int take (double dtSeconds) noexcept;
    void reset() noexcept { carry = 0.0; }

private:
    double carry = 0.0;
};

} // namespace reso
