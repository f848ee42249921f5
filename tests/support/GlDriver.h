#pragma once

#include <dlfcn.h>

namespace reso::test
{

// Test programs that draw with OpenGL in their own process keep Mesa's software driver loaded under the
// sanitizers. Unloaded at exit, what its globals still hold reads as leaks the address sanitizer's check
// cannot name, and the thread sanitizer ends the run with an error for a library its suppressions name
// (tests/sanitizers/tsan.supp). Only those programs: in one that never draws with OpenGL the early load
// makes the leak check's own thread tracer crash at exit.
inline bool keepGlDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
#else
    return true;
#endif
}

} // namespace reso::test
