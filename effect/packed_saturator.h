// The soft clipper on four lanes at once, without branches: both the identity
// and the knee are computed for every lane and the mask of the lanes below the
// threshold picks between them. Each lane gives the bits Saturator gives.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "saturate.h"

namespace vorn {

struct PackedSaturator {
  explicit PackedSaturator(const Saturator& clip)
      : threshold(_mm_set1_ps(clip.threshold)),
        range(_mm_set1_ps(clip.range)),
        kneeWidth(_mm_set1_ps(clip.kneeWidth)) {}

  [[gnu::always_inline]] __m128 operator()(__m128 x) const {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 magnitude = _mm_andnot_ps(signBit, x);
    const __m128 below = _mm_cmplt_ps(magnitude, threshold);
    // The knee on |x|. |x| - threshold equals the scalar's (x - t) or (-x - t)
    // up to the sign of a zero, which the knee's "+ threshold" erases.
    __m128 y = _mm_div_ps(_mm_sub_ps(magnitude, threshold), kneeWidth);
    // Clamping y to [-1, 1] before the cubic gives its full-scale branch: the
    // cubic is exactly 1 at 1 and -1 at -1, and NaN (from a NaN input, which
    // the scalar sends to -1) falls to -1 through the max.
    y = _mm_min_ps(_mm_max_ps(y, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
    const __m128 shaped = _mm_mul_ps(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.5f), y), y), _mm_set1_ps(1.5f)), y);
    const __m128 kneeMagnitude = _mm_add_ps(_mm_mul_ps(shaped, range), threshold);
    // Negated unless x > 0 (so also for zeros and NaN, as in the scalar).
    const __m128 notPositive = _mm_cmpnlt_ps(_mm_setzero_ps(), x);
    const __m128 knee = _mm_xor_ps(kneeMagnitude, _mm_and_ps(notPositive, signBit));
    return _mm_xor_ps(knee, _mm_and_ps(below, _mm_xor_ps(x, knee)));
  }

  __m128 threshold, range, kneeWidth;
};

}  // namespace vorn

#endif
