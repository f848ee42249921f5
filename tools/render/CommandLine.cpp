/*
 * Turns the program's arguments into a CommandLine. A first scan decides whether this is a batch,
 * because in a batch --report and --plot become plain switches that take no value. The main loop
 * sorts each argument into a file name, an option with a value (given inline after "=" or as the
 * next argument), or a switch. Once every argument is read, the checks for the chosen action run:
 * how many file names it needs, and which options it accepts. The first problem stops the parse
 * with false and a message in error.
 */
#include "CommandLine.h"

namespace reso::render
{

namespace
{
// Options that take a value.
const juce::StringArray valueOptions{ "--preset", "--set", "--bits", "--report", "--plot", "--demo", "--out-dir",
    "--format", "--jobs" };

// A count of jobs: digits only, 1 to maxJobs; 0 when the text is none.
int parseJobs (const juce::String& text)
{
    // More than four digits is refused before conversion, so "01024" is rejected and "9999999999"
    // never reaches getIntValue. A sign is refused as well: "+3" and "-1" give 0.
    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return 0;
    const int n = text.getIntValue();
    return n >= 1 && n <= maxJobs ? n : 0;
}

// In a batch, --report and --plot name no file: every output gets its own next to it.
bool isBatch (const juce::StringArray& arguments)
{
    for (const auto& a : arguments)
    {
        // Anything after "--" is a file name, so "-- --out-dir" is an input called "--out-dir",
        // not a batch.
        if (a == "--")
            return false;
        if (a == "--out-dir" || a.startsWith ("--out-dir="))
            return true;
    }
    return false;
}
// Options that take no value. Given with "=" they count as unknown.
const juce::StringArray switchOptions{ "--force", "--quiet", "-q", "--dry-run", "--list-params", "--list-presets",
    "--help", "-h" };
} // namespace

// report holds a full path or "-" after parsing, so the File is built from an absolute path.
juce::File CommandLine::reportFile() const { return juce::File (report); }

bool parseCommandLine (
    const juce::StringArray& arguments, const juce::File& workingFolder, CommandLine& result, juce::String& error)
{
    // Reset first, so nothing from an earlier parse carries over into this one.
    result = {};
    juce::StringArray positional;
    // Relative names are resolved against workingFolder, not against the process's current
    // directory.
    const auto pathOf = [&workingFolder] (const juce::String& text) { return workingFolder.getChildFile (text); };

    const bool batch = isBatch (arguments);
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        // A lone "-" and every argument after "--" are file names, like any text that does not
        // start with "-".
        if (optionsEnded || ! argument.startsWithChar ('-') || argument == "-")
        {
            positional.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        juce::String value;
        bool hasInlineValue = false;
        // Only long options split at "=", and only at the first one: "--set=depth=45%" gives the
        // option "--set" with the value "depth=45%".
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // In a batch, a bare "--report" or "--plot" does not take the next argument, so "--report
        // in.wav" keeps in.wav as an input. "--report=FILE" still falls through and sets a single
        // path.
        if (batch && (argument == "--report" || argument == "--plot") && ! hasInlineValue)
        {
            (argument == "--report" ? result.reportEach : result.plotEach) = true;
            continue;
        }

        if (valueOptions.contains (argument))
        {
            if (! hasInlineValue)
            {
                if (i + 1 >= arguments.size())
                {
                    error = argument + " needs a value";
                    return false;
                }
                // The next argument is taken even when it starts with "-", which lets "--report -"
                // choose standard output.
                value = arguments[++i];
            }

            // Repeated options: the last --preset wins, while each --set is kept in order.
            if (argument == "--preset")
                result.preset = value;
            else if (argument == "--set")
            {
                ParameterSetting setting;
                if (! splitSetting (value, setting, error))
                    return false;
                result.settings.push_back (setting);
            }
            else if (argument == "--bits")
            {
                // Only these exact values are accepted; "32" without the f is refused, while "32F"
                // is taken.
                if (value == "16")
                    result.bits = BitDepth::int16;
                else if (value == "24")
                    result.bits = BitDepth::int24;
                else if (value.equalsIgnoreCase ("32f"))
                    result.bits = BitDepth::float32;
                else
                {
                    error = "--bits takes 16, 24 or 32f, not \"" + value + "\"";
                    return false;
                }
            }
            else if (argument == "--report")
                result.report = value == "-" ? value : pathOf (value).getFullPathName();
            else if (argument == "--plot")
            {
                result.plot = pathOf (value);
                result.hasPlot = true;
                if (! result.plot.hasFileExtension ("png"))
                {
                    error = "--plot writes a PNG picture: give a FILE.png, not \"" + value + "\"";
                    return false;
                }
            }
            else if (argument == "--demo")
            {
                // --demo, --out-dir and the action switches all write result.action, so the last
                // one given decides what runs.
                result.action = CommandLine::Action::demo;
                result.demoFolder = pathOf (value);
            }
            else if (argument == "--out-dir")
            {
                result.action = CommandLine::Action::batch;
                result.outputFolder = pathOf (value);
            }
            else if (argument == "--jobs")
            {
                result.jobs = parseJobs (value);
                if (result.jobs == 0)
                {
                    error = "--jobs takes how many files to render at once, 1 to " + juce::String (maxJobs) + ", not \""
                            + value + "\"";
                    return false;
                }
            }
            else if (argument == "--format")
            {
                // Leading dots are dropped and case folded, so ".FLAC" gives "flac". A value made
                // only of dots, such as ".", becomes empty and is refused.
                result.outputFormat = value.trimCharactersAtStart (".").toLowerCase();
                if (result.outputFormat.isEmpty())
                {
                    error = "--format takes an extension such as wav, aiff or flac";
                    return false;
                }
            }
            continue;
        }

        // The message quotes the argument as typed, including any "=value", so "--force=yes" is
        // reported whole.
        if (hasInlineValue || ! switchOptions.contains (argument))
        {
            error = "unknown option \"" + arguments[i] + "\" (see --help)";
            return false;
        }

        if (argument == "--force")
            result.force = true;
        else if (argument == "--quiet" || argument == "-q")
            result.quiet = true;
        else if (argument == "--dry-run")
            result.dryRun = true;
        else if (argument == "--list-params")
            result.action = CommandLine::Action::listParameters;
        else if (argument == "--list-presets")
            result.action = CommandLine::Action::listPresets;
        else if (argument == "--help" || argument == "-h")
            result.action = CommandLine::Action::help;
    }

    // jobs is nonzero only when --jobs was given, so this catches it outside a batch. The listing
    // and help actions let it pass.
    if (result.jobs != 0
        && (result.action == CommandLine::Action::render || result.action == CommandLine::Action::demo))
    {
        error = "--jobs applies to a batch: give the output folder with --out-dir";
        return false;
    }

    switch (result.action)
    {
        case CommandLine::Action::render:
            if (positional.size() != 2)
            {
                // Example: one name gives "got 1 file name", and three give "got 3 file names".
                error = positional.isEmpty()
                            ? "give INPUT and OUTPUT (see --help)"
                            : "expected INPUT and OUTPUT, got " + juce::String (positional.size()) + " file name"
                                  + (positional.size() == 1 ? "" : "s") + " (see --help)";
                return false;
            }
            result.input = pathOf (positional[0]);
            result.output = pathOf (positional[1]);
            return true;

        case CommandLine::Action::batch:
            if (positional.isEmpty())
            {
                error = "give one or more INPUT files before or after --out-dir (see --help)";
                return false;
            }
            if (result.force)
            {
                error = "--force does not apply to a batch: it never replaces an input";
                return false;
            }
            // Inputs keep the order given, with file names before and after --out-dir mixed in one
            // list.
            for (const auto& name : positional)
                result.inputs.add (pathOf (name));
            return true;

        case CommandLine::Action::demo:
            if (! positional.isEmpty())
            {
                error = "--demo writes its own files: give no INPUT or OUTPUT";
                return false;
            }
            return true;

        // These actions ignore any file names given with them.
        case CommandLine::Action::listParameters:
        case CommandLine::Action::listPresets:
        case CommandLine::Action::help:
            return true;
    }
    return true;
}

// A raw string, so the text is printed exactly as laid out here, with its lines wrapped by hand.
juce::String usageText()
{
    // laid out as help2man reads it: the usage lines, the description, then "Options:" and "Exit status:"
    return R"(Usage: orvel-render INPUT OUTPUT [options]
  or:  orvel-render INPUT... --out-dir DIR [options]
  or:  orvel-render --demo DIR
  or:  orvel-render --list-params | --list-presets | --help
Runs the Tesmar ORVEL resonance suppressor over an audio file, as a host would.

The output has the input's length and lines up with it sample for sample (the processor's latency is
compensated). WAV and AIFF are read and written, FLAC too when the tool was built with libFLAC; mono or
stereo, 22.05 to 192 kHz. OUTPUT's extension picks its format.

Options:
  --set ID=VALUE   set a parameter, with VALUE as the parameter displays it ("depth=45%", "focus_low=2k",
                   "low_protect=off", "trim=-3", "mode=HARD", "stereo=M/S", "quality=HIGH"); repeatable,
                   applied in order after --preset (see --list-params)
  --preset NAME    start from a preset: "FOLDER/NAME", a name alone, or a preset file; without it the
                   render starts from the factory defaults (the plug-in's default preset is only used when
                   named as a file: --preset ~/.config/Tesmar/ORVEL/default.orvelpreset)
  --bits B         output bit depth: 16, 24 or 32f (32-bit float, WAV only); default: as the input
  --report FILE    write what was cut as CSV ("-" for standard output): per third-octave band the mean and
                   the largest reduction of the band level, and the strongest resonances
  --plot FILE.png  draw the average input and output spectra and the average reduction curve
  --dry-run        check everything and show the settings, but write nothing
  --out-dir DIR    batch: render every INPUT into DIR (created when missing) under its own name, each in its
                   own format; --report and --plot then take no file name and write NAME.csv and NAME.png
                   next to each output; an input is never replaced
  --jobs N         batch: render N files at once (default: one per processor core; 1 renders them one
                   after another, in the order given); the outputs are the same either way, and each file
                   gets its line when it ends
  --format EXT     batch: write every output as wav, aiff or flac instead of its input's format
  --force          allow OUTPUT to be INPUT (it is replaced only after a successful render)
  --quiet, -q      print nothing but errors
  --demo DIR       write a generated demonstration (input, output, report and plot) into DIR
  --list-params    list the parameters: IDs, names, ranges, defaults
  --list-presets   list the presets
  --help, -h       show this text

Exit status:
  0                done
  1                a file could not be read or written (in a batch: at least one file failed, the others
                   were still rendered)
  2                a wrong option, parameter, value or preset (or OUTPUT is INPUT without --force)
  130              interrupted (Ctrl+C, a closed terminal or a stop request)

A failed render leaves no output behind and never touches an existing OUTPUT.
)";
}

} // namespace reso::render
