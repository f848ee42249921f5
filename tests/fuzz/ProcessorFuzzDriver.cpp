/*
 * Plays fuzz bytes as one session with the processor and reports the first broken rule as text, or
 * an empty string when all held. The first byte picks mono or stereo, whether a parameter moves
 * before the first prepare, and the starting rate. After that, each byte picks an action: move a
 * parameter, process a block of synthetic input, plant an extreme sample in the next block, reset,
 * bypass, update latency, prepare again, or set every parameter at once. Session keeps the
 * buffers, the running sample count and the input peak between those actions. At the end the
 * reported latency must equal the FFT size listed for the quality parameter's choice.
 */
#include "ProcessorFuzzDriver.h"

#include "processor/ResoProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace reso::fuzz
{

namespace
{

// Seven rates, so both indexes into this table take a value modulo 7.
constexpr double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int maxBlock = 8192;
// 1 << 18 is 262144 samples; block() and the main loop both stop there.
constexpr long long maxSamplesPerSession = 1 << 18; // keeps one input fast

// Reads the fuzz bytes front to back; past the end every read gives 0.
class ByteReader
{
public:
    ByteReader (const std::uint8_t* d, std::size_t s) : data (d), size (s) {}

    bool empty() const noexcept { return position >= size; }
    // Reads past the end give 0 instead of failing, so a short input still drives every action
    // with zeros.
    std::uint8_t byte() noexcept { return position < size ? data[position++] : 0; }
    // Gives a value from 0 to 65535.
    int u16() noexcept { return byte() | (byte() << 8); }
    // Maps the 16-bit value onto 0..1, the normalised range that setValueNotifyingHost takes.
    float unit() noexcept { return (float) u16() / 65535.0f; }

private:
    const std::uint8_t* data;
    std::size_t size, position = 0;
};

// Index modulo 14 picks one of the values a stream can carry but a synth never makes: NaN, the
// infinities, huge magnitudes, denormals and signed zeros.
float specialValue (int index)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1.0e9f, -1.0e9f, 3.0e38f, 9.9e8f, 1.0e-40f,
                             -1.0e-45f, std::numeric_limits<float>::max(), 1.0f, -1.0f, 0.0f, -0.0f };
    return values[(size_t) index % (sizeof (values) / sizeof (values[0]))];
}

struct Session
{
    std::unique_ptr<ResoProcessor> processor;
    int channels = 2;
    double rate = 48000.0;
    // Both vectors are sized to maxBlock before use, so any block length up to 8192 fits; mono
    // uses only the first.
    std::vector<float> buffers[2];
    // Pairs of sample index and value; fill() writes them into the next block and then drops them,
    // including any that lie beyond that block's length.
    std::vector<std::pair<int, float>> pokes; // injected samples of the next block
    // Holds for one block only; block() clears it after processing.
    bool bypassNext = false;
    // Largest input magnitude below 1e9 seen so far; the output bound is derived from it.
    float largestAccepted = 0.0f;
    // Absolute sample count. It keeps the oscillator phase running across blocks and numbers the
    // samples in failure messages.
    long long processed = 0;
    std::uint32_t noiseState = 1;

    // Tells the processor the rate and block size before prepareToPlay, so prepare sees both.
    void prepare (double newRate, int block)
    {
        rate = newRate;
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // Linear congruential step. The top 24 bits over 2^23 give 0..2, so shifting by -1 gives a
    // value in [-1, 1).
    float noise() noexcept
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (float) (noiseState >> 8) / (float) (1u << 23) - 1.0f;
    }

    void fill (ByteReader& in, int n)
    {
        // Shapes 0 to 5: silence, noise, a sine offset by c radians per channel, a square, a
        // constant of opposite sign per channel, and raw bytes, one per sample.
        const int shape = in.byte() % 6;
        // Byte 0 gives 10^-10 (-200 dB); byte 255 gives 10^2.75, about 562 (+55 dB).
        const float level = std::pow (10.0f, ((float) in.byte() - 200.0f) / 20.0f); // -200 .. +55 dB
        // 20 Hz plus 40 times the product of two bytes. Both bytes 255 give 2601020 Hz, so the
        // frequency can lie far above Nyquist.
        const float hz = 20.0f + 40.0f * (float) in.byte() * (float) in.byte();
        for (int c = 0; c < channels; ++c)
        {
            auto& x = buffers[(size_t) c];
            for (int i = 0; i < n; ++i)
            {
                const double phase = std::fmod ((double) (processed + i) * hz / rate, 1.0);
                switch (shape)
                {
                    case 0: x[(size_t) i] = 0.0f; break;
                    case 1: x[(size_t) i] = level * noise(); break;
                    case 2: x[(size_t) i] = level * (float) std::sin (2.0 * 3.14159265358979 * phase + c); break;
                    case 3: x[(size_t) i] = phase < 0.5 ? level : -level; break;
                    case 4: x[(size_t) i] = c == 0 ? level : -level; break;
                    default: x[(size_t) i] = ((float) in.byte() - 127.5f) / 127.5f * level; break;
                }
            }
        }
        // Each planted value goes to channel index % channels at its index, after the shape is
        // written, so it overrides the shape.
        for (const auto& [index, value] : pokes)
            if (index < n)
                buffers[(size_t) (index % channels)][(size_t) index] = value;
        pokes.clear();
    }

    std::string block (ByteReader& in)
    {
        // The length can be 0. It is also capped by what is left of the session's sample budget.
        const int n = std::min (in.u16() % (maxBlock + 1), (int) std::max (0LL, maxSamplesPerSession - processed));
        fill (in, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float x = buffers[(size_t) c][(size_t) i];
                // Values of 1e9 and above, infinities and NaN are left out, so planted extremes
                // don't widen the bound; 9.9e8 still counts.
                if (std::abs (x) < 1.0e9f)
                    largestAccepted = std::max (largestAccepted, std::abs (x));
            }

        float* pointers[] = { buffers[0].data(), buffers[1].data() };
        // The AudioBuffer refers to the vectors' memory in place, so processing writes its output
        // back into buffers.
        juce::AudioBuffer<float> buffer (pointers, channels, n);
        juce::MidiBuffer midi;
        if (bypassNext)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
        bypassNext = false;
        processed += n;

        // Output may be up to 16 times the input peak. With a peak of 0.5 the bound is 8. After
        // only silence the bound is 0, so any non-zero output fails.
        const float bound = 16.0f * largestAccepted;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = buffers[(size_t) c][(size_t) i];
                if (! std::isfinite (y))
                    return "non-finite output at sample " + std::to_string (processed - n + i);
                if (std::abs (y) > bound)
                    return "output " + std::to_string (y) + " above the bound " + std::to_string (bound) + " at sample "
                         + std::to_string (processed - n + i);
            }
        return {};
    }
};

} // namespace

std::string runProcessorSession (const std::uint8_t* data, std::size_t size)
{
    ByteReader in (data, size);
    Session s;
    // Bit 0 selects mono, bit 1 selects early automation, and the remaining bits select the rate.
    const int header = in.byte();
    s.channels = (header & 1) != 0 ? 1 : 2;
    for (auto& b : s.buffers)
        b.assign ((size_t) maxBlock, 0.0f);

    s.processor = std::make_unique<ResoProcessor>();
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! s.processor->setBusesLayout (layout))
        return "bus layout refused";

    // The cast reaches AudioProcessor's own parameter array. The processor's own getParameters
    // returns the object used later for getRawParameterValue.
    auto& parameters = static_cast<juce::AudioProcessor&> (*s.processor).getParameters();
    if ((header & 2) != 0) // automation before the first prepare
        parameters[in.byte() % parameters.size()]->setValueNotifyingHost (in.unit());
    // The first prepare always uses a 512-sample block; a later action 6 can pick any size from 1
    // to 8192.
    s.prepare (rates[(size_t) ((header >> 2) % 7)], 512);

    // Ends when the bytes run out or the sample budget is used up, whichever comes first.
    while (! in.empty() && s.processed < maxSamplesPerSession)
    {
        // Eight actions, weighted: two of them move a parameter and three process a block.
        switch (in.byte() % 8)
        {
            case 0:
            case 1:
                parameters[in.byte() % parameters.size()]->setValueNotifyingHost (in.unit());
                break;
            case 2:
            case 3:
            case 4:
                if (auto failure = s.block (in); ! failure.empty())
                    return failure;
                break;
            case 5:
                s.pokes.emplace_back (in.u16() % maxBlock, specialValue (in.byte()));
                break;
            case 6:
                switch (in.byte() % 4)
                {
                    case 0: s.processor->reset(); break;
                    case 1: s.bypassNext = true; break;
                    case 2: s.processor->handlePendingLatencyUpdate(); break;
                    default: s.prepare (rates[(size_t) (in.byte() % 7)], 1 + in.u16() % maxBlock); break;
                }
                break;
            default:
            {
                // a whole parameter set at once, as a preset load or state restore would do
                for (auto* p : parameters)
                    p->setValueNotifyingHost (in.unit());
                break;
            }
        }
    }

    // Applies any latency change still pending, so the check below sees the final value.
    s.processor->handlePendingLatencyUpdate();
    const int quality = choiceIndex (s.processor->getParameters().getRawParameterValue ("quality")->load(), 3);
    const int expected = qualityFftSizes[(size_t) quality];
    if (s.processor->getLatencySamples() != expected)
        return "latency " + std::to_string (s.processor->getLatencySamples()) + " instead of " + std::to_string (expected);
    return {};
}

} // namespace reso::fuzz
