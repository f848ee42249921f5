/*
 * Tracks the edits to a fixed list of host parameters as snapshots of their normalised values, for
 * undo and redo and for an A/B comparison. Gesture callbacks take a snapshot at the start of the
 * outermost gesture and push an undo step at its end if anything moved; performAsOneStep does the
 * same around any code. apply writes values back as host gestures while the applying flag is set,
 * so undo, redo and A/B switching never record themselves. One mutex guards the stacks and slots,
 * and every change ends in changed(), which calls onChange directly on the message thread and
 * through an async update from any other thread.
 */
#include "EditState.h"

#include "Parameters.h"
#include "base/SafeRead.h"

#include <cmath>

namespace reso
{

namespace
{
// A strictly numeric token, clamped into 0..1; false for anything else.
bool readValue (const juce::String& token, float& value)
{
    const auto t = token.trim();
    // Only digits, signs, dots and exponents pass, and at least one digit is needed, so "+" or
    // "abc" is refused.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.+-eE") || ! t.containsAnyOf ("0123456789"))
        return false;

    const double v = tesmar::detail::leadingNumber (t);
    if (! std::isfinite (v))
        return false;

    // Values outside 0..1 are clamped, not refused.
    value = (float) juce::jlimit (0.0, 1.0, v);
    return true;
}

// A comma-separated list; an empty text is an empty list.
bool readList (const juce::String& text, EditState::Snapshot& values)
{
    values.clear();
    // An uninitialised B slot is written as an empty list, and it reads back here.
    if (text.isEmpty())
        return true;

    for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
    {
        float v = 0.0f;
        // One bad token refuses the whole list.
        if (! readValue (token, v))
            return false;
        values.push_back (v);
    }
    return true;
}

juce::String writeList (const EditState::Snapshot& values)
{
    juce::StringArray tokens;
    for (float v : values)
        tokens.add (juce::String (v, 7));
    return tokens.joinIntoString (",");
}
} // namespace

EditState::EditState (std::vector<juce::RangedAudioParameter*> trackedParameters)
    : tracked (std::move (trackedParameters))
{
    for (auto* p : tracked)
        p->addListener (this);
    // Slot A starts as the values at construction.
    slotA = snapshot();
}

EditState::~EditState()
{
    for (auto* p : tracked)
        p->removeListener (this);
}

EditState::Snapshot EditState::snapshot() const
{
    Snapshot values;
    values.reserve (tracked.size());
    for (auto* p : tracked)
        values.push_back (p->getValue());
    return values;
}

bool EditState::equal (const Snapshot& a, const Snapshot& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > tolerance)
            return false;
    return true;
}

//==============================================================================
void EditState::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Gestures caused by apply or performAsOneStep are ignored while applying is set.
    if (applying.load())
        return;

    Snapshot before;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (gestureIsStarting)
        {
            // The depth counts overlapping gestures, even across parameters; the snapshot is taken
            // only at the first start, so two controls dragged together make one undo step.
            if (gestureDepth++ == 0)
                gestureSnapshot = snapshot();
            return;
        }

        // An end without a start is ignored, and inner ends only decrease the depth.
        if (gestureDepth < 1 || --gestureDepth > 0)
            return;
        before = std::move (gestureSnapshot);
    }

    // No step is recorded when nothing moved by more than tolerance.
    if (! equal (before, snapshot()))
        pushUndoStep (std::move (before));
}

void EditState::pushUndoStep (Snapshot before)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        undoStack.push_back (std::move (before));
        // Beyond maxUndoSteps, the oldest step is dropped.
        if ((int) undoStack.size() > maxUndoSteps)
            undoStack.erase (undoStack.begin());
        // A new edit discards the redo branch.
        redoStack.clear();
    }
    // Called after the lock is released, because onChange may call getNumUndoSteps, which locks
    // the same non-recursive mutex.
    changed();
}

void EditState::performAsOneStep (const std::function<void()>& function)
{
    auto before = snapshot();
    // exchange keeps an outer true, so a nested call leaves the flag as the outer call expects.
    const bool wasApplying = applying.exchange (true);
    function();
    applying.store (wasApplying);

    if (! equal (before, snapshot()))
        pushUndoStep (std::move (before));
}

void EditState::undo()
{
    Snapshot target;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (undoStack.empty())
            return;
        // The current state goes onto the redo stack before the older state is applied.
        redoStack.push_back (snapshot());
        target = std::move (undoStack.back());
        undoStack.pop_back();
    }
    // apply runs after the lock is released; the host notifications it sends can call back into
    // this object.
    apply (target);
    changed();
}

void EditState::redo()
{
    Snapshot target;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (redoStack.empty())
            return;
        undoStack.push_back (snapshot()); // the two stacks together never hold more than the cap
        target = std::move (redoStack.back());
        redoStack.pop_back();
    }
    apply (target);
    changed();
}

bool EditState::canUndo() const { return getNumUndoSteps() > 0; }
bool EditState::canRedo() const { return getNumRedoSteps() > 0; }

int EditState::getNumUndoSteps() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) undoStack.size();
}

int EditState::getNumRedoSteps() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) redoStack.size();
}

void EditState::apply (const Snapshot& values)
{
    const bool wasApplying = applying.exchange (true);
    for (size_t i = 0; i < tracked.size() && i < values.size(); ++i)
    {
        auto* p = tracked[i];
        // Only values that differ get a gesture, so untouched parameters send nothing to the host.
        if (std::abs (p->getValue() - values[i]) > tolerance)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (values[i]);
            p->endChangeGesture();
        }
    }
    applying.store (wasApplying);
}

//==============================================================================
void EditState::selectSlot (bool b)
{
    Snapshot target;
    bool switchValues = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Selecting the active slot does nothing, not even a change notification.
        if (b == bActive)
            return;

        auto current = snapshot();
        // On the first switch to B, both slots take the current values, so nothing moves.
        if (b && ! bInitialised)
        {
            // B starts as a copy of A: nothing changes
            slotA = current;
            slotB = std::move (current);
            bInitialised = true;
        }
        else
        {
            (bActive ? slotB : slotA) = std::move (current);
            target = b ? slotB : slotA;
            switchValues = true;
        }
        bActive = b;
    }

    if (switchValues)
        apply (target);
    changed();
}

void EditState::copyToOtherSlot()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Both slots take the live values and B counts as filled.
        slotA = snapshot();
        slotB = slotA;
        bInitialised = true;
    }
    changed();
}

bool EditState::isBActive() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return bActive;
}

juce::String EditState::abString() const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto current = snapshot();
    // The stored copy of the active slot is stale, so the live values are written in its place.
    const auto& a = bActive ? slotA : current;
    const auto& b = bActive ? current : (bInitialised ? slotB : Snapshot {});
    // With A active and B never filled, the result is "A;0;" + A's list + ";", with the last piece
    // empty.
    return juce::String (bActive ? "B" : "A") + ";" + (bInitialised ? "1" : "0") + ";" + writeList (a) + ";"
           + writeList (b);
}

void EditState::restoreAbString (const juce::String& text)
{
    // a string taken out of a host's blob: checked before the framework's string code splits it
    if (! tesmar::detail::isWellFormed (text))
        return;

    const auto pieces = juce::StringArray::fromTokens (text, ";", "");
    if (pieces.size() != 4)
        return;

    Snapshot a, b;
    if (! readList (pieces[2], a) || ! readList (pieces[3], b))
        return;

    // projects from before Low Protect existed carry one value less
    const auto count = tracked.size();
    // Only when the last tracked parameter is lowProtect does a list that is one value short get
    // its default appended; for example, 19 stored values for 20 tracked parameters.
    if (count > 0 && tracked.back()->getParameterID() == ids::lowProtect)
        for (auto* list : { &a, &b })
            if (list->size() + 1 == count)
                list->push_back (tracked.back()->getDefaultValue());

    // Any other size mismatch refuses the whole string and leaves the state unchanged.
    if (a.size() != count || b.size() != count)
        return;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Only the slots and history change here; no parameter value is applied.
        bActive = pieces[0] == "B";
        bInitialised = pieces[1] == "1" || bActive; // an active B is always a filled one
        slotA = std::move (a);
        slotB = std::move (b);
        undoStack.clear();
        redoStack.clear();
    }
    changed();
}

//==============================================================================
void EditState::changed()
{
    // Does not create a message manager just to ask which thread this is.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        if (onChange != nullptr)
            onChange();
        return;
    }
    // Off the message thread, onChange runs later on it, and triggers that pile up before it runs
    // give a single call.
    triggerAsyncUpdate();
}

void EditState::handleAsyncUpdate()
{
    if (onChange != nullptr)
        onChange();
}

} // namespace reso
