/*
 * Draws the spectrum plot as an image and saves it as a PNG file. drawSpectrumPlot lays out a
 * title, an upper panel with the input and output average spectra on a logarithmic frequency axis,
 * and a lower panel with the average reduction filled down from the 0 dB line. curve samples
 * per-bin dB values one pixel column at a time: it maps each column back to a frequency band
 * through FrequencyAxis and asks levelBetween for that band's level. writePng copies the finished
 * image into packed RGB rows and hands them to encodeRgb, which drives libpng with write callbacks
 * into a juce::OutputStream.
 */
#include "SpectrumPlot.h"

#include <png.h>

#include <cmath>
#include <vector>

namespace reso::render
{

namespace
{
const juce::Colour background{ 0xff15171a }, panel{ 0xff1c1f23 }, grid{ 0xff2c3036 }, label{ 0xffaab0b8 };
const juce::Colour inputColour{ 0xff7d8a99 }, outputColour{ 0xfff2a93b }, reductionColour{ 0xffe0604f };

// Maps frequencies onto a horizontal pixel range, logarithmically.
struct FrequencyAxis
{
    // lowHz must be positive and different from highHz, or the logarithms below divide by zero or
    // go undefined.
    double lowHz, highHz;
    float left, right;

    // Example: with lowHz 20, highHz 20000, left 64 and right 1180, 632 Hz sits halfway through
    // the three decades, so log(31.6)/log(1000) is 0.5 and x is 622. hz() is the exact inverse.
    float x (double hz) const
    {
        return left + (right - left) * (float) (std::log (hz / lowHz) / std::log (highHz / lowHz));
    }
    double hz (float px) const { return lowHz * std::pow (highHz / lowHz, (double) ((px - left) / (right - left))); }
};

// Level at a frequency from per-bin dB values: the power average of the bins within [fromHz, toHz), or
// the interpolated level at their middle when no bin falls inside.
float levelBetween (const std::vector<float>& db, double binHz, double fromHz, double toHz, bool powerAverage)
{
    // The bins taken are those with fromHz <= k*binHz < toHz. With binHz 11.7 and the band 100 to
    // 112 Hz, first is ceil(8.55) = 9 and end is ceil(9.57) = 10, so only bin 9 (105.3 Hz) is
    // used.
    const int last = (int) db.size() - 1;
    const int first = juce::jlimit (0, last, (int) std::ceil (fromHz / binHz));
    const int end = juce::jlimit (0, last + 1, (int) std::ceil (toHz / binHz));
    if (end > first)
    {
        double sum = 0.0;
        for (int k = first; k < end; ++k)
            sum += powerAverage ? std::pow (10.0, db[(size_t) k] / 10.0) : db[(size_t) k];
        sum /= (end - first);
        return powerAverage ? (float) (10.0 * std::log10 (sum + 1.0e-30)) : (float) sum;
    }

    // Reached for narrow low-frequency bands that hold no bin. For example, 20 to 20.1 Hz gives
    // first = end = 2, so the level is interpolated at position 1.71, between bins 1 and 2 with t
    // = 0.71.
    const double position = juce::jlimit (0.0, (double) last, 0.5 * (fromHz + toHz) / binHz);
    // k is capped at last-1 so that k+1 stays in range; at position == last this gives t = 1. This
    // needs at least two bins, which curve checks.
    const int k = juce::jmin (last - 1, (int) position);
    const double t = position - k;
    return (float) (db[(size_t) k] * (1.0 - t) + db[(size_t) k + 1] * t);
}

juce::Path curve (const std::vector<float>& db, double binHz, const FrequencyAxis& axis, bool powerAverage,
    const std::function<float (float)>& y)
{
    juce::Path path;
    if (db.size() < 2 || binHz <= 0.0)
        return path;

    // Gives one point per pixel column. Each point covers the frequencies from that column's left
    // edge to the next column's, so neighbouring bands meet without gaps.
    for (float px = axis.left; px <= axis.right; px += 1.0f)
    {
        const float value = levelBetween (db, binHz, axis.hz (px), axis.hz (px + 1.0f), powerAverage);
        if (px == axis.left)
            path.startNewSubPath (px, y (value));
        else
            path.lineTo (px, y (value));
    }
    return path;
}

juce::String frequencyLabel (double hz)
{
    // With zero decimal places, 2000 reads "2k" and 500 reads "500".
    return hz >= 1000.0 ? juce::String (hz / 1000.0, 0) + "k" : juce::String ((int) hz);
}

void drawFrequencyGrid (juce::Graphics& g, const FrequencyAxis& axis, juce::Rectangle<float> area, bool labels)
{
    // Grid lines fall at 1, 2 and 5 times each decade from 10 Hz up to 500 kHz. Only those inside
    // the axis range are drawn.
    for (double decade = 10.0; decade <= 100000.0; decade *= 10.0)
    {
        for (double step : { 1.0, 2.0, 5.0 })
        {
            const double hz = decade * step;
            if (hz < axis.lowHz || hz > axis.highHz)
                continue;
            const float x = axis.x (hz);
            g.setColour (grid);
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
            if (labels)
            {
                g.setColour (label);
                g.drawText (frequencyLabel (hz),
                    juce::Rectangle<float> (x - 30.0f, area.getBottom() + 4.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
            }
        }
    }
}

void drawLevelGrid (juce::Graphics& g, juce::Rectangle<float> area, float top, float bottom, float step,
    const std::function<float (float)>& y, const juce::String& unit)
{
    // The 0.001 tolerance keeps the bottom line even when repeated float subtraction lands just
    // under it.
    for (float v = top; v >= bottom - 0.001f; v -= step)
    {
        const float py = y (v);
        g.setColour (grid);
        g.drawHorizontalLine ((int) py, area.getX(), area.getRight());
        g.setColour (label);
        g.drawText (juce::String ((int) std::lround (v)) + unit,
            juce::Rectangle<float> (0.0f, py - 8.0f, area.getX() - 6.0f, 16.0f), juce::Justification::centredRight);
    }
}
} // namespace

juce::Image drawSpectrumPlot (const PlotData& data, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.setFont (juce::Font (13.0f));

    // The 64-pixel left margin holds the level labels, which are right-aligned in [0, left - 6].
    const float left = 64.0f, right = (float) width - 20.0f;
    const juce::Rectangle<float> spectra (left, 44.0f, right - left, (float) height * 0.58f);
    const juce::Rectangle<float> reduction (
        left, spectra.getBottom() + 28.0f, right - left, (float) height - spectra.getBottom() - 28.0f - 30.0f);
    // The top of the axis is capped at the Nyquist frequency, because bins above it do not exist.
    const FrequencyAxis axis{ 20.0, juce::jmin (20000.0, data.sampleRate / 2.0), left, right };

    g.setColour (label);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (data.title, juce::Rectangle<float> (left, 8.0f, right - left, 24.0f), juce::Justification::centredLeft);
    g.setFont (juce::Font (13.0f));

    // spectra: from the rounded-up peak of the two down to 10 dB below their floor, 30 to 90 dB in all
    float peak = -200.0f, floorLevel = 0.0f;
    for (const auto* levels : { &data.inputDb, &data.outputDb })
    {
        // Bin 0 (DC) is skipped. Only bins shown on the axis count toward the scale.
        for (size_t k = 1; k < levels->size(); ++k)
        {
            if ((double) k * data.spectrumBinHz >= axis.lowHz && (double) k * data.spectrumBinHz <= axis.highHz)
            {
                peak = juce::jmax (peak, (*levels)[k]);
                floorLevel = juce::jmin (floorLevel, (*levels)[k]);
            }
        }
    }
    // Example: a peak of -3.2 gives top 0. A floor of -87 gives 10*floor(-8.7) - 10 = -100, which
    // is clamped to top-90 = -90. If no bin was in range, peak stays -200 and top falls back to 0.
    // Because floorLevel starts at 0, bottom never exceeds top-30.
    const float top = peak > -190.0f ? 10.0f * std::ceil (peak / 10.0f) : 0.0f;
    const float bottom = juce::jlimit (top - 90.0f, top - 30.0f, 10.0f * std::floor (floorLevel / 10.0f) - 10.0f);
    // Levels are clamped before mapping, so curves stay inside the panel: top maps to the panel's
    // upper edge and bottom to its lower edge.
    const auto spectrumY = [&] (float db)
    { return juce::jmap (juce::jlimit (bottom, top, db), top, bottom, spectra.getY(), spectra.getBottom()); };

    g.setColour (panel);
    g.fillRect (spectra);
    drawFrequencyGrid (g, axis, spectra, false);
    drawLevelGrid (g, spectra, top, bottom, 10.0f, spectrumY, "");
    g.setColour (inputColour);
    g.strokePath (curve (data.inputDb, data.spectrumBinHz, axis, true, spectrumY), juce::PathStrokeType (1.4f));
    g.setColour (outputColour);
    g.strokePath (curve (data.outputDb, data.spectrumBinHz, axis, true, spectrumY), juce::PathStrokeType (1.4f));

    g.setColour (inputColour);
    g.drawText ("input", juce::Rectangle<float> (right - 190.0f, spectra.getY() + 6.0f, 80.0f, 16.0f),
        juce::Justification::centredRight);
    g.setColour (outputColour);
    g.drawText ("output", juce::Rectangle<float> (right - 100.0f, spectra.getY() + 6.0f, 90.0f, 16.0f),
        juce::Justification::centredRight);
    g.setColour (label);
    g.drawText ("dBFS", juce::Rectangle<float> (0.0f, spectra.getY() - 24.0f, left - 6.0f, 16.0f),
        juce::Justification::centredRight);

    // average reduction, down to the next multiple of 3 dB below its deepest point (at least 6 dB)
    float deepest = 0.0f;
    for (float r : data.reductionDb)
        deepest = juce::jmin (deepest, r);
    // Example: a deepest point of -7.4 gives ceil(2.47) = 3, so the floor is -9. A deepest point
    // of -1 gives 3, which the 6 dB minimum raises, so the floor is -6.
    const float floorDb = -juce::jmax (6.0f, 3.0f * std::ceil (-deepest / 3.0f));
    const auto reductionY = [&] (float db)
    { return juce::jmap (juce::jlimit (floorDb, 0.0f, db), 0.0f, floorDb, reduction.getY(), reduction.getBottom()); };

    g.setColour (panel);
    g.fillRect (reduction);
    drawFrequencyGrid (g, axis, reduction, true);
    // Grid steps are 6 dB when the range is deeper than 12 dB, otherwise 3 dB, which keeps the
    // label count small.
    drawLevelGrid (g, reduction, 0.0f, floorDb, floorDb < -12.0f ? 6.0f : 3.0f, reductionY, "");

    auto cut = curve (data.reductionDb, data.reductionBinHz, axis, false, reductionY);
    if (! cut.isEmpty())
    {
        // The fill closes the curve along the panel's top edge, which is the 0 dB line. The shaded
        // area is therefore the band between 0 dB and the reduction.
        auto area = cut;
        area.lineTo (right, reduction.getY());
        area.lineTo (left, reduction.getY());
        area.closeSubPath();
        g.setColour (reductionColour.withAlpha (0.35f));
        g.fillPath (area);
        g.setColour (reductionColour);
        g.strokePath (cut, juce::PathStrokeType (1.4f));
    }
    g.setColour (reductionColour);
    g.drawText ("average reduction (dB)",
        juce::Rectangle<float> (right - 260.0f, reduction.getBottom() - 22.0f, 250.0f, 16.0f),
        juce::Justification::centredRight);

    return image;
}

namespace
{
// This is libpng's write callback. png_error does not return: it long-jumps back to the setjmp in
// encodeRgb.
void writeToStream (png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<juce::OutputStream*> (png_get_io_ptr (png));
    if (! stream->write (data, length))
        png_error (png, "write failed");
}

void flushStream (png_structp png) { static_cast<juce::OutputStream*> (png_get_io_ptr (png))->flush(); }

// Encodes height rows of width RGB pixels. The plot is mostly flat areas and thin lines: each row is filtered
// by its left neighbour and deflated at the fastest level, which costs a fraction of the defaults' time for a
// file of about twice their size. Only plain data lives in this frame: libpng leaves it by a long jump.
bool encodeRgb (const std::vector<png_bytep>& rows, int width, int height, juce::OutputStream& stream)
{
    // With null error handlers, libpng reports errors by long-jumping to png_jmpbuf. That is why
    // the setjmp below must be set before any other libpng call on png.
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct (png);
    // A non-zero setjmp return means a later libpng call failed. Both the failure and the success
    // paths free the write and info structs.
    if (info == nullptr || setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }
    png_set_write_fn (png, &stream, writeToStream, flushStream);
    png_set_compression_level (png, 1);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (png, info);
    png_write_image (png, const_cast<png_bytepp> (rows.data()));
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return true;
}
} // namespace

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    // Any old file is removed first, because a juce::FileOutputStream opened on an existing file
    // writes after its current end.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.failedToOpen())
        return juce::Result::fail ("cannot create \"" + file.getFullPathName() + "\"");

    const int width = image.getWidth(), height = image.getHeight();
    // The pixels are packed 3 bytes each with no row padding; each rows entry points at the start
    // of its row in this buffer. The buffer must outlive encodeRgb.
    std::vector<png_byte> pixels ((size_t) width * (size_t) height * 3);
    std::vector<png_bytep> rows ((size_t) height);
    {
        // The bitmap access is scoped to this block, so it is released before encoding starts.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
        {
            auto* row = rows[(size_t) y] = pixels.data() + (size_t) y * (size_t) width * 3;
            // For a plain RGB image the pixels are read directly. Other formats go through
            // getPixelColour, which is slower and drops alpha.
            if (data.pixelFormat == juce::Image::RGB) // the plot's own pictures: read as they are stored
            {
                const auto* source = data.getLinePointer (y);
                for (int x = 0; x < width; ++x)
                {
                    const auto* pixel = reinterpret_cast<const juce::PixelRGB*> (source + x * data.pixelStride);
                    row[3 * x] = pixel->getRed();
                    row[3 * x + 1] = pixel->getGreen();
                    row[3 * x + 2] = pixel->getBlue();
                }
                continue;
            }
            for (int x = 0; x < width; ++x)
            {
                const auto colour = data.getPixelColour (x, y);
                row[3 * x] = colour.getRed();
                row[3 * x + 1] = colour.getGreen();
                row[3 * x + 2] = colour.getBlue();
            }
        }
    }
    if (! encodeRgb (rows, width, height, stream))
        return juce::Result::fail ("cannot write the plot to \"" + file.getFullPathName() + "\"");

    // Buffered data may only reach the file on flush, so the stream status is checked after
    // flushing rather than trusting encodeRgb's result alone.
    stream.flush();
    if (stream.getStatus().failed())
        return juce::Result::fail ("cannot write the plot: " + stream.getStatus().getErrorMessage());
    return juce::Result::ok();
}

} // namespace reso::render
