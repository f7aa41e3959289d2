// The packed stereo loop's arithmetic in SSE2 registers (packed_loop.h has
// the rest). Four frames per step where frames are independent; in the
// feedback loop both channels sit in lanes 0 and 1, mirrored in lanes 2 and
// 3, and the two clips of a frame share one four-lane operation.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "packed_loop.h"
#include "packed_saturator.h"

namespace vorn {
namespace packed {

struct Sse2Lanes {
  using Floats = __m128;
  using Ints = __m128i;
  using Noise = __m128i;
  // Left and right in lanes 0 and 1, repeated in lanes 2 and 3. The loop
  // keeps the upper lanes a copy of the lower ones, so they never hold stale
  // values that could decay into subnormals.
  using Pair = __m128;
  using Clip = PackedSaturator;

  struct NoiseSteps {
    // _mm_mul_epu32 multiplies lanes 0 and 2.
    __m128i evenMultipliers = _mm_setr_epi32(static_cast<int>(kNoiseLaneSteps.multiplier[0]), 0,
                                             static_cast<int>(kNoiseLaneSteps.multiplier[2]), 0);
    __m128i oddMultipliers = _mm_setr_epi32(static_cast<int>(kNoiseLaneSteps.multiplier[1]), 0,
                                            static_cast<int>(kNoiseLaneSteps.multiplier[3]), 0);
    __m128i increments =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNoiseLaneSteps.increment));

    // States of the four frames after `before` (the same state in every lane).
    [[gnu::always_inline]] __m128i after(__m128i before) const {
      const __m128i lowMask = _mm_setr_epi32(-1, 0, -1, 0);
      const __m128i even = _mm_and_si128(_mm_mul_epu32(before, evenMultipliers), lowMask);
      const __m128i odd = _mm_slli_epi64(_mm_mul_epu32(before, oddMultipliers), 32);
      return _mm_add_epi32(_mm_or_si128(even, odd), increments);
    }
  };

  [[gnu::always_inline]] static __m128 load(const float* p) { return _mm_loadu_ps(p); }
  [[gnu::always_inline]] static void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
  [[gnu::always_inline]] static __m128 load_aligned(const float* p) { return _mm_load_ps(p); }
  [[gnu::always_inline]] static void store_aligned(float* p, __m128 v) { _mm_store_ps(p, v); }
  [[gnu::always_inline]] static __m128 four(float a, float b, float c, float d) {
    return _mm_setr_ps(a, b, c, d);
  }
  [[gnu::always_inline]] static __m128i lane_positions(int writeIndex) {
    return _mm_add_epi32(_mm_set1_epi32(writeIndex), _mm_setr_epi32(0, 1, 2, 3));
  }

  [[gnu::always_inline]] static __m128i noise_state(std::uint32_t state) {
    return _mm_set1_epi32(static_cast<int>(state));
  }
  [[gnu::always_inline]] static __m128 first_lane(float x) { return _mm_set_ss(x); }
  [[gnu::always_inline]] static __m128 pair(float left, float right) {
    const __m128 both = _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
    return _mm_movelh_ps(both, both);
  }
  [[gnu::always_inline]] static float left(__m128 pair) { return _mm_cvtss_f32(pair); }
  [[gnu::always_inline]] static float right(__m128 pair) {
    return _mm_cvtss_f32(_mm_shuffle_ps(pair, pair, 1));
  }
  // The largest lane of non-negative, non-NaN values.
  [[gnu::always_inline]] static float largest_lane(__m128 v) {
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
  }

  // std::max(peak, |x|) per lane: a NaN sample leaves the peak as it was.
  [[gnu::always_inline]] static __m128 peak_with(__m128 peak, __m128 x) {
    return _mm_max_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), peak);
  }

  // The noise values of four states.
  [[gnu::always_inline]] static __m128 noise_values(__m128i states) {
    const __m128i kept = _mm_and_si128(states, _mm_set1_epi32(static_cast<int>(0x807F0000u)));
    return _mm_castsi128_ps(_mm_or_si128(kept, _mm_set1_epi32(0x1E000000)));
  }

  [[gnu::always_inline]] static __m128 load_pair(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }

  // Step 1 for four frames at chunk frame j, given their inputs and read
  // delays: noise, noised inputs, input peak, read points.
  [[gnu::always_inline]] static void prepare_frames(const BlockConstants& k,
                                                    const NoiseSteps& steps, __m128i& noiseBefore,
                                                    __m128& inputPeak, __m128i& slots,
                                                    __m128 inLeft, __m128 inRight, __m128 delays,
                                                    int j, ChunkScratch& s) {
    const __m128i states = steps.after(noiseBefore);
    noiseBefore = _mm_shuffle_epi32(states, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 noise = noise_values(states);
    inputPeak = peak_with(inputPeak, inLeft);
    const __m128 dryLeft = _mm_add_ps(inLeft, noise);
    const __m128 dryRight = _mm_add_ps(inRight, noise);
    _mm_store_ps(s.dry + 2 * j, _mm_unpacklo_ps(dryLeft, dryRight));
    _mm_store_ps(s.dry + 2 * j + 4, _mm_unpackhi_ps(dryLeft, dryRight));

    // read_point for four frames; `slots` counts the write position unmasked.
    const __m128i spanMask = _mm_set1_epi32(k.positionSpan - 1);
    const __m128i ringMask = _mm_set1_epi32(k.ringSize - 1);
    const __m128i written = _mm_and_si128(slots, spanMask);
    slots = _mm_add_epi32(slots, _mm_set1_epi32(kLanes));
    const __m128 position =
        _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(written, _mm_set1_epi32(k.positionSpan))), delays);
    const __m128i base = _mm_cvtps_epi32(position);
    const __m128i writtenSlot = _mm_and_si128(written, ringMask);
    const __m128i at = _mm_and_si128(base, ringMask);
    const __m128i next = _mm_and_si128(_mm_sub_epi32(base, _mm_set1_epi32(-1)), ringMask);
    _mm_store_si128(reinterpret_cast<__m128i*>(s.written + j),
                    _mm_add_epi32(writtenSlot, writtenSlot));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.at + j), _mm_add_epi32(at, at));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.next + j), _mm_add_epi32(next, next));
    // At the newest slot a negative fraction becomes 0: max(fraction, 0)
    // there, max(fraction, -1) (no change, fractions are >= -0.5) elsewhere.
    // The newest slot is judged on the position's span, as read_point does.
    const __m128i atInSpan = _mm_and_si128(base, spanMask);
    const __m128 newest = _mm_castsi128_ps(_mm_cmpeq_epi32(atInSpan, written));
    const __m128 fraction = _mm_max_ps(_mm_sub_ps(position, _mm_cvtepi32_ps(base)),
                                       _mm_andnot_ps(newest, _mm_set1_ps(-1.0f)));
    const __m128 rest = _mm_sub_ps(_mm_set1_ps(1.0f), fraction);
    const __m128 low = _mm_unpacklo_ps(rest, fraction);   // r0 f0 r1 f1
    const __m128 high = _mm_unpackhi_ps(rest, fraction);  // r2 f2 r3 f3
    _mm_store_ps(s.weights + 4 * j, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 1, 0, 0)));
    _mm_store_ps(s.weights + 4 * j + 4, _mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 2, 2)));
    _mm_store_ps(s.weights + 4 * j + 8, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 1, 0, 0)));
    _mm_store_ps(s.weights + 4 * j + 12, _mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 2, 2)));
  }

  // Step 2 for chunk frames [0, frames): clip, write, read, filter. Leaves
  // each frame's wet value in s.wet.
  [[gnu::always_inline]] static void run_loop(const BlockConstants& k, const Clip& clip,
                                              LoopState<Sse2Lanes>& loop, int frames,
                                              ChunkScratch& s) {
    const __m128 b0 = _mm_set1_ps(k.b0), b1 = _mm_set1_ps(k.b1), b2 = _mm_set1_ps(k.b2);
    const __m128 a1 = _mm_set1_ps(k.a1), a2 = _mm_set1_ps(k.a2);
    const __m128 feedback = _mm_set1_ps(k.feedback);
    float* const ring = k.ring;
    __m128 x1 = loop.x1, x2 = loop.x2, y1 = loop.y1, y2 = loop.y2;

#pragma GCC unroll 2
    for (int j = 0; j < frames; ++j) {
      // Lanes 0-1: this frame's signal entering the line; lanes 2-3: the last
      // frame's filter output leaving as wet signal. One clip serves both.
      const __m128 entering = _mm_sub_ps(load_pair(s.dry + 2 * j), _mm_mul_ps(feedback, y1));
      const __m128 clipped = clip(_mm_movelh_ps(entering, y1));
      _mm_storel_pi(reinterpret_cast<__m64*>(ring + s.written[j]), clipped);
      _mm_storeh_pi(reinterpret_cast<__m64*>(s.wet + 2 * j), clipped);

      // rest * slot[at] + fraction * slot[next], for both channels.
      __m128 taps = load_pair(ring + s.at[j]);
      taps = _mm_loadh_pi(taps, reinterpret_cast<const __m64*>(ring + s.next[j]));
      taps = _mm_mul_ps(taps, _mm_load_ps(s.weights + 4 * j));
      const __m128 line = _mm_add_ps(taps, _mm_shuffle_ps(taps, taps, _MM_SHUFFLE(1, 0, 3, 2)));

      __m128 y = _mm_add_ps(_mm_mul_ps(b0, line), _mm_mul_ps(b1, x1));
      y = _mm_add_ps(y, _mm_mul_ps(b2, x2));
      y = _mm_sub_ps(y, _mm_mul_ps(a1, y1));
      y = _mm_sub_ps(y, _mm_mul_ps(a2, y2));
      x2 = x1;
      x1 = line;
      y2 = y1;
      y1 = y;
    }
    // The last frame's wet signal.
    _mm_storeh_pi(reinterpret_cast<__m64*>(s.wet + 2 * frames), clip(y1));

    loop.x1 = x1;
    loop.x2 = x2;
    loop.y1 = y1;
    loop.y2 = y2;
  }

  // (float)((double)wet * mix + (double)((1 - mix) * dry)) for one frame's pair.
  [[gnu::always_inline]] static __m128 mix_pair(__m128 wet, __m128 dryPart, __m128d wetGain) {
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(wet), wetGain), _mm_cvtps_pd(dryPart)));
  }

  // Step 3 for four frames at chunk frame j: the mixed outputs, left and
  // right, with two doubles per register.
  struct Mix {
    [[gnu::always_inline]] void operator()(const BlockConstants& k, int j, const ChunkScratch& s,
                                           __m128& left, __m128& right) const {
      const __m128 dryGain = _mm_set1_ps(k.dryGain);
      const __m128d wetGain = _mm_set1_pd(k.wetGain);
      const __m128 wet01 = _mm_loadu_ps(s.wet + 2 * j + 2);
      const __m128 wet23 = _mm_loadu_ps(s.wet + 2 * j + 6);
      const __m128 dry01 = _mm_mul_ps(dryGain, _mm_load_ps(s.dry + 2 * j));
      const __m128 dry23 = _mm_mul_ps(dryGain, _mm_load_ps(s.dry + 2 * j + 4));
      const __m128 out0 = mix_pair(wet01, dry01, wetGain);
      const __m128 out1 =
          mix_pair(_mm_movehl_ps(wet01, wet01), _mm_movehl_ps(dry01, dry01), wetGain);
      const __m128 out2 = mix_pair(wet23, dry23, wetGain);
      const __m128 out3 =
          mix_pair(_mm_movehl_ps(wet23, wet23), _mm_movehl_ps(dry23, dry23), wetGain);
      const __m128 frames01 = _mm_movelh_ps(out0, out1);
      const __m128 frames23 = _mm_movelh_ps(out2, out3);
      left = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(2, 0, 2, 0));
      right = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(3, 1, 3, 1));
    }
  };
};

}  // namespace packed

// The packed loop in SSE2 registers, for frames [begin, end).
template <typename NextDelay>
[[gnu::always_inline]] inline void render_frames_packed(const BlockConstants& k, FrameState& state,
                                                        int begin, int end, NextDelay&& nextDelay) {
  packed::render_frames<packed::Sse2Lanes>(k, state, begin, end, nextDelay,
                                           packed::Sse2Lanes::Mix{});
}

}  // namespace vorn

#endif
