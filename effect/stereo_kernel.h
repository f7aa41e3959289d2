// The per-frame loop of the delay, for both channels at once. Internal to the
// effect's processing. The scalar version is the plain reading of the signal
// path; the packed version (packed_loop.h) gives the same bits with SIMD
// lanes.
#pragma once

#include <algorithm>
#include <cmath>

#include "delay_line.h"
#include "noise.h"
#include "stereo_block.h"

namespace vorn {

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

}  // namespace vorn

// The packed loop (packed_loop.h) in the registers this processor has: SSE2
// on x86, NEON on 64-bit ARM (which always has it).
#if defined(__SSE2__)
#include "stereo_kernel_sse2.h"
#elif defined(__aarch64__)
#include "stereo_kernel_neon.h"
#endif
