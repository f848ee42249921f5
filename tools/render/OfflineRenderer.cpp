#include "OfflineRenderer.h"

#include "AudioFiles.h"

namespace reso::render
{

namespace
{
// Hands the frames the processor makes to the statistics. The frame that is the latest one at the end of a
// block stands for the block's input samples, as if an editor had read the processor's snapshot then: a frame
// made and replaced within one block is left out, and a frame still standing adds the block to its time.
class FrameGatherer
{
public:
    FrameGatherer (ReductionStats* s, int channels)
        : stats (s)
        , allChannels ((1u << channels) - 1u)
    {
    }

    static void take (void* context, int channel, const FrameReport& report)
    {
        auto& self = *static_cast<FrameGatherer*> (context);
        const unsigned bit = 1u << channel;
        if (! self.open || (self.channelsIn & bit) != 0) // the first channel of a new frame
        {
            self.channelsIn = 0;
            self.open = self.stats->beginFrame (report.binCount, (float) report.sampleRate);
        }
        if (! self.open)
            return;
        self.stats->addChannel (report.reductionDb, report.power, report.gainLinear);
        self.channelsIn |= bit;
    }

    // The end of a block with this many input samples.
    void blockEnded (int inputSamples)
    {
        if (stats == nullptr)
            return;
        if (open && channelsIn == allChannels)
        {
            stats->commitFrame (inputSamples);
            open = false;
            channelsIn = 0;
        }
        else
        {
            stats->extendFrame (inputSamples);
        }
    }

private:
    ReductionStats* stats;
    unsigned allChannels;
    bool open = false;       // a frame is being made
    unsigned channelsIn = 0; // its channels that came already
};
} // namespace

juce::Result renderFile (ResoProcessor& processor, const RenderJob& job, int& latencyOut)
{
    auto& reader = *job.reader;
    const int channels = (int) reader.numChannels;
    const double rate = reader.sampleRate;
    const juce::int64 length = reader.lengthInSamples;
    constexpr int blockSize = RenderJob::blockSize;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor refused a " + juce::String (channels) + "-channel layout");

    // the statistics take the frames an open editor would get, as the processor makes them
    FrameGatherer gatherer (job.stats, channels);
    if (job.stats != nullptr)
        processor.observeFrames (&FrameGatherer::take, &gatherer);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const int latency = processor.getLatencySamples();
    latencyOut = latency;
    const juce::int64 total = length + latency;

    if (job.inputSpectrum != nullptr)
        job.inputSpectrum->prepare (rate, channels);
    if (job.outputSpectrum != nullptr)
        job.outputSpectrum->prepare (rate, channels);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<int> writeScratch ((size_t) (channels * blockSize));

    auto result = juce::Result::ok();
    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        if (job.shouldStop != nullptr && job.shouldStop())
        {
            result = juce::Result::fail (interruptedMessage);
            break;
        }

        const int n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();

        const int fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - position);
        if (fromInput > 0)
        {
            if (! reader.read (&buffer, 0, fromInput, position, true, true))
            {
                result = juce::Result::fail ("cannot read INPUT at sample " + juce::String (position));
                break;
            }
            if (job.inputSpectrum != nullptr)
                job.inputSpectrum->add (buffer.getArrayOfReadPointers(), fromInput);
        }

        processor.processBlock (buffer, midi);

        if (fromInput > 0)
            gatherer.blockEnded (fromInput);

        // block sample i is output sample position + i - latency
        const int skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, latency - position);
        if (skip < n)
        {
            if (job.writer != nullptr && ! writeSamples (*job.writer, buffer, skip, n - skip, writeScratch))
            {
                result = juce::Result::fail ("cannot write the output (is the disk full?)");
                break;
            }
            if (job.outputSpectrum != nullptr)
            {
                const float* pointers[2] = { buffer.getReadPointer (0, skip),
                    buffer.getReadPointer (juce::jmin (1, channels - 1), skip) };
                job.outputSpectrum->add (pointers, n - skip);
            }
        }

        if (job.onProgress != nullptr)
            job.onProgress ((double) (position + n) / (double) juce::jmax ((juce::int64) 1, total));
    }

    processor.releaseResources();
    processor.observeFrames (nullptr, nullptr);

    if (job.stats != nullptr)
        job.stats->finish();
    if (job.inputSpectrum != nullptr)
        job.inputSpectrum->finish();
    if (job.outputSpectrum != nullptr)
        job.outputSpectrum->finish();
    return result;
}

} // namespace reso::render
