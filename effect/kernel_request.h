// How a host-side caller (a test or benchmark loading the plug-in) makes an
// instance use a given kernel: effVendorSpecific with index kKernelRequest and
// value the kernel's number (render_kernel.h). The answer is 1 when that
// kernel is available and used from the next block on, 0 otherwise.
#pragma once

#include "render_kernel.h"

namespace vorn {

inline constexpr int kKernelRequest = ('Q' << 24) | ('k' << 16) | ('r' << 8) | 'n';

}  // namespace vorn
