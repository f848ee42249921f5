/*
 * Computes the reveal: an easing solver, per-panel opacities over time, the painting of the veils,
 * and the state machine that drives them. TesmarIntro keeps a progress value, a direction and a
 * start time t0, and progressAt extrapolates the current position from these. step aims at 0 while
 * held and at length otherwise, rebasing whenever the direction changes. follow repaints and runs
 * the timer only while moving. update starts the reveal the first time the target is showing.
 * Changes to reduce motion come in as listener calls and rerun update.
 */
#include "kit/TesmarIntro.h"

#include "kit/Layers.h"

#include <algorithm>
#include <cmath>

namespace tesmar::ui
{

double easing::cubic (double x, double x1)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;

    // The curve's x component with control x values x1 and 0.58.
    const auto curveX = [x1] (double u) {
        const double v = 1.0 - u;
        return 3.0 * v * v * u * x1 + 3.0 * v * u * u * 0.58 + u * u * u;
    };
    // Bisection on u works because the x component rises with u. Forty-seven halvings narrow u to
    // about 2^-47.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 47; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        if (x > curveX (mid))
            lo = mid;
        else
            hi = mid;
    }
    const double u = 0.5 * (lo + hi);
    // The y component with control y values 0 and 1.
    return 3.0 * (1.0 - u) * u * u + u * u * u;
}

std::vector<double> introTimeline (double t, int panelCount)
{
    const int n = std::clamp (panelCount, 0, TesmarIntroScene::maxMasks);
    std::vector<double> values ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Example n = 3: starts at 0.15, 0.225 and 0.3 s. The last panel is done at 1.05 s.
        const double start = n == 1 ? 0.15 : 0.15 + i * 0.15 / (n - 1);
        if (t <= start)
            values[(size_t) i] = 0.35;
        else if (t >= start + 0.75)
            values[(size_t) i] = 1.0;
        else
            values[(size_t) i] = 0.35 + 0.65 * easing::easeInOut ((t - start) / 0.75);
    }
    return values;
}

void paintReveal (juce::Graphics& g, const std::vector<double>& values, const TesmarIntroScene& scene)
{
    // Extra values or extra masks beyond the shorter list, or beyond six, are ignored.
    const size_t count = std::min ({ scene.masks.size(), (size_t) TesmarIntroScene::maxMasks, values.size() });
    for (size_t i = 0; i < count; ++i)
    {
        const double value = values[i];
        if (value >= 1.0)
            continue;
        const auto& m = scene.masks[i];
        // The area is rounded outwards to whole pixels: x 10.4, w 20 gives left 10, width 21.
        const float left = std::floor (m.x), top = std::floor (m.y);
        const juce::Rectangle<float> area (left, top, std::ceil (m.x + m.w) - left, std::ceil (m.y + m.h) - top);
        // Masks outside the current clip are skipped without saving state.
        if (! g.getClipBounds().toFloat().intersects (area))
            continue;

        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (area, m.radius);
        g.reduceClipRegion (shape);
        // The veil is more opaque the less a panel has appeared: value 0.35 gives opacity 0.65.
        g.setColour (rgb ((int) scene.maskColour, (float) std::clamp (1.0 - value, 0.0, 1.0)));
        g.fillRect (area);
    }
}

//==============================================================================
TesmarIntro::TesmarIntro()
    : now ([] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; })
{
    // Registering as a listener makes reduce-motion toggles rerun update.
    motion::addListener (this);
}

TesmarIntro::~TesmarIntro()
{
    motion::removeListener (this);
    // Detaching clears the still marker on the target and stops the timer.
    setTarget (nullptr);
}

void TesmarIntro::setTarget (juce::Component* component)
{
    // Setting the same target again changes nothing, so a running timer keeps running.
    if (component == target.getComponent())
        return;
    stopTimer();
    // The old target's still marker is cleared before switching.
    markStill (false);
    target = component;
}

void TesmarIntro::markStill (bool still)
{
    if (auto* c = target.getComponent())
        motion::setMotionStill (*c, still);
}

void TesmarIntro::start (double time, bool held)
{
    if (started)
        return;
    started = true;
    if (motion::isReduceMotion())
    {
        direction = 0;
        // With reduce motion on, the reveal rests at once on the goal: 0 when held, length
        // otherwise.
        progress = held ? 0.0 : length;
    }
    else
    {
        t0 = time;
        progress = 0.0;
        direction = held ? 0 : +1;
    }
    markStill (held);
}

double TesmarIntro::progressAt (double time) const
{
    if (direction == 0)
        return progress;
    // Example: progress 0.2, t0 10, direction -1, time 10.5 gives -0.3, clamped to 0.
    return std::clamp (progress + (time - t0) * direction, 0.0, length);
}

TesmarIntro::StepResult TesmarIntro::step (double time, bool held)
{
    if (! started)
        return unchanged;

    const double goal = held ? 0.0 : length;
    const double c = progressAt (time);

    if (motion::isReduceMotion())
    {
        // A jump is reported only when the reveal was moving or not already at the goal.
        if (direction != 0 || goal != c)
        {
            progress = goal;
            direction = 0;
            markStill (held && goal <= 0.0);
            return jumped;
        }
        markStill (held && progress <= 0.0);
        return unchanged;
    }

    if (goal != c)
    {
        // On a reversal, progress and t0 are rebased to the current point. Example: at 0.8 moving
        // forward when hold begins, the reveal then reaches 0 after another 0.8 s.
        const int s = goal > c ? +1 : -1;
        if (s != direction)
        {
            progress = c;
            t0 = time;
            direction = s;
        }
        // Moving forward frees the target at once. It becomes still again only once it rests at 0
        // while held.
        if (s > 0)
            markStill (false);
    }

    if (direction != 0)
    {
        // The clamp in progressAt means c reaches the end exactly, and the end is then stored.
        if ((direction > 0 && c >= length) || (direction < 0 && c <= 0.0))
        {
            progress = direction > 0 ? length : 0.0;
            direction = 0;
            markStill (held && progress <= 0.0);
            return finished;
        }
        return moving;
    }

    markStill (held && progress <= 0.0);
    return unchanged;
}

void TesmarIntro::follow (StepResult result)
{
    // Any change repaints the target, and every result other than moving stops the timer.
    if (result != unchanged)
        if (auto* c = target.getComponent())
            c->repaint();
    if (result == moving)
    {
        // A running timer is left alone rather than restarted.
        if (! juce::Timer::isTimerRunning())
            startTimerHz (timerHz);
    }
    else
    {
        stopTimer();
    }
}

void TesmarIntro::update()
{
    auto* c = target.getComponent();
    if (c == nullptr)
        return;
    if (! started)
    {
        // The reveal does not start until the target is showing, so it is not used up off-screen.
        if (! c->isShowing())
            return;
        start (now(), isHeld());
        c->repaint();
    }
    follow (step (now(), isHeld()));
}

void TesmarIntro::timerCallback()
{
    // If the target was deleted, the timer stops for good until a new target is set.
    if (target.getComponent() == nullptr)
    {
        stopTimer();
        return;
    }
    follow (step (now(), isHeld()));
}

} // namespace tesmar::ui
