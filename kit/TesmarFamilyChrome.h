#pragma once

#include "kit/TesmarMainMenu.h"
#include "kit/TesmarQuickstart.h"
#include "kit/TesmarUiSettings.h"

namespace tesmar::ui
{

// Connects the user's settings file to the main menu and the quickstart card: the stored reduce-motion
// and hints switches are applied (both process-wide), and from then on every toggle, and the
// card being seen, is stored as the user makes it ("reduceMotion", "showHints", "quickstartSeen"). Each
// store wraps the callback installed before it, which still runs afterwards, so binding twice stores once
// per change and keeps both earlier callbacks. The settings must outlive the menu and the card.
void bindFamilyChrome (TesmarUiSettings& settings, TesmarMainMenu& menu, TesmarQuickstart* quickstart);

} // namespace tesmar::ui
