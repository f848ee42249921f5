/*
 * Applies the stored motion and hint settings, process-wide and to the menu, then chains storing
 * callbacks in front of whatever the menu and quickstart card already had. Each new callback
 * writes the setting first, then calls the one it replaced.
 */
#include "kit/TesmarFamilyChrome.h"

#include "kit/HintSwitch.h"
#include "kit/Motion.h"

namespace tesmar::ui
{

void bindFamilyChrome (TesmarUiSettings& settings, TesmarMainMenu& menu, TesmarQuickstart* quickstart)
{
    // The defaults apply when the key is missing: motion is not reduced, and hints are shown.
    const bool reduce = settings.getBool ("reduceMotion", false);
    motion::setReduceMotion (reduce);
    menu.setReduceMotion (reduce);
    const bool hints = settings.getBool ("showHints", true);
    hintswitch::setShowHints (hints);
    menu.setShowHints (hints);
    menu.repaint();

    // Only a pointer to the settings is captured, so they must outlive every callback installed
    // below.
    auto* store = &settings;
    // The earlier callback is copied in now, so it runs after the new store.
    menu.onReduceMotion = [store, previous = menu.onReduceMotion] (bool on) {
        store->set ("reduceMotion", on);
        if (previous)
            previous (on);
    };
    menu.onShowHints = [store, previous = menu.onShowHints] (bool on) {
        store->set ("showHints", on);
        if (previous)
            previous (on);
    };
    if (quickstart != nullptr)
        quickstart->onSeen = [store, previous = quickstart->onSeen] {
            store->set ("quickstartSeen", true);
            if (previous)
                previous();
        };
}

} // namespace tesmar::ui
