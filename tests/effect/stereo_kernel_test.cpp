// The packed stereo loop must give the same bits as the plain scalar reading
// of the signal path, whatever the signal, threshold, delay and block sizes.
#include "stereo_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "stereo_render.h"

namespace {

// Compares bytes rather than using ==, so NaN outputs count as equal when their bits match, and
// 0.0 and -0.0 count as different.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The packed loop of this processor, if it has one: SSE2 on x86, NEON on
// 64-bit ARM. The scalar loop is the portable one every build has.
#if defined(__SSE2__)
#define HAVE_PACKED_LOOP 1
using PackedClip = vorn::PackedSaturator;
// Four lanes through the packed clipper.
void clipFourLanes(const PackedClip& clip, const float* in, float* out) {
  // Unaligned load and store, because the lanes are plain local arrays with no 16-byte alignment.
  _mm_storeu_ps(out, clip(_mm_loadu_ps(in)));
}
// Same arguments that render() gives the scalar loop, so the two runs differ only in which loop
// renders.
template <typename NextDelay>
void renderPacked(const vorn::BlockConstants& k, vorn::FrameState& state, int frames,
                  NextDelay& delay) {
  vorn::render_frames_packed(k, state, 0, frames, delay);
}
#elif defined(__aarch64__)
#define HAVE_PACKED_LOOP 1
using PackedClip = vorn::neon::NeonSaturator;
void clipFourLanes(const PackedClip& clip, const float* in, float* out) {
  // NEON's load and store take any float alignment, like the unaligned SSE2 pair.
  vst1q_f32(out, clip(vld1q_f32(in)));
}
template <typename NextDelay>
void renderPacked(const vorn::BlockConstants& k, vorn::FrameState& state, int frames,
                  NextDelay& delay) {
  // The NEON loop, called exactly as the SSE2 one is.
  vorn::render_frames_neon(k, state, 0, frames, delay);
}
#endif

#if defined(HAVE_PACKED_LOOP)

// Sends values from different branches of the clipper through one packed call and requires each
// lane to equal the scalar Saturator's bits, for four thresholds including the ends 0 and 1.
TEST(PackedSaturator, EachLaneTakesItsOwnBranch) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float threshold : {0.0f, 0.3f, 0.7f, 1.0f}) {
    const Saturator scalar(threshold);
    // The packed clipper is built from the scalar one, so both work from one threshold setup.
    const PackedClip packed(scalar);
    // With t = 0.3, the ninth value below is 0.3 + 1.5 × 0.7001 ≈ 1.35.
    const float t = threshold;
    // Below, at, in the knee, at its end and beyond, both signs, zeros, NaN.
    const std::vector<float> values = {0.0f,
                                       -0.0f,
                                       0.5f * t,
                                       -0.5f * t,
                                       t,
                                       -t,
                                       t + 0.01f,
                                       -t - 0.01f,
                                       t + 1.5f * (1.0001f - t),
                                       -(t + 1.5f * (1.0001f - t)),
                                       2.5f,
                                       -2.5f,
                                       inf,
                                       -inf,
                                       nan,
                                       -nan,
                                       1e-40f,
                                       -1e30f};
    // Every ordered choice of four values, so that lanes in different
    // branches share one call.
    for (std::size_t a = 0; a < values.size(); ++a) {
      // b steps by 3 to keep the number of calls down: 18 values give 18 × 6 = 108 calls per
      // threshold. The third and fourth lanes are offset by 5 and 7 from a and b, so they vary
      // too.
      for (std::size_t b = 0; b < values.size(); b += 3) {
        const float lanes[4] = {values[a], values[b], values[(a + 5) % values.size()],
                                values[(b + 7) % values.size()]};
        float out[4];
        clipFourLanes(packed, lanes, out);
        for (int lane = 0; lane < 4; ++lane) {
          const float expected = scalar(lanes[lane]);
          // memcmp, so a NaN lane must match the scalar NaN's sign and payload, and a zero must
          // match its sign.
          ASSERT_EQ(std::memcmp(&out[lane], &expected, sizeof(float)), 0)
              << "threshold " << t << " x " << lanes[lane] << " lane " << lane;
        }
      }
    }
  }
}

// Everything a run leaves behind (both outputs, the ring's contents and the frame state), so the
// test can compare all of it.
struct Rendered {
  std::vector<float> ring, outLeft, outRight;
  vorn::FrameState state;
};

// Renders in pieces of the given lengths (each piece one call, as blocks are),
// in a ring of 64 slots with the write position counting modulo `span`.
Rendered render(bool packed, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                float threshold, float feedback, const std::vector<float>& delays,
                const std::vector<int>& pieces, int span) {
  // The ring is 2 * kRing zeroed floats, so each run starts from the same silence.
  constexpr int kRing = 64;
  // Both runs start from the same FrameState values.
  Rendered run{std::vector<float>(2 * kRing, 0.0f), std::vector<float>(inLeft.size()),
               std::vector<float>(inLeft.size()),
               vorn::FrameState{12345u, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  std::size_t next = 0;
  // Hands out the delays in turn, wrapping round, and keeps counting across pieces, so a piece
  // boundary does not restart the sequence. Both runs see the same delays only if their loops call
  // it the same number of times in the same order.
  auto delay = [&] { return delays[next++ % delays.size()]; };
  int begin = 0;
  for (std::size_t p = 0; begin < static_cast<int>(inLeft.size()); ++p) {
    // Piece lengths come from `pieces` in turn, and the last one is cut at the input's end. With
    // 3001 frames and a list starting 3000, 1, the pieces are 3000 and then 1.
    const int end = std::min(begin + pieces[p % pieces.size()], static_cast<int>(inLeft.size()));
    // Each piece's pointers start at its own first frame, while the ring and span stay shared, so
    // the ring carries across pieces as it would across host blocks.
    const vorn::BlockConstants k{inLeft.data() + begin,
                                 inRight.data() + begin,
                                 run.outLeft.data() + begin,
                                 run.outRight.data() + begin,
                                 run.ring.data(),
                                 kRing,
                                 span,
                                 0.3f,
                                 0.6f,
                                 0.3f,
                                 -0.4f,
                                 0.35f,
                                 feedback,
                                 Saturator(threshold),
                                 1.0f - 0.3f,
                                 0.3};
    // Peaks are cleared before each piece, so the state compared at the end holds only the last
    // piece's peaks; both runs clear them the same way.
    run.state.inputPeak = run.state.outputPeak = 0.0f;
    if (packed) {
      renderPacked(k, run.state, end - begin, delay);
    } else {
      vorn::render_frames_scalar(k, run.state, 0, end - begin, delay);
    }
    begin = end;
  }
  return run;
}

// Renders the same signal through both loops across thresholds, feedbacks, piece layouts and
// spans, and requires equal bits in both outputs, the ring and the frame state.
TEST(StereoKernel, PackedLoopMatchesScalarLoopBitForBit) {
  std::vector<float> inLeft(3001), inRight(3001);
  unsigned seed = 99;
  for (std::size_t i = 0; i < inLeft.size(); ++i) {
    // A linear congruential step. The top 24 bits divided by 2^24 give [0, 1), which is shifted
    // and scaled to [-2.5, 2.5), so many samples exceed every threshold tried.
    seed = seed * 1664525u + 1013904223u;
    inLeft[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 5.0f;
    // Right is the negated left on every third frame and a quarter of it otherwise, so the
    // channels differ but stay related.
    inRight[i] = (i % 3 == 0) ? -inLeft[i] : 0.25f * inLeft[i];
  }
  // An infinity and NaNs on both channels, so non-finite input must also pass through both loops
  // with the same bits.
  inLeft[100] = std::numeric_limits<float>::infinity();
  inRight[200] = std::numeric_limits<float>::quiet_NaN();
  inLeft[1500] = std::numeric_limits<float>::quiet_NaN();  // the peak must pass over it
  // Zero, whole, fractional and near-ring-size delays, all below the 64 slots.
  const std::vector<float> delays = {0.0f, 0.25f, 2.5f, 3.5f, 17.75f, 61.9f};
  // Whole chunks, partial groups of four and single frames.
  const std::vector<int> pieces = {3000, 1, 2, 3, 5, 63, 64, 65, 130, 7};
  for (float threshold : {0.0f, 0.3f, 0.7f, 1.0f}) {
    for (float feedback : {0.0f, 0.9f, 1.0f}) {
      // Each threshold and feedback runs once as a single 3001-frame piece and once split by
      // `pieces`.
      for (const std::vector<int>& piece : {std::vector<int>{3001}, pieces}) {
        // The write position's span the ring's own size, or larger.
        for (int span : {64, 256}) {
          const Rendered scalar =
              render(false, inLeft, inRight, threshold, feedback, delays, piece, span);
          const Rendered packed =
              render(true, inLeft, inRight, threshold, feedback, delays, piece, span);
          // ASSERT stops the test at the first mismatch, and the message names the threshold and
          // feedback that produced it.
          ASSERT_TRUE(sameBits(scalar.outLeft, packed.outLeft)) << threshold << " " << feedback;
          ASSERT_TRUE(sameBits(scalar.outRight, packed.outRight)) << threshold << " " << feedback;
          ASSERT_TRUE(sameBits(scalar.ring, packed.ring));
          // Compares the whole FrameState by bytes, so every field, peaks included, must agree.
          ASSERT_EQ(std::memcmp(&scalar.state, &packed.state, sizeof(vorn::FrameState)), 0);
        }
      }
    }
  }
}

#endif

// Every kernel the processor runs must give the scalar loop's bits and peaks,
// for both ways the delay moves, also when the host passes one buffer for both
// outputs (the right channel is what stays there).
TEST(StereoRender, EveryKernelGivesTheScalarBits) {
  // A ring of 1024 slots with a span of 4096, fed in pieces of 100. The 777 frames give seven full
  // pieces and a last one of 77.
  constexpr int kRing = 1024, kSpan = 4096, kFrames = 777;
  std::vector<float> inLeft(kFrames), inRight(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    inLeft[i] = 1.5f * std::sin(0.05f * static_cast<float>(i));
    inRight[i] = 0.7f * std::sin(0.011f * static_cast<float>(i));
  }
  // What one run leaves: outputs, ring, the delay's motion after the run, and the peaks left in
  // the state at the end.
  struct Run {
    std::vector<float> outLeft, outRight, ring;
    vorn::DelayMotion motion;
    float inputPeak, outputPeak;
  };
  auto run = [&](vorn::Kernel kernel, bool analog, bool oneOutput) {
    Run r{std::vector<float>(kFrames),
          std::vector<float>(kFrames),
          std::vector<float>(2 * kRing, 0.0f),
          {},
          0.0f,
          0.0f};
    // With oneOutput, the right channel writes into the left buffer, so the two channels share one
    // pointer and outRight stays zero.
    float* right = oneOutput ? r.outLeft.data() : r.outRight.data();
    vorn::FrameState state{7u, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    vorn::DelayMotion& m = r.motion;
    m.current = 10.0;
    m.target = 700.25;
    // The glide covers 700.25 - 10 = 690.25, and glideStep is that over 500, 1.3805. `analog`
    // switches to the other motion, which uses `pole`.
    m.glideStep = (m.target - m.current) / 500.0;
    m.analog = analog;
    m.pole = 0.995f;
    for (int done = 0; done < kFrames; done += 100) {
      const vorn::BlockConstants piece{inLeft.data() + done,
                                       inRight.data() + done,
                                       r.outLeft.data() + done,
                                       right + done,
                                       r.ring.data(),
                                       kRing,
                                       kSpan,
                                       0.2f,
                                       0.4f,
                                       0.2f,
                                       -0.5f,
                                       0.3f,
                                       0.8f,
                                       Saturator(0.6f),
                                       0.5f,
                                       0.5};
      // State and motion persist across calls, so each kernel must leave them exactly as the
      // scalar one does for the next piece to match.
      vorn::render_block(kernel, piece, state, m, std::min(100, kFrames - done));
    }
    r.inputPeak = state.inputPeak;
    r.outputPeak = state.outputPeak;
    return r;
  };
  for (bool analog : {false, true}) {
    for (bool oneOutput : {false, true}) {
      // The scalar run is the reference; kernels this processor lacks are skipped.
      const Run scalar = run(vorn::Kernel::kScalar, analog, oneOutput);
      for (const vorn::Kernel kernel : vorn::kAllKernels) {
        if (!vorn::kernel_available(kernel)) continue;
        const Run other = run(kernel, analog, oneOutput);
        SCOPED_TRACE(std::string(vorn::kernel_name(kernel)) + (analog ? " analog" : " linear") +
                     (oneOutput ? ", one output buffer" : ""));
        EXPECT_TRUE(sameBits(scalar.outLeft, other.outLeft));
        EXPECT_TRUE(sameBits(scalar.outRight, other.outRight));
        EXPECT_TRUE(sameBits(scalar.ring, other.ring));
        // Compared with ==, so the delay's position after the run must match exactly.
        EXPECT_EQ(scalar.motion.current, other.motion.current);
        EXPECT_EQ(scalar.inputPeak, other.inputPeak);
        EXPECT_EQ(scalar.outputPeak, other.outputPeak);
      }
    }
  }
}

// The scalar kernel must always be available and fastest_kernel must pick an available one. On
// x86-64 it must be something other than scalar, and on 64-bit ARM exactly NEON.
TEST(RenderKernel, TheScalarLoopIsAlwaysThereAndTheFastestIsAvailable) {
  EXPECT_TRUE(vorn::kernel_available(vorn::Kernel::kScalar));
  EXPECT_TRUE(vorn::kernel_available(vorn::fastest_kernel()));
#if defined(__x86_64__)
  EXPECT_TRUE(vorn::kernel_available(vorn::Kernel::kSse2));
  EXPECT_NE(vorn::fastest_kernel(), vorn::Kernel::kScalar);
#elif defined(__aarch64__)
  EXPECT_EQ(vorn::fastest_kernel(), vorn::Kernel::kNeon);
#endif
}

// An approach towards delay 0 must end at 0 and never leave the delay in
// the subnormal numbers, where every frame's arithmetic is slow.
TEST(StereoRender, ApproachTowardsZeroEndsAtZero) {
  // Silent input and a delay falling from 24000 towards 0 over 400 blocks of 512 frames, 204800
  // frames in all, well past the point where the comment below expects subnormals.
  constexpr int kRing = 64, kFrames = 512;
  std::vector<float> in(kFrames, 0.0f), outLeft(kFrames), outRight(kFrames), ring(2 * kRing);
  // Both inputs point at the same zeroed buffer, and ring and span are both 64.
  const vorn::BlockConstants k{in.data(),      in.data(),
                               outLeft.data(), outRight.data(),
                               ring.data(),    kRing,
                               kRing,          1.0f,
                               0.0f,           0.0f,
                               0.0f,           0.0f,
                               0.0f,           Saturator(1.0f),
                               1.0f,           0.0};
  vorn::FrameState state{1u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  vorn::DelayMotion m;
  m.current = 24000.0;
  m.target = 0.0;
  m.analog = true;
  m.pole = 0.99f;  // a time constant of 100 frames: subnormal after ~70000 frames
  bool everSubnormal = false;
  for (int block = 0; block < 400; ++block) {
    vorn::render_block(vorn::fastest_kernel(), k, state, m, kFrames);
    // Sampled once per block, after render_block returns.
    everSubnormal = everSubnormal || std::fpclassify(m.current) == FP_SUBNORMAL;
  }
  EXPECT_FALSE(everSubnormal);
  // Exactly 0, so the approach must land on zero rather than only come close.
  EXPECT_EQ(m.current, 0.0);
}

}  // namespace
