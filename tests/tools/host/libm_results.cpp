// The C library's mathematics as the effect meets it, written so that two
// runs under different settings of the C library can be compared.
//
//   libm_results write FILE     writes every result below to FILE
//   libm_results compare FILE   computes them again and prints, for each
//                               group, "NAME INPUTS DIFFERING MAX_ULPS"
//
// The groups: the C library's exp, sin, cos, pow, log and powf themselves
// (over the ranges the effect uses them in), then what the effect derives
// from them: the approach's pole for every ITime step, the Cutoff's corner
// frequency, the filter's coefficients, and the ring's sizes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "delay_line.h"
#include "parameter_mapping.h"
#include "rbj_filter.h"

namespace {

struct Group {
  std::string name;
  std::vector<double> values;  // float results widened exactly
  bool single = false;         // ulps counted in float
};

constexpr int kLibmInputs = 100000;
constexpr int kCutoffSteps = 1 << 15;
constexpr int kITimeSteps = 1 << 18;
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};
constexpr float kResonances[] = {0.0f, 0.5f, 1.0f};
constexpr long kHighestRate = 768000;

std::vector<Group> compute() {
  std::vector<Group> groups = {{"exp", {}},        {"sin", {}},          {"cos", {}},
                               {"pow", {}},        {"log", {}},          {"powf", {}, true},
                               {"pole", {}, true}, {"corner", {}, true}, {"filter", {}, true},
                               {"ring", {}}};
  for (int i = 0; i < kLibmInputs; ++i) {
    const double u = (i + 0.5) / kLibmInputs;
    groups[0].values.push_back(std::exp(-1.0 / (16383.0 * u + 1.0)));
    groups[1].values.push_back(std::sin(3.14159 * u));
    groups[2].values.push_back(std::cos(3.14159 * u));
    groups[3].values.push_back(std::pow(10.0, u - 0.5));
    groups[4].values.push_back(std::log(1000.0 + 4e6 * u));
    groups[5].values.push_back(std::pow(2.0f, static_cast<float>(u) * 7.0f - 8.0f));
  }
  for (int i = 0; i <= kITimeSteps; ++i) {
    groups[6].values.push_back(vorn::smoothing_coefficient(static_cast<float>(i) / kITimeSteps));
  }
  for (const float rate : kRates) {
    for (int i = 0; i <= kCutoffSteps; ++i) {
      const float cutoff = static_cast<float>(i) / kCutoffSteps;
      const float corner = vorn::cutoff_frequency_hz(cutoff, rate);
      groups[7].values.push_back(corner);
      for (const float resonance : kResonances) {
        CFxRbjFilter filter;
        filter.calc_filter_coeffs(0, corner, rate, vorn::resonance_q(cutoff, resonance), 0.0,
                                  false);
        for (const float coefficient : {filter.b0, filter.b1, filter.b2, filter.a1, filter.a2})
          groups[8].values.push_back(coefficient);
      }
    }
  }
  for (long rate = 1; rate <= kHighestRate; ++rate) {
    groups[9].values.push_back(DelayLine::position_span_for(4 * rate));
  }
  return groups;
}

long ulpsBetween(double a, double b, bool single) {
  if (single) {
    const auto x = std::bit_cast<std::int32_t>(static_cast<float>(a));
    const auto y = std::bit_cast<std::int32_t>(static_cast<float>(b));
    return std::labs(static_cast<long>(x) - static_cast<long>(y));
  }
  const auto x = std::bit_cast<std::int64_t>(a);
  const auto y = std::bit_cast<std::int64_t>(b);
  return static_cast<long>(x > y ? x - y : y - x);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: libm_results write|compare FILE\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::vector<Group> groups = compute();
  FILE* file = std::fopen(argv[2], mode == "write" ? "wb" : "rb");
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }
  for (const Group& group : groups) {
    if (mode == "write") {
      std::fwrite(group.values.data(), sizeof(double), group.values.size(), file);
      continue;
    }
    std::vector<double> other(group.values.size());
    if (std::fread(other.data(), sizeof(double), other.size(), file) != other.size()) {
      std::fprintf(stderr, "%s: too short\n", argv[2]);
      return 1;
    }
    long differing = 0, most = 0;
    for (std::size_t i = 0; i < other.size(); ++i) {
      if (std::memcmp(&other[i], &group.values[i], sizeof(double)) == 0) continue;
      ++differing;
      most = std::max(most, ulpsBetween(other[i], group.values[i], group.single));
    }
    std::printf("%s %zu %ld %ld\n", group.name.c_str(), other.size(), differing, most);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
