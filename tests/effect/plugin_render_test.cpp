// Rendered audio compared sample by sample with values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_host.h"

namespace {

using testhost::Plugin;

constexpr double kTwoPi = 6.283185307179586;

std::vector<float> testSignal(std::size_t frames, unsigned seed);

std::vector<float> impulse(std::size_t frames, float amplitude = 0.5f) {
  std::vector<float> x(frames, 0.0f);
  x[0] = amplitude;
  return x;
}

// Lets a pending delay change finish (ITime 0 glides in one frame), then
// clears the lines so the next render starts from silence.
void settle(Plugin& p) {
  p.render(std::vector<float>(64, 0.0f));
  p.suspend();
  p.resume();
}

// The low-pass the effect builds for Cutoff c and Resonance r, worked out
// from the cookbook formulas, and its response to `amplitude` at frame 0.
std::vector<float> lowPassImpulseResponse(float c, float r, float sampleRateHz, float amplitude,
                                          std::size_t frames) {
  float hz = sampleRateHz * std::pow(2.0f, (c - 1.0f) * 7.0f - 1.0f);
  if (hz > 20000.0f) hz = 20000.0f;
  const float q = 1.0f / (1.0f - (0.9f - 0.5f * c) * r);
  const double w = kTwoPi * hz / sampleRateHz;
  const double alpha = std::sin(w) / (2.0 * q);
  const double cs = std::cos(w), a0 = 1.0 + alpha;
  const float b0 = static_cast<float>((1.0 - cs) / 2.0 / a0);
  const float b1 = static_cast<float>((1.0 - cs) / a0);
  const float b2 = static_cast<float>((1.0 - cs) / 2.0 / a0);
  const float a1 = static_cast<float>(-2.0 * cs / a0);
  const float a2 = static_cast<float>((1.0 - alpha) / a0);
  std::vector<float> y(frames);
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t n = 0; n < frames; ++n) {
    const float x = n == 0 ? amplitude : 0.0f;
    y[n] = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y[n];
  }
  return y;
}

TEST(PluginRender, SilenceWithMixZeroIsExactlyTheNoise) {
  Plugin p;
  p.set(1, 0.0f);
  const std::size_t frames = 3000;
  std::vector<float> silence(frames, 0.0f), left, right;
  p.process(silence, silence, left, right, 333);
  const std::vector<float> noise = testhost::freshNoise(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    ASSERT_EQ(left[i], noise[i]) << i;
    ASSERT_EQ(right[i], noise[i]) << i;
  }
}

// Hosts flush parameters with empty blocks, and some pass null buffers: such a
// block applies pending parameter changes, touches no buffer and moves no
// signal state.
TEST(PluginRender, BlocksWithoutFramesOrBuffersOnlyApplyParameters) {
  Plugin p;
  p.set(1, 0.0f);  // dry only: the output is the input plus the noise
  // Sync on: the next block rounds Delay (0.3 s) to one division of 1/4 at
  // 120 bpm (0.5 s), which shows in its value.
  p.set(9, 5.0f / 21.0f);
  p.set(2, 0.3f);
  p.set(8, 1.0f);
  AEffect* e = p.effect();
  e->processReplacing(e, nullptr, nullptr, 64);
  EXPECT_EQ(p.get(2), 0.5f);

  float in = 0.0f, out = 7.0f;
  float* ins[2] = {&in, &in};
  float* outs[2] = {&out, &out};
  float* nulls[2] = {nullptr, nullptr};
  float* oneNull[2] = {&out, nullptr};
  for (int frames : {0, 64, -5}) {
    e->processReplacing(e, ins, outs, frames < 0 ? frames : 0);
    e->processReplacing(e, nullptr, nullptr, frames);
    e->processReplacing(e, ins, nulls, frames);
    e->processReplacing(e, nulls, outs, frames);
    e->processReplacing(e, oneNull, outs, frames);
    e->processReplacing(e, ins, oneNull, frames);
    e->processDoubleReplacing(e, nullptr, nullptr, frames);
    e->process(e, nullptr, nullptr, frames);
  }
  EXPECT_EQ(out, 7.0f);
  EXPECT_EQ(in, 0.0f);
  // The noise sequence did not move.
  EXPECT_EQ(p.render(std::vector<float>(4, 0.0f)), testhost::freshNoise(4));
}

TEST(PluginRender, ImpulseArrivesThroughTheLowPass) {
  Plugin p;
  p.set(1, 1.0f);  // wet only
  p.set(3, 0.5f);  // about 975 Hz
  p.set(4, 0.5f);
  const std::size_t delay = 22050;  // Delay 0.5 of 1 s
  const std::vector<float> out = p.render(impulse(delay + 400));
  const std::vector<float> expected = lowPassImpulseResponse(0.5f, 0.5f, 44100.0f, 0.5f, 400);
  for (std::size_t n = 0; n < delay; ++n) ASSERT_LT(std::fabs(out[n]), 1e-18f) << n;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (std::fabs(expected[k]) > 1e-9f) {
      ASSERT_EQ(out[delay + k], expected[k]) << k;
    } else {
      ASSERT_NEAR(out[delay + k], expected[k], 1e-15f) << k;
    }
  }
}

// At 32 kHz Cutoff 1 puts the corner at half the sample rate, where the
// filter passes its input through exactly: only the loop is left.
void identityFilterAt32k(Plugin& p) { p.set(3, 1.0f); }

TEST(PluginRender, FeedbackInvertsEachRepeat) {
  Plugin p(32000.0f);
  identityFilterAt32k(p);
  p.set(5, 0.0f);
  settle(p);
  p.set(0, 0.5f);
  p.set(1, 1.0f);
  const std::size_t delay = 16000;  // 0.5 of 1 s
  const std::vector<float> out = p.render(impulse(4 * delay + 8));
  EXPECT_EQ(out[delay], 0.5f);
  EXPECT_EQ(out[2 * delay + 1], -0.25f);  // the feedback joins one frame after the output
  EXPECT_EQ(out[3 * delay + 2], 0.125f);
  EXPECT_EQ(out[4 * delay + 3], -0.0625f);
  for (std::size_t n = 0; n < out.size(); ++n) {
    if (n != delay && n != 2 * delay + 1 && n != 3 * delay + 2 && n != 4 * delay + 3) {
      ASSERT_LT(std::fabs(out[n]), 1e-18f) << n;  // only the anti-denormal noise
    }
  }
}

// Up to 40 kHz the top of the Cutoff range reaches half the sample rate, where
// a low-pass degenerates: its poles sit on the unit circle, or outside it once
// the coefficients are rounded to float. Rounding residue then grows until the
// wet signal is clipped noise that never stops. After loud input the wet
// signal must die away, at the top of the range and just below it.
TEST(PluginRender, CornersNearHalfTheSampleRateStayStable) {
  const std::vector<float> loud = testSignal(32000 * 6, 11);
  for (float cutoff : {1.0f, 0.99999f, 0.9999f, 0.9995f, 0.99f}) {
    for (float resonance : {0.0f, 1.0f}) {
      Plugin p(32000.0f);
      p.set(1, 1.0f);
      p.set(3, cutoff);
      p.set(4, resonance);
      p.set(7, 0.001f);  // 4 ms at most
      p.render(loud);
      const std::vector<float> tail = p.render(std::vector<float>(16000, 0.0f));
      float late = 0.0f;
      for (std::size_t n = 8000; n < tail.size(); ++n) late = std::max(late, std::fabs(tail[n]));
      EXPECT_LT(late, 1e-6f) << "Cutoff " << cutoff << ", Resonance " << resonance;
    }
  }
}

TEST(PluginRender, FullFeedbackStaysWithinFullScale) {
  Plugin p(32000.0f);
  identityFilterAt32k(p);
  p.set(5, 0.0f);
  p.set(7, 0.0025f);  // 320 samples at most
  settle(p);
  p.set(0, 1.0f);
  p.set(1, 1.0f);
  const std::vector<float> out = p.render(impulse(320 * 400, 1.0f));
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  // Still recirculating at full level after hundreds of passes.
  float late = 0.0f;
  for (std::size_t n = out.size() - 1000; n < out.size(); ++n)
    late = std::max(late, std::fabs(out[n]));
  EXPECT_EQ(late, 1.0f);
}

// A read delay of half a sample or less rounds to the slot just written; the
// straight line through it must not take the slot after it, which holds the
// oldest sample in the ring: that mixed audio from seconds ago into the
// output. Here 0.32 samples of delay, and a loud second that, once the ring
// has come round, sits in the slots after the newest ones.
TEST(PluginRender, ShortDelaysNeverReachBackRoundTheRing) {
  Plugin p(32000.0f);
  identityFilterAt32k(p);
  p.set(1, 1.0f);
  p.set(5, 0.0f);
  p.set(7, 0.0f);   // 1 ms, 32 samples
  p.set(2, 0.01f);  // 0.32 samples
  p.render(testSignal(32000, 12));
  const std::vector<float> after = p.render(std::vector<float>(262144, 0.0f));
  float loudest = 0.0f;
  for (float v : after) loudest = std::max(loudest, std::fabs(v));
  EXPECT_LT(loudest, 1e-18f);
}

// A host's input buffers belong to the host: the noise is never written into them.
TEST(PluginRender, InputsAreNeverWritten) {
  Plugin p;
  std::vector<float> inL(512), inR(512), outL(512), outR(512);
  for (int i = 0; i < 512; ++i) inL[i] = inR[i] = (i % 7 == 0) ? 0.0f : 0.001f * i;
  const std::vector<float> keepL = inL, keepR = inR;
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  p.effect()->processReplacing(p.effect(), ins, outs, 512);
  EXPECT_EQ(inL, keepL);
  EXPECT_EQ(inR, keepR);
}

std::vector<float> testSignal(std::size_t frames, unsigned seed) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    x[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 1.6f;
  }
  return x;
}

void busySettings(Plugin& p) {
  p.set(0, 0.7f);
  p.set(3, 0.4f);
  p.set(4, 0.9f);
  p.set(6, 0.6f);
  p.set(7, 0.01f);
  p.set(10, 1.0f);
}

// Same input, parameters and calls: the same bits, in place or not, twice.
TEST(PluginRender, InPlaceAndSeparateBuffersGiveIdenticalBits) {
  const std::size_t frames = 5000;
  const std::vector<float> left = testSignal(frames, 1), right = testSignal(frames, 2);
  std::vector<float> sepL, sepR;
  {
    Plugin p;
    busySettings(p);
    p.process(left, right, sepL, sepR, 256);
  }
  std::vector<float> bufL = left, bufR = right;
  {
    Plugin p;
    busySettings(p);
    for (std::size_t start = 0; start < frames; start += 256) {
      const int n = static_cast<int>(std::min<std::size_t>(256, frames - start));
      float* io[2] = {bufL.data() + start, bufR.data() + start};
      p.effect()->processReplacing(p.effect(), io, io, n);
    }
  }
  for (std::size_t i = 0; i < frames; ++i) {
    ASSERT_EQ(sepL[i], bufL[i]) << i;
    ASSERT_EQ(sepR[i], bufR[i]) << i;
  }
  bool anyDifferent = false;
  for (std::size_t i = 0; i < frames; ++i) anyDifferent |= sepL[i] != sepR[i];
  EXPECT_TRUE(anyDifferent);
}

TEST(PluginRender, IdenticalChannelsGiveIdenticalOutputs) {
  Plugin p;
  busySettings(p);
  const std::vector<float> x = testSignal(3000, 9);
  std::vector<float> left, right;
  p.process(x, x, left, right, 100);
  EXPECT_EQ(left, right);
}

// Saturation clips what enters the line and the wet signal: with a loud input
// and Mix 1 nothing leaves beyond full scale.
TEST(PluginRender, SaturationBoundsTheWetSignal) {
  Plugin p;
  p.set(1, 1.0f);
  p.set(0, 0.9f);
  p.set(4, 1.0f);
  p.set(6, 0.8f);
  p.set(7, 0.005f);
  std::vector<float> loud = testSignal(20000, 4);
  for (float& v : loud) v *= 3.0f;
  for (float v : p.render(loud)) ASSERT_LE(std::fabs(v), 1.0f);
}

// Hosts set their rate after creating the effect: the filter must follow it at
// once, exactly as if Cutoff had been set at that rate.
TEST(PluginRender, FilterFollowsTheHostSampleRate) {
  const std::vector<float> x = testSignal(4000, 5);
  auto renderAt96k = [&](bool touchCutoff) {
    Plugin p(96000.0f);
    p.set(1, 1.0f);
    p.set(5, 0.0f);
    p.set(7, 0.001f);
    if (touchCutoff) p.set(3, 1.0f);
    return p.render(x);
  };
  EXPECT_EQ(renderAt96k(false), renderAt96k(true));
}

}  // namespace
