/*
 * The command-line front end of the offline renderer. runRenderTool parses the arguments and
 * dispatches to help, the parameter and preset listings, a demo, a batch, or a single render.
 * render builds a processor from factory defaults, applies a preset and then the explicit
 * settings, and checks every target. It renders into a pending temporary file, reads that file
 * back, prepares the report and plot as pending files as well, and commits them all together once
 * everything has succeeded. A batch plans every output up front and runs render quietly on worker
 * threads, while the calling thread prints each file's line as it ends.
 */
#include "RenderTool.h"

#include "CommandLine.h"
#include "DemoSignal.h"
#include "PresetSource.h"
#include "SpectrumPlot.h"
#include "ThreadTimes.h"

#include "base/SafeWrite.h"
#include "processor/Parameters.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace reso::render
{

namespace
{
juce::String quoted (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; }

// Lets juce::String go to the std::ostream fields of the environment through a std::string
// conversion. It is visible in this file only.
std::ostream& operator<< (std::ostream& stream, const juce::String& text) { return stream << text.toStdString(); }

// Every error line carries the tool prefix, and the stream is flushed before the exit code is
// handed back. This lets callers write "return fail (...)".
int fail (ToolEnvironment& env, int code, const juce::String& message)
{
    env.err << "orvel-render: " << message << "\n";
    env.err.flush();
    return code;
}

// A bar on the terminal, redrawn when the percentage changes.
class ProgressBar
{
public:
    // With shown false, every update is a no-op. The caller turns it off for a non-terminal
    // stderr, for quiet runs and for inputs of 4 s or less.
    ProgressBar (std::ostream& s, bool shown)
        : stream (s)
        , visible (shown)
    {
    }
    ~ProgressBar() { finish(); }

    void update (double fraction)
    {
        // The percentage is truncated, so 0.999 gives 99. A redraw happens only when the whole
        // percentage changes, which caps the redraws at 101. At 0.5, percent is 50 and 20 of the
        // 40 cells are filled.
        const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
        if (! visible || percent == lastPercent)
            return;
        lastPercent = percent;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        // "\r" returns to the start of the line, so each drawing overwrites the previous one. The
        // longest line is "[" plus 40 cells plus "] 100 %", which is 48 characters.
        stream << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '-') << "] "
               << percent << " %";
        stream.flush();
        drawn = true;
    }

    void finish()
    {
        // 52 spaces cover the longest bar, then "\r" leaves the cursor at the line start for the
        // next text. The destructor calls finish as well, so an early return still clears the bar.
        if (drawn)
            stream << "\r" << std::string (52, ' ') << "\r";
        stream.flush();
        drawn = false;
    }

private:
    std::ostream& stream;
    bool visible;
    bool drawn = false;
    int lastPercent = -1;
};

void applyPreset (juce::AudioProcessorValueTreeState& parameters, const RenderPreset& preset)
{
    // Preset values are plain values, converted to the 0..1 range here. An id this processor has
    // no parameter for is skipped without an error.
    for (const auto& [id, value] : preset.values)
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// The files a render writes besides the audio must not land on its input or output.
juce::Result checkSideFile (const juce::String& option, const juce::File& file, const CommandLine& command)
{
    // INPUT is compared both by isSameFile and by path equality, OUTPUT by path equality only.
    if (isSameFile (file, command.input) || file == command.input)
        return juce::Result::fail (option + " " + quoted (file) + " would overwrite INPUT");
    if (file == command.output)
        return juce::Result::fail (option + " " + quoted (file) + " would overwrite OUTPUT");
    return juce::Result::ok();
}

// The file itself need not exist. Only a folder in its place or a missing parent folder fails.
juce::Result checkWritableTarget (const juce::String& what, const juce::File& file)
{
    if (file.isDirectory())
        return juce::Result::fail (what + " " + quoted (file) + " is a folder");
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("the folder of " + what + " " + quoted (file) + " does not exist");
    return juce::Result::ok();
}

// Re-reads a written audio file: it must be complete.
// Reads the written file back in the format it was written in (a pending file's temporary name has no extension
// to go by).
juce::Result verifyWritten (juce::AudioFormat& format, const juce::File& file, int channels, juce::int64 length)
{
    // The reader is given the stream to own. A missing reader, another channel count or another
    // length fails the check, so a truncated file is caught.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || (int) reader->numChannels != channels || reader->lengthInSamples != length)
        return juce::Result::fail ("the output came out incomplete (is the disk full?)");
    return juce::Result::ok();
}

juce::Result writeText (const juce::String& text, const juce::File& file)
{
    juce::FileOutputStream stream (file);
    if (stream.failedToOpen())
        return juce::Result::fail ("cannot create " + quoted (file));
    // The text is written as UTF-8 without a byte-order mark and without line-ending conversion.
    // The stream status is read after the flush, so write errors show up here.
    stream.writeText (text, false, false, nullptr);
    stream.flush();
    if (stream.getStatus().failed())
        return juce::Result::fail ("cannot write " + quoted (file) + ": " + stream.getStatus().getErrorMessage());
    return juce::Result::ok();
}

int latencyFor (juce::AudioProcessorValueTreeState& parameters)
{
    // The quality parameter's plain value is rounded and clamped to 0..2, then indexes
    // qualityFftSizes; for example, 1.4 gives index 1. The latency shown to the user is the FFT
    // size of that quality.
    const int index = juce::jlimit (0, 2, (int) std::lround (plainValue (*parameters.getParameter (ids::quality))));
    return qualityFftSizes[(size_t) index];
}

juce::String seconds (double s) { return juce::String (s, 2) + " s"; }

juce::String hzText (double hz)
{
    // 2500 gives "2.50 kHz", 440 gives "440 Hz" and 63.2 gives "63.2 Hz".
    return hz >= 1000.0 ? juce::String (hz / 1000.0, 2) + " kHz" : juce::String (hz, hz < 100.0 ? 1 : 0) + " Hz";
}

//==============================================================================
int render (const CommandLine& command, ToolEnvironment& env, RenderOutcome* outcome)
{
    const bool quiet = command.quiet;
    // When the CSV report goes to stdout, the progress text goes to stderr, so stdout carries
    // nothing but the CSV.
    std::ostream& info = command.reportToStandardOutput() ? env.err : env.out;

    // The order is factory defaults, then the preset, then the explicit settings, so a setting on
    // the command line overrides the preset.
    ResoProcessor processor (ResoProcessor::StartValues::factoryDefaults);
    auto& parameters = processor.getParameters();

    if (command.preset.isNotEmpty())
    {
        RenderPreset preset;
        juce::String error;
        if (! findPreset (command.preset, preset, error))
            return fail (env, exitUsageProblem, error);
        applyPreset (parameters, preset);
    }

    if (auto result = applySettings (parameters, command.settings); result.failed())
        return fail (env, exitUsageProblem, result.getErrorMessage());

    // With --force the same file is accepted, because the output reaches its final name only after
    // the render has succeeded.
    if (isSameFile (command.output, command.input) && ! command.force)
        return fail (env, exitUsageProblem,
            "OUTPUT is the same file as INPUT: refusing to overwrite it "
            "(add --force to replace INPUT once the render has succeeded)");

    // A report sent to stdout is not a file, so it is left out of the file checks.
    const bool reportFile = command.report.isNotEmpty() && ! command.reportToStandardOutput();
    // The checks are chained, so only the first failure is reported. Name clashes count as usage
    // problems, while unwritable targets below count as file problems.
    auto conflicts = juce::Result::ok();
    if (reportFile)
        conflicts = checkSideFile ("--report", command.reportFile(), command);
    if (conflicts.wasOk() && command.hasPlot)
        conflicts = checkSideFile ("--plot", command.plot, command);
    if (conflicts.wasOk() && command.hasPlot && reportFile && command.plot == command.reportFile())
        conflicts = juce::Result::fail ("--report and --plot name the same file");
    if (conflicts.failed())
        return fail (env, exitUsageProblem, conflicts.getErrorMessage());

    auto targets = checkWritableTarget ("OUTPUT", command.output);
    if (targets.wasOk() && reportFile)
        targets = checkWritableTarget ("--report", command.reportFile());
    if (targets.wasOk() && command.hasPlot)
        targets = checkWritableTarget ("--plot", command.plot);
    if (targets.failed())
        return fail (env, exitFileProblem, targets.getErrorMessage());

    juce::AudioFormatManager formats;
    registerFormats (formats);

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto result = openInput (formats, command.input, reader); result.failed())
        return fail (env, exitFileProblem, result.getErrorMessage());

    OutputEncoding encoding;
    // An encoding that cannot be chosen, for example for --bits, counts as a usage problem rather
    // than a file problem.
    if (auto result = chooseOutputEncoding (formats, command.output, *reader, command.bits, encoding); result.failed())
        return fail (env, exitUsageProblem, result.getErrorMessage());

    const int channels = (int) reader->numChannels;
    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const double duration = (double) length / rate;
    const auto qualityText = parameters.getParameter (ids::quality)->getCurrentValueAsText();

    // A dry run prints this block even when quiet. It returns after listing the parameters, before
    // any file is created.
    if (! quiet || command.dryRun)
    {
        info << "orvel-render: " << command.input.getFileName() << " -> " << command.output.getFileName()
             << (command.dryRun ? " (dry run: nothing is written)" : "") << "\n";
        info << "  input:    " << (channels == 1 ? "mono" : "stereo") << ", " << juce::String ((int) rate) << " Hz, "
             << seconds (duration) << ", " << describeInput (*reader) << "\n";
        info << "  output:   " << encoding.describe() << (encoding.note.isNotEmpty() ? " (" + encoding.note + ")" : "")
             << ", aligned with the input (latency " << juce::String (latencyFor (parameters))
             << " samples compensated)\n";

        const auto values = describeValues (parameters, ! command.dryRun);
        if (command.dryRun)
        {
            info << "  parameters:\n";
            for (const auto& line : values)
                info << "    " << line << "\n";
            info.flush();
            return exitOk;
        }
        info << "  settings: " << (values.isEmpty() ? juce::String ("defaults") : values.joinIntoString (", ")) << "\n";
        info.flush();
    }

    // the audio goes to a hidden sibling and replaces OUTPUT only when everything has worked
    PendingFile pendingOutput (command.output);
    juce::String error;
    auto writer = createWriter (encoding, pendingOutput.getTemporary(), rate, channels, error);
    if (writer == nullptr)
        return fail (env, exitFileProblem, error);

    RenderOutcome local;
    // batchCommand and demoCommand pass an outcome so they can read the statistics and spectra
    // afterwards. Otherwise a local one is used.
    auto& result = outcome != nullptr ? *outcome : local;
    result.sampleRate = rate;
    result.length = length;

    // only what is asked for is measured: the statistics for the summary lines, the report and the plot, their
    // bands for the report, the spectra for the plot (the demonstration asks for a report and a plot)
    const bool wantsReport = command.report.isNotEmpty();
    // Only the CSV's band rows use bands, so they are gathered only when a report is asked for.
    result.stats.gatherBands (wantsReport);

    ProgressBar progress (env.err, env.errorIsTerminal && ! quiet && duration > 4.0);
    RenderJob job;
    job.reader = reader.get();
    job.writer = writer.get();
    // Statistics are needed for the "cut most" line when not quiet, for the report, or for the
    // plot's reduction curve. The output spectrum is measured only together with the input
    // spectrum.
    job.stats = ! quiet || wantsReport || command.hasPlot ? &result.stats : nullptr;
    job.inputSpectrum = command.hasPlot ? &result.inputSpectrum : nullptr;
    job.outputSpectrum = job.inputSpectrum != nullptr ? &result.outputSpectrum : nullptr;
    job.onProgress = [&progress] (double fraction) { progress.update (fraction); };
    // renderFile polls this once per block. A stop request ends the render with
    // interruptedMessage.
    job.shouldStop = env.shouldStop;

    const double startMs = juce::Time::getMillisecondCounterHiRes();
    const auto rendered = renderFile (processor, job, result.latency);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    progress.finish();

    // The writer has to be closed before verifyWritten reads the temporary file back, otherwise
    // the file is incomplete.
    writer.reset(); // completes the file
    reader.reset(); // INPUT may be replaced below

    // Only the exact interruptedMessage maps to exitInterrupted; any other failure is a file
    // problem. The pending output is not committed.
    if (rendered.failed())
        return fail (env, rendered.getErrorMessage() == interruptedMessage ? exitInterrupted : exitFileProblem,
            rendered.getErrorMessage() + "; nothing was written");

    // renderFile gives an output of the input's length, so a shorter file means the write fell
    // short.
    if (auto check = verifyWritten (*encoding.format, pendingOutput.getTemporary(), channels, length); check.failed())
        return fail (env, exitFileProblem, check.getErrorMessage());

    // the report and the plot are made before anything is moved into place
    const auto csv = result.stats.toCsv();
    std::unique_ptr<PendingFile> pendingReport, pendingPlot;
    if (command.report.isNotEmpty() && ! command.reportToStandardOutput())
    {
        pendingReport = std::make_unique<PendingFile> (command.reportFile());
        if (auto written = writeText (csv, pendingReport->getTemporary()); written.failed())
            return fail (env, exitFileProblem, written.getErrorMessage());
    }
    if (command.hasPlot)
    {
        PlotData plot;
        plot.inputDb = result.inputSpectrum.levelsDb();
        plot.outputDb = result.outputSpectrum.levelsDb();
        plot.spectrumBinHz = result.inputSpectrum.binHz();
        plot.reductionDb = result.stats.averageReductionDb();
        plot.reductionBinHz = result.stats.binHz();
        plot.sampleRate = rate;
        plot.title = "Tesmar ORVEL: " + command.input.getFileName() + "  (" + qualityText + ", depth "
                     + parameters.getParameter (ids::depth)->getCurrentValueAsText() + ")";

        juce::Image picture;
        {
            // text is drawn through process-wide font caches that are not made for threads drawing at once
            static std::mutex drawing;
            std::lock_guard<std::mutex> guard (drawing);
            picture = drawSpectrumPlot (plot);
        }
        // The PNG goes to a temporary file first, so a failure leaves any existing plot at that
        // path untouched.
        pendingPlot = std::make_unique<PendingFile> (command.plot);
        if (auto written = writePng (picture, pendingPlot->getTemporary()); written.failed())
            return fail (env, exitFileProblem, written.getErrorMessage());
    }

    // Report and plot pointers are null when they were not asked for. The commit comes only after
    // every temporary file has been written and checked.
    if (auto moved = commitAll ({ &pendingOutput, pendingReport.get(), pendingPlot.get() }); moved.failed())
        return fail (env, exitFileProblem, moved.getErrorMessage());

    if (command.reportToStandardOutput())
    {
        // The CSV reaches stdout only after the commit, so it is printed only for a render that
        // succeeded.
        env.out << csv;
        env.out.flush();
    }

    if (! quiet)
    {
        const auto strongest = result.stats.resonances (3);
        if (! strongest.empty())
        {
            juce::StringArray cuts;
            for (const auto& r : strongest)
                cuts.add (hzText (r.hz) + " (largest cut " + juce::String (-r.largestDb, 1) + " dB, "
                          + juce::String ((int) std::lround (100.0 * r.cutShare)) + " % of the time)");
            info << "  cut most: " << cuts.joinIntoString (", ") << "\n";
        }
        if (pendingReport != nullptr)
            info << "  report:   " << command.reportFile().getFullPathName() << "\n";
        if (pendingPlot != nullptr)
            info << "  plot:     " << command.plot.getFullPathName() << "\n";
        info << "  done in " << seconds (elapsed)
             << (elapsed > 0.0 && duration >= 1.0 ? " (" + juce::String (duration / elapsed, 1) + "x real time)" : juce::String()) << "\n";
        info.flush();
    }
    return exitOk;
}

//==============================================================================
// One file of a batch: where its output and side files go, or why it cannot be rendered.
struct BatchJob
{
    juce::File input, output;
    // An empty problem means the file can be rendered.
    juce::String problem;
};

juce::String relativeToFolder (const juce::File& file, const juce::File& folder)
{
    // A file inside the folder is shown by its relative path, anything else by its full path.
    return file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFullPathName();
}

// Every input's output in the folder, under the input's name. An output that would replace an input, or a
// file another input writes already, makes that input fail instead of overwriting anything.
std::vector<BatchJob> planBatch (const CommandLine& command)
{
    std::vector<BatchJob> jobs;
    // Holds every file claimed by an input accepted so far. A rejected input's files are not
    // added, so a later input may still claim them.
    juce::Array<juce::File> taken;
    for (const auto& input : command.inputs)
    {
        BatchJob job { input, {}, {} };
        // outputFormat is given without its dot, so "flac" becomes ".flac". Without it, the
        // input's own extension is kept.
        const auto extension = command.outputFormat.isEmpty() ? input.getFileExtension() : "." + command.outputFormat;
        job.output = command.outputFolder.getChildFile (input.getFileNameWithoutExtension() + extension);

        juce::Array<juce::File> writes { job.output };
        if (command.reportEach)
            writes.add (job.output.withFileExtension ("csv"));
        if (command.plotEach)
            writes.add (job.output.withFileExtension ("png"));

        // Each file is tested against every input, the job's own one included, and only the first
        // problem found is kept.
        for (const auto& file : writes)
        {
            for (const auto& other : command.inputs)
                if (job.problem.isEmpty() && (file == other || isSameFile (file, other)))
                    job.problem = quoted (file) + " would replace an input";
            if (job.problem.isEmpty() && taken.contains (file))
                job.problem = quoted (file) + " is written for an earlier input already";
        }
        if (job.problem.isEmpty())
            taken.addArray (writes);
        jobs.push_back (job);
    }
    return jobs;
}

// What became of one file of a batch.
struct BatchResult
{
    // The default code is a file problem, so every early return reports a failure unless a branch
    // says otherwise.
    int code = exitFileProblem;
    juce::String message; // why it failed
    double elapsed = 0.0, duration = 0.0;
    double jobWall = 0.0, running = 0.0, waitingForCore = 0.0; // the whole job on its worker's thread
};

BatchResult renderBatchJob (const CommandLine& command, const BatchJob& job, const ToolEnvironment& env)
{
    BatchResult result;
    if (job.problem.isNotEmpty())
    {
        result.message = job.problem;
        return result;
    }
    // A dry run stops here without calling render, so its success is that of the planning alone.
    if (command.dryRun)
    {
        result.code = exitOk;
        return result;
    }

    // A copy of the batch command, turned into one quiet single render with the per-file paths.
    // The plot path is set always but is used only with plotEach.
    CommandLine one = command;
    one.action = CommandLine::Action::render;
    one.input = job.input;
    one.output = job.output;
    one.quiet = true;
    one.report = command.reportEach ? job.output.withFileExtension ("csv").getFullPathName() : juce::String();
    one.hasPlot = command.plotEach;
    one.plot = job.output.withFileExtension ("png");

    std::ostringstream notes, messages;
    // Each file writes to string streams of its own, so concurrent workers never interleave text.
    // The progress bar is off because the stream is not a terminal.
    ToolEnvironment fileEnv{ notes, messages, false, env.workingFolder, env.shouldStop, nullptr };
    RenderOutcome outcome;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    result.code = render (one, fileEnv, &outcome);
    result.elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    result.duration = outcome.sampleRate > 0.0 ? (double) outcome.length / outcome.sampleRate : 0.0;
    // Keeps the text after the first "orvel-render: " prefix, trimmed. "orvel-render: cannot
    // create X\n" becomes "cannot create X".
    result.message = juce::String (messages.str()).fromFirstOccurrenceOf ("orvel-render: ", false, false).trim();
    return result;
}

// Renders every input into the output folder, up to command.jobs files at once, each with a processor of its
// own, taken in the order given; each file gets its line when it ends, then a summary. A file that fails is
// reported and the others still render; an interruption stops every file in flight, which leaves nothing
// behind, and starts no other.
int batchCommand (const CommandLine& command, ToolEnvironment& env)
{
    const bool quiet = command.quiet;
    // A dry run creates no output folder.
    if (! command.dryRun && ! tesmar::detail::makeFolder (command.outputFolder))
        return fail (env, exitFileProblem, "cannot create the folder " + quoted (command.outputFolder));

    const auto jobs = planBatch (command);
    const auto total = juce::String ((int) jobs.size());
    // A jobs value of 0 asks for the number of hardware threads, which may itself be 0, hence the
    // floor of 1.
    const int jobCount = command.jobs > 0 ? command.jobs : (int) std::max (1u, std::thread::hardware_concurrency());
    // Worker counts are clamped to between 1 and the number of files. With no files, one worker
    // starts and ends at once.
    const int workerCount = juce::jlimit (1, juce::jmax (1, (int) jobs.size()), jobCount);

    // the workers take the files in order and queue each index as its file ends; this thread prints
    std::mutex lock;
    std::condition_variable ended;
    std::deque<size_t> finished;
    std::vector<BatchResult> results (jobs.size());
    size_t nextJob = 0;
    // Counts the live workers. The printing loop ends once this reaches 0 and every queued result
    // has been taken.
    int running = workerCount;
    bool stopping = false;

    const auto work = [&]
    {
        for (;;)
        {
            size_t i = 0;
            {
                std::lock_guard<std::mutex> guard (lock);
                // The stop checks and the claiming of the next index happen under the lock. Once
                // any file reports an interruption, no worker starts another file.
                if (stopping || (env.shouldStop != nullptr && env.shouldStop()) || nextJob >= jobs.size())
                    break;
                i = nextJob++;
            }
            // ThreadTimes is read on the worker's own thread, so the difference is this job's
            // running time and time spent waiting for a core.
            const auto timesBefore = ThreadTimes::now();
            const double wallBefore = juce::Time::getMillisecondCounterHiRes();
            auto result = renderBatchJob (command, jobs[i], env);
            const auto timesAfter = ThreadTimes::now();
            result.jobWall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
            result.running = timesAfter.running - timesBefore.running;
            result.waitingForCore = timesAfter.waitingForCore - timesBefore.waitingForCore;
            {
                std::lock_guard<std::mutex> guard (lock);
                stopping = stopping || result.code == exitInterrupted;
                results[i] = std::move (result);
                finished.push_back (i);
            }
            // The notify comes after the guard is released, so the woken printer does not block on
            // the lock at once.
            ended.notify_one();
        }
        {
            std::lock_guard<std::mutex> guard (lock);
            // The last notify wakes the printer for the final time once running reaches 0.
            --running;
        }
        ended.notify_one();
    };

    const double batchStart = juce::Time::getMillisecondCounterHiRes();
    std::vector<std::thread> workers;
    for (int w = 0; w < workerCount; ++w)
        workers.emplace_back (work);

    int rendered = 0, failed = 0, usageFailures = 0, interrupted = 0;
    for (;;)
    {
        size_t i = 0;
        {
            std::unique_lock<std::mutex> guard (lock);
            // The loop leaves only when the queue is empty and no worker is alive, so every result
            // is printed before the joins.
            ended.wait (guard, [&] { return ! finished.empty() || running == 0; });
            if (finished.empty())
                break;
            i = finished.front();
            finished.pop_front();
        }

        const auto& job = jobs[i];
        const auto& result = results[i];
        const int code = result.code;
        if (code == exitInterrupted)
            ++interrupted;
        else if (code == exitOk)
            ++rendered;
        else
            ++failed;
        // A usage failure is counted among the failures too. The counts feed the choice of exit
        // code below.
        if (code == exitUsageProblem)
            ++usageFailures;

        // In quiet mode only failures get a line, on stderr. An interruption gets no line per
        // file.
        if (quiet)
        {
            if (code != exitOk && code != exitInterrupted)
                env.err << "orvel-render: " << job.input.getFileName() << ": " << result.message << "\n";
            env.err.flush();
            continue;
        }

        // The number is the file's position in the input order, while the lines come in the order
        // the files end, so the numbers can arrive out of order.
        env.out << "[" << juce::String ((int) i + 1) << "/" << total << "] " << job.input.getFileName() << " -> "
                << relativeToFolder (job.output, env.workingFolder) << ": ";
        if (code == exitInterrupted)
            env.out << "interrupted, nothing written\n";
        else if (code != exitOk)
            env.out << "FAILED: " << result.message << "\n";
        else if (command.dryRun)
            env.out << "would be rendered\n";
        else
            env.out << "done in " << seconds (result.elapsed)
                    << (result.elapsed > 0.0 && result.duration >= 1.0
                               ? " (" + juce::String (result.duration / result.elapsed, 1) + "x real time)"
                               : juce::String())
                    << "\n";
        env.out.flush();
    }
    for (auto& worker : workers)
        worker.join();

    if (env.batchTimes != nullptr)
    {
        auto& times = *env.batchTimes;
        times = {};
        times.batchWall = (juce::Time::getMillisecondCounterHiRes() - batchStart) / 1000.0;
        for (const auto& result : results)
        {
            times.jobsWall += result.jobWall;
            times.jobsRunning += result.running;
            times.jobsWaitingForCore += result.waitingForCore;
        }
        times.files = (int) jobs.size();
    }

    // a stop request that came between two files interrupts the batch as well
    const int notReached = (int) jobs.size() - rendered - failed - interrupted;
    const bool wasInterrupted = interrupted > 0 || notReached > 0;
    juce::String summary;
    summary << total << " file" << (jobs.size() == 1 ? "" : "s") << ": " << rendered
            << (command.dryRun ? " would be rendered" : " rendered") << " into "
            << relativeToFolder (command.outputFolder, env.workingFolder) << ", " << failed << " failed";
    if (wasInterrupted)
        summary << ", interrupted with " << notReached << " not started";
    if (! quiet)
        env.out << "orvel-render: " << summary << "\n";
    else if (failed > 0 || wasInterrupted)
        env.err << "orvel-render: " << summary << "\n";
    env.out.flush();
    env.err.flush();

    if (wasInterrupted)
        return exitInterrupted;
    // The batch is a usage problem only when every failure was one and nothing rendered. A single
    // rendered file turns it into a file problem.
    if (failed > 0)
        return failed == usageFailures && rendered == 0 ? exitUsageProblem : exitFileProblem;
    return exitOk;
}

int listPresetsCommand (ToolEnvironment& env)
{
    std::vector<RenderPreset> presets;
    juce::String error;
    // The error branch prints to stdout and still exits with exitOk.
    if (! listPresets (presets, error))
    {
        env.out << error << "\n";
        return exitOk;
    }
    for (const auto& p : presets)
        env.out << p.folder << "/" << p.name << (p.description.isNotEmpty() ? "  " + p.description : juce::String())
                << "\n";
    return exitOk;
}

int demoCommand (const CommandLine& command, ToolEnvironment& env)
{
    const auto folder = command.demoFolder;
    // createDirectory also succeeds for a folder that exists already, so the demo can be run into
    // the same folder again.
    if (! folder.createDirectory())
        return fail (env, exitFileProblem, "cannot create the folder " + quoted (folder));

    CommandLine run = command;
    run.action = CommandLine::Action::render;
    run.input = folder.getChildFile ("demo-input.wav");
    run.output = folder.getChildFile ("demo-output.wav");
    run.report = folder.getChildFile ("demo-report.csv").getFullPathName();
    run.plot = folder.getChildFile ("demo-plot.png");
    run.hasPlot = true;

    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The demo input is always 24-bit stereo WAV at demo::sampleRate, whatever --bits says.
        OutputEncoding encoding{ formats.findFormatForFileExtension ("wav"), 24, {} };
        PendingFile pending (run.input);
        juce::String error;
        auto writer = createWriter (encoding, pending.getTemporary(), demo::sampleRate, 2, error);
        if (writer == nullptr)
            return fail (env, exitFileProblem, error);
        const auto input = demo::makeInput();
        if (! writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples()))
            return fail (env, exitFileProblem, "cannot write " + quoted (run.input));
        writer.reset();
        // The input is committed under its final name before the render, because render opens
        // run.input.
        if (auto moved = commitAll ({ &pending }); moved.failed())
            return fail (env, exitFileProblem, moved.getErrorMessage());
    }

    if (! command.quiet)
        env.out << "demo: " << demo::describeInput() << "\n";

    RenderOutcome outcome;
    // The demo always asks for a report and a plot, so render measures the statistics and both
    // spectra that summarise needs.
    const int code = render (run, env, &outcome);
    // The summary is printed only after a successful render that is not quiet.
    if (code != exitOk || command.quiet)
        return code;

    env.out << "demo summary (default settings):\n";
    for (const auto& line : demo::summarise (outcome.inputSpectrum.levelsDb(), outcome.outputSpectrum.levelsDb(),
             outcome.inputSpectrum.binHz(), outcome.stats))
        env.out << "  " << line << "\n";
    env.out << "  files in " << folder.getFullPathName()
            << ": demo-input.wav, demo-output.wav, demo-report.csv, demo-plot.png\n";
    env.out.flush();
    return exitOk;
}
} // namespace

int runRenderTool (const juce::StringArray& arguments, ToolEnvironment& env)
{
    CommandLine command;
    juce::String error;
    // Any parse error is a usage problem, reported before any action runs.
    if (! parseCommandLine (arguments, env.workingFolder, command, error))
        return fail (env, exitUsageProblem, error);

    switch (command.action)
    {
        case CommandLine::Action::help:
            env.out << usageText();
            return exitOk;

        case CommandLine::Action::listParameters:
        {
            // A processor with factory defaults, so the listing shows the default values with no
            // preset or settings applied.
            ResoProcessor processor (ResoProcessor::StartValues::factoryDefaults);
            env.out << parameterListing (processor.getParameters());
            return exitOk;
        }

        case CommandLine::Action::listPresets:
            return listPresetsCommand (env);

        case CommandLine::Action::demo:
            return demoCommand (command, env);

        case CommandLine::Action::batch:
            return batchCommand (command, env);

        case CommandLine::Action::render:
            break;
    }
    // A plain render has no caller waiting for its outcome, so nullptr makes render use its local
    // one.
    return render (command, env, nullptr);
}

} // namespace reso::render
