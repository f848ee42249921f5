/*
 * Turns on Xlib's thread support and installs a handler that discards every X error.
 */
#include "support/XErrors.h"

#include <X11/Xlib.h>

namespace reso::test
{
namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
} // namespace

void prepareX11()
{
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
}
} // namespace reso::test
