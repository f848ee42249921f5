/*
 * Keeps the process-wide reduce-motion flag in an atomic and a plain list of listener pointers,
 * and tells listeners when the flag or a component's still marker changes. Each notification walks
 * a copy of the list and checks that each entry is still registered, so callbacks may add or
 * remove listeners. Still markers live in the component's properties and pass down to children:
 * isMotionStill climbs the parent chain.
 */
#include "kit/Motion.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tesmar::ui::motion
{

namespace
{
std::atomic<bool> reduceMotion { false };

std::vector<Listener*>& listeners()
{
    // The list holds pointers only and owns no listener.
    static std::vector<Listener*> list;
    return list;
}

bool isListening (Listener* listener)
{
    const auto& list = listeners();
    return std::find (list.begin(), list.end(), listener) != list.end();
}

// Calls every listener that is still on the list when its turn comes, so a callback may take itself or
// others off the list.
template <typename Call>
void notify (Call&& call)
{
    // This is a copy, so a listener added by a callback is not called in this round and the loop
    // is not disturbed.
    const auto round = listeners();
    for (auto* listener : round)
        if (isListening (listener))
            call (*listener);
}
} // namespace

Listener::~Listener() { removeListener (this); }

bool setReduceMotion (bool reduce)
{
    const bool previous = reduceMotion.exchange (reduce);
    // Only a real change notifies; setting the same value twice is silent.
    if (previous != reduce)
        notify ([reduce] (Listener& l) { l.reduceMotionChanged (reduce); });
    return previous;
}

bool isReduceMotion() noexcept { return reduceMotion.load(); }

void setMotionStill (juce::Component& component, bool still)
{
    auto& properties = component.getProperties();
    // A missing property reads as false.
    const bool current = (bool) properties.getWithDefault (stillProperty, false);
    if (current == still)
        return;

    // Clearing the marker removes the property instead of storing false.
    if (still)
        properties.set (stillProperty, true);
    else
        properties.remove (stillProperty);

    // A callback may delete the component; the safe pointer makes later listeners skip it then.
    juce::Component::SafePointer<juce::Component> safe (&component);
    notify ([&] (Listener& l) {
        if (safe != nullptr)
            l.motionStillChanged (*safe);
    });
}

bool isMotionStill (const juce::Component* component)
{
    // Any marked ancestor is enough; a null component is never still.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if ((bool) c->getProperties().getWithDefault (stillProperty, false))
            return true;
    return false;
}

void addListener (Listener* listener)
{
    if (listener != nullptr && ! isListening (listener))
        listeners().push_back (listener);
}

void removeListener (Listener* listener)
{
    auto& list = listeners();
    const auto it = std::find (list.begin(), list.end(), listener);
    if (it == list.end())
        return;
    list.erase (it);

    // give storage back once the list has fallen to half its capacity, keeping at least 8 slots
    if (list.capacity() > 8 && list.size() <= list.capacity() / 2)
    {
        std::vector<Listener*> smaller;
        smaller.reserve (std::max<size_t> (8, list.capacity() / 2));
        smaller.assign (list.begin(), list.end());
        list.swap (smaller);
    }
}

int listenerCount() { return (int) listeners().size(); }

} // namespace tesmar::ui::motion
