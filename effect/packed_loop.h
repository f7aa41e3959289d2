// The packed stereo loop, apart from its vector arithmetic. It gives the bits
// of the scalar loop (stereo_kernel.h): it works through a block in chunks,
// and in each chunk it
//   1. prepares, four frames per step, what does not depend on the feedback
//      loop: the noise, the noised inputs and each frame's read point;
//   2. runs the loop itself frame by frame, both channels in SIMD lanes, with
//      the two clips of a frame (entering the line, leaving the filter) in
//      one four-lane operation and nothing that branches on sample values;
//   3. mixes dry and wet and writes the outputs, again four frames per step.
// The arithmetic of the three steps comes from a `Lanes` type, one per
// instruction set (stereo_kernel_sse2.h, stereo_kernel_neon.h). It has
//   Floats, Ints, Noise  four floats, four int32 and four noise states;
//   Pair                 a frame's left and right as the feedback loop holds them;
//   Clip, NoiseSteps     the four-lane clipper, the noise's four-frame step;
//   Mix                  a callable doing step 3 for four frames;
// and static functions: load, store (unaligned), load_aligned, store_aligned,
// four (four delays into lanes), lane_positions (writeIndex + 0..3),
// noise_state, first_lane, pair, left, right and largest_lane (the state in
// and out), peak_with (std::max(peak, |x|) per lane), prepare_frames (step 1
// for four frames) and run_loop (step 2 for a chunk).
#pragma once

#include <algorithm>
#include <cstdint>

#include "noise.h"
#include "stereo_block.h"

namespace vorn::packed {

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
// the state of lane k is multiplier[k] * state + increment[k].
struct NoiseLaneSteps {
  std::uint32_t multiplier[kLanes];
  std::uint32_t increment[kLanes];
};

constexpr NoiseLaneSteps noise_lane_steps() {
  NoiseLaneSteps steps{};
  std::uint32_t m = 1, c = 0;
  for (int lane = 0; lane < kLanes; ++lane) {
    m *= kNoiseFrameMultiplier;
    c = c * kNoiseFrameMultiplier + kNoiseFrameIncrement;
    steps.multiplier[lane] = m;
    steps.increment[lane] = c;
  }
  return steps;
}

inline constexpr NoiseLaneSteps kNoiseLaneSteps = noise_lane_steps();

// The recursive state of the feedback loop.
template <typename Lanes>
struct LoopState {
  typename Lanes::Pair x1, x2, y1, y2;
};

// Step 1 for the frames [0, frames) of the chunk starting at block frame
// `first`.
template <typename Lanes, typename NextDelay>
[[gnu::always_inline]] inline void prepare_chunk(const BlockConstants& k,
                                                 const typename Lanes::NoiseSteps& steps,
                                                 typename Lanes::Noise& noiseBefore,
                                                 typename Lanes::Floats& inputPeak, int writeIndex,
                                                 int first, int frames, ChunkScratch& s,
                                                 NextDelay& nextDelay) {
  typename Lanes::Ints slots = Lanes::lane_positions(writeIndex);
  const int whole = frames & ~(kLanes - 1);
  for (int j = 0; j < whole; j += kLanes) {
    const float d0 = nextDelay();
    const float d1 = nextDelay();
    const float d2 = nextDelay();
    const float d3 = nextDelay();
    Lanes::prepare_frames(k, steps, noiseBefore, inputPeak, slots,
                          Lanes::load(k.inLeft + first + j), Lanes::load(k.inRight + first + j),
                          Lanes::four(d0, d1, d2, d3), j, s);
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
  Lanes::prepare_frames(k, steps, noiseBefore, inputPeak, slots, Lanes::load_aligned(left),
                        Lanes::load_aligned(right), Lanes::load_aligned(delay), whole, s);
}

// Step 3 for the frames [0, frames) of the chunk starting at block frame
// `first`: mix, write the outputs, output peak. The peak is taken from what
// the left output holds after the writes: when the host gives one buffer for
// both outputs, that is the right channel.
template <typename Lanes, typename Mix>
[[gnu::always_inline]] inline void finish_chunk(const BlockConstants& k,
                                                typename Lanes::Floats& outputPeak, int first,
                                                int frames, ChunkScratch& s, Mix& mix) {
  // Lanes past the last frame read these; keep them defined.
  for (int i = 2 * frames + 2; i < 2 * frames + 2 + 2 * kLanes; ++i) s.wet[i] = 0.0f;
  const int whole = frames & ~(kLanes - 1);
  typename Lanes::Floats left, right;
  for (int j = 0; j < whole; j += kLanes) {
    mix(k, j, s, left, right);
    Lanes::store(k.outLeft + first + j, left);
    Lanes::store(k.outRight + first + j, right);
    outputPeak = Lanes::peak_with(outputPeak, Lanes::load(k.outLeft + first + j));
  }
  if (whole == frames) return;
  mix(k, whole, s, left, right);
  alignas(16) float leftOut[kLanes], rightOut[kLanes];
  Lanes::store_aligned(leftOut, left);
  Lanes::store_aligned(rightOut, right);
  alignas(16) float stored[kLanes] = {};
  for (int lane = 0; lane < frames - whole; ++lane) {
    k.outLeft[first + whole + lane] = leftOut[lane];
    k.outRight[first + whole + lane] = rightOut[lane];
  }
  for (int lane = 0; lane < frames - whole; ++lane) stored[lane] = k.outLeft[first + whole + lane];
  outputPeak = Lanes::peak_with(outputPeak, Lanes::load_aligned(stored));
}

// Processes frames [begin, end) as render_frames_scalar does, with `mix` for
// step 3.
template <typename Lanes, typename NextDelay, typename Mix>
[[gnu::always_inline]] inline void render_frames(const BlockConstants& k, FrameState& state,
                                                 int begin, int end, NextDelay& nextDelay,
                                                 Mix mix) {
  const typename Lanes::NoiseSteps steps;
  const typename Lanes::Clip clip(k.clip);
  ChunkScratch s;
  typename Lanes::Noise noiseBefore = Lanes::noise_state(state.noise);
  typename Lanes::Floats inputPeak = Lanes::first_lane(state.inputPeak);
  typename Lanes::Floats outputPeak = Lanes::first_lane(state.outputPeak);
  LoopState<Lanes> loop{
      Lanes::pair(state.x1Left, state.x1Right), Lanes::pair(state.x2Left, state.x2Right),
      Lanes::pair(state.y1Left, state.y1Right), Lanes::pair(state.y2Left, state.y2Right)};
  int writeIndex = state.writeIndex;

  for (int chunk = begin; chunk < end; chunk += kChunkFrames) {
    const int frames = std::min(kChunkFrames, end - chunk);
    prepare_chunk<Lanes>(k, steps, noiseBefore, inputPeak, writeIndex, chunk, frames, s, nextDelay);
    Lanes::run_loop(k, clip, loop, frames, s);
    writeIndex = (writeIndex + frames) & (k.positionSpan - 1);
    finish_chunk<Lanes>(k, outputPeak, chunk, frames, s, mix);
  }

  // The state after the last frame (the lanes of a partial last group ran on
  // past it).
  if (end > begin) {
    state.noise = noise_skip_frames(state.noise, static_cast<std::uint32_t>(end - begin));
  }
  state.writeIndex = writeIndex;
  state.x1Left = Lanes::left(loop.x1);
  state.x1Right = Lanes::right(loop.x1);
  state.x2Left = Lanes::left(loop.x2);
  state.x2Right = Lanes::right(loop.x2);
  state.y1Left = Lanes::left(loop.y1);
  state.y1Right = Lanes::right(loop.y1);
  state.y2Left = Lanes::left(loop.y2);
  state.y2Right = Lanes::right(loop.y2);
  state.inputPeak = Lanes::largest_lane(inputPeak);
  state.outputPeak = Lanes::largest_lane(outputPeak);
}

}  // namespace vorn::packed
