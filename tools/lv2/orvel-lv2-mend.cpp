#include "TurtleScalePoints.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

// Build step after the framework has written the LV2 bundle's dsp.ttl: puts the labels of every discrete
// parameter at their plain values and checks them. Usage: orvel-lv2-mend BUNDLE/dsp.ttl
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvel-lv2-mend DSP.TTL\n";
        return 2;
    }

    std::ifstream in (argv[1], std::ios::binary);
    if (! in)
    {
        std::cerr << "orvel-lv2-mend: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream content;
    content << in.rdbuf();
    in.close();

    const auto mend = reso::lv2::mendScalePoints (content.str());
    if (! mend.ok)
    {
        std::cerr << "orvel-lv2-mend: " << argv[1] << ": " << mend.error << "\n";
        return 1;
    }
    if (mend.mended == 0)
        return 0;

    // written beside and renamed over, so a failed write never leaves half a description
    const std::string temporary = std::string (argv[1]) + ".mend";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << mend.text;
        if (! out.flush())
        {
            std::cerr << "orvel-lv2-mend: cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }
    if (std::rename (temporary.c_str(), argv[1]) != 0)
    {
        std::cerr << "orvel-lv2-mend: cannot replace " << argv[1] << "\n";
        std::remove (temporary.c_str());
        return 1;
    }
    std::cout << "orvel-lv2-mend: " << mend.mended << " parameters' scale points put at their values\n";
    return 0;
}
