/*
 * Tests UfukState, FixedSteps, ViewParameters and BandCurveCache. ingest() takes an input, an
 * output and a reduction spectrum on each step, and advance() moves the clock that decides when
 * ingest() pushes a history row into a ring of historyRows rows, which historyRow(k) reads newest
 * first. The fades and needle visibility ease once per step, and FixedSteps turns elapsed seconds
 * into whole steps. ViewParameters reads a processor's parameters when header() or bands() is
 * called, and BandCurveCache writes the summed band curve into a UfukState only when one of its
 * inputs changed. Each test builds its own objects, so no test depends on another.
 */
#include "support/ProcessorHelpers.h"
#include "visualisation/UfukState.h"
#include "visualisation/ViewParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace reso;

// Every bin holds v, so the tests can read any single bin and expect the same value.
Spectrum flat (double v)
{
    Spectrum s;
    s.fill (v);
    return s;
}

// The first ingest copies all three spectra as they are, so exact equality holds with no easing.
TEST (UfukState, TheFirstIngestSeedsTheSmoothedSpectra)
{
    UfukState state;
    state.ingest (flat (-20.0), flat (-26.0), flat (6.0));
    EXPECT_TRUE (state.seeded);
    EXPECT_EQ (state.smoothedInput[100], -20.0);
    EXPECT_EQ (state.smoothedOutput[100], -26.0);
    EXPECT_EQ (state.reduction[100], 6.0);
}

// afterOneStep is the smoothed value expected after one ingest that moves the target from `from`
// to `to`.
struct EaseCase
{
    double from, to, afterOneStep;
};

class Smoothing : public ::testing::TestWithParam<EaseCase>
{
};

TEST_P (Smoothing, RisesQuicklyAndFallsSlowly)
{
    const auto c = GetParam();
    UfukState state;
    // Seeding at `from` first means the second ingest shows exactly one eased step.
    state.ingest (flat (c.from), flat (c.from), flat (0.0));
    state.ingest (flat (c.to), flat (c.to), flat (0.0));
    // Input and output are read at different bins and must ease by the same rule.
    EXPECT_NEAR (state.smoothedInput[7], c.afterOneStep, 1.0e-12);
    EXPECT_NEAR (state.smoothedOutput[350], c.afterOneStep, 1.0e-12);
}

// Rising from -60 to -40 covers 0.45 of the 20 dB gap, giving -51; falling from -40 to -60 covers
// only 0.15, giving -43; an unchanged level stays at -40.
INSTANTIATE_TEST_SUITE_P (UpAndDown, Smoothing,
                          ::testing::Values (EaseCase { -60.0, -40.0, -60.0 + 0.45 * 20.0 },
                                             EaseCase { -40.0, -60.0, -40.0 - 0.15 * 20.0 },
                                             EaseCase { -40.0, -40.0, -40.0 }));

// Rows are pushed every 0.32 s of step time; a late step moves the push time on by 0.32 s, not to the step.
TEST (UfukState, HistoryRowsKeepTheirCadence)
{
    UfukState state;
    // Moves the clock by ms milliseconds, then ingests a flat frame and returns how many rows the
    // ring now holds.
    auto ingestAfter = [&] (double ms) {
        state.advance (ms);
        state.ingest (flat (-50.0), flat (-50.0), flat (0.0));
        return state.historyCount;
    };
    EXPECT_EQ (ingestAfter (0.0), 1) << "the first ingest pushes at once";
    // At 0.33 s, 0.32 s or more have passed since the push at 0, so a row is pushed and the push
    // time becomes 0.32, not 0.33.
    EXPECT_EQ (ingestAfter (330.0), 2);
    EXPECT_NEAR (state.lastPushTime, 0.32, 1.0e-12);
    // The clock is at 0.63 s, only 0.31 s after 0.32, so nothing is pushed.
    EXPECT_EQ (ingestAfter (300.0), 2) << "0.31 s after the last push";
    // At 0.64 s the gap reaches 0.32 s and a second cadence slot is used, so lastPushTime lands on
    // 0.64 exactly.
    EXPECT_EQ (ingestAfter (10.0), 3);
    EXPECT_NEAR (state.lastPushTime, 0.64, 1.0e-12);
    // A full second late still yields a single row.
    EXPECT_EQ (ingestAfter (1000.0), 4) << "at most one row per step";
}

TEST (UfukState, FixedStepsPushARowEvery0_32Seconds)
{
    UfukState state;
    int pushes = 0, previous = 0;
    // 240 steps of stepMs, which is 1/60 s, cover 4 seconds.
    for (int step = 0; step < 60 * 4; ++step) // 4 s
    {
        state.advance (UfukState::stepMs);
        state.ingest (flat (-50.0), flat (-50.0), flat (0.0));
        pushes += state.historyCount != previous ? 1 : 0;
        previous = state.historyCount;
    }
    EXPECT_EQ (pushes, 13); // at 1/60 s, then 12 more in the remaining 3.98 s
}

// Each step advances exactly 320 ms, so every ingest pushes; 40 pushes overflow the 25-row ring.
TEST (UfukState, TheHistoryRingKeepsThe25NewestRowsNewestFirst)
{
    UfukState state;
    for (int row = 0; row < 40; ++row)
    {
        state.advance (320.0);
        state.ingest (flat (-100.0 + row), flat (-100.0 + row), flat (row));
    }
    // Row k holds the reduction of ingest 39 - k, so row 0 is the newest (39) and row 24 is ingest
    // 15; the 15 oldest have been overwritten.
    ASSERT_EQ (state.historyCount, UfukState::historyRows);
    // the smoothed output lags the input; the cut is stored as it came
    for (int k = 0; k < UfukState::historyRows; ++k)
        ASSERT_EQ (state.historyRow (k).reduction[0], 39.0 - k) << k;
    // The pushed output level is the smoothed spectrum at the time of the push, not the raw one.
    EXPECT_EQ (state.historyRow (0).outputLevel[0], state.smoothedOutput[0]);
}

// With delta on, deltaFade closes 18% of its distance to 1 on each ingest, so after 5 steps it is
// 1 - 0.82^5, about 0.629; bypass stays off, so bypassFade stays at 0.
TEST (UfukState, FadesEaseTowardsTheSwitches)
{
    UfukHeader header;
    header.delta = true;
    UfukState state (header);
    for (int step = 0; step < 5; ++step)
        state.ingest (flat (-50.0), flat (-50.0), flat (0.0));
    EXPECT_NEAR (state.deltaFade, 1.0 - std::pow (0.82, 5), 1.0e-12);
    EXPECT_EQ (state.bypassFade, 0.0);
}

// Visibility rises by 1 - exp(-stepMs / attack) per update; a release below 60 ms is raised to 60
// ms.
TEST (UfukState, NeedleVisibilityEasesInWithAttackAndOutWithRelease)
{
    UfukHeader header;
    header.attack = 40.0;
    header.release = 10.0; // below the 60 ms floor
    UfukState state (header);
    NeedleList list {};
    list[0] = { 1000.0, 4.0, -20.0 };
    list[1] = { 2000.0, 0.2, -30.0 }; // too shallow to show

    // Needle 1 (depth 0.2) stays at visibility 0, while needle 0 (depth 4) rises and keeps its
    // depth; needleCount follows the count passed in.
    state.updateNeedles (list, maxNeedles);
    const double in = 1.0 - std::exp (-UfukState::stepMs / 40.0);
    EXPECT_NEAR (state.needleVisibility[0], in, 1.0e-12);
    EXPECT_EQ (state.needleVisibility[1], 0.0);
    EXPECT_EQ (state.needleDepth[0], 4.0);
    EXPECT_EQ (state.needleCount, maxNeedles);

    state.updateNeedles (list, 0); // no data: every needle fades with the release floor of 60 ms
    EXPECT_NEAR (state.needleVisibility[0], in * std::exp (-UfukState::stepMs / 60.0), 1.0e-12);
    // With no data the depth is cleared at once, while visibility only decays.
    EXPECT_EQ (state.needleDepth[0], 0.0);
    EXPECT_EQ (state.needleCount, 0);
}

// One step is 1/60 s, so 1/30 s yields 2 steps. 0.025 s is 1.5 steps: 1 is taken and 0.5 is kept
// for the next call, where 1.5 + 0.5 gives 2. One second would be 60 steps and is capped at
// maxPerTick. NaN and negative times yield 0.
TEST (FixedSteps, CarryTheFractionAndCapATick)
{
    FixedSteps steps;
    EXPECT_EQ (steps.take (1.0 / 30.0), 2);
    EXPECT_EQ (steps.take (0.025), 1); // 1.5 steps
    EXPECT_EQ (steps.take (0.025), 2); // 0.5 carried
    EXPECT_EQ (steps.take (1.0), FixedSteps::maxPerTick);
    EXPECT_EQ (steps.take (std::nan ("")), 0);
    EXPECT_EQ (steps.take (-1.0), 0);
}

//==============================================================================
TEST (ViewParameters, HeaderFollowsTheParameters)
{
    // The view is built before the parameters are set, so header() and bands() must read current
    // values on each call.
    auto processor = reso::test::makePrepared (48000.0, 2);
    ViewParameters view (processor->getParameters());
    reso::test::setPlain (*processor, "depth", 1.0f);
    reso::test::setPlain (*processor, "mode", 1.0f);
    reso::test::setPlain (*processor, "focus_low", 200.0f);
    reso::test::setPlain (*processor, "focus_high", 9000.0f);
    reso::test::setPlain (*processor, "attack", 12.0f);
    reso::test::setPlain (*processor, "delta", 1.0f);

    const auto h = view.header();
    EXPECT_NEAR (h.depth, 8.29, 1.0e-12);
    EXPECT_NEAR (h.focusLow, 200.0, 0.01);
    EXPECT_NEAR (h.focusHigh, 9000.0, 0.5);
    EXPECT_NEAR (h.attack, 12.0, 0.01);
    EXPECT_TRUE (h.delta);
    EXPECT_FALSE (h.bypass);

    reso::test::setPlain (*processor, "b2_gain", 0.004f);
    reso::test::setPlain (*processor, "b2_type", 2.0f);
    const auto bands = view.bands();
    // Band 2's gain of 0.004 dB is reported as exactly 0.
    EXPECT_EQ (bands[1].gain, 0.0f) << "below 0.005 dB counts as no gain";
    EXPECT_EQ (bands[1].type, 2);
    // Band 5 was never set here, so 11000 Hz is the value it holds in the prepared processor.
    EXPECT_NEAR (bands[4].freq, 11000.0f, 0.5f);
}

// update() returns true only when it recomputed. Its inputs are the bands, the sample rate, the
// selected band index, a force flag and the target state.
TEST (BandCurveCache, SumsTheBandsAndRecomputesOnlyOnChange)
{
    UfukState state;
    BandCurveCache cache;
    BandSettings bands { { { 1, 63.0f, 0.0f, 0.71f },
                           { 0, 250.0f, 0.0f, 1.0f },
                           { 0, 1000.0f, 6.0f, 4.0f },
                           { 0, 4000.0f, 0.0f, 1.0f },
                           { 2, 11000.0f, 0.0f, 0.71f } } };

    // Only band 3 has gain, a 6 dB bell at 1000 Hz, so the curve peaks at that frequency's grid
    // point and stays near 0 at the low end.
    ASSERT_TRUE (cache.update (bands, 48000.0, 3, false, state));
    EXPECT_NEAR (state.bandCurve[2], 6.0, 1.0e-9) << "a bell's gain at its own frequency";
    EXPECT_NEAR (state.bandCurve[0], 0.0, 0.01);
    EXPECT_EQ (state.bandFrequency[2], 1000.0);
    // Labels are one-based: band index 4 gets label 5, and selected index 3 gives selectedLabel 4.
    EXPECT_EQ (state.bandLabel[4], 5);
    EXPECT_EQ (state.selectedLabel, 4);
    const auto peak = std::max_element (state.curve.begin(), state.curve.end()) - state.curve.begin();
    EXPECT_EQ (peak, grid::indexOfX (grid::xOfFrequency (1000.0)));
    EXPECT_NEAR (state.curve[0], 0.0, 0.01);

    EXPECT_FALSE (cache.update (bands, 48000.0, 3, false, state)) << "nothing changed";
    EXPECT_TRUE (cache.update (bands, 48000.0, 3, true, state)) << "forced";
    // Selecting index 0 recomputes and sets selectedLabel to 1.
    EXPECT_TRUE (cache.update (bands, 48000.0, 0, false, state)) << "another band selected";
    EXPECT_EQ (state.selectedLabel, 1);
    EXPECT_TRUE (cache.update (bands, 44100.0, 0, false, state)) << "another sample rate";
    bands[2].gain = 0.0f;
    // With the last gain at 0, every band is flat and every curve point is exactly 0.
    EXPECT_TRUE (cache.update (bands, 44100.0, 0, false, state));
    for (double v : state.curve)
        ASSERT_EQ (v, 0.0) << "every band flat";
    // A sample rate of 0 still recomputes and must leave no NaN or infinite points.
    EXPECT_TRUE (cache.update (bands, 0.0, 0, false, state)) << "no sample rate known yet";
    for (double v : state.curve)
        ASSERT_TRUE (std::isfinite (v));
}

} // namespace
