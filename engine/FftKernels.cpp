#include "FftKernel.h"

namespace reso::fft
{

Kernel baselineKernel() noexcept { return { &forwardReal<4>, &inverseReal<4> }; }

} // namespace reso::fft
