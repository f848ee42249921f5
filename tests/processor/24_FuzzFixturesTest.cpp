/*
 * Replays every file in each fuzz input folder through a driver function and treats an empty
 * returned string as a pass. Each Folder pairs a test name with a path built on
 * ORVEL_FUZZ_CORPUS_DIR or ORVEL_FIXTURES_DIR, a flag for whether the folder may be empty, and the
 * driver to call. The test lists the folder's files, loads each as bytes and hands the pointer and
 * size to that driver.
 */
#include "fuzz/DocumentFuzzDrivers.h"
#include "fuzz/ProcessorFuzzDriver.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// Every seed of each fuzz corpus and every input a fuzzer once found failing, replayed through the fuzz
// target's own driver: a finding stays fixed.

namespace
{

// The inputs of a folder in name order (hidden files such as .gitkeep skipped).
std::vector<juce::File> inputsIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    // Sorting with juce::File's ordering (by full path) fixes the run order, whatever order the
    // directory lists them in.
    std::sort (files.begin(), files.end());
    return { files.begin(), files.end() };
}

using Driver = std::string (*) (const std::uint8_t*, std::size_t);

struct Folder
{
    const char* name;
    const char* path;
    bool mayBeEmpty;
    // Only the two processor folders rely on this default; every other folder names its own
    // checker.
    Driver driver = &reso::fuzz::runProcessorSession;
};

// Lets gtest print a failing case as its path instead of the struct's raw bytes.
void PrintTo (const Folder& f, std::ostream* os) { *os << f.path; }

class ProcessorFuzzInputs : public ::testing::TestWithParam<Folder>
{
};

TEST_P (ProcessorFuzzInputs, PassTheSessionChecks)
{
    const auto files = inputsIn (juce::File (GetParam().path));
    // Seed folders must hold at least one input; findings folders may be empty, and the loop then
    // checks nothing.
    EXPECT_TRUE (GetParam().mayBeEmpty || ! files.empty()) << "no inputs in " << GetParam().path;
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        // An unreadable file stops the rest of this folder.
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // Any non-empty string is the driver's report of a failure; the file name says which input
        // caused it.
        EXPECT_EQ (GetParam().driver (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), "")
            << file.getFileName();
    }
}

// The last argument names each case after Folder::name, giving for example
// Folders/ProcessorFuzzInputs.PassTheSessionChecks/SeedCorpus.
INSTANTIATE_TEST_SUITE_P (Folders, ProcessorFuzzInputs,
                          ::testing::Values (Folder { "SeedCorpus", ORVEL_FUZZ_CORPUS_DIR "/processor", false },
                                             Folder { "PastFindings", ORVEL_FIXTURES_DIR "/fuzz/processor", true },
                                             Folder { "PresetSeeds", ORVEL_FUZZ_CORPUS_DIR "/preset", false, &reso::fuzz::checkPresetText },
                                             Folder { "PresetFindings", ORVEL_FIXTURES_DIR "/fuzz/preset", true, &reso::fuzz::checkPresetText },
                                             Folder { "StateSeeds", ORVEL_FUZZ_CORPUS_DIR "/state", false, &reso::fuzz::checkStateBlob },
                                             Folder { "StateFindings", ORVEL_FIXTURES_DIR "/fuzz/state", true, &reso::fuzz::checkStateBlob },
                                             Folder { "AbSeeds", ORVEL_FUZZ_CORPUS_DIR "/ab", false, &reso::fuzz::checkAbString },
                                             Folder { "AbFindings", ORVEL_FIXTURES_DIR "/fuzz/ab", true, &reso::fuzz::checkAbString },
                                             Folder { "SettingsSeeds", ORVEL_FUZZ_CORPUS_DIR "/settings", false, &reso::fuzz::checkSettingsFile },
                                             Folder { "SettingsFindings", ORVEL_FIXTURES_DIR "/fuzz/settings", true, &reso::fuzz::checkSettingsFile }),
                          [] (const ::testing::TestParamInfo<Folder>& param) { return std::string (param.param.name); });

} // namespace
