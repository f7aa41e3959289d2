// The packed stereo loop's arithmetic on 64-bit ARM, in NEON registers
// (packed_loop.h has the rest). Four frames per step where frames are
// independent; in the feedback loop the two channels are the two lanes of a
// 64-bit register, and the two clips of a frame share one four-lane
// operation.
#pragma once

#if defined(__aarch64__)
#include <arm_neon.h>

#include <cstdint>

#include "packed_loop.h"
#include "saturate.h"

namespace vorn {
namespace neon {

// The soft clipper on four lanes without branches: the identity and the knee
// are computed for every lane and the lanes below the threshold take the
// identity. Each lane gives the bits Saturator gives.
struct NeonSaturator {
  explicit NeonSaturator(const Saturator& clip)
      : threshold(vdupq_n_f32(clip.threshold)),
        range(vdupq_n_f32(clip.range)),
        kneeWidth(vdupq_n_f32(clip.kneeWidth)) {}

  [[gnu::always_inline]] float32x4_t operator()(float32x4_t x) const {
    const float32x4_t magnitude = vabsq_f32(x);
    const uint32x4_t below = vcltq_f32(magnitude, threshold);
    // The knee on |x|: |x| - threshold equals the scalar's (x - t) or
    // (-x - t) up to the sign of a zero, which "+ threshold" below erases.
    float32x4_t y = vdivq_f32(vsubq_f32(magnitude, threshold), kneeWidth);
    // Clamping y to [-1, 1] gives the cubic's full-scale branch (it is
    // exactly 1 at 1 and -1 at -1); the number-preferring max sends NaN
    // (from a NaN input, which the scalar takes to -1) to -1.
    y = vminnmq_f32(vmaxnmq_f32(y, vdupq_n_f32(-1.0f)), vdupq_n_f32(1.0f));
    const float32x4_t shaped =
        vmulq_f32(vaddq_f32(vmulq_f32(vmulq_f32(vdupq_n_f32(-0.5f), y), y), vdupq_n_f32(1.5f)), y);
    const float32x4_t kneeMagnitude = vaddq_f32(vmulq_f32(shaped, range), threshold);
    // Negated unless x > 0 (so also for zeros and NaN, as in the scalar).
    const float32x4_t knee =
        vbslq_f32(vcgtq_f32(x, vdupq_n_f32(0.0f)), kneeMagnitude, vnegq_f32(kneeMagnitude));
    return vbslq_f32(below, x, knee);
  }

  float32x4_t threshold, range, kneeWidth;
};

struct NeonLanes {
  using Floats = float32x4_t;
  using Ints = int32x4_t;
  using Noise = uint32x4_t;
  using Pair = float32x2_t;  // left in lane 0, right in lane 1
  using Clip = NeonSaturator;
  using ChunkScratch = packed::ChunkScratch;
  static constexpr int kLanes = packed::kLanes;

  struct NoiseSteps {
    uint32x4_t multipliers = vld1q_u32(packed::kNoiseLaneSteps.multiplier);
    uint32x4_t increments = vld1q_u32(packed::kNoiseLaneSteps.increment);

    // States of the four frames after `before` (the same state in every lane).
    [[gnu::always_inline]] uint32x4_t after(uint32x4_t before) const {
      return vmlaq_u32(increments, before, multipliers);
    }
  };

  [[gnu::always_inline]] static float32x4_t load(const float* p) { return vld1q_f32(p); }
  [[gnu::always_inline]] static void store(float* p, float32x4_t v) { vst1q_f32(p, v); }
  [[gnu::always_inline]] static float32x4_t load_aligned(const float* p) { return vld1q_f32(p); }
  [[gnu::always_inline]] static void store_aligned(float* p, float32x4_t v) { vst1q_f32(p, v); }
  [[gnu::always_inline]] static float32x4_t four(float a, float b, float c, float d) {
    alignas(16) const float lanes[kLanes] = {a, b, c, d};
    return vld1q_f32(lanes);
  }
  [[gnu::always_inline]] static int32x4_t lane_positions(int writeIndex) {
    static constexpr std::int32_t kLaneOffsets[kLanes] = {0, 1, 2, 3};
    return vaddq_s32(vdupq_n_s32(writeIndex), vld1q_s32(kLaneOffsets));
  }

  [[gnu::always_inline]] static uint32x4_t noise_state(std::uint32_t state) {
    return vdupq_n_u32(state);
  }
  [[gnu::always_inline]] static float32x4_t first_lane(float x) {
    return vsetq_lane_f32(x, vdupq_n_f32(0.0f), 0);
  }
  [[gnu::always_inline]] static float32x2_t pair(float left, float right) {
    return vset_lane_f32(right, vdup_n_f32(left), 1);
  }
  [[gnu::always_inline]] static float left(float32x2_t pair) { return vget_lane_f32(pair, 0); }
  [[gnu::always_inline]] static float right(float32x2_t pair) { return vget_lane_f32(pair, 1); }
  [[gnu::always_inline]] static float largest_lane(float32x4_t v) { return vmaxnmvq_f32(v); }

  // std::max(peak, |x|) per lane: a NaN sample leaves the peak as it was.
  [[gnu::always_inline]] static float32x4_t peak_with(float32x4_t peak, float32x4_t x) {
    return vmaxnmq_f32(peak, vabsq_f32(x));
  }

  // The noise values of four states.
  [[gnu::always_inline]] static float32x4_t noise_values(uint32x4_t states) {
    const uint32x4_t kept = vandq_u32(states, vdupq_n_u32(0x807F0000u));
    return vreinterpretq_f32_u32(vorrq_u32(kept, vdupq_n_u32(0x1E000000u)));
  }

  // Step 1 for four frames at chunk frame j, given their inputs and read
  // delays: noise, noised inputs, input peak, read points.
  [[gnu::always_inline]] static void prepare_frames(const BlockConstants& k,
                                                    const NoiseSteps& steps,
                                                    uint32x4_t& noiseBefore, float32x4_t& inputPeak,
                                                    int32x4_t& slots, float32x4_t inLeft,
                                                    float32x4_t inRight, float32x4_t delays, int j,
                                                    ChunkScratch& s) {
    const uint32x4_t states = steps.after(noiseBefore);
    noiseBefore = vdupq_laneq_u32(states, 3);
    const float32x4_t noise = noise_values(states);
    inputPeak = peak_with(inputPeak, inLeft);
    const float32x4x2_t dry = {{vaddq_f32(inLeft, noise), vaddq_f32(inRight, noise)}};
    vst2q_f32(s.dry + 2 * j, dry);  // left, right interleaved

    // read_point for four frames; `slots` counts the write position unmasked.
    const int32x4_t spanMask = vdupq_n_s32(k.positionSpan - 1);
    const int32x4_t ringMask = vdupq_n_s32(k.ringSize - 1);
    const int32x4_t written = vandq_s32(slots, spanMask);
    slots = vaddq_s32(slots, vdupq_n_s32(kLanes));
    const float32x4_t position =
        vsubq_f32(vcvtq_f32_s32(vaddq_s32(written, vdupq_n_s32(k.positionSpan))), delays);
    const int32x4_t base = vcvtnq_s32_f32(position);  // to nearest, ties to even
    const int32x4_t writtenSlot = vandq_s32(written, ringMask);
    const int32x4_t at = vandq_s32(base, ringMask);
    const int32x4_t next = vandq_s32(vaddq_s32(base, vdupq_n_s32(1)), ringMask);
    vst1q_s32(s.written + j, vaddq_s32(writtenSlot, writtenSlot));
    vst1q_s32(s.at + j, vaddq_s32(at, at));
    vst1q_s32(s.next + j, vaddq_s32(next, next));
    // At the newest slot a negative fraction becomes 0: max(fraction, 0)
    // there, max(fraction, -1) (no change, fractions are >= -0.5) elsewhere.
    // The newest slot is judged on the position's span, as read_point does.
    const uint32x4_t newest = vceqq_s32(vandq_s32(base, spanMask), written);
    const float32x4_t floor = vbslq_f32(newest, vdupq_n_f32(0.0f), vdupq_n_f32(-1.0f));
    const float32x4_t fraction = vmaxnmq_f32(vsubq_f32(position, vcvtq_f32_s32(base)), floor);
    const float32x4_t rest = vsubq_f32(vdupq_n_f32(1.0f), fraction);
    const float32x4x4_t weights = {{rest, rest, fraction, fraction}};
    vst4q_f32(s.weights + 4 * j, weights);  // frame by frame: rest, rest, fraction, fraction
  }

  // Step 2 for chunk frames [0, frames): clip, write, read, filter. Leaves
  // each frame's wet value in s.wet.
  [[gnu::always_inline]] static void run_loop(const BlockConstants& k, const Clip& clip,
                                              packed::LoopState<NeonLanes>& loop, int frames,
                                              ChunkScratch& s) {
    const float32x2_t b0 = vdup_n_f32(k.b0), b1 = vdup_n_f32(k.b1), b2 = vdup_n_f32(k.b2);
    const float32x2_t a1 = vdup_n_f32(k.a1), a2 = vdup_n_f32(k.a2);
    const float32x2_t feedback = vdup_n_f32(k.feedback);
    float* const ring = k.ring;
    float32x2_t x1 = loop.x1, x2 = loop.x2, y1 = loop.y1, y2 = loop.y2;

#pragma GCC unroll 2
    for (int j = 0; j < frames; ++j) {
      // Lanes 0-1: this frame's signal entering the line; lanes 2-3: the last
      // frame's filter output leaving as wet signal. One clip serves both.
      const float32x2_t entering = vsub_f32(vld1_f32(s.dry + 2 * j), vmul_f32(feedback, y1));
      const float32x4_t clipped = clip(vcombine_f32(entering, y1));
      vst1_f32(ring + s.written[j], vget_low_f32(clipped));
      vst1_f32(s.wet + 2 * j, vget_high_f32(clipped));

      // rest * slot[at] + fraction * slot[next], for both channels.
      const float32x4_t weights = vld1q_f32(s.weights + 4 * j);
      const float32x2_t line =
          vadd_f32(vmul_f32(vld1_f32(ring + s.at[j]), vget_low_f32(weights)),
                   vmul_f32(vld1_f32(ring + s.next[j]), vget_high_f32(weights)));

      float32x2_t y = vadd_f32(vmul_f32(b0, line), vmul_f32(b1, x1));
      y = vadd_f32(y, vmul_f32(b2, x2));
      y = vsub_f32(y, vmul_f32(a1, y1));
      y = vsub_f32(y, vmul_f32(a2, y2));
      x2 = x1;
      x1 = line;
      y2 = y1;
      y1 = y;
    }
    // The last frame's wet signal.
    vst1_f32(s.wet + 2 * frames, vget_high_f32(clip(vcombine_f32(y1, y1))));

    loop.x1 = x1;
    loop.x2 = x2;
    loop.y1 = y1;
    loop.y2 = y2;
  }

  // (float)((double)wet * mix + (double)((1 - mix) * dry)) for two frames
  // (left, right, left, right).
  [[gnu::always_inline]] static float32x4_t mix_two_frames(float32x4_t wet, float32x4_t dryPart,
                                                           float64x2_t wetGain) {
    const float64x2_t low = vaddq_f64(vmulq_f64(vcvt_f64_f32(vget_low_f32(wet)), wetGain),
                                      vcvt_f64_f32(vget_low_f32(dryPart)));
    const float64x2_t high =
        vaddq_f64(vmulq_f64(vcvt_high_f64_f32(wet), wetGain), vcvt_high_f64_f32(dryPart));
    return vcvt_high_f32_f64(vcvt_f32_f64(low), high);
  }

  // Step 3 for four frames at chunk frame j: the mixed outputs, left and right.
  struct Mix {
    [[gnu::always_inline]] void operator()(const BlockConstants& k, int j, const ChunkScratch& s,
                                           float32x4_t& left, float32x4_t& right) const {
      const float32x4_t dryGain = vdupq_n_f32(k.dryGain);
      const float64x2_t wetGain = vdupq_n_f64(k.wetGain);
      const float32x4_t frames01 = mix_two_frames(
          vld1q_f32(s.wet + 2 * j + 2), vmulq_f32(dryGain, vld1q_f32(s.dry + 2 * j)), wetGain);
      const float32x4_t frames23 = mix_two_frames(
          vld1q_f32(s.wet + 2 * j + 6), vmulq_f32(dryGain, vld1q_f32(s.dry + 2 * j + 4)), wetGain);
      left = vuzp1q_f32(frames01, frames23);
      right = vuzp2q_f32(frames01, frames23);
    }
  };
};

}  // namespace neon

// The packed loop in NEON registers, for frames [begin, end).
template <typename NextDelay>
[[gnu::always_inline]] inline void render_frames_neon(const BlockConstants& k, FrameState& state,
                                                      int begin, int end, NextDelay&& nextDelay) {
  packed::render_frames<neon::NeonLanes>(k, state, begin, end, nextDelay, neon::NeonLanes::Mix{});
}

}  // namespace vorn

#endif
