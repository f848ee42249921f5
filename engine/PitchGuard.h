#pragma once

#include "AlignedVector.h"
#include "EngineConfig.h"
#include "Harmonics.h"
#include "RealFft.h"
#include "Scan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace reso
{

// One narrow low-frequency resonance found by the pitch guard.
struct PitchPeak
{
    float freqHz = 0, levelDb = 0, widthHz = 0;
    bool isProtected = false;
};

// Long-window analyser of the low range (pitchLowHz .. pitchHighHz) on a decimated copy of the input.
// A chain of half-band stages brings the input down to about 6 kHz; every hop a long Hann-windowed FFT
// measures each bin's excess over a ring baseline of fast and slow spectra. It holds the bins of the
// partials of harmonic series it recognises and reports narrow, steady peaks with fine frequency and width.
// prepare sizes everything; push, reset and the readers never allocate. When disabled (pitchGuardOn off or
// the FFT size below pitchGuardMinFft) push does nothing, the peak list stays empty and holdNear is false.
class PitchGuard
{
public:
    // Derives the decimation, FFT length and windows for this sample rate and sizes every buffer.
    void prepare (double sampleRate, const EngineConfig& config);

    // Clears the decimator, the history, the spectra, the holds and the peak list.
    void reset() noexcept;

    bool enabled() const noexcept { return isEnabled; }

    // Low protect off lets the sub-bass pass consume series with fundamentals below subBassLimitHz.
    void setLowProtectOff (bool off) noexcept { lowProtectOff = off; }

    // Feeds one input sample; returns true when a long analysis ran on it.
    bool push (float sample) noexcept;

    // Feeds count input samples. An analysis that falls due among them is only noted, to run in parts
    // (advanceAnalysis) or at once (finishAnalysis), with the same result whenever it completes before the
    // next read: the frame stays in the history and the low-protect state of the moment is kept. A second
    // one falling due first makes the noted one complete at once.
    void pushBlock (const float* samples, int count) noexcept;

    // Whether an analysis is noted and not yet complete.
    bool analysisPending() const noexcept { return pending; }

    // Runs the next part of a noted analysis (the transform; the spectra and their excess; half the harmonic
    // series; the other half and the peaks).
    void advanceAnalysis() noexcept;

    // Runs what is left of a noted analysis, if any.
    void finishAnalysis() noexcept;

    // True when any harmonic hold lies within toleranceHz of freqHz.
    bool holdNear (float freqHz, float toleranceHz) const noexcept;

    // Peaks of the last analysis (empty before the warm-up analysis).
    const PitchPeak* peaks() const noexcept { return peakList.data(); }
    int peakCount() const noexcept { return numPeaks; }

    int decimation() const noexcept { return decimationFactor; }
    double decimatedRate() const noexcept { return rate; }
    int fftLength() const noexcept { return length; }
    int hop() const noexcept { return hopSize; }
    double binWidth() const noexcept { return pw; }
    int firstBin() const noexcept { return first; }
    int lastBin() const noexcept { return last; }
    int holdFrames() const noexcept { return holdFrameCount; }
    int analyses() const noexcept { return analysisCount; }

    // Hold counters per long-FFT bin (fftLength / 2 + 1 of them); a bin is held while its counter is positive.
    const int* holds() const noexcept { return holdCounters.data(); }

    // The decimated input, age 0 being the newest sample (ages beyond the history read 0).
    float decimatedSample (int age) const noexcept;

private:
    static constexpr int stageHistory = 32; // input samples a half-band stage keeps (its filters read 30)
    static constexpr int shortHalfLength = 2;
    static constexpr int longHalfLength = 15;
    static constexpr int maxStages = 8;
    static constexpr int maxCandidates = 48;

    struct Candidate
    {
        int bin = 0;
        float freqHz = 0.0f;
        float levelDb = 0.0f;
    };

    struct PeakCandidate
    {
        int bin = 0;
        float levelDb = 0.0f;
    };

    // The place in stage s's line for count more samples (its last samples moved back to the line's start
    // when they would not fit).
    float* stageInput (int s, int count) noexcept;
    // Takes count decimated samples into the history, noting each analysis that falls due among them.
    void takeDecimated (const float* samples, int count) noexcept;
    static constexpr int analysisParts = 4;
    void analysePart (int part) noexcept;
    void analyseSpectra() noexcept;
    void analyseExcess() noexcept;
    void trackHarmonics (bool firstHalf) noexcept;
    void mainHarmonicPass (int from, int to, bool restricted) noexcept;
    void findPeaks() noexcept;
    // Matches the candidates to the harmonics of f0 (slot: the candidate taken as each harmonic, or -1).
    HarmonicMatch countHarmonics (double f0) noexcept;
    float meanExcess5 (int k) const noexcept;

    EngineConfig cfg;
    bool isEnabled = false;
    bool lowProtectOff = false;

    // decimator
    static constexpr int blockSize = 256; // input samples per pass through the half-band stages
    // per stage, lineLength floats: the samples given to it, oldest first, in a line that takes two passes or
    // more before its last stageHistory samples move back to its start (the stage before writes its output
    // straight there)
    static constexpr int lineLength = stageHistory + 2 * blockSize;
    AlignedVector<float> stageLines;
    std::array<int, maxStages> stageWrite{};        // per stage: where its next sample goes in its line
    std::array<bool, maxStages> stagePhase{};       // per stage: the next sample given is dropped
    std::array<float, blockSize / 2> stageOutput{}; // the last stage's output
    int decimationFactor = 1;
    double rate = 0.0;
    int numStages = 0;
    float longCentre = 0.0f;
    std::array<float, longHalfLength / 2 + 1> longTaps{}; // offsets 1, 3, .., 15

    // long analysis geometry
    int length = 0, hopSize = 0, spectrumBins = 0, maxBin = 0, first = 0, last = -1, lowBandTop = 0;
    int spectraTop = 0; // highest bin whose fast and slow spectra anything reads
    double pw = 0.0;
    AlignedVector<float> hann, history, frame, re, im;
    int historyMask = 0, historyWrite = 0, decimatedCount = 0, hopCounter = 0;

    // an analysis that fell due and has not run: where its frame ends in the history, and the low-protect
    // state at that moment
    bool pending = false, pendingLowProtectOff = false;
    int pendingFrameEnd = 0, pendingPart = 0;
    RealFft fft;
    AlignedVector<int> outerLo, outerHi, innerLo, innerHi;

    // spectra and tracking
    float fastCoefficient = 1.0f, slowCoefficient = 1.0f, riseStep = 0.0f, fallStep = 0.0f;
    AlignedVector<float> fast, slow, excess, tracked, effective;
    AlignedVector<double> prefixFast, prefixSlow;
    int analysisCount = 0;

    // harmonic series
    std::array<Candidate, maxCandidates> candidates{};
    std::array<double, maxCandidates> candidateHz{}; // their frequencies, for the harmonic matching
    std::array<int, maxCandidates> harmonicOf{};     // per f0 tried: the harmonic each candidate lies on, or 0
    std::array<std::uint8_t, maxCandidates> used{};
    int candidateCount = 0;
    AlignedVector<int> slot;
    AlignedVector<int> holdCounters;
    int holdFrameCount = 1;

    // peaks
    WeakestSlot weakest; // of the candidates and of the peak candidates, while either list is being filled
    std::vector<PeakCandidate> peakCandidates;
    std::vector<PitchPeak> peakList;
    int numPeaks = 0;
};

} // namespace reso
