#pragma once

#include <dlfcn.h>

namespace reso::test
{

// Test programs that draw with OpenGL in their own process keep Mesa's software driver loaded under the
// address sanitizer: unloaded at exit, before the leak check, what its globals still hold would read as
// leaks the check cannot name. Only those programs: in one that never draws with OpenGL the early load
// makes the leak check's own thread tracer crash at exit.
inline bool keepGlDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    return dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
#else
    return true;
#endif
}

} // namespace reso::test
