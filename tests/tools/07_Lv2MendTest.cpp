/*
 * Builds LV2 Turtle descriptions in the layout the generator writes, runs mendScalePoints over
 * them and reads back the rdf:value of every scale point. Each parameterised case gives a range,
 * the points' values before and after, and how many parameters should be mended. The test also
 * checks that an unmended description comes back unchanged byte for byte, and that a second pass
 * over mended text changes nothing. Two further tests compare a mended description with one
 * generated at the right values, and expect points outside the range or sharing a value to be
 * refused with the parameter named.
 */
#include "lv2/TurtleScalePoints.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

// The build step that puts the LV2 description's scale points at their parameters' own values, on
// descriptions shaped as the framework's generator writes them.

namespace
{

using reso::lv2::mendScalePoints;

// One parameter statement as the generator writes it, with its points' values as given.
std::string parameter (const std::string& id, const std::string& minimum, const std::string& maximum,
    const std::vector<std::string>& values)
{
    // The statement stops after the maximum with no terminator, so a scale point block can
    // continue it with " ;" and the closing " ." is added once at the end.
    std::string text = "plug:" + id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + id
                       + "\" ;\n\trdfs:range atom:Float ;\n"
                         "\tlv2:default 1 ;\n\tlv2:minimum "
                       + minimum + " ;\n\tlv2:maximum " + maximum;
    if (! values.empty())
    {
        text += "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
        // Points are joined by ", " into one lv2:scalePoint object list, labelled by index with
        // the values inserted verbatim; values {"0","1"} give "[ ... rdf:value 0 ; ], [ ...
        // rdf:value 1 ; ]".
        for (size_t i = 0; i < values.size(); ++i)
            text += (i != 0 ? ", " : "") + std::string ("[\n\t\trdfs:label \"STEP ") + std::to_string (i)
                    + "\" ;\n\t\trdf:value " + values[i] + " ;\n\t]";
    }
    return text + " .\n\n";
}

std::vector<std::string> values (const std::string& text)
{
    // Values are captured as text, so "0.5" and "0.50" compare as different; in these descriptions
    // only scale points carry rdf:value, so the result lists the points of all parameters in
    // document order.
    static const std::regex value (R"(rdf:value ([-+0-9.eE]+) ;)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator (text.begin(), text.end(), value); it != std::sregex_iterator(); ++it)
        found.push_back ((*it)[1]);
    return found;
}

const std::string header = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n\n";
// A plugin block whose port has its own lv2:minimum and lv2:maximum; the whole-text comparisons
// require it to come through unchanged.
const std::string ports =
    "<https://example.org/p>\n\ta lv2:Plugin ;\n\tlv2:port [\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n\t] .\n";

struct MendCase
{
    const char* name;
    std::string minimum, maximum;
    std::vector<std::string> before, after;
    // The number of parameters the mend should report as changed: 1 or 0 in these cases.
    int mended;
};

class ScalePoints : public ::testing::TestWithParam<MendCase>
{
};

TEST_P (ScalePoints, SitAtTheParametersOwnValues)
{
    const auto& c = GetParam();
    const auto text =
        header + parameter ("depth", "0", "1", {}) + parameter ("p", c.minimum, c.maximum, c.before) + ports;
    const auto mend = mendScalePoints (text);
    ASSERT_TRUE (mend.ok) << mend.error;
    EXPECT_EQ (mend.mended, c.mended);
    EXPECT_EQ (values (mend.text), c.after);
    // Only when nothing was mended must the whole text be identical; otherwise the values and the
    // separate whole-text test cover the change.
    if (c.mended == 0)
    {
        EXPECT_EQ (mend.text, text) << "nothing else touched";
    }

    // Mending is expected to be idempotent: mended text yields a count of zero and identical text.
    const auto again = mendScalePoints (mend.text);
    EXPECT_EQ (again.mended, 0) << "a mended description is left as it is";
    EXPECT_EQ (again.text, mend.text);
}

INSTANTIATE_TEST_SUITE_P (Generated, ScalePoints,
    ::testing::Values (MendCase{ "ThreeChoices", "0", "2", { "0", "0.5", "1" }, { "0", "1", "2" }, 1 },
        MendCase{ "FiveSteps", "0", "4", { "0", "0.25", "0.5", "0.75", "1" }, { "0", "1", "2", "3", "4" }, 1 },
        MendCase{ "OffsetRange", "-1", "1", { "0", "0.5", "1" }, { "-1", "0", "1" }, 1 },
        MendCase{ "Toggle", "0", "1", { "0", "1" }, { "0", "1" }, 0 },
        MendCase{ "AlreadyRight", "0", "2", { "0", "1", "2" }, { "0", "1", "2" }, 0 }),
    [] (const ::testing::TestParamInfo<MendCase>& c) { return std::string (c.param.name); });

TEST (ScalePoints, AMendedDescriptionKeepsEveryOtherLine)
{
    const auto text = header + parameter ("quality", "0", "2", { "0", "0.5", "1" }) + ports;
    const auto mend = mendScalePoints (text);
    ASSERT_TRUE (mend.ok);
    EXPECT_EQ (mend.text, header + parameter ("quality", "0", "2", { "0", "1", "2" }) + ports);
}

// Points the step cannot explain are a broken description: the build stops, naming the parameter.
TEST (ScalePoints, PointsOutsideTheRangeOrTwiceAtOneValueAreRefused)
{
    // The point 3 lies outside the range 0 to 2.
    const auto outside = mendScalePoints (header + parameter ("stereo", "0", "2", { "0", "1", "3" }));
    EXPECT_FALSE (outside.ok);
    EXPECT_NE (outside.error.find ("stereo"), std::string::npos) << outside.error;

    // Two points share the value 1.
    const auto twice = mendScalePoints (header + parameter ("mode", "0", "2", { "0", "1", "1" }));
    EXPECT_FALSE (twice.ok);
    EXPECT_NE (twice.error.find ("mode"), std::string::npos) << twice.error;
}

} // namespace
