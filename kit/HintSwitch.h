#pragma once

namespace tesmar::ui::hintswitch
{

// The process-wide "Show hints" switch: every editor of the process reads it once a tick, so a change made in
// one editor's menu shows in all of them at once (they share one settings file). On until the settings say
// otherwise. Safe to read from any thread; written on the message thread.

// Sets the switch; returns the previous value.
bool setShowHints (bool show) noexcept;
bool isShowHints() noexcept;

} // namespace tesmar::ui::hintswitch
