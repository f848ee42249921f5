/*
 * Reads and writes the audio files of a render: it registers the formats, opens and checks an
 * input, picks an output format and bit depth, creates the writer, writes blocks of float samples
 * and commits the pending outputs. openInput fills the reader that chooseOutputEncoding later
 * reads when the depth is to follow the input. The OutputEncoding filled there is what
 * createWriter and describe take. writeSamples converts each block to integers itself when the
 * writer takes integers, and the bytes match the framework's own path. Failures come back as a
 * Result or an error string that quotes the file's full path.
 */
#include "AudioFiles.h"

#include "engine/VectorClones.h"

#include <filesystem>
#include <system_error>

namespace reso::render
{

namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

// Wraps the full path in double quotes, so that a path with spaces stays readable inside an error
// message.
juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

bool isFloatFormat (const juce::AudioFormatReader& reader) { return reader.usesFloatingPointData; }

// to[i] = from[i] as the framework's writers take a float sample to a 32-bit one: clipped at -1 and 1, else
// scaled by 2^31 - 1 in double precision and rounded to the nearest integer, ties to even (1.5 * 2^52 added
// leaves the integer in the last bits, as the framework's rounding reads it; subtracted again, it is the
// integer exactly). False when a sample is NaN, whose integer the framework takes from the NaN's bits.
RESO_VECTOR_CLONES bool floatsToInts (const float* from, int* to, int count) noexcept
{
    constexpr double rounding = 6755399441055744.0;
    int numbers = 1;
    for (int i = 0; i < count; ++i)
    {
        // The sample is widened to double before clipping and scaling, because 2147483647 cannot
        // be held exactly in a float.
        const double s = from[i];
        // Only NaN compares unequal to itself, so number is false for NaN alone.
        const bool number = s == s;
        // NaN fails both comparisons and would reach the multiply, so it is scaled as 0 here and
        // flagged through numbers instead. Example: 0.5 gives 1073741823.5, which rounds to the
        // even 1073741824; -1.5 clips to -2147483648.
        const double scaled = s <= -1.0 ? -2147483648.0 : (s >= 1.0 ? 2147483647.0 : (number ? s * 2147483647.0 : 0.0));
        to[i] = (int) ((scaled + rounding) - rounding);
        // The flag is folded in with a bitwise and instead of an early return, which keeps the
        // loop free of branches out.
        numbers &= number ? 1 : 0;
    }
    return numbers != 0;
}
} // namespace

bool writeSamples (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int start, int count,
    std::vector<int>& scratch)
{
    constexpr int maxChannels = 8;
    const int channels = buffer.getNumChannels();
    // Float writers, empty blocks and more than eight channels go straight to the framework, which
    // produces the same bytes without the scratch conversion.
    if (count <= 0 || writer.isFloatingPoint() || channels > maxChannels)
        return writer.writeFromAudioSampleBuffer (buffer, start, count);

    // Channel c takes ints [c * count, (c + 1) * count) of scratch; stereo with 512 samples needs
    // 1024. The vector only grows, so the later blocks of a render reuse its memory.
    if (scratch.size() < (size_t) (channels * count))
        scratch.resize ((size_t) (channels * count));
    // Zero-filled and one longer than the channel limit, so the pointer after the last channel is
    // null: the writer's write reads channel pointers up to a null entry.
    const int* pointers[maxChannels + 1] = {};
    for (int c = 0; c < channels; ++c)
    {
        int* ints = scratch.data() + c * count;
        // A NaN in any channel sends the whole block to the framework, whose own conversion
        // decides that sample's integer, so the output bytes stay the same.
        if (! floatsToInts (buffer.getReadPointer (c, start), ints, count))
            return writer.writeFromAudioSampleBuffer (buffer, start, count);
        pointers[c] = ints;
    }
    return writer.write (pointers, count);
}

void registerFormats (juce::AudioFormatManager& manager)
{
    // WAV is made the manager's default format. The order of registration is the order in which
    // openInput tries the formats and formatList names them.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
#if ORVEL_RENDER_FLAC
    manager.registerFormat (createFlacFormat().release(), false);
#endif
}

bool flacAvailable() noexcept { return ORVEL_RENDER_FLAC != 0; }

juce::String formatList (const juce::AudioFormatManager& manager)
{
    juce::StringArray names;
    // Each name is cut to its first word and upper-cased.
    for (auto* format : manager)
        names.add (format->getFormatName().upToFirstOccurrenceOf (" ", false, false).toUpperCase());

    // No formats give an empty string and one gives that name alone. Three give "WAV, AIFF or
    // FLAC": the first two joined by commas, then "or" and the last.
    if (names.size() < 2)
        return names.joinIntoString ("");
    return names.joinIntoString (", ", 0, names.size() - 1) + " or " + names[names.size() - 1];
}

juce::Result openInput (
    juce::AudioFormatManager& manager, const juce::File& input, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    // Cleared first, so every failure return below leaves the reader null.
    reader.reset();

    if (input.isDirectory())
        return juce::Result::fail ("INPUT " + quoted (input) + " is a folder, not an audio file");
    if (! input.existsAsFile())
        return juce::Result::fail ("cannot find INPUT " + quoted (input));

    auto file = input.createInputStream();
    if (file == nullptr)
        return juce::Result::fail ("cannot open INPUT " + quoted (input) + " for reading");
    // a render reads a block of 512 samples at a time: the buffer turns those into one system call per megabyte
    auto stream = std::make_unique<juce::BufferedInputStream> (file.release(), ioBufferBytes, true);

    for (auto* format : manager)
    {
        // A format that failed to recognise the file may have read part of it, so each attempt
        // starts again from the first byte.
        stream->setPosition (0);
        // False asks the format not to delete the stream when it fails, so the stream can be
        // handed to the next format. When no format accepts it, the unique_ptr frees it.
        if (auto* r = format->createReaderFor (stream.get(), false))
        {
            stream.release(); // the reader owns it now
            reader.reset (r);
            break;
        }
    }

    if (reader == nullptr)
        return juce::Result::fail (
            "cannot read INPUT " + quoted (input) + ": not a " + formatList (manager) + " file, or a damaged one");

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
    {
        const auto message =
            quoted (input) + " has " + juce::String (channels) + " channels: ORVEL processes mono or stereo";
        reader.reset();
        return juce::Result::fail (message);
    }

    const double rate = reader->sampleRate;
    // Written as a negated range test, so a NaN rate also fails.
    if (! (rate >= minSampleRate && rate <= maxSampleRate))
    {
        const auto message = quoted (input) + " is at " + juce::String (rate, 0)
                             + " Hz: ORVEL renders sample rates from 22050 to 192000 Hz";
        reader.reset();
        return juce::Result::fail (message);
    }

    return juce::Result::ok();
}

juce::String OutputEncoding::describe() const
{
    const auto name = format != nullptr
                          ? format->getFormatName().upToFirstOccurrenceOf (" ", false, false).toUpperCase()
                          : juce::String ("?");
    // 32 is taken as float, as everywhere in OutputEncoding: "32-bit float WAV", "24-bit AIFF".
    return (bits == 32 ? juce::String ("32-bit float") : juce::String (bits) + "-bit") + " " + name;
}

juce::String describeInput (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName().upToFirstOccurrenceOf (" ", false, false).toUpperCase();
    const auto depth = isFloatFormat (reader) ? juce::String ((int) reader.bitsPerSample) + "-bit float"
                                              : juce::String ((int) reader.bitsPerSample) + "-bit";
    return depth + " " + name;
}

juce::Result chooseOutputEncoding (juce::AudioFormatManager& manager, const juce::File& output,
    const juce::AudioFormatReader& input, BitDepth requested, OutputEncoding& result)
{
    // Reset first, so a note or depth from an earlier call cannot survive a failure.
    result = {};
    result.format = manager.findFormatForFileExtension (output.getFileExtension());
    if (result.format == nullptr)
        return juce::Result::fail ("cannot write " + quoted (output) + ": its extension names no format this tool "
                                   + "writes (" + formatList (manager) + ": "
                                   + manager.getWildcardForAllFormats().replace (";", ", ") + ")");

    const auto depths = result.format->getPossibleBitDepths();
    const auto formatName = result.format->getFormatName().upToFirstOccurrenceOf (" ", false, false).toUpperCase();

    switch (requested)
    {
        case BitDepth::int16:
            result.bits = 16;
            break;
        case BitDepth::int24:
            result.bits = 24;
            break;
        case BitDepth::float32:
            result.bits = 32;
            break;
        case BitDepth::asInput:
        {
            // A float input counts as 32 bits whatever bitsPerSample says, since 32 means float in
            // the encoding.
            const int inputBits = isFloatFormat (input) ? 32 : (int) input.bitsPerSample;
            result.bits = inputBits;
            if (! depths.contains (inputBits))
            {
                // An input deeper than 24 bits drops to 24 and any shallower one to 16: a 32-bit
                // float input to a format without 32 becomes 24, and an 8-bit input becomes 16.
                // The note tells the user about the change.
                result.bits = inputBits > 24 ? 24 : 16;
                result.note = formatName + " stores " + juce::String (result.bits) + " bits here (the input has "
                              + juce::String (inputBits) + ")";
            }
            break;
        }
    }

    // This also checks an explicit --bits request, and the asInput fallback too, in case the
    // format lacks even that depth.
    if (! depths.contains (result.bits))
        return juce::Result::fail (formatName + " cannot store "
                                   + (result.bits == 32 ? "32-bit float" : juce::String (result.bits) + "-bit")
                                   + " samples: write a .wav OUTPUT or choose --bits 16 or 24");

    return juce::Result::ok();
}

//==============================================================================
juce::Result commitAll (const std::vector<PendingFile*>& files)
{
    juce::StringArray replaced;
    for (auto* pending : files)
    {
        // Skipped entries are not listed among the replaced targets.
        if (pending == nullptr)
            continue;
        if (auto moved = pending->commit(); moved.failed())
        {
            auto message = "cannot move the finished file to " + quoted (pending->getTarget()) + ": "
                           + moved.getErrorMessage();
            // Stops at the first failure, so the files after it keep their targets untouched. The
            // message names only the targets already moved.
            if (! replaced.isEmpty())
                message << " (already replaced: " << replaced.joinIntoString (", ") << ")";
            return juce::Result::fail (message);
        }
        replaced.add (quoted (pending->getTarget()));
    }
    return juce::Result::ok();
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (
    const OutputEncoding& encoding, const juce::File& file, double sampleRate, int channels, juce::String& error)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, ioBufferBytes);
    if (stream->failedToOpen())
    {
        error = "cannot create " + quoted (file) + ": " + stream->getStatus().getErrorMessage();
        return {};
    }

    const auto qualities = encoding.format->getQualityOptions();
    // Takes the quality option at index 5, or the last one when there are fewer: nine options give
    // 5, three give 2, and none give 0.
    const int quality = qualities.isEmpty() ? 0 : juce::jmin (5, qualities.size() - 1);

    std::unique_ptr<juce::AudioFormatWriter> writer (encoding.format->createWriterFor (
        stream.get(), sampleRate, (unsigned int) channels, encoding.bits, {}, quality));

    // On failure the stream is still held by the unique_ptr and is deleted on return.
    if (writer == nullptr)
    {
        error = "cannot write " + encoding.describe() + " at " + juce::String (sampleRate, 0) + " Hz with "
                + juce::String (channels) + " channels";
        return {};
    }

    stream.release(); // the writer owns it now
    return writer;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths count as the same file, even when neither exists yet.
    if (a == b)
        return true;
    if (! a.exists() || ! b.exists())
        return false;

    std::error_code error;
    // The error_code overload does not throw. A filesystem error makes the answer false, and links
    // are followed to the file they name.
    return std::filesystem::equivalent (toPath (a), toPath (b), error) && ! error;
}

} // namespace reso::render
