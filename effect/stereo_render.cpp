#include "stereo_render.h"

namespace vorn {
namespace {

[[gnu::always_inline]] inline void render_moving(const BlockConstants& k, FrameState& state,
                                                 DelayMotion& m, int frames) {
  double current = m.current;
  const double target = m.target;
  float lineDelay = m.lineDelay;
  if (!m.analog) {
    // Equal steps until less than one step is left, then a jump.
    const int glideFrames = glide_frames(m, frames);
    const double step = m.glideStep;
    render_frames(k, state, 0, glideFrames, [&] {
      lineDelay = static_cast<float>(current);
      current += step;
      return lineDelay;
    });
    if (glideFrames < frames) {
      current = target;
      lineDelay = static_cast<float>(target);
    }
    const float steadyDelay = lineDelay;
    render_frames(k, state, glideFrames, frames, [steadyDelay] { return steadyDelay; });
  } else {
    const double keep = static_cast<double>(m.pole);
    const double take = static_cast<double>(1.0f - m.pole);
    render_frames(k, state, 0, frames, [&] {
      lineDelay = static_cast<float>(current);
      current = approach_step(current, target, keep, take);
      return lineDelay;
    });
  }
  m.current = current;
  m.lineDelay = lineDelay;
  if (m.analog) settle_approach(m);
}

#if defined(__x86_64__) || defined(__i386__)
// The same code with VEX encodings: three-operand instructions spare most
// register copies. Only instructions are chosen differently; every operation
// and its rounding stay the same.
[[gnu::target("avx")]] void render_avx(const BlockConstants& k, FrameState& state, DelayMotion& m,
                                       int frames) {
  render_moving(k, state, m, frames);
}

bool processorHasAvx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}
// Decided once at load time, so the audio thread never waits for it.
const bool kUseAvx = processorHasAvx();
#endif

}  // namespace

void render_block_baseline(const BlockConstants& k, FrameState& state, DelayMotion& motion,
                           int frames) {
  render_moving(k, state, motion, frames);
}

void render_block(const BlockConstants& k, FrameState& state, DelayMotion& motion, int frames) {
#if defined(__x86_64__) || defined(__i386__)
  if (kUseAvx) {
    render_avx(k, state, motion, frames);
    return;
  }
#endif
  render_block_baseline(k, state, motion, frames);
}

}  // namespace vorn
