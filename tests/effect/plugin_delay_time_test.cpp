// When the repeats come: glide and approach timing, and the longest delays at
// every common sample rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_host.h"

namespace {

using testhost::Plugin;

// Feeds a slow ramp, block by block, so that each output sample tells the
// delay in force: the line returns ramp(n - delay), and at 32 kHz with Cutoff 1
// the filter is the identity.
class RampProbe {
 public:
  static constexpr float kSlope = 1.0f / 131072.0f;

  explicit RampProbe(Plugin& p) : p_(p) {}

  // Processes one block; returns the delay in force at each of its frames.
  std::vector<double> block(int frames) {
    std::vector<float> in(frames), left, right;
    for (int i = 0; i < frames; ++i) in[i] = static_cast<float>(frame_ + i) * kSlope;
    p_.process(in, in, left, right, frames);
    std::vector<double> delays(frames);
    for (int i = 0; i < frames; ++i) {
      delays[i] = static_cast<double>(frame_ + i) - static_cast<double>(left[i]) / kSlope;
    }
    frame_ += frames;
    return delays;
  }

  std::vector<double> blocks(int count, int frames = 512) {
    std::vector<double> all;
    for (int b = 0; b < count; ++b) {
      const std::vector<double> d = block(frames);
      all.insert(all.end(), d.begin(), d.end());
    }
    return all;
  }

 private:
  Plugin& p_;
  long frame_ = 0;
};

constexpr double kTolerance = 0.03;  // samples: read-position and ramp float resolution

// A 32 kHz instance whose delay is at 16000 samples and whose line is filled.
struct ProbeSetup {
  Plugin p{32000.0f};
  RampProbe probe{p};
  explicit ProbeSetup(float iTime) {
    p.set(3, 1.0f);  // the filters follow the sample rate from here on
    p.set(1, 1.0f);
    p.set(5, 0.0f);
    probe.blocks(40);  // 20480 frames: the jump to 16000 done, the line full
    p.set(5, iTime);
  }
};

TEST(DelayTime, LinearWithITimeZeroJumpsAfterOneFrame) {
  ProbeSetup s(0.0f);
  EXPECT_NEAR(s.probe.block(512)[0], 16000.0, kTolerance);
  s.p.set(2, 0.25f);
  const std::vector<double> d = s.probe.block(512);
  EXPECT_NEAR(d[0], 16000.0, kTolerance);  // the first frame keeps the old delay
  EXPECT_NEAR(d[1], 8000.0, kTolerance);
  EXPECT_NEAR(d[511], 8000.0, kTolerance);
}

TEST(DelayTime, LinearWithITimeOneTakes16384EqualSteps) {
  ProbeSetup s(1.0f);
  s.p.set(2, 0.25f);
  const std::vector<double> d = s.probe.blocks(33);
  const double step = -8000.0 / 16384.0;
  for (int j = 0; j < 16384; j += 97) ASSERT_NEAR(d[j], 16000.0 + step * j, kTolerance) << j;
  EXPECT_NEAR(d[16383], 16000.0 + step * 16383, kTolerance);
  EXPECT_NEAR(d[16384], 8000.0, kTolerance);
  EXPECT_NEAR(d[16895], 8000.0, kTolerance);
}

TEST(DelayTime, ChangeDuringAGlideRestartsItFromWhereItIs) {
  ProbeSetup s(1.0f);
  s.p.set(2, 0.25f);
  s.probe.blocks(8);  // 4096 frames: now at 14000
  s.p.set(2, 0.5f);
  const std::vector<double> d = s.probe.blocks(33);
  const double step = 2000.0 / 16384.0;
  EXPECT_NEAR(d[0], 14000.0, kTolerance);
  EXPECT_NEAR(d[8192], 14000.0 + step * 8192, kTolerance);
  EXPECT_NEAR(d[16384], 16000.0, kTolerance);
}

TEST(DelayTime, MaxDelayScalesTheDelayWithTheSameGlide) {
  ProbeSetup s(0.0f);
  s.p.set(7, 0.125f);  // half the maximum: half the delay
  const std::vector<double> d = s.probe.block(512);
  EXPECT_NEAR(d[1], 8000.0, kTolerance);
  EXPECT_EQ(s.p.display(2), "250.0 ms");
}

TEST(DelayTime, AnalogApproachCoversAboutSixtyThreePercentInOneTimeConstant) {
  ProbeSetup s(0.5f);  // 8192.5 frames
  s.p.set(10, 1.0f);
  s.p.set(2, 0.25f);
  const std::vector<double> d = s.probe.blocks(40);
  // current <- c * current + (1 - c) * target, c = exp(-1 / 8192.5) as a float.
  const float c = static_cast<float>(std::exp(-1.0 / 8192.5));
  double current = 16000.0;
  for (int j = 0; j < 20480; ++j) {
    if (j % 101 == 0) {
      ASSERT_NEAR(d[j], current, kTolerance) << j;
    }
    current = static_cast<double>(c) * current + static_cast<double>(1.0f - c) * 8000.0;
  }
  const double covered = (16000.0 - d[8192]) / 8000.0;
  EXPECT_NEAR(covered, 0.632, 0.001);
  EXPECT_GT(d[20479], 8000.0);  // approached, never quite reached
}

// The longest setting (Max Delay 1, Delay 1: four seconds) must arrive exactly
// four seconds later at every rate, also after the rate changed: the lines
// used to be sized once for 44.1 kHz and wrapped.
class LongestDelay : public ::testing::TestWithParam<float> {};

void expectArrivalAt(Plugin& p, std::size_t delayFrames) {
  p.set(1, 1.0f);
  p.set(2, 1.0f);
  p.set(5, 0.0f);
  p.set(7, 1.0f);
  p.render(std::vector<float>(16, 0.0f));
  p.suspend();
  p.resume();
  std::vector<float> in(delayFrames + 64, 0.0f);
  in[0] = 0.5f;
  const std::vector<float> out = p.render(in, 4096);
  for (std::size_t n = 0; n < delayFrames; ++n) ASSERT_LT(std::fabs(out[n]), 1e-15f) << n;
  // The first sample of the low-pass response to the 0.5 impulse: about 0.04
  // at 192 kHz, where the 20 kHz corner is lowest relative to the rate.
  EXPECT_GT(std::fabs(out[delayFrames]), 0.03f);
}

TEST_P(LongestDelay, ArrivesOnTime) {
  const float rate = GetParam();
  Plugin p(rate);
  expectArrivalAt(p, static_cast<std::size_t>(4.0f * rate));
  EXPECT_EQ(p.display(2), "4.000 s");
}

TEST_P(LongestDelay, ArrivesOnTimeAfterTheRateChanged) {
  const float rate = GetParam();
  Plugin p(rate == 44100.0f ? 192000.0f : 44100.0f);
  p.render(std::vector<float>(512, 0.1f));
  p.suspend();
  p.setSampleRate(rate);
  p.resume();
  expectArrivalAt(p, static_cast<std::size_t>(4.0f * rate));
}

INSTANTIATE_TEST_SUITE_P(SampleRates, LongestDelay,
                         ::testing::Values(44100.0f, 48000.0f, 96000.0f, 192000.0f));

TEST(DelayTime, NonsenseSampleRatesAreIgnored) {
  Plugin p(48000.0f);
  p.setSampleRate(0.0f);
  p.setSampleRate(-44100.0f);
  p.setSampleRate(std::nanf(""));
  p.setSampleRate(INFINITY);
  expectArrivalAt(p, 192000);
}

}  // namespace
