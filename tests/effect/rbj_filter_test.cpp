/*
 * Checks the biquad coefficients that calc_filter_coeffs derives from a type, a corner frequency,
 * a sample rate, Q, a gain in dB and a flag that reads Q as a bandwidth. The stored b0, b1, b2, a1
 * and a2 are already divided by a0, and gainAt turns those five values into the magnitude at one
 * frequency. The last test shows that recomputing the coefficients leaves the sample history
 * alone.
 */
#include "rbj_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(RbjFilter, LowPassHasCookbookCoefficientsAndUnitDcGain) {
  CFxRbjFilter f;
  f.calc_filter_coeffs(CFxRbjFilter::kLowPass, 1000.0, 44100.0, 1.0 / std::sqrt(2.0), 0.0, false);
  const double w = 2.0 * kPi * 1000.0 / 44100.0;
  const double alpha = std::sin(w) / (2.0 / std::sqrt(2.0));
  const double a0 = 1.0 + alpha;
  EXPECT_FLOAT_EQ(f.b0, (1.0 - std::cos(w)) / 2.0 / a0);
  EXPECT_FLOAT_EQ(f.b1, (1.0 - std::cos(w)) / a0);
  EXPECT_FLOAT_EQ(f.a1, -2.0 * std::cos(w) / a0);
  EXPECT_FLOAT_EQ(f.a2, (1.0 - alpha) / a0);
  // At DC z is 1, so the gain is the ratio of the coefficient sums.
  EXPECT_NEAR((f.b0 + f.b1 + f.b2) / (1.0f + f.a1 + f.a2), 1.0f, 1e-4f);
}

TEST(RbjFilter, CornerAtHalfTheSampleRateIsExactlyTheIdentity) {
  CFxRbjFilter f;
  // At w = pi, cos is -1 and sin is 0, so alpha is 0 and a0 is 1: b0 = (1 + 1) / 2 = 1, b1 = 2, a1
  // = 2 and a2 = 1. The numerator then equals the denominator, so each sample passes through
  // unchanged.
  f.calc_filter_coeffs(CFxRbjFilter::kLowPass, 16000.0, 32000.0, 1.0, 0.0, false);
  EXPECT_EQ(f.b0, 1.0f);
  EXPECT_EQ(f.b1, 2.0f);
  EXPECT_EQ(f.b2, 1.0f);
  EXPECT_EQ(f.a1, 2.0f);
  EXPECT_EQ(f.a2, 1.0f);
  const float impulse[] = {0.5f, 0.0f, 0.0f, -0.25f, 0.0f};
  for (float x : impulse) EXPECT_EQ(f.process(x), x);
}

TEST(RbjFilter, BandwidthFormOfAlpha) {
  CFxRbjFilter f;
  f.calc_filter_coeffs(CFxRbjFilter::kBandPassPeak, 2000.0, 48000.0, 1.0, 0.0, true);
  const double w = 6.283185307179586 * 2000.0 / 48000.0;
  const double sn = std::sin(w);
  // With the flag set, Q is a bandwidth in octaves, here 1.
  const double alpha = sn * std::sinh(std::log(2.0) / 2.0 * w / sn);
  EXPECT_FLOAT_EQ(f.b0, alpha / (1.0 + alpha));
  EXPECT_EQ(f.b1, 0.0f);
  EXPECT_FLOAT_EQ(f.b2, -alpha / (1.0 + alpha));
}

TEST(RbjFilter, PeakingWithZeroGainIsFlat) {
  CFxRbjFilter f;
  f.calc_filter_coeffs(CFxRbjFilter::kPeaking, 3000.0, 44100.0, 2.0, 0.0, false);
  // At 0 dB the peaking gain A is 1, so the numerator equals the denominator.
  EXPECT_EQ(f.b0, 1.0f);
  EXPECT_EQ(f.b1, f.a1);
  EXPECT_EQ(f.b2, f.a2);
}

// Magnitude response at frequency `hz` from the stored coefficients.
double gainAt(const CFxRbjFilter& f, double hz, double sampleRateHz) {
  const double w = 2.0 * kPi * hz / sampleRateHz;
  // z1 and z2 are z^-1 and z^-2 on the unit circle, and the leading 1 is the normalised a0.
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
  return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

TEST(RbjFilter, EachTypeHasItsResponse) {
  const double sr = 48000.0, fc = 1000.0;
  auto make = [&](int type, double gainDb = 0.0) {
    CFxRbjFilter f;
    f.calc_filter_coeffs(type, fc, sr, 0.7071, gainDb, false);
    return f;
  };
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kLowPass), 20.0, sr), 1.0, 1e-3);
  EXPECT_LT(gainAt(make(CFxRbjFilter::kLowPass), 15000.0, sr), 0.01);
  EXPECT_LT(gainAt(make(CFxRbjFilter::kHighPass), 20.0, sr), 0.01);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kHighPass), 20000.0, sr), 1.0, 1e-2);
  // The constant-skirt band-pass peaks at Q, here 0.7071, while the peak form peaks at 1.
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kBandPassSkirt), fc, sr), 0.7071, 1e-3);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kBandPassPeak), fc, sr), 1.0, 1e-3);
  EXPECT_LT(gainAt(make(CFxRbjFilter::kNotch), fc, sr), 1e-3);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kAllPass), 300.0, sr), 1.0, 1e-4);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kAllPass), 9000.0, sr), 1.0, 1e-4);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kPeaking, 6.0), fc, sr), std::pow(10.0, 6.0 / 20.0), 1e-3);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kLowShelf, 6.0), 10.0, sr), std::pow(10.0, 6.0 / 20.0),
              1e-2);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kLowShelf, 6.0), 20000.0, sr), 1.0, 1e-2);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kHighShelf, -6.0), 20000.0, sr),
              std::pow(10.0, -6.0 / 20.0), 1e-2);
  EXPECT_NEAR(gainAt(make(CFxRbjFilter::kHighShelf, -6.0), 10.0, sr), 1.0, 1e-2);
}

TEST(RbjFilter, UnknownTypeAndRecomputationKeepHistory) {
  CFxRbjFilter f;
  f.calc_filter_coeffs(CFxRbjFilter::kLowPass, 1000.0, 44100.0, 1.0, 0.0, false);
  f.process(1.0f);
  const CFxRbjFilter before = f;
  // Type 42 matches no filter, so the coefficients stay as they were.
  f.calc_filter_coeffs(42, 5000.0, 44100.0, 1.0, 0.0, false);
  EXPECT_EQ(f.b0, before.b0);
  EXPECT_EQ(f.a2, before.a2);
  f.calc_filter_coeffs(CFxRbjFilter::kHighPass, 5000.0, 44100.0, 1.0, 0.0, false);
  // x1 still holds the 1.0 fed to process.
  EXPECT_EQ(f.x1, 1.0f);
  EXPECT_EQ(f.y1, before.y1);
  EXPECT_EQ(f.lastOutput, before.lastOutput);
}

}  // namespace
