/*
 * One atomic flag, starting on, holds the switch; setting swaps in the new value and hands back
 * the old.
 */
#include "kit/HintSwitch.h"

#include <atomic>

namespace tesmar::ui::hintswitch
{

namespace
{
std::atomic<bool> showHints{ true };
} // namespace

bool setShowHints (bool show) noexcept { return showHints.exchange (show); }

bool isShowHints() noexcept { return showHints.load(); }

} // namespace tesmar::ui::hintswitch
