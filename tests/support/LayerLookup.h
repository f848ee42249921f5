#pragma once

#include "kit/Layers.h"

#include <gtest/gtest.h>

namespace reso::test
{

// The first node of a layer list with this name; a test failure and an empty node when there is none.
inline const tesmar::ui::LayerNode& node (const tesmar::ui::LayerList& list, const std::string& name)
{
    for (const auto& n : list.nodes)
        if (n.name == name)
            return n;
    ADD_FAILURE() << "no node " << name;
    static const tesmar::ui::LayerNode none;
    return none;
}

} // namespace reso::test
