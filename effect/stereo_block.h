// What the delay's per-frame loops share: the values fixed for a block and
// the state one frame hands to the next. Internal to the effect's processing.
#pragma once

#include <cstdint>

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

}  // namespace vorn
