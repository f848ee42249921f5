#pragma once

#include "kit/Motion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tesmar::ui
{

// The kit's two easing curves: cubic Béziers from (0, 0) to (1, 1) with control points (x1, 0) and
// (0.58, 1), solved for x by 47 halvings. Inputs at or below 0 give 0, at or above 1 give 1.
namespace easing
{
double cubic (double x, double x1);
inline double easeOut (double x) { return cubic (x, 0.0); }
inline double easeInOut (double x) { return cubic (x, 0.42); }
} // namespace easing

// One masked panel of the reveal, in the coordinates the masks are painted in (the design surface).
struct RevealMask
{
    float x = 0, y = 0, w = 0, h = 0, radius = 0;
};

// What the reveal covers: up to six panels, each veiled in the mask colour (0xRRGGBB) while it appears.
struct TesmarIntroScene
{
    static constexpr int maxMasks = 6;
    std::uint32_t maskColour = 0x16171A;
    std::vector<RevealMask> masks;
};

// How far each of n panels (at most 6) has appeared at t seconds into the reveal: 0.35 before its start,
// 1 once it has appeared. Panels start 0.15 s in, spread over another 0.15 s, and take 0.75 s each.
std::vector<double> introTimeline (double t, int panelCount);

// Veils every mask whose value is below 1 with the mask colour at opacity 1 - value.
void paintReveal (juce::Graphics& g, const std::vector<double>& values, const TesmarIntroScene& scene);

// The opening reveal of an editor's panels, which also runs backwards while the hold predicate is true
// (the plug-in is bypassed): the panels then stay veiled and the target is marked motion-still, so every
// animated panel in it rests. The reveal is 1.25 s long; with reduce motion on it jumps to its end at once.
// It starts once, the first time its target is showing, and runs on its own 60 Hz timer while it moves.
// Message thread only.
class TesmarIntro : private juce::Timer,
                    private motion::Listener
{
public:
    static constexpr double length = 1.25;
    static constexpr int timerHz = 60;

    // What a step did.
    enum StepResult
    {
        unchanged = 0,
        jumped = 1,  // reduce motion: straight to the goal
        finished = 2,
        moving = 3
    };

    TesmarIntro();
    ~TesmarIntro() override;

    // The component whose panels are revealed and which is repainted while the reveal runs; null detaches
    // (the previous target's still marker is cleared and the timer stopped).
    void setTarget (juce::Component* component);
    juce::Component* getTarget() const noexcept { return target.getComponent(); }
    // True while the panels should be held veiled.
    void setHold (std::function<bool()> predicate) { hold = std::move (predicate); }
    // Seconds on some steady clock; the framework's high-resolution counter unless replaced (tests).
    void setClock (std::function<double()> clock) { now = std::move (clock); }

    // Starts the reveal the first time the target shows, then follows the hold predicate; repaints the
    // target while anything changes and keeps the timer running only while the reveal moves.
    void update();

    // Starts once: from the veiled state, moving forward unless held; with reduce motion on, at the goal.
    void start (double time, bool held);
    // Advances to this time towards the goal the hold predicate gives (veiled when held, revealed else).
    StepResult step (double time, bool held);

    double progressAt (double time) const;
    double currentProgress() const { return progressAt (now()); }
    bool hasStarted() const noexcept { return started; }
    int getDirection() const noexcept { return direction; }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    double clockNow() const { return now(); }
    bool isHeld() const { return hold != nullptr && hold(); }

private:
    void timerCallback() override;
    void reduceMotionChanged (bool) override { update(); }
    void markStill (bool still);
    void follow (StepResult result);

    juce::Component::SafePointer<juce::Component> target;
    std::function<bool()> hold;
    std::function<double()> now;
    bool started = false;
    double progress = length, t0 = 0.0;
    int direction = 0;
};

} // namespace tesmar::ui
