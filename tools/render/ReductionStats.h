#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace reso::render
{

// What the processor cut over a file, gathered from its analysis snapshots (one call per observed frame,
// weighted by the time it stands for). Per third-octave band: the mean and the largest reduction of the
// band's level; per FFT bin: the average reduction curve, from whose dips the strongest resonances are read.
// Channels are combined per bin by the deeper cut. A bin counts as being cut from 1 dB of reduction.
class ReductionStats
{
public:
    static constexpr float cutThresholdDb = -1.0f;

    // The band rows take a pass over every bin of every frame; the per-bin curve (the resonances and the plot)
    // needs only the reductions. Without bands, bands() is empty and the report has resonance rows only. Set before the
    // first frame.
    void gatherBands (bool wanted) noexcept { bandsWanted = wanted; }
    bool gathersBands() const noexcept { return bandsWanted; }

    // Frames come a channel at a time, from a caller that sees them as they are made and knows when one is new:
    // beginFrame, addChannel for every channel (reductions in dB <= 0; the bins' powers, in any unit common to the
    // channels, and the factors the cut multiplied their amplitudes by, which are 10^(reduction / 20) within
    // float rounding; bin k at k * sampleRate / ((bins - 1) * 2) Hz), then commitFrame with the time the frame stands
    // for; extendFrame adds time to the last committed frame. A frame begun and not committed is dropped by the next
    // beginFrame. beginFrame is false (and the frame is to be left out) when its bin count is not the first frame's.
    bool beginFrame (int bins, float sampleRate);
    void addChannel (const float* reductions, const float* powers, const float* gains);
    void commitFrame (double weight);
    void extendFrame (double weight);
    bool hasFrame() const noexcept { return framesCommitted > 0; }

    // Ends the file: the last frame's weight is counted. The results below leave it out until then.
    void finish();

    bool empty() const noexcept { return totalWeight <= 0.0; }
    int bins() const noexcept { return binCount; }
    float sampleRate() const noexcept { return rate; }
    double binHz() const noexcept { return binCount > 1 ? rate / ((binCount - 1) * 2.0) : 0.0; }

    // The reduction per bin averaged over the file (dB <= 0).
    std::vector<float> averageReductionDb() const;

    struct Band
    {
        float nominalHz, lowHz, highHz;
        float meanDb, largestDb; // reduction of the band level: mean over the file and the deepest frame
        float cutShare;          // share of the time some bin of the band was being cut
    };

    // Third-octave bands from 20 Hz up to the highest one that starts below half the sample rate (none when
    // the bands were not gathered).
    std::vector<Band> bands() const;

    struct Resonance
    {
        float hz;            // centre of gravity of the dip
        float lowHz, highHz; // where the average cut is at least half as deep as at its bottom
        float largestDb;     // deepest cut there over the file
        float meanDb;        // average cut there over the file
        float cutShare;      // share of the time it was being cut
    };

    // The deepest dips of the average reduction curve whose bottom was cut by 1 dB or more at some time,
    // deepest first, each with its own extent and at least 3 % apart.
    std::vector<Resonance> resonances (int maxCount = 10) const;

    // The report: a header, one "band" row per band, then one "resonance" row per resonance.
    juce::String toCsv() const;

    // A band's frequencies and the bins it sums.
    struct BandRange
    {
        float nominalHz, lowHz, highHz;
        int firstBin, lastBin;
    };

private:
    void setUp (int bins, float sampleRate);
    void analyseBands();

    bool bandsWanted = true;
    int binCount = 0;
    float rate = 0.0f;
    double totalWeight = 0.0;
    std::vector<double> reductionSum, cutWeight;
    std::vector<float> deepest, combined, pendingCombined; // pending: the frame begun, not yet committed
    int framesCommitted = 0;
    std::vector<BandRange> bandRanges;
    std::vector<double> bandSum, bandCutWeight;
    std::vector<float> bandDeepest;

    // the last frame analysed and what it gave per band; the frame begun: its channels' band powers so far
    double lastWeight = 0.0; // of the last frame, not yet counted
    std::vector<float> frameBandChange, frameBandDeepest;
    std::vector<double> pendingBandBefore, pendingBandAfter; // power before and after the cut, channels summed
    std::vector<float> pendingBandDeepest;                   // the deepest reduction of a bin in any channel
};

} // namespace reso::render
