#pragma once

#include "visualisation/SceneBuilder.h"
#include "visualisation/UfukFrame.h"
#include "visualisation/UfukState.h"
#include "engine/BlockControls.h"
#include "visualisation/ViewParameters.h"

#include <algorithm>
#include <string>

namespace reso::test
{

// The bands of a fresh plug-in: all flat.
inline BandSettings defaultBands()
{
    const BlockControls fresh;
    BandSettings bands;
    std::copy (std::begin (fresh.bands), std::end (fresh.bands), bands.begin());
    return bands;
}

// A settled view state without history: both smoothed spectra flat at levelDb, focus over the whole range,
// a 6 dB depth, the default bands (flat curve, band 4 selected).
inline UfukState settledState (double levelDb = -60.0)
{
    UfukHeader header;
    header.depth = 6.0;
    header.attack = 40.0;
    header.release = 220.0;
    header.focusLow = 20.0;
    header.focusHigh = 20000.0;
    UfukState state (header);
    state.smoothedOutput.fill (levelDb);
    state.smoothedInput.fill (levelDb);
    state.seeded = true;
    BandCurveCache curve;
    curve.update (defaultBands(), 48000.0, 3, true, state);
    return state;
}

// One fully visible needle in slot j at hz, cut by depthDb.
inline void showNeedle (UfukState& state, int j, double hz, double depthDb)
{
    state.needleCount = maxNeedles;
    state.needles[(size_t) j] = { hz, depthDb, -20.0 };
    state.needleDepth[(size_t) j] = depthDb;
    state.needleVisibility[(size_t) j] = 1.0;
}

// The node of that name in use, or null (the frame must be naming).
inline const ufuk::SceneNode* findNode (const ufuk::Frame& frame, const std::string& name, int* layerOut = nullptr)
{
    for (int layer = 0; layer < ufuk::Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
            if (frame.node (layer, i).name == name)
            {
                if (layerOut != nullptr)
                    *layerOut = layer;
                return &frame.node (layer, i);
            }
    return nullptr;
}

} // namespace reso::test
