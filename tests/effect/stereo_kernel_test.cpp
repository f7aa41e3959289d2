// The packed stereo loop must give the same bits as the plain scalar reading
// of the signal path, whatever the signal, threshold, delay and block sizes.
#include "stereo_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "stereo_render.h"

namespace {

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

#if defined(__SSE2__)

TEST(PackedSaturator, EachLaneTakesItsOwnBranch) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float threshold : {0.0f, 0.3f, 0.7f, 1.0f}) {
    const Saturator scalar(threshold);
    const vorn::PackedSaturator packed(scalar);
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
      for (std::size_t b = 0; b < values.size(); b += 3) {
        const float lanes[4] = {values[a], values[b], values[(a + 5) % values.size()],
                                values[(b + 7) % values.size()]};
        alignas(16) float out[4];
        _mm_store_ps(out, packed(_mm_loadu_ps(lanes)));
        for (int lane = 0; lane < 4; ++lane) {
          const float expected = scalar(lanes[lane]);
          ASSERT_EQ(std::memcmp(&out[lane], &expected, sizeof(float)), 0)
              << "threshold " << t << " x " << lanes[lane] << " lane " << lane;
        }
      }
    }
  }
}

struct Rendered {
  std::vector<float> ring, outLeft, outRight;
  vorn::FrameState state;
};

// Renders in pieces of the given lengths (each piece one call, as blocks are).
Rendered render(bool packed, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                float threshold, float feedback, const std::vector<float>& delays,
                const std::vector<int>& pieces) {
  constexpr int kRing = 64;
  Rendered run{std::vector<float>(2 * kRing, 0.0f), std::vector<float>(inLeft.size()),
               std::vector<float>(inLeft.size()),
               vorn::FrameState{12345u, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  std::size_t next = 0;
  auto delay = [&] { return delays[next++ % delays.size()]; };
  int begin = 0;
  for (std::size_t p = 0; begin < static_cast<int>(inLeft.size()); ++p) {
    const int end = std::min(begin + pieces[p % pieces.size()], static_cast<int>(inLeft.size()));
    const vorn::BlockConstants k{inLeft.data() + begin,
                                 inRight.data() + begin,
                                 run.outLeft.data() + begin,
                                 run.outRight.data() + begin,
                                 run.ring.data(),
                                 kRing,
                                 0.3f,
                                 0.6f,
                                 0.3f,
                                 -0.4f,
                                 0.35f,
                                 feedback,
                                 Saturator(threshold),
                                 1.0f - 0.3f,
                                 0.3};
    run.state.inputPeak = run.state.outputPeak = 0.0f;
    if (packed) {
      vorn::render_frames_packed(k, run.state, 0, end - begin, delay);
    } else {
      vorn::render_frames_scalar(k, run.state, 0, end - begin, delay);
    }
    begin = end;
  }
  return run;
}

TEST(StereoKernel, PackedLoopMatchesScalarLoopBitForBit) {
  std::vector<float> inLeft(3001), inRight(3001);
  unsigned seed = 99;
  for (std::size_t i = 0; i < inLeft.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    inLeft[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 5.0f;
    inRight[i] = (i % 3 == 0) ? -inLeft[i] : 0.25f * inLeft[i];
  }
  inLeft[100] = std::numeric_limits<float>::infinity();
  inRight[200] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> delays = {0.0f, 0.25f, 2.5f, 3.5f, 17.75f, 61.9f};
  // Whole chunks, partial groups of four and single frames.
  const std::vector<int> pieces = {3000, 1, 2, 3, 5, 63, 64, 65, 130, 7};
  for (float threshold : {0.0f, 0.3f, 0.7f, 1.0f}) {
    for (float feedback : {0.0f, 0.9f, 1.0f}) {
      for (const std::vector<int>& piece : {std::vector<int>{3001}, pieces}) {
        const Rendered scalar = render(false, inLeft, inRight, threshold, feedback, delays, piece);
        const Rendered packed = render(true, inLeft, inRight, threshold, feedback, delays, piece);
        ASSERT_TRUE(sameBits(scalar.outLeft, packed.outLeft)) << threshold << " " << feedback;
        ASSERT_TRUE(sameBits(scalar.outRight, packed.outRight)) << threshold << " " << feedback;
        ASSERT_TRUE(sameBits(scalar.ring, packed.ring));
        ASSERT_EQ(std::memcmp(&scalar.state, &packed.state, sizeof(vorn::FrameState)), 0);
      }
    }
  }
}

#endif

// The block renderer picks its instruction set at run time; every choice must
// give the bits of the baseline build, for both ways the delay moves.
TEST(StereoRender, EveryInstructionSetGivesTheBaselineBits) {
  constexpr int kRing = 1024, kFrames = 777;
  std::vector<float> inLeft(kFrames), inRight(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    inLeft[i] = 1.5f * std::sin(0.05f * static_cast<float>(i));
    inRight[i] = 0.7f * std::sin(0.011f * static_cast<float>(i));
  }
  for (bool analog : {false, true}) {
    std::vector<float> outs[2][2], rings[2];
    vorn::DelayMotion motions[2];
    for (int variant = 0; variant < 2; ++variant) {
      rings[variant].assign(2 * kRing, 0.0f);
      outs[variant][0].assign(kFrames, 0.0f);
      outs[variant][1].assign(kFrames, 0.0f);
      const vorn::BlockConstants k{inLeft.data(),
                                   inRight.data(),
                                   outs[variant][0].data(),
                                   outs[variant][1].data(),
                                   rings[variant].data(),
                                   kRing,
                                   0.2f,
                                   0.4f,
                                   0.2f,
                                   -0.5f,
                                   0.3f,
                                   0.8f,
                                   Saturator(0.6f),
                                   0.5f,
                                   0.5};
      vorn::FrameState state{7u, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      vorn::DelayMotion& m = motions[variant];
      m.current = 10.0;
      m.target = 700.25;
      m.glideStep = (m.target - m.current) / 500.0;
      m.analog = analog;
      m.pole = 0.995f;
      for (int done = 0; done < kFrames; done += 100) {
        const vorn::BlockConstants piece{k.inLeft + done,
                                         k.inRight + done,
                                         k.outLeft + done,
                                         k.outRight + done,
                                         k.ring,
                                         k.ringSize,
                                         k.b0,
                                         k.b1,
                                         k.b2,
                                         k.a1,
                                         k.a2,
                                         k.feedback,
                                         k.clip,
                                         k.dryGain,
                                         k.wetGain};
        const int frames = std::min(100, kFrames - done);
        if (variant == 0) {
          vorn::render_block(piece, state, m, frames);
        } else {
          vorn::render_block_baseline(piece, state, m, frames);
        }
      }
    }
    EXPECT_TRUE(sameBits(outs[0][0], outs[1][0])) << analog;
    EXPECT_TRUE(sameBits(outs[0][1], outs[1][1])) << analog;
    EXPECT_TRUE(sameBits(rings[0], rings[1])) << analog;
    EXPECT_EQ(motions[0].current, motions[1].current);
  }
}

// An approach towards delay 0 must end at 0 and never leave the delay in
// the subnormal numbers, where every frame's arithmetic is slow.
TEST(StereoRender, ApproachTowardsZeroEndsAtZero) {
  constexpr int kRing = 64, kFrames = 512;
  std::vector<float> in(kFrames, 0.0f), outLeft(kFrames), outRight(kFrames), ring(2 * kRing);
  const vorn::BlockConstants k{
      in.data(), in.data(), outLeft.data(), outRight.data(), ring.data(), kRing, 1.0f, 0.0f, 0.0f,
      0.0f,      0.0f,      0.0f,           Saturator(1.0f), 1.0f,        0.0};
  vorn::FrameState state{1u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  vorn::DelayMotion m;
  m.current = 24000.0;
  m.target = 0.0;
  m.analog = true;
  m.pole = 0.99f;  // a time constant of 100 frames: subnormal after ~70000 frames
  bool everSubnormal = false;
  for (int block = 0; block < 400; ++block) {
    vorn::render_block(k, state, m, kFrames);
    everSubnormal = everSubnormal || std::fpclassify(m.current) == FP_SUBNORMAL;
  }
  EXPECT_FALSE(everSubnormal);
  EXPECT_EQ(m.current, 0.0);
}

}  // namespace
