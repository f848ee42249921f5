#pragma once

#include "engine/RealFft.h"

#include <vector>

namespace reso::render
{

// The average power spectrum of a signal fed in pieces: Hann-windowed frames with half overlap, powers
// averaged over frames and channels (a frame's channels summed in single precision, the frames in double). Levels are
// in dB relative to full scale (a full-scale sine's peak bin reads 0 dB). The frame size follows the sample rate so
// that bins are about 12 Hz wide.
class SpectrumAverager
{
public:
    // Sizes the averager for a rate and channel count; clears what was averaged.
    void prepare (double sampleRate, int channels);

    // Adds numSamples samples of every channel (channels[c] points at channel c's samples).
    void add (const float* const* channels, int numSamples);

    // Ends the signal: a signal shorter than one frame is analysed as one zero-padded frame.
    void finish();

    int frameSize() const noexcept { return fft.size(); }
    int frames() const noexcept { return frameCount; }
    double binHz() const noexcept { return rate / fft.size(); }

    // Average level per bin in dBFS (bins 0 .. frameSize/2); -200 dB where nothing was averaged.
    std::vector<float> levelsDb() const;

    // The frame size used at a sample rate: 4096 at 44.1 and 48 kHz, scaled with the rate.
    static int frameSizeFor (double sampleRate);

private:
    void analyseFrame (int start);

    RealFft fft;
    double rate = 48000.0;
    int numChannels = 1, frameCount = 0;
    int writePosition = 0, untilFrame = 0; // in the rings; samples still missing from the next frame
    std::vector<std::vector<float>> ring;  // per channel, the last frameSize samples
    std::vector<float> window, re, im;
    std::vector<float> framePower; // the frame's powers, channels summed
    std::vector<double> powerSum;
    double windowGain = 1.0;
};

} // namespace reso::render
