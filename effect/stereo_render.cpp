#include "stereo_render.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorn {
namespace {

// The per-frame loops render_moving can run.
struct ScalarFrames {
  template <typename NextDelay>
  [[gnu::always_inline]] void operator()(const BlockConstants& k, FrameState& state, int begin,
                                         int end, NextDelay& nextDelay) const {
    render_frames_scalar(k, state, begin, end, nextDelay);
  }
};

#if defined(__SSE2__) || defined(__aarch64__)
// The packed loop with the arithmetic of `Lanes` and the mix `Mix`.
template <typename Lanes, typename Mix = typename Lanes::Mix>
struct PackedFrames {
  template <typename NextDelay>
  [[gnu::always_inline]] void operator()(const BlockConstants& k, FrameState& state, int begin,
                                         int end, NextDelay& nextDelay) const {
    packed::render_frames<Lanes>(k, state, begin, end, nextDelay, Mix{});
  }
};
#endif

template <typename Frames>
[[gnu::always_inline]] inline void render_moving(const BlockConstants& k, FrameState& state,
                                                 DelayMotion& m, int frames, Frames renderFrames) {
  double current = m.current;
  const double target = m.target;
  float lineDelay = m.lineDelay;
  if (!m.analog) {
    // Equal steps until less than one step is left, then a jump.
    const int glideFrames = glide_frames(m, frames);
    const double step = m.glideStep;
    auto gliding = [&] {
      lineDelay = static_cast<float>(current);
      current += step;
      return lineDelay;
    };
    renderFrames(k, state, 0, glideFrames, gliding);
    if (glideFrames < frames) {
      current = target;
      lineDelay = static_cast<float>(target);
    }
    const float steadyDelay = lineDelay;
    auto steady = [steadyDelay] { return steadyDelay; };
    renderFrames(k, state, glideFrames, frames, steady);
  } else {
    const double keep = static_cast<double>(m.pole);
    const double take = static_cast<double>(1.0f - m.pole);
    auto approaching = [&] {
      lineDelay = static_cast<float>(current);
      current = approach_step(current, target, keep, take);
      return lineDelay;
    };
    renderFrames(k, state, 0, frames, approaching);
  }
  m.current = current;
  m.lineDelay = lineDelay;
  if (m.analog) settle_approach(m);
}

void render_scalar(const BlockConstants& k, FrameState& state, DelayMotion& m, int frames) {
  render_moving(k, state, m, frames, ScalarFrames{});
}

#if defined(__aarch64__)
void render_neon(const BlockConstants& k, FrameState& state, DelayMotion& m, int frames) {
  render_moving(k, state, m, frames, PackedFrames<neon::NeonLanes>{});
}
#endif

#if defined(__SSE2__)
void render_sse2(const BlockConstants& k, FrameState& state, DelayMotion& m, int frames) {
  render_moving(k, state, m, frames, PackedFrames<packed::Sse2Lanes>{});
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// The dry/wet mix of four frames with four doubles per register: the same
// conversions, products and sums as the two-lane mix, lane for lane.
struct WideMix {
  [[gnu::target("avx")]] void operator()(const BlockConstants& k, int j,
                                         const packed::ChunkScratch& s, __m128& left,
                                         __m128& right) const {
    const __m128 dryGain = _mm_set1_ps(k.dryGain);
    const __m256d wetGain = _mm256_set1_pd(k.wetGain);
    const __m128 frames01 = mixTwoFrames(s, j, dryGain, wetGain);
    const __m128 frames23 = mixTwoFrames(s, j + 2, dryGain, wetGain);
    left = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(2, 0, 2, 0));
    right = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(3, 1, 3, 1));
  }

  // Frames j and j + 1 as left, right, left, right.
  [[gnu::target("avx")]] static __m128 mixTwoFrames(const packed::ChunkScratch& s, int j,
                                                    __m128 dryGain, __m256d wetGain) {
    const __m128 wet = _mm_loadu_ps(s.wet + 2 * j + 2);
    const __m128 dryPart = _mm_mul_ps(dryGain, _mm_load_ps(s.dry + 2 * j));
    return _mm256_cvtpd_ps(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(wet), wetGain), _mm256_cvtps_pd(dryPart)));
  }
};

// The same code with VEX encodings: three-operand instructions spare most
// register copies, and the mix takes four doubles per register. Only
// instructions are chosen differently; every operation and its rounding stay
// the same.
[[gnu::target("avx")]] void render_avx(const BlockConstants& k, FrameState& state, DelayMotion& m,
                                       int frames) {
  render_moving(k, state, m, frames, PackedFrames<packed::Sse2Lanes, WideMix>{});
}

// Looked up once at load time, so the audio thread never waits for it.
const bool kAvxRuns = kernel_available(Kernel::kAvx);
#endif

}  // namespace

void render_block(Kernel kernel, const BlockConstants& k, FrameState& state, DelayMotion& motion,
                  int frames) {
  switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::kAvx:
      if (!kAvxRuns) break;
      render_avx(k, state, motion, frames);
      return;
#endif
#if defined(__SSE2__)
    case Kernel::kSse2:
      render_sse2(k, state, motion, frames);
      return;
#endif
#if defined(__aarch64__)
    case Kernel::kNeon:
      render_neon(k, state, motion, frames);
      return;
#endif
    default:
      break;
  }
  render_scalar(k, state, motion, frames);
}

}  // namespace vorn
