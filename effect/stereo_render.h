// One block of the delay's signal path, with the delay moving as its mode says.
#pragma once

#include "delay_motion.h"
#include "stereo_kernel.h"

namespace vorn {

// Renders frames [0, frames) of `k`, moving `motion` along; uses the widest
// instruction set the processor offers (every one gives the same bits).
void render_block(const BlockConstants& k, FrameState& state, DelayMotion& motion, int frames);

// The same with the packed loop compiled for the baseline instruction set
// (SSE2 on x86-64), whatever the processor offers; for comparison.
void render_block_baseline(const BlockConstants& k, FrameState& state, DelayMotion& motion,
                           int frames);

}  // namespace vorn
