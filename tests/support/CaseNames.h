#pragma once

#include <gtest/gtest.h>

#include <string>

namespace reso::test
{

// Names a parameterised test after its case's `name` field, with '-' made '_' (test names take only letters,
// digits and '_'): INSTANTIATE_TEST_SUITE_P (..., ::testing::Values (...), CaseName{}).
struct CaseName
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name = info.param.name;
        for (auto& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    }
};

} // namespace reso::test
