/*
 * Advances the history view's state one fixed step at a time. step moves the clock on, then
 * updateNeedles eases each needle's visibility. ingest then eases the spectra, pushes a history
 * row when one is due and eases the delta and bypass fades. The history is a ring written
 * backwards, so row 0 is always the newest. atRest checks whether another step with the same
 * inputs would change anything shown, and FixedSteps turns timer intervals into a count of steps.
 */
#include "UfukState.h"

#include <algorithm>
#include <cmath>

namespace reso
{

UfukState::UfukState (const UfukHeader& initialHeader) : header (initialHeader), history ((size_t) historyRows) {}

void UfukState::updateNeedles (const NeedleList& list, int count) noexcept
{
    // Slots past count keep their last needle data but get depth 0, so they fade out with the
    // release time.
    count = std::clamp (count, 0, maxNeedles);
    needleCount = count;
    // Floors on the time constants. An attack of 10 ms becomes 25 ms, easing 1 − exp(−16.67/25) ≈
    // 0.49 of the way per step. A 60 ms release eases ≈ 0.24 per step.
    const double attackTau = std::max (25.0, header.attack);
    const double releaseTau = std::max (60.0, header.release);

    for (int j = 0; j < maxNeedles; ++j)
    {
        double target = 0.0, tau = releaseTau;
        if (j < count)
        {
            needles[(size_t) j] = list[(size_t) j];
            needleDepth[(size_t) j] = list[(size_t) j].depth;
            // Only a needle at depth 0.3 or more heads towards full visibility, and it does so
            // with the attack time.
            if (needleDepth[(size_t) j] >= 0.3)
            {
                target = 1.0;
                tau = attackTau;
            }
        }
        else
        {
            needleDepth[(size_t) j] = 0.0;
        }
        auto& v = needleVisibility[(size_t) j];
        v += (target - v) * (1.0 - std::exp (-stepMs / tau));
    }
}

void UfukState::ingest (const Spectrum& inputLevel, const Spectrum& outputLevel, const Spectrum& reductionDb) noexcept
{
    // On the first call the eased spectra start at the incoming values instead of rising from
    // zero.
    if (! seeded)
    {
        smoothedOutput = outputLevel;
        smoothedInput = inputLevel;
        seeded = true;
    }

    // rises quickly, falls slowly
    for (size_t i = 0; i < (size_t) grid::points; ++i)
    {
        const double o = outputLevel[i], in = inputLevel[i];
        // Example: with smoothed −40 and a new value of −20 the result is −31; with a new value of
        // −60 it is −43.
        smoothedOutput[i] += (o - smoothedOutput[i]) * (o > smoothedOutput[i] ? 0.45 : 0.15);
        smoothedInput[i] += (in - smoothedInput[i]) * (in > smoothedInput[i] ? 0.45 : 0.15);
    }
    reduction = reductionDb;

    // one row per 0.32 s of step time; the push time moves by whole rows so that late steps do not drift
    if (hasPushed)
    {
        // The comparison is in ms with a small tolerance, so a row due at exactly 0.32 s is not
        // lost to rounding. The first row after the initial one comes after 20 steps (333 ms).
        // Because lastPushTime moves by only 320 ms, the 13.3 ms left over count towards the next
        // row, which comes after 19 steps.
        if ((time - lastPushTime) * 1000.0 >= rowSeconds * 1000.0 - 1.0e-6)
        {
            lastPushTime += rowSeconds;
            push();
        }
    }
    else
    {
        // The first ingest pushes a row at once.
        lastPushTime = time;
        hasPushed = true;
        push();
    }

    // Each fade moves 18% of the way per step. Going from 0 to 1 it reads 0.18 after one step and
    // 0.33 after two.
    deltaFade += ((header.delta ? 1.0 : 0.0) - deltaFade) * 0.18;
    bypassFade += ((header.bypass ? 1.0 : 0.0) - bypassFade) * 0.18;
}

void UfukState::push() noexcept
{
    // Example: a head at 0 moves to 24. historyRow(0) then reads slot 24, and historyRow(1) reads
    // slot 0, the row pushed before it.
    historyHead = (historyHead + historyRows - 1) % historyRows; // the head moves backwards through the ring
    auto& row = history[(size_t) historyHead];
    row.outputLevel = smoothedOutput;
    row.reduction = reduction;
    // The count stops at 25; after that each push overwrites the oldest row.
    historyCount = std::min (historyCount + 1, historyRows);
}

void UfukState::step (const AnalysisReader& reader, const NeedleList& list) noexcept
{
    // The clock moves first, so ingest's push check sees the new time.
    advance (stepMs);
    updateNeedles (list, reader.hasData() ? maxNeedles : 0);
    ingest (reader.inputLevel(), reader.outputLevel(), reader.reduction());
}

bool UfukState::atRest (const AnalysisReader& reader, const NeedleList& list) const noexcept
{
    // The negated <= makes a NaN difference count as not near.
    const auto near = [] (const Spectrum& a, const Spectrum& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (! (std::abs (a[i] - b[i]) <= restDb))
                return false;
        return true;
    };
    if (! seeded || historyCount < historyRows)
        return false;
    if (std::abs (deltaFade - (header.delta ? 1.0 : 0.0)) > restFade
        || std::abs (bypassFade - (header.bypass ? 1.0 : 0.0)) > restFade)
        return false;

    const int count = reader.hasData() ? maxNeedles : 0;
    for (int j = 0; j < maxNeedles; ++j)
    {
        const auto& shown = needles[(size_t) j];
        const auto& next = list[(size_t) j];
        // Needle values must match exactly, because updateNeedles copies them unchanged.
        if (j < count && (shown.frequency != next.frequency || shown.depth != next.depth || shown.level != next.level))
            return false;
        const double target = j < count && next.depth >= 0.3 ? 1.0 : 0.0;
        if (std::abs (needleVisibility[(size_t) j] - target) > restFade)
            return false;
    }

    if (! near (smoothedOutput, reader.outputLevel()) || ! near (smoothedInput, reader.inputLevel())
        || ! near (reduction, reader.reduction()))
        return false;
    // Every history row must match the current eased output and cut, otherwise scrolling would
    // still show a change.
    for (int k = 0; k < historyCount; ++k)
        if (! near (historyRow (k).outputLevel, smoothedOutput) || ! near (historyRow (k).reduction, reduction))
            return false;
    return true;
}

int FixedSteps::take (double dtSeconds) noexcept
{
    // A zero, negative or NaN interval adds nothing. Example at 60 steps/s: intervals of 0.02 s
    // give 1.2, 1.4, 1.6 and 1.8, so one step each, then 2.0 gives two.
    const double s = (dtSeconds > 0.0 ? dtSeconds : 0.0) * 60.0 + carry; // NaN reads as 0
    // The tolerance keeps a sum such as 2.9999999 from flooring to 2.
    const double n = std::floor (s + 1.0e-6);
    // The carry is taken before the cap, so steps above 6 are dropped rather than kept. An
    // interval of 0.2 s gives 12, returns 6 and leaves a carry of 0.
    carry = std::max (s - n, 0.0);
    return (int) std::min (n, (double) maxPerTick);
}

} // namespace reso
