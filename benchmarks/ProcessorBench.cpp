#include "ProcessorBench.h"
#include "BenchCommon.h"
#include "HeapMeter.h"

#include "support/ProcessorHelpers.h"

#include <string>

// The processor as a host drives it: stereo, default parameters, "NORMAL" in host blocks of 32 to 4096 samples
// (cut into chunks of at most 1024 inside), "LOW LAT" and "HIGH" in blocks of 256. The cost per hop should not
// depend on the block size. Also the time of prepareToPlay and of a fresh instance, and the heap an instance
// takes.

namespace
{

using namespace reso::bench;

struct ProcessorCase
{
    int quality; // index of the "quality" choice
    int blockSize;
};

void processorBlocks (benchmark::State& state, ProcessorCase c)
{
    const auto& signal = programme();
    const int blockSize = c.blockSize;
    auto processor = reso::test::makePrepared (sampleRate, 2, blockSize);
    reso::test::setPlain (*processor, "quality", (float) c.quality);
    processor->prepareToPlay (sampleRate, blockSize);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* channels[] = { left.data(), right.data() };
    juce::AudioBuffer<float> buffer (channels, 2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    auto step = [&]
    {
        std::copy_n (signal[0].begin() + position, blockSize, left.begin());
        std::copy_n (signal[1].begin() + position, blockSize, right.begin());
        processor->processBlock (buffer, midi);
        position = (position + blockSize) % signalLength;
    };

    const int fftSize = qualitySizes[c.quality];
    runSettledThenMeasure (state, blockSize, step, left.data(), right.data(), fftSize);

    describeCase (state, (double) blockSize / (fftSize / 8), blockSize / sampleRate, 2, fftSize);
}

void prepareAgain (benchmark::State& state)
{
    auto processor = reso::test::makePrepared (sampleRate, 2);
    for (auto _ : state)
        processor->prepareToPlay (sampleRate, 512);
}

void constructAndPrepare (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = reso::test::makePrepared (sampleRate, 2);
        benchmark::DoNotOptimize (processor.get());
    }
}

InstanceMemory measure (int channels)
{
    HeapMeter meter;
    auto processor = reso::test::makePrepared (sampleRate, channels);
    return { meter.allocations(), meter.bytesRequested(), meter.bytesInUse() };
}

} // namespace

void reso::bench::registerProcessorBenchmarks()
{
    const char* qualityNames[] = { "LOW-LAT", "NORMAL", "HIGH" };
    const ProcessorCase cases[] = { { 1, 32 }, { 1, 64 }, { 1, 256 }, { 1, 1024 }, { 1, 4096 }, { 0, 256 },
        { 2, 256 } };
    for (const auto& c : cases)
        benchmark::RegisterBenchmark (
            (std::string ("processor/stereo-") + qualityNames[c.quality] + "/block" + std::to_string (c.blockSize))
                .c_str(),
            processorBlocks, c)
            ->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("setup/prepareToPlay", prepareAgain)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("setup/construct+prepare", constructAndPrepare)->Unit (benchmark::kMillisecond);
}

reso::bench::InstanceMemoryReport reso::bench::measureInstanceMemory()
{
    InstanceMemoryReport report;
    measure (2); // the first instance also creates process-wide objects
    report.stereo = measure (2);
    report.mono = measure (1);

    for (int size : qualitySizes)
    {
        HeapMeter meter;
        ResoEngine engine;
        EngineConfig config;
        config.fftSize = size;
        engine.prepare (sampleRate, config, 2);
        report.stereoEngineBytes.push_back (meter.bytesInUse());
    }
    return report;
}
