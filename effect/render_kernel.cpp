/*
 * Reports which block-renderer kernels this build and processor can run, and picks the fastest of
 * them.
 */
#include "render_kernel.h"

#include <initializer_list>

namespace vorn {

bool kernel_available(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
    case Kernel::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Kernel::kAvx:
#if defined(__x86_64__) || defined(__i386__)
      // Also checks that the system saves the wide registers.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx");
#else
      return false;
#endif
    case Kernel::kNeon:
#if defined(__aarch64__)
      return true;
#else
      return false;
#endif
  }
  return false;
}

Kernel fastest_kernel() {
  // Tried in order from fastest; the scalar loop is the fallback that is always available.
  for (const Kernel kernel : {Kernel::kAvx, Kernel::kSse2, Kernel::kNeon}) {
    if (kernel_available(kernel)) return kernel;
  }
  return Kernel::kScalar;
}

}  // namespace vorn
