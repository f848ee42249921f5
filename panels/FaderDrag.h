#pragma once

namespace reso::ui
{

// The arithmetic of a horizontal fader drag, without the mouse or the parameter. A press anchors; the first
// real drag jumps the value to the pointer (unless fine) and anchors again; later moves follow the pointer
// on the track, or in fine mode (Shift or Ctrl) move the anchored value by a tenth of the pointer's travel.
// Changing between fine and normal re-anchors where the pointer is, so the value never jumps then.
// Values are normalised (0..1); x in design units.
class FaderDrag
{
public:
    static constexpr float fineRatio = 0.1f;

    FaderDrag (float trackLeft, float trackWidth) noexcept;

    // A press on the fader: nothing changes yet.
    void press (float x, float value) noexcept;
    // The first real drag event; returns the value to set (the pointer's place, or the value as it is in
    // fine mode).
    float start (float x, float currentValue, bool fine) noexcept;
    // A later drag event; returns the value to set.
    float move (float x, float currentValue, bool fine) noexcept;
    void release() noexcept { dragging = false; }

    bool isDragging() const noexcept { return dragging; }
    // The place of x on the track, 0..1.
    float positionOf (float x) const noexcept;

private:
    float left, width;
    bool dragging = false, fineMode = false;
    float anchorX = 0.0f, anchorValue = 0.0f;
};

// One wheel notch: 0.02 of the range up or down by the sign of the vertical movement (0.002 fine), kept in
// 0..1; no vertical movement leaves the value.
float wheelStep (float value, float deltaY, bool fine) noexcept;

} // namespace reso::ui
