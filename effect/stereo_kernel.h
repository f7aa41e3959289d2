// The per-frame loop of the delay, for both channels at once. Internal to the
// effect's processing; the scalar version is the plain reading of the signal
// path, the packed version computes the same operations for the left and the
// right channel in the two low lanes of SSE registers (the same results to
// the bit, since every lane operation is the same IEEE operation).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "delay_line.h"
#include "noise.h"
#include "saturate.h"

namespace vorn {

// What stays fixed for a whole block. The two lines always have the same size
// and write position (they are built, resized, cleared and ticked together),
// and the two filters the same coefficients, so both channels share them.
struct BlockConstants {
  const float* inLeft;
  const float* inRight;
  float* outLeft;
  float* outRight;
  float* ringLeft;
  float* ringRight;
  int ringSize;
  float b0, b1, b2, a1, a2;
  float feedback;
  Saturator clip;
  float dryGain;   // 1 - mix
  double wetGain;  // mix
};

// What one frame hands to the next.
struct FrameState {
  std::uint32_t noise;
  int writeIndex;
  float lineLeft, lineRight;  // the lines' last outputs
  float x1Left, x2Left, y1Left, y2Left;
  float x1Right, x2Right, y1Right, y2Right;
  float inputPeak, outputPeak;
};

// The interpolation fraction to use at base slot `at`. A read delay of half
// a sample or less rounds to the slot just written with a negative fraction,
// and the line through it and the next slot would take that next slot, the
// oldest sample in the ring (seconds old), as its second point. The read then
// stays at the sample just written: nothing is ever read past the newest one.
[[gnu::always_inline]] inline float newest_side_fraction(int at, int written, float fraction) {
  return (at == written && fraction < 0.0f) ? 0.0f : fraction;
}

// Filter step, then the wet clip and the dry/wet mix of one channel.
[[gnu::always_inline]] inline float filter_and_mix(const BlockConstants& k, float delayed,
                                                   float& x1, float& x2, float& y1, float& y2,
                                                   float dry) {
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
[[gnu::always_inline]] inline void render_frames_scalar(const BlockConstants& k, FrameState& state,
                                                        int begin, int end, NextDelay&& nextDelay) {
  FrameState s = state;
  const int mask = k.ringSize - 1;
  for (int i = begin; i < end; ++i) {
    const float delaySamples = nextDelay();
    s.noise = noise_next_frame(s.noise);
    const float noise = noise_value(s.noise);
    const float inLeft = k.inLeft[i];
    const float inRight = k.inRight[i];
    s.inputPeak = std::max(s.inputPeak, std::fabs(inLeft));
    const float dryLeft = inLeft + noise;
    const float dryRight = inRight + noise;

    // Write both lines, then read both at the shared fractional position.
    const int written = s.writeIndex;
    k.ringLeft[written] = k.clip(dryLeft - k.feedback * s.y1Left);
    k.ringRight[written] = k.clip(dryRight - k.feedback * s.y1Right);
    const float position = static_cast<float>(written + k.ringSize) - delaySamples;
    s.writeIndex = (written + 1) & mask;
    const int base = round_to_int(position);
    const int at = base & mask;
    const float fraction = newest_side_fraction(at, written, position - static_cast<float>(base));
    const float rest = 1.0f - fraction;
    const int next = (base + 1) & mask;
    s.lineLeft = rest * k.ringLeft[at] + fraction * k.ringLeft[next];
    s.lineRight = rest * k.ringRight[at] + fraction * k.ringRight[next];

    const float outLeft =
        filter_and_mix(k, s.lineLeft, s.x1Left, s.x2Left, s.y1Left, s.y2Left, dryLeft);
    const float outRight =
        filter_and_mix(k, s.lineRight, s.x1Right, s.x2Right, s.y1Right, s.y2Right, dryRight);
    k.outLeft[i] = outLeft;
    k.outRight[i] = outRight;
    s.outputPeak = std::max(s.outputPeak, std::fabs(k.outLeft[i]));
  }
  state = s;
}

#if defined(__SSE2__)

// Lane 0 is the left channel, lane 1 the right; lanes 2 and 3 are unused.
[[gnu::always_inline]] inline __m128 stereo_pair(float left, float right) {
  return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
}

[[gnu::always_inline]] inline float right_lane(__m128 v) {
  return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Lanes of `whenTrue` where `mask` is set, of `whenFalse` elsewhere.
[[gnu::always_inline]] inline __m128 select(__m128 mask, __m128 whenTrue, __m128 whenFalse) {
  return _mm_or_ps(_mm_and_ps(mask, whenTrue), _mm_andnot_ps(mask, whenFalse));
}

// The clipper's constants as lane vectors.
struct PackedSaturator {
  explicit PackedSaturator(const Saturator& clip)
      : threshold(_mm_set1_ps(clip.threshold)),
        range(_mm_set1_ps(clip.range)),
        kneeWidth(_mm_set1_ps(clip.kneeWidth)) {}

  // Saturator::operator() on each lane, operation for operation. One
  // comparison decides the usual case, both channels below the threshold.
  [[gnu::always_inline]] __m128 operator()(__m128 x) const {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 below = _mm_cmplt_ps(_mm_andnot_ps(signBit, x), threshold);
    if ((_mm_movemask_ps(below) & 3) == 3) return x;
    const __m128 positive = _mm_cmpgt_ps(x, _mm_setzero_ps());
    const __m128 over = _mm_sub_ps(select(positive, x, _mm_xor_ps(x, signBit)), threshold);
    const __m128 y = _mm_div_ps(over, kneeWidth);
    const __m128 inner = _mm_cmplt_ps(_mm_andnot_ps(signBit, y), _mm_set1_ps(1.0f));
    const __m128 cubic = _mm_mul_ps(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.5f), y), y), _mm_set1_ps(1.5f)), y);
    const __m128 unit =
        select(_mm_cmpgt_ps(y, _mm_setzero_ps()), _mm_set1_ps(1.0f), _mm_set1_ps(-1.0f));
    const __m128 magnitude = _mm_add_ps(_mm_mul_ps(select(inner, cubic, unit), range), threshold);
    const __m128 knee = select(positive, magnitude, _mm_xor_ps(magnitude, signBit));
    return select(below, x, knee);
  }

  __m128 threshold, range, kneeWidth;
};

template <typename NextDelay>
[[gnu::always_inline]] inline void render_frames_packed(const BlockConstants& k, FrameState& state,
                                                        int begin, int end, NextDelay&& nextDelay) {
  const __m128 b0 = _mm_set1_ps(k.b0), b1 = _mm_set1_ps(k.b1), b2 = _mm_set1_ps(k.b2);
  const __m128 a1 = _mm_set1_ps(k.a1), a2 = _mm_set1_ps(k.a2);
  const __m128 feedback = _mm_set1_ps(k.feedback);
  const PackedSaturator clip(k.clip);
  const __m128 dryGain = _mm_set1_ps(k.dryGain);
  const __m128d wetGain = _mm_set1_pd(k.wetGain);
  const int mask = k.ringSize - 1;

  std::uint32_t noiseState = state.noise;
  int writeIndex = state.writeIndex;
  __m128 line = stereo_pair(state.lineLeft, state.lineRight);
  __m128 x1 = stereo_pair(state.x1Left, state.x1Right);
  __m128 x2 = stereo_pair(state.x2Left, state.x2Right);
  __m128 y1 = stereo_pair(state.y1Left, state.y1Right);
  __m128 y2 = stereo_pair(state.y2Left, state.y2Right);
  float inputPeak = state.inputPeak;
  float outputPeak = state.outputPeak;

  for (int i = begin; i < end; ++i) {
    const float delaySamples = nextDelay();
    noiseState = noise_next_frame(noiseState);
    const float inLeft = k.inLeft[i];
    inputPeak = std::max(inputPeak, std::fabs(inLeft));
    const __m128 dry =
        _mm_add_ps(stereo_pair(inLeft, k.inRight[i]), _mm_set1_ps(noise_value(noiseState)));

    const __m128 entering = clip(_mm_sub_ps(dry, _mm_mul_ps(feedback, y1)));
    const int written = writeIndex;
    k.ringLeft[written] = _mm_cvtss_f32(entering);
    k.ringRight[written] = right_lane(entering);
    const float position = static_cast<float>(written + k.ringSize) - delaySamples;
    writeIndex = (written + 1) & mask;
    const int base = round_to_int(position);
    const int at = base & mask;
    const float fraction = newest_side_fraction(at, written, position - static_cast<float>(base));
    const int next = (base + 1) & mask;
    line = _mm_add_ps(
        _mm_mul_ps(_mm_set1_ps(1.0f - fraction), stereo_pair(k.ringLeft[at], k.ringRight[at])),
        _mm_mul_ps(_mm_set1_ps(fraction), stereo_pair(k.ringLeft[next], k.ringRight[next])));

    __m128 y = _mm_add_ps(_mm_mul_ps(b0, line), _mm_mul_ps(b1, x1));
    y = _mm_add_ps(y, _mm_mul_ps(b2, x2));
    y = _mm_sub_ps(y, _mm_mul_ps(a1, y1));
    y = _mm_sub_ps(y, _mm_mul_ps(a2, y2));
    x2 = x1;
    x1 = line;
    y2 = y1;
    y1 = y;

    const __m128d wet = _mm_cvtps_pd(clip(y));
    const __m128d dryPart = _mm_cvtps_pd(_mm_mul_ps(dryGain, dry));
    const __m128 out = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(wet, wetGain), dryPart));
    k.outLeft[i] = _mm_cvtss_f32(out);
    k.outRight[i] = right_lane(out);
    outputPeak = std::max(outputPeak, std::fabs(k.outLeft[i]));
  }

  state.noise = noiseState;
  state.writeIndex = writeIndex;
  state.lineLeft = _mm_cvtss_f32(line);
  state.lineRight = right_lane(line);
  state.x1Left = _mm_cvtss_f32(x1);
  state.x1Right = right_lane(x1);
  state.x2Left = _mm_cvtss_f32(x2);
  state.x2Right = right_lane(x2);
  state.y1Left = _mm_cvtss_f32(y1);
  state.y1Right = right_lane(y1);
  state.y2Left = _mm_cvtss_f32(y2);
  state.y2Right = right_lane(y2);
  state.inputPeak = inputPeak;
  state.outputPeak = outputPeak;
}

template <typename NextDelay>
[[gnu::always_inline]] inline void render_frames(const BlockConstants& k, FrameState& state,
                                                 int begin, int end, NextDelay&& nextDelay) {
  render_frames_packed(k, state, begin, end, nextDelay);
}

#else

template <typename NextDelay>
[[gnu::always_inline]] inline void render_frames(const BlockConstants& k, FrameState& state,
                                                 int begin, int end, NextDelay&& nextDelay) {
  render_frames_scalar(k, state, begin, end, nextDelay);
}

#endif

}  // namespace vorn
