#include "base/BuildInfo.h"
#include "base/ShippedFiles.h"

#include <gtest/gtest.h>

// The licence texts are found from the module wherever the plug-in and its programs were put: in a bundle, beside
// a program, under an installed prefix, in a tarball unpacked and then moved elsewhere.

namespace
{

struct LicenceCase
{
    const char* name;
    const char* module;   // the module's path under the tree
    const char* licences; // the folder holding LICENSE under the tree, or empty when there is none
    bool found = true;    // whether that folder is the module's
};

void PrintTo (const LicenceCase& c, std::ostream* os) { *os << c.name; }

class ShippedLicences : public ::testing::TestWithParam<LicenceCase>
{
protected:
    void TearDown() override { tree.deleteRecursively(); }

    juce::File tree = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-shipped-" + juce::Uuid().toString());
};

TEST_P (ShippedLicences, FoundFromTheModule)
{
    const auto& c = GetParam();
    const auto module = tree.getChildFile (c.module);
    ASSERT_TRUE (module.create().wasOk());
    juce::File expected;
    if (*c.licences != 0)
    {
        const auto folder = tree.getChildFile (c.licences);
        ASSERT_TRUE (folder.getChildFile ("LICENSE").create().wasOk());
        if (c.found)
            expected = folder;
    }
    EXPECT_EQ (reso::shippedLicences (module).getFullPathName(), expected.getFullPathName());
}

// the installed documentation folder as the build lays it out, seen from bin/
const std::string installedDocs = "usr/share/doc/" + std::string (reso::build::packageName);
const std::string movedDocs = "somewhere/else/tesmar-orvel-1/share/doc/" + std::string (reso::build::packageName);

INSTANTIATE_TEST_SUITE_P (Layouts, ShippedLicences,
    ::testing::Values (LicenceCase{ "Vst3Bundle", "lib/vst3/Tesmar ORVEL.vst3/Contents/x86_64-linux/Tesmar ORVEL.so",
                           "lib/vst3/Tesmar ORVEL.vst3/Contents/Resources/Licenses" },
        LicenceCase{ "Lv2Bundle", "lib/lv2/Tesmar ORVEL.lv2/libTesmar ORVEL.so", "lib/lv2/Tesmar ORVEL.lv2/Licenses" },
        LicenceCase{ "ProgramBesideItsLicences", "local/lib/tesmar-orvel/Standalone/orvel",
            "local/lib/tesmar-orvel/Standalone/Licenses" },
        LicenceCase{ "ProgramUnderAPrefix", "usr/bin/orvel", installedDocs.c_str() },
        LicenceCase{ "TarballMovedElsewhere", "somewhere/else/tesmar-orvel-1/bin/orvel", movedDocs.c_str() },
        LicenceCase{ "Vst3BundleWithout", "lib/vst3/Tesmar ORVEL.vst3/Contents/x86_64-linux/Tesmar ORVEL.so", "" },
        LicenceCase{ "ProgramWithout", "usr/bin/orvel", "" },
        // a folder of the right name without the texts is not taken for them
        LicenceCase{ "OtherPackagesDocs", "usr/bin/orvel", "usr/share/doc/other-package", false },
        // a folder holding LICENSE elsewhere in the bundle is not taken for its licences
        LicenceCase{ "LicencesElsewhereInTheBundle", "lib/lv2/Tesmar ORVEL.lv2/libTesmar ORVEL.so",
            "lib/lv2/Tesmar ORVEL.lv2/Licenses/old", false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ShippedFiles, NoModuleNoLicences) { EXPECT_EQ (reso::shippedLicences (juce::File()), juce::File()); }

} // namespace
