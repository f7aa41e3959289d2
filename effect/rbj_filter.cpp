/*
 * Works out the five normalised biquad coefficients from the cookbook formulas. Each design fills
 * six raw coefficients in double precision; the peaking and shelf designs are first rounded to
 * float, the others are not. All are then divided by a0 and stored as floats, where process() uses
 * them.
 */
#include "rbj_filter.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 6.283185307179586;

struct RawCoefficients {
  double b0, b1, b2, a0, a1, a2;
};

// The peaking and shelf designs are carried in single precision from here on.
RawCoefficients rounded_to_float(const RawCoefficients& c) {
  // Rounding to float and widening back keeps the double type, so the later division by a0
  // operates on float-representable values.
  auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  return {f(c.b0), f(c.b1), f(c.b2), f(c.a0), f(c.a1), f(c.a2)};
}
}  // namespace

void CFxRbjFilter::calc_filter_coeffs(int type, double frequencyHz, double sampleRateHz, double q,
                                      double dbGain, bool qIsBandwidth) {
  const double omega = kTwoPi * frequencyHz / sampleRateHz;
  const double sn = std::sin(omega);
  const double cs = std::cos(omega);
  // With qIsBandwidth, q is octaves and alpha = sn * sinh(ln2 / 2 * q * omega / sn); otherwise
  // alpha = sn / (2q), e.g. q = 0.7071 gives alpha ≈ 0.7071 * sn.
  const double alpha =
      qIsBandwidth ? sn * std::sinh(std::numbers::ln2 * 0.5 * q * omega / sn) : sn / (2.0 * q);

  RawCoefficients c{};
  if (type >= kPeaking && type <= kHighShelf) {
    // a * a is the linear gain of dbGain: 6 dB gives a ≈ 1.413.
    const double a = std::pow(10.0, dbGain / 40.0);
    const double beta = std::sqrt(a) / q;
    switch (type) {
      case kPeaking:
        c = {1.0 + alpha * a, -2.0 * cs, 1.0 - alpha * a,
             1.0 + alpha / a, -2.0 * cs, 1.0 - alpha / a};
        break;
      case kLowShelf:
        c = {a * ((a + 1.0) - (a - 1.0) * cs + beta * sn), 2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
             a * ((a + 1.0) - (a - 1.0) * cs - beta * sn), (a + 1.0) + (a - 1.0) * cs + beta * sn,
             -2.0 * ((a - 1.0) + (a + 1.0) * cs),          (a + 1.0) + (a - 1.0) * cs - beta * sn};
        break;
      default:  // kHighShelf
        c = {a * ((a + 1.0) + (a - 1.0) * cs + beta * sn), -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
             a * ((a + 1.0) + (a - 1.0) * cs - beta * sn), (a + 1.0) - (a - 1.0) * cs + beta * sn,
             2.0 * ((a - 1.0) - (a + 1.0) * cs),           (a + 1.0) - (a - 1.0) * cs - beta * sn};
        break;
    }
    // Only the three gain-based designs pass through here.
    c = rounded_to_float(c);
  } else {
    const double a0 = 1.0 + alpha;
    const double a1Raw = -2.0 * cs;
    const double a2Raw = 1.0 - alpha;
    switch (type) {
      case kLowPass:
        c = {(1.0 - cs) / 2.0, 1.0 - cs, (1.0 - cs) / 2.0, a0, a1Raw, a2Raw};
        break;
      case kHighPass:
        c = {(1.0 + cs) / 2.0, -(1.0 + cs), (1.0 + cs) / 2.0, a0, a1Raw, a2Raw};
        break;
      case kBandPassSkirt:
        c = {sn / 2.0, 0.0, -sn / 2.0, a0, a1Raw, a2Raw};
        break;
      case kBandPassPeak:
        c = {alpha, 0.0, -alpha, a0, a1Raw, a2Raw};
        break;
      case kNotch:
        c = {1.0, -2.0 * cs, 1.0, a0, a1Raw, a2Raw};
        break;
      case kAllPass:
        c = {1.0 - alpha, -2.0 * cs, 1.0 + alpha, a0, a1Raw, a2Raw};
        break;
      default:
        return;  // unknown type: keep the coefficients
    }
  }

  // Dividing by a0 lets process() skip it; for the types without gain a0 is 1 + alpha.
  b0 = static_cast<float>(c.b0 / c.a0);
  b1 = static_cast<float>(c.b1 / c.a0);
  b2 = static_cast<float>(c.b2 / c.a0);
  a1 = static_cast<float>(c.a1 / c.a0);
  a2 = static_cast<float>(c.a2 / c.a0);
}
