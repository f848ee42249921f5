/*
 * Supplies the baseline Kernel: each of its four entries is the matching transform template
 * instantiated with 4.
 */
#include "FftKernel.h"

namespace reso::fft
{

Kernel baselineKernel() noexcept { return { &forwardReal<4>, &inverseReal<4>, &forwardWindowed<4>, &inverseAdding<4> }; }

} // namespace reso::fft
