#pragma once

namespace reso::test
{
// Prepares Xlib for the framework's window code under Xvfb: thread support, and an error handler that
// ignores errors. Xvfb runs no window manager, so the framework asks for atoms and properties that are not
// there; the default handler would end the program. Call once, before the framework starts.
void prepareX11();
} // namespace reso::test
