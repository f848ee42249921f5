// Compiled with AVX2 enabled (engine/CMakeLists.txt); RealFft calls it only on processors that have AVX2.
#include "FftKernel.h"

namespace reso::fft
{

Kernel avx2Kernel() noexcept { return { &forwardReal<8>, &inverseReal<8>, &forwardWindowed<8>, &inverseAdding<8> }; }

} // namespace reso::fft
