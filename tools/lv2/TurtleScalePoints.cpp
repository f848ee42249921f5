#include "TurtleScalePoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <vector>

namespace reso::lv2
{

namespace
{
// "0", "2", "0.5": the shortest text that reads back as the same float
std::string number (double value)
{
    char text[32];
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, value);
        if ((float) std::strtod (text, nullptr) == (float) value)
            break;
    }
    return text;
}

struct Block
{
    size_t begin = 0, end = 0; // the parameter's statement in the text, up to its closing " ."
    std::string name;
};

// Every "plug:NAME a lv2:Parameter ; ... ." statement. The generator writes no '.' inside one except within
// numbers and quoted labels, so a statement ends at the first " ." followed by a line end.
std::vector<Block> parameterBlocks (const std::string& text)
{
    std::vector<Block> blocks;
    static const std::regex start (R"((^|\n)plug:([A-Za-z0-9_]+)\s+a lv2:Parameter\s*;)");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), start); it != std::sregex_iterator(); ++it)
    {
        Block b;
        b.begin = (size_t) it->position (2) - 5;
        b.name = (*it)[2];
        const auto close = text.find (" .\n", b.begin);
        b.end = close == std::string::npos ? text.size() : close + 2;
        blocks.push_back (b);
    }
    return blocks;
}
} // namespace

ScalePointMend mendScalePoints (const std::string& turtle)
{
    ScalePointMend result;
    result.text = turtle;

    static const std::regex minimumRe (R"(lv2:minimum\s+([-+0-9.eE]+))"), maximumRe (R"(lv2:maximum\s+([-+0-9.eE]+))");
    static const std::regex valueRe (R"(rdf:value\s+([-+0-9.eE]+))");

    // mended from the last block to the first, so that earlier positions stay valid
    auto blocks = parameterBlocks (turtle);
    std::reverse (blocks.begin(), blocks.end());
    for (const auto& block : blocks)
    {
        std::string body = result.text.substr (block.begin, block.end - block.begin);
        std::smatch lo, hi;
        if (! std::regex_search (body, lo, minimumRe) || ! std::regex_search (body, hi, maximumRe))
            continue;
        const double minimum = std::stod (lo[1]), maximum = std::stod (hi[1]);

        struct Point
        {
            size_t position, length;
            double value;
        };
        std::vector<Point> points;
        for (auto it = std::sregex_iterator (body.begin(), body.end(), valueRe); it != std::sregex_iterator(); ++it)
            points.push_back ({ (size_t) it->position (1), (size_t) it->length (1), std::stod ((*it)[1]) });
        if (points.empty())
            continue;

        double least = points.front().value, most = points.front().value;
        for (const auto& p : points)
            least = std::min (least, p.value), most = std::max (most, p.value);

        // normalised points over a range that is not 0 to 1: the generator's mistake
        const bool normalised = least == 0.0 && most == 1.0 && ! (minimum == 0.0 && maximum == 1.0);
        if (normalised)
        {
            for (auto p = points.rbegin(); p != points.rend(); ++p)
            {
                p->value = minimum + p->value * (maximum - minimum);
                body.replace (p->position, p->length, number (p->value));
            }
            result.text.replace (block.begin, block.end - block.begin, body);
            ++result.mended;
        }

        std::set<float> seen;
        for (const auto& p : points)
        {
            const double slack = 1e-6 * std::max (1.0, std::abs (maximum - minimum));
            if (p.value < minimum - slack || p.value > maximum + slack)
            {
                result.error = block.name + ": a scale point at " + number (p.value) + " lies outside "
                               + number (minimum) + " to " + number (maximum);
                return result;
            }
            if (! seen.insert ((float) p.value).second)
            {
                result.error = block.name + ": two scale points at " + number (p.value);
                return result;
            }
        }
    }

    result.ok = true;
    return result;
}

} // namespace reso::lv2
