// The per-frame loop of the delay, for both channels at once. Internal to the
// effect's processing. The scalar version is the plain reading of the signal
// path. The packed version gives the same bits: it works through a block in
// chunks, and in each chunk it
//   1. prepares, four frames per step, what does not depend on the feedback
//      loop: the noise, the noised inputs and each frame's read point;
//   2. runs the loop itself frame by frame, both channels in SIMD lanes, with
//      the two clips of a frame (entering the line, leaving the filter) in
//      one four-lane operation and nothing that branches on sample values;
//   3. mixes dry and wet and writes the outputs, again four frames per step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

#include "packed_saturator.h"
#endif

#include "delay_line.h"
#include "noise.h"
#include "saturate.h"

namespace vorn {

// What stays fixed for a whole block. Both channels share one ring (slot i
// holds the left sample at 2i and the right one at 2i + 1) and the two
// filters the same coefficients. The write position counts modulo
// positionSpan and the read position is formed from it (DelayLine explains
// why the two sizes may differ); every slot address is masked to the ring.
struct BlockConstants {
  const float* inLeft;
  const float* inRight;
  float* outLeft;
  float* outRight;
  float* ring;
  int ringSize;      // slots, a power of two
  int positionSpan;  // a power of two, at least ringSize
  float b0, b1, b2, a1, a2;
  float feedback;
  Saturator clip;
  float dryGain;   // 1 - mix
  double wetGain;  // mix
};

// What one frame hands to the next.
struct FrameState {
  std::uint32_t noise;
  int writeIndex;  // in [0, positionSpan): the ring slot is writeIndex masked to the ring
  float x1Left, x2Left, y1Left, y2Left;
  float x1Right, x2Right, y1Right, y2Right;
  float inputPeak, outputPeak;
};

// Filter step, then the wet clip and the dry/wet mix of one channel.
inline float filter_and_mix(const BlockConstants& k, float delayed, float& x1, float& x2, float& y1,
                            float& y2, float dry) {
  const float y = k.b0 * delayed + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
  x2 = x1;
  x1 = delayed;
  y2 = y1;
  y1 = y;
  const float wet = k.clip(y);
  return static_cast<float>(static_cast<double>(wet) * k.wetGain +
                            static_cast<double>(k.dryGain * dry));
}

// Processes frames [begin, end); nextDelay() gives each frame's read delay.
// Per channel: input plus noise, minus the fed-back filter output (y1, which
// is always the filter's last output), clip, delay line, filter, clip, mix.
// Both inputs are read before any output is written, so in-place buffers give
// the same result; the inputs are never written.
template <typename NextDelay>
void render_frames_scalar(const BlockConstants& k, FrameState& state, int begin, int end,
                          NextDelay&& nextDelay) {
  FrameState s = state;
  const int ringMask = k.ringSize - 1;
  const int spanMask = k.positionSpan - 1;
  for (int i = begin; i < end; ++i) {
    const float delaySamples = nextDelay();
    s.noise = noise_next_frame(s.noise);
    const float noise = noise_value(s.noise);
    const float inLeft = k.inLeft[i];
    const float inRight = k.inRight[i];
    s.inputPeak = std::max(s.inputPeak, std::fabs(inLeft));
    const float dryLeft = inLeft + noise;
    const float dryRight = inRight + noise;

    // Write both channels of the slot, then read both at the shared point.
    const int written = s.writeIndex;
    const int slot = written & ringMask;
    k.ring[2 * slot] = k.clip(dryLeft - k.feedback * s.y1Left);
    k.ring[2 * slot + 1] = k.clip(dryRight - k.feedback * s.y1Right);
    s.writeIndex = (written + 1) & spanMask;
    const ReadPoint read = read_point(written, k.positionSpan, delaySamples);
    const int at = read.at & ringMask;
    const int next = read.next & ringMask;
    const float lineLeft = read.rest * k.ring[2 * at] + read.fraction * k.ring[2 * next];
    const float lineRight = read.rest * k.ring[2 * at + 1] + read.fraction * k.ring[2 * next + 1];

    const float outLeft =
        filter_and_mix(k, lineLeft, s.x1Left, s.x2Left, s.y1Left, s.y2Left, dryLeft);
    const float outRight =
        filter_and_mix(k, lineRight, s.x1Right, s.x2Right, s.y1Right, s.y2Right, dryRight);
    k.outLeft[i] = outLeft;
    k.outRight[i] = outRight;
    s.outputPeak = std::max(s.outputPeak, std::fabs(k.outLeft[i]));
  }
  state = s;
}

#if defined(__SSE2__)

namespace packed {

inline constexpr int kChunkFrames = 64;  // a multiple of 4
inline constexpr int kLanes = 4;

// Per-frame values of one chunk, handed from one step to the next.
struct ChunkScratch {
  alignas(16) float dry[2 * kChunkFrames];  // frame j: left at 2j, right at 2j + 1
  // Wet of frame j at 2j + 2; the loop writes each frame's wet one frame
  // late, so the slot before the first frame takes the previous chunk's.
  alignas(16) float wet[2 * kChunkFrames + 2 + 2 * kLanes];
  alignas(16) float weights[4 * kChunkFrames];  // frame j: rest, rest, fraction, fraction
  // Ring offsets (2 * slot) of the slot written and of the two slots read.
  alignas(16) std::int32_t written[kChunkFrames];
  alignas(16) std::int32_t at[kChunkFrames];
  alignas(16) std::int32_t next[kChunkFrames];
};

// The noise states of four consecutive frames from the state before them:
// the state k frames on is multiplier[k] * state + increment[k].
struct NoiseSteps {
  NoiseSteps() {
    std::uint32_t m = 1, c = 0;
    std::uint32_t multiplier[kLanes], increment[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      m *= kNoiseFrameMultiplier;
      c = c * kNoiseFrameMultiplier + kNoiseFrameIncrement;
      multiplier[lane] = m;
      increment[lane] = c;
    }
    // _mm_mul_epu32 multiplies lanes 0 and 2.
    evenMultipliers =
        _mm_setr_epi32(static_cast<int>(multiplier[0]), 0, static_cast<int>(multiplier[2]), 0);
    oddMultipliers =
        _mm_setr_epi32(static_cast<int>(multiplier[1]), 0, static_cast<int>(multiplier[3]), 0);
    increments = _mm_loadu_si128(reinterpret_cast<const __m128i*>(increment));
  }

  // States of the four frames after `before` (the same state in every lane).
  [[gnu::always_inline]] __m128i after(__m128i before) const {
    const __m128i lowMask = _mm_setr_epi32(-1, 0, -1, 0);
    const __m128i even = _mm_and_si128(_mm_mul_epu32(before, evenMultipliers), lowMask);
    const __m128i odd = _mm_slli_epi64(_mm_mul_epu32(before, oddMultipliers), 32);
    return _mm_add_epi32(_mm_or_si128(even, odd), increments);
  }

  __m128i evenMultipliers, oddMultipliers, increments;
};

// The noise values of four states.
[[gnu::always_inline]] inline __m128 noise_values(__m128i states) {
  const __m128i kept = _mm_and_si128(states, _mm_set1_epi32(static_cast<int>(0x807F0000u)));
  return _mm_castsi128_ps(_mm_or_si128(kept, _mm_set1_epi32(0x1E000000)));
}

// std::max(peak, |x|) per lane: a NaN sample leaves the peak as it was.
[[gnu::always_inline]] inline __m128 peak_with(__m128 peak, __m128 x) {
  return _mm_max_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), peak);
}

// The largest lane of non-negative, non-NaN values.
[[gnu::always_inline]] inline float largest_lane(__m128 v) {
  v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(v);
}

// A stereo pair in lanes 0 and 1, repeated in lanes 2 and 3. The loop keeps
// the upper lanes a copy of the lower ones, so they never hold stale values
// that could decay into subnormals.
[[gnu::always_inline]] inline __m128 mirrored_pair(float left, float right) {
  const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
  return _mm_movelh_ps(pair, pair);
}

[[gnu::always_inline]] inline __m128 load_pair(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Step 1 for four frames at chunk frame j, given their inputs and read
// delays: noise, noised inputs, input peak, read points.
[[gnu::always_inline]] inline void prepare_frames(const BlockConstants& k, const NoiseSteps& steps,
                                                  __m128i& noiseBefore, __m128& inputPeak,
                                                  __m128i& slots, __m128 inLeft, __m128 inRight,
                                                  __m128 delays, int j, ChunkScratch& s) {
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
  // At the newest slot a negative fraction becomes 0: max(fraction, 0) there,
  // max(fraction, -1) (no change, fractions are >= -0.5) elsewhere. The
  // newest slot is judged on the position's span, as read_point does.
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

// Step 1 for the frames [0, frames) of the chunk starting at block frame
// `first`.
template <typename NextDelay>
[[gnu::always_inline]] inline void prepare_chunk(const BlockConstants& k, const NoiseSteps& steps,
                                                 __m128i& noiseBefore, __m128& inputPeak,
                                                 int writeIndex, int first, int frames,
                                                 ChunkScratch& s, NextDelay& nextDelay) {
  __m128i slots = _mm_add_epi32(_mm_set1_epi32(writeIndex), _mm_setr_epi32(0, 1, 2, 3));
  const int whole = frames & ~(kLanes - 1);
  for (int j = 0; j < whole; j += kLanes) {
    const float d0 = nextDelay();
    const float d1 = nextDelay();
    const float d2 = nextDelay();
    const float d3 = nextDelay();
    prepare_frames(k, steps, noiseBefore, inputPeak, slots, _mm_loadu_ps(k.inLeft + first + j),
                   _mm_loadu_ps(k.inRight + first + j), _mm_setr_ps(d0, d1, d2, d3), j, s);
  }
  if (whole == frames) return;
  // The last frames of a block: unused lanes read silence and repeat the
  // last delay; their results are never stored.
  alignas(16) float left[kLanes] = {}, right[kLanes] = {}, delay[kLanes] = {};
  const int count = frames - whole;
  for (int lane = 0; lane < count; ++lane) {
    left[lane] = k.inLeft[first + whole + lane];
    right[lane] = k.inRight[first + whole + lane];
    delay[lane] = nextDelay();
  }
  for (int lane = count; lane < kLanes; ++lane) delay[lane] = delay[count - 1];
  prepare_frames(k, steps, noiseBefore, inputPeak, slots, _mm_load_ps(left), _mm_load_ps(right),
                 _mm_load_ps(delay), whole, s);
}

// The recursive state of the loop, both channels mirrored in all four lanes.
struct LoopState {
  __m128 x1, x2, y1, y2;
  int writeIndex;
};

// Step 2 for chunk frames [0, frames): clip, write, read, filter. Leaves each
// frame's wet value in s.wet.
[[gnu::always_inline]] inline void run_loop(const BlockConstants& k, const PackedSaturator& clip,
                                            LoopState& loop, int frames, ChunkScratch& s) {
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
  loop.writeIndex = (loop.writeIndex + frames) & (k.positionSpan - 1);
}

// (float)((double)wet * mix + (double)((1 - mix) * dry)) for one frame's pair.
[[gnu::always_inline]] inline __m128 mix_pair(__m128 wet, __m128 dryPart, __m128d wetGain) {
  return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(wet), wetGain), _mm_cvtps_pd(dryPart)));
}

// Step 3 for four frames at chunk frame j: the mixed outputs, left and right.
[[gnu::always_inline]] inline void mix_frames(const BlockConstants& k, int j, const ChunkScratch& s,
                                              __m128& left, __m128& right) {
  const __m128 dryGain = _mm_set1_ps(k.dryGain);
  const __m128d wetGain = _mm_set1_pd(k.wetGain);
  const __m128 wet01 = _mm_loadu_ps(s.wet + 2 * j + 2);
  const __m128 wet23 = _mm_loadu_ps(s.wet + 2 * j + 6);
  const __m128 dry01 = _mm_mul_ps(dryGain, _mm_load_ps(s.dry + 2 * j));
  const __m128 dry23 = _mm_mul_ps(dryGain, _mm_load_ps(s.dry + 2 * j + 4));
  const __m128 out0 = mix_pair(wet01, dry01, wetGain);
  const __m128 out1 = mix_pair(_mm_movehl_ps(wet01, wet01), _mm_movehl_ps(dry01, dry01), wetGain);
  const __m128 out2 = mix_pair(wet23, dry23, wetGain);
  const __m128 out3 = mix_pair(_mm_movehl_ps(wet23, wet23), _mm_movehl_ps(dry23, dry23), wetGain);
  const __m128 frames01 = _mm_movelh_ps(out0, out1);
  const __m128 frames23 = _mm_movelh_ps(out2, out3);
  left = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(2, 0, 2, 0));
  right = _mm_shuffle_ps(frames01, frames23, _MM_SHUFFLE(3, 1, 3, 1));
}

// Step 3 for the frames [0, frames) of the chunk starting at block frame
// `first`: mix, write the outputs, output peak. The peak is taken from what
// the left output holds after the writes: when the host gives one buffer for
// both outputs, that is the right channel.
template <typename Mix>
[[gnu::always_inline]] inline void finish_chunk(const BlockConstants& k, __m128& outputPeak,
                                                int first, int frames, ChunkScratch& s, Mix mix) {
  // Lanes past the last frame read these; keep them defined.
  for (int i = 2 * frames + 2; i < 2 * frames + 2 + 2 * kLanes; ++i) s.wet[i] = 0.0f;
  const int whole = frames & ~(kLanes - 1);
  __m128 left, right;
  for (int j = 0; j < whole; j += kLanes) {
    mix(k, j, s, left, right);
    _mm_storeu_ps(k.outLeft + first + j, left);
    _mm_storeu_ps(k.outRight + first + j, right);
    outputPeak = peak_with(outputPeak, _mm_loadu_ps(k.outLeft + first + j));
  }
  if (whole == frames) return;
  mix(k, whole, s, left, right);
  alignas(16) float leftOut[kLanes], rightOut[kLanes];
  _mm_store_ps(leftOut, left);
  _mm_store_ps(rightOut, right);
  alignas(16) float stored[kLanes] = {};
  for (int lane = 0; lane < frames - whole; ++lane) {
    k.outLeft[first + whole + lane] = leftOut[lane];
    k.outRight[first + whole + lane] = rightOut[lane];
  }
  for (int lane = 0; lane < frames - whole; ++lane) stored[lane] = k.outLeft[first + whole + lane];
  outputPeak = peak_with(outputPeak, _mm_load_ps(stored));
}

// mix_frames as a callable, for finish_chunk.
struct PairMix {
  [[gnu::always_inline]] void operator()(const BlockConstants& k, int j, const ChunkScratch& s,
                                         __m128& left, __m128& right) const {
    mix_frames(k, j, s, left, right);
  }
};

// Step 3 of a chunk with the two-lane mix; the block renderer may pass one
// that uses wider registers.
struct Finish {
  [[gnu::always_inline]] void operator()(const BlockConstants& k, __m128& outputPeak, int first,
                                         int frames, ChunkScratch& s) const {
    finish_chunk(k, outputPeak, first, frames, s, PairMix{});
  }
};

}  // namespace packed

template <typename NextDelay, typename Finish = packed::Finish>
[[gnu::always_inline]] inline void render_frames_packed(const BlockConstants& k, FrameState& state,
                                                        int begin, int end, NextDelay&& nextDelay,
                                                        Finish finish = {}) {
  using namespace packed;
  const NoiseSteps steps;
  const PackedSaturator clip(k.clip);
  ChunkScratch s;
  __m128i noiseBefore = _mm_set1_epi32(static_cast<int>(state.noise));
  __m128 inputPeak = _mm_set_ss(state.inputPeak);
  __m128 outputPeak = _mm_set_ss(state.outputPeak);
  LoopState loop{mirrored_pair(state.x1Left, state.x1Right),
                 mirrored_pair(state.x2Left, state.x2Right),
                 mirrored_pair(state.y1Left, state.y1Right),
                 mirrored_pair(state.y2Left, state.y2Right), state.writeIndex};

  for (int chunk = begin; chunk < end; chunk += kChunkFrames) {
    const int frames = std::min(kChunkFrames, end - chunk);
    prepare_chunk(k, steps, noiseBefore, inputPeak, loop.writeIndex, chunk, frames, s, nextDelay);
    run_loop(k, clip, loop, frames, s);
    finish(k, outputPeak, chunk, frames, s);
  }

  // The state after the last frame (the lanes of a partial last group ran on
  // past it).
  if (end > begin) {
    state.noise = noise_skip_frames(state.noise, static_cast<std::uint32_t>(end - begin));
  }
  state.writeIndex = loop.writeIndex;
  state.x1Left = _mm_cvtss_f32(loop.x1);
  state.x1Right = _mm_cvtss_f32(_mm_shuffle_ps(loop.x1, loop.x1, 1));
  state.x2Left = _mm_cvtss_f32(loop.x2);
  state.x2Right = _mm_cvtss_f32(_mm_shuffle_ps(loop.x2, loop.x2, 1));
  state.y1Left = _mm_cvtss_f32(loop.y1);
  state.y1Right = _mm_cvtss_f32(_mm_shuffle_ps(loop.y1, loop.y1, 1));
  state.y2Left = _mm_cvtss_f32(loop.y2);
  state.y2Right = _mm_cvtss_f32(_mm_shuffle_ps(loop.y2, loop.y2, 1));
  state.inputPeak = largest_lane(inputPeak);
  state.outputPeak = largest_lane(outputPeak);
}

#endif

}  // namespace vorn

// On 64-bit ARM (which always has NEON) the packed loop runs in NEON registers.
#if defined(__aarch64__)
#include "stereo_kernel_neon.h"
#endif
