// One block of the delay's signal path, with the delay moving as its mode says.
#pragma once

#include "delay_motion.h"
#include "render_kernel.h"
#include "stereo_kernel.h"

namespace vorn {

// Renders frames [0, frames) of `k`, moving `motion` along, with `kernel`
// (every kernel gives the same bits). A kernel that is not available runs
// as the scalar loop.
void render_block(Kernel kernel, const BlockConstants& k, FrameState& state, DelayMotion& motion,
                  int frames);

}  // namespace vorn
