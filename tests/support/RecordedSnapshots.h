/*
 * Records analysis snapshots from a live source and plays them back through the same reading
 * interface. capture() reads both channels of a source and appends one frame, already rounded to
 * the precision save() writes, so a saved and reloaded recording reads back the values that were
 * captured. save() writes a header string and the frame count, then for each channel a delivered
 * flag and, when set, the bin count, rate, reference and two arrays of 16-bit values, all gzipped.
 * load() reads that layout back, rejects a wrong header, frame count or bin count, and resets the
 * selection to frame 0. select() picks the frame that readSnapshot() copies from.
 */
#pragma once

#include "visualisation/SnapshotSource.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reso::test
{

// A sequence of analysis snapshots as the editor read them, one frame per 1/60 s, replayed as a snapshot
// source: every read returns the selected frame. Stored gzipped, values in hundredths of a dB (levels
// relative to the channel's reference level), so a recording of a processor render stays small.
class RecordedSnapshots final : public SnapshotSource
{
public:
    struct Channel
    {
        // False when the source gave nothing for this channel; such a channel keeps no other data,
        // and reading it returns false.
        bool delivered = false;
        int bins = 0;
        float rate = 0.0f, reference = 0.0f;
        std::vector<float> level, reduction;
    };
    using Frame = std::array<Channel, 2>;

    std::vector<Frame> frames;

    int size() const noexcept { return (int) frames.size(); }
    // The frame the next reads return, taken modulo the length of the recording.
    void select (int frame) noexcept { current = frames.empty() ? 0 : frame % size(); }

    // The output buffers must hold at least bins floats. A channel outside 0..1 is clamped, so
    // channel 5 reads channel 1. On an empty recording or an undelivered channel it returns false
    // and leaves every output untouched.
    bool readSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut, float* sampleRateOut,
                       float* referenceLevelOut) noexcept override
    {
        if (frames.empty())
            return false;
        const auto& c = frames[(size_t) current][(size_t) std::clamp (channel, 0, 1)];
        if (! c.delivered)
            return false;
        std::copy (c.level.begin(), c.level.end(), levelOut);
        std::copy (c.reduction.begin(), c.reduction.end(), reductionOut);
        *binCountOut = c.bins;
        *sampleRateOut = c.rate;
        *referenceLevelOut = c.reference;
        return true;
    }

    // Appends what a source delivers now, both channels, quantised as it will be stored.
    void capture (SnapshotSource& source)
    {
        Frame frame;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& c = frame[(size_t) ch];
            // The source writes up to bins of these capacity-sized buffers; only the first bins
            // values are kept.
            std::vector<float> level (capacity), reduction (capacity);
            c.delivered = source.readSnapshot (ch, level.data(), reduction.data(), &c.bins, &c.rate, &c.reference);
            if (! c.delivered)
                continue;
            for (int k = 0; k < c.bins; ++k)
            {
                // Levels are rounded relative to the reference: with a reference of -20 and a
                // level of -33.456, quantise(-13.456) gives -1346, which is stored as -33.46.
                c.level.push_back (c.reference + (float) quantise (level[(size_t) k] - c.reference) / 100.0f);
                c.reduction.push_back ((float) quantise (reduction[(size_t) k]) / 100.0f);
            }
        }
        frames.push_back (std::move (frame));
    }

    bool save (const juce::File& file) const
    {
        juce::MemoryOutputStream raw;
        raw.writeString (magic);
        raw.writeInt (size());
        for (const auto& frame : frames)
            for (const auto& c : frame)
            {
                raw.writeBool (c.delivered);
                if (! c.delivered)
                    continue;
                raw.writeInt (c.bins);
                raw.writeFloat (c.rate);
                raw.writeFloat (c.reference);
                for (int k = 0; k < c.bins; ++k)
                    raw.writeShort (quantise (c.level[(size_t) k] - c.reference));
                for (int k = 0; k < c.bins; ++k)
                    raw.writeShort (quantise (c.reduction[(size_t) k]));
            }

        juce::MemoryOutputStream packed;
        {
            // The compressor sits in its own scope, so it has flushed everything into packed
            // before the data is written to the file.
            juce::GZIPCompressorOutputStream zip (packed, 9);
            zip.write (raw.getData(), raw.getDataSize());
        }
        return file.replaceWithData (packed.getData(), packed.getDataSize());
    }

    bool load (const juce::File& file)
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;
        juce::GZIPDecompressorInputStream zip (in);
        juce::MemoryBlock bytes;
        zip.readIntoMemoryBlock (bytes);
        juce::MemoryInputStream raw (bytes, false);
        if (raw.readString() != magic)
            return false;
        const int count = raw.readInt();
        // Caps the allocation a corrupt or hostile count could ask for.
        if (count < 0 || count > 100000)
            return false;
        frames.assign ((size_t) count, {});
        for (auto& frame : frames)
            for (auto& c : frame)
            {
                c.delivered = raw.readBool();
                if (! c.delivered)
                    continue;
                c.bins = raw.readInt();
                c.rate = raw.readFloat();
                c.reference = raw.readFloat();
                // Each bin needs two shorts, which is 4 bytes, so a file too short for the bins it
                // declares is rejected here.
                if (c.bins < 1 || c.bins > capacity || raw.getNumBytesRemaining() < (juce::int64) c.bins * 4)
                    return false;
                c.level.resize ((size_t) c.bins);
                c.reduction.resize ((size_t) c.bins);
                for (auto& v : c.level)
                    v = c.reference + (float) raw.readShort() / 100.0f;
                for (auto& v : c.reduction)
                    v = (float) raw.readShort() / 100.0f;
            }
        current = 0;
        return true;
    }

private:
    static constexpr const char* magic = "orvel analysis snapshots 1";

    // Rounds to hundredths and clamps to ±32767, so values beyond ±327.67 dB saturate; for
    // example, 1.234 dB becomes 123.
    static short quantise (double db) { return (short) std::clamp (std::lround (db * 100.0), -32767L, 32767L); }

    int current = 0;
};

} // namespace reso::test
