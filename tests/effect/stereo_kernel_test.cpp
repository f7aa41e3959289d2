// The packed stereo loop must give the same bits as the plain scalar reading
// of the signal path, whatever the signal, threshold and delay.
#include "stereo_kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

#if defined(__SSE2__)

struct Rendered {
  std::vector<float> ringLeft, ringRight, outLeft, outRight;
  vorn::FrameState state;
};

Rendered render(bool packed, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                float threshold, float feedback, const std::vector<float>& delays) {
  constexpr int kRing = 64;
  Rendered run{std::vector<float>(kRing, 0.0f), std::vector<float>(kRing, 0.0f),
               std::vector<float>(inLeft.size()), std::vector<float>(inLeft.size()),
               vorn::FrameState{12345u, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  const vorn::BlockConstants k{inLeft.data(),
                               inRight.data(),
                               run.outLeft.data(),
                               run.outRight.data(),
                               run.ringLeft.data(),
                               run.ringRight.data(),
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
  std::size_t next = 0;
  auto delay = [&] { return delays[next++ % delays.size()]; };
  const int frames = static_cast<int>(inLeft.size());
  if (packed) {
    vorn::render_frames_packed(k, run.state, 0, frames, delay);
  } else {
    vorn::render_frames_scalar(k, run.state, 0, frames, delay);
  }
  return run;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(StereoKernel, PackedLoopMatchesScalarLoopBitForBit) {
  std::vector<float> inLeft(3000), inRight(3000);
  unsigned seed = 99;
  for (std::size_t i = 0; i < inLeft.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    inLeft[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 5.0f;
    inRight[i] = (i % 3 == 0) ? -inLeft[i] : 0.25f * inLeft[i];
  }
  inLeft[100] = std::numeric_limits<float>::infinity();
  inRight[200] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> delays = {0.0f, 0.25f, 2.5f, 3.5f, 17.75f, 61.9f};
  for (float threshold : {0.0f, 0.3f, 0.7f, 1.0f}) {
    for (float feedback : {0.0f, 0.9f, 1.0f}) {
      const Rendered scalar = render(false, inLeft, inRight, threshold, feedback, delays);
      const Rendered packed = render(true, inLeft, inRight, threshold, feedback, delays);
      ASSERT_TRUE(sameBits(scalar.outLeft, packed.outLeft)) << threshold << " " << feedback;
      ASSERT_TRUE(sameBits(scalar.outRight, packed.outRight)) << threshold << " " << feedback;
      ASSERT_TRUE(sameBits(scalar.ringLeft, packed.ringLeft));
      ASSERT_TRUE(sameBits(scalar.ringRight, packed.ringRight));
      ASSERT_EQ(std::memcmp(&scalar.state, &packed.state, sizeof(vorn::FrameState)), 0);
    }
  }
}

#endif

}  // namespace
