// Each factory preset rendered through the plug-in as a host applies it: the
// repeats come as far apart as its name says (in milliseconds, or in beats at
// two tempos), fade, sit in the mix and are as bright or dark as it says.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "factory_presets.h"
#include "test_host.h"

namespace {

using testhost::HostState;
using testhost::Plugin;

constexpr double kRate = 44100.0;
// Long enough for the slowest glide or analog approach to arrive.
constexpr std::size_t kSettle = 4 * 44100;
constexpr std::size_t kBurst = 441;  // 10 ms

// What a preset's name promises.
struct Promise {
  const char* id;
  double echoMs;                        // spacing of the repeats, or 0 when given in beats
  double echoBeats;                     // spacing in beats of the host's tempo
  double minDecay, maxDecay;            // RMS of the second repeat over the first
  double minLevel, maxLevel;            // RMS of the first repeat over the dry signal
  double minBrightness, maxBrightness;  // the first repeat's, the input's being 1
};

const Promise kPromises[] = {
    // One bright repeat, behind the dry signal.
    {"slap-back", 110.0, 0.0, 0.0, 0.01, 0.4, 0.8, 0.35, 1.0},
    // One copy as loud as the original.
    {"doubler", 28.0, 0.0, 0.0, 0.01, 0.9, 1.1, 0.5, 1.0},
    // Repeats on the beat grid, fading within a few, behind the dry signal.
    {"dotted-eighth", 0.0, 0.75, 0.3, 0.5, 0.4, 0.8, 0.3, 1.0},
    {"quarter-note", 0.0, 1.0, 0.25, 0.45, 0.3, 0.6, 0.25, 1.0},
    {"triplet-bounce", 0.0, 1.0 / 3.0, 0.4, 0.6, 0.3, 0.6, 0.4, 1.0},
    // Dark from the first repeat on: a tenth of the slap-back's brightness.
    {"dark-tape", 320.0, 0.0, 0.45, 0.7, 0.5, 0.8, 0.0, 0.06},
    // Soft repeats that take many to fade.
    {"ambient-wash", 900.0, 0.0, 0.7, 0.9, 0.6, 1.0, 0.08, 0.3},
};
void PrintTo(const Promise& promise, std::ostream* out) { *out << promise.id; }

const vorn::FactoryPreset* presetWithId(const std::string& id) {
  for (const auto& preset : vorn::kFactoryPresets) {
    if (id == preset.id) return &preset;
  }
  return nullptr;
}

// A two-cycle 200 Hz tone, which no preset's filter touches: for timing, levels
// and decay.
std::vector<float> toneBurst() {
  std::vector<float> burst(kBurst);
  for (std::size_t i = 0; i < kBurst; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kBurst);
    burst[i] =
        static_cast<float>(0.25 * window * std::sin(2.0 * std::numbers::pi * 200.0 * i / kRate));
  }
  return burst;
}

// White noise: for brightness.
std::vector<float> noiseBurst() {
  std::vector<float> burst(kBurst);
  std::uint32_t state = 12345;
  for (float& sample : burst) {
    state = state * 1664525u + 1013904223u;
    sample = 0.2f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
  }
  return burst;
}

// The left output of `burst` through `preset` at `bpm`, the burst starting at kSettle.
std::vector<float> render(const vorn::FactoryPreset& preset, double bpm,
                          const std::vector<float>& burst, std::size_t echo) {
  HostState host;
  host.timeInfo.tempo = bpm;
  Plugin plugin(static_cast<float>(kRate), &host);
  for (int index = 0; index < vorn::FactoryPreset::kNumValues; ++index)
    plugin.set(index, preset.value(index));
  std::vector<float> input(kSettle + 3 * echo + 2 * kBurst);
  std::copy(burst.begin(), burst.end(), input.begin() + kSettle);
  return plugin.render(input);
}

struct Window {
  double rms;
  double centreMs;    // energy centroid
  double brightness;  // energy of the first difference over the energy
};

// Repeat `k` (0: the dry signal) of a render with repeats `echo` samples apart.
Window repeat(const std::vector<float>& out, int k, std::size_t echo) {
  const std::size_t margin = std::min<std::size_t>(220, (echo - kBurst) / 2);
  const std::size_t begin = kSettle + k * echo - margin;
  const std::size_t end = kSettle + k * echo + kBurst + margin;
  double energy = 0.0, moment = 0.0, change = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    const double y = out[i];
    energy += y * y;
    moment += static_cast<double>(i) * y * y;
    if (i > begin) change += (y - out[i - 1]) * (y - out[i - 1]);
  }
  return {std::sqrt(energy / static_cast<double>(end - begin)), 1000.0 * moment / energy / kRate,
          change / energy};
}

double brightnessOf(const std::vector<float>& signal) {
  double energy = 0.0, change = 0.0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    energy += signal[i] * signal[i];
    if (i > 0) change += (signal[i] - signal[i - 1]) * (signal[i] - signal[i - 1]);
  }
  return change / energy;
}

class FactoryPresetSound : public ::testing::TestWithParam<Promise> {};

TEST_P(FactoryPresetSound, KeepsWhatItsNamePromises) {
  const Promise promise = GetParam();
  const vorn::FactoryPreset* preset = presetWithId(promise.id);
  ASSERT_NE(preset, nullptr);
  // A synced preset follows the host's tempo: heard at two.
  for (const double bpm : {120.0, 90.0}) {
    if (promise.echoBeats == 0.0 && bpm != 120.0) continue;
    const double echoMs =
        promise.echoBeats > 0.0 ? promise.echoBeats * 60000.0 / bpm : promise.echoMs;
    const auto echo = static_cast<std::size_t>(std::lround(echoMs * kRate / 1000.0));
    SCOPED_TRACE(std::to_string(bpm) + " bpm");

    const std::vector<float> tone = render(*preset, bpm, toneBurst(), echo);
    const Window dry = repeat(tone, 0, echo);
    const Window first = repeat(tone, 1, echo);
    const Window second = repeat(tone, 2, echo);
    EXPECT_NEAR(first.centreMs - dry.centreMs, echoMs, 0.5);
    const double level = first.rms / dry.rms;
    EXPECT_GE(level, promise.minLevel);
    EXPECT_LE(level, promise.maxLevel);
    const double decay = second.rms / first.rms;
    EXPECT_GE(decay, promise.minDecay);
    EXPECT_LE(decay, promise.maxDecay);
    if (decay > 0.1) {
      EXPECT_NEAR(second.centreMs - first.centreMs, echoMs, 0.5);
    }

    const std::vector<float> input = noiseBurst();
    const std::vector<float> noise = render(*preset, bpm, input, echo);
    const double brightness = repeat(noise, 1, echo).brightness / brightnessOf(input);
    EXPECT_GE(brightness, promise.minBrightness);
    EXPECT_LE(brightness, promise.maxBrightness);
    // The loop's filter darkens every pass further.
    if (decay > 0.1) {
      EXPECT_LT(repeat(noise, 2, echo).brightness, repeat(noise, 1, echo).brightness);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Effect, FactoryPresetSound, ::testing::ValuesIn(kPromises),
                         [](const auto& info) {
                           std::string name = info.param.id;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(FactoryPresets, AreDistinctInIdNameAndSoundAndEachHasItsTest) {
  std::set<std::string> ids, names, promised;
  std::set<std::vector<float>> settings;
  for (const auto& promise : kPromises) promised.insert(promise.id);
  for (const auto& preset : vorn::kFactoryPresets) {
    EXPECT_TRUE(ids.insert(preset.id).second) << preset.id;
    EXPECT_TRUE(names.insert(preset.name).second) << preset.name;
    std::vector<float> values;
    for (int index = 0; index < vorn::FactoryPreset::kNumValues; ++index) {
      values.push_back(preset.value(index));
      EXPECT_GE(values.back(), 0.0f) << preset.id;
      EXPECT_LE(values.back(), 1.0f) << preset.id;
    }
    EXPECT_TRUE(settings.insert(values).second) << preset.id;
    EXPECT_EQ(promised.count(preset.id), 1u) << preset.id << " has no promise tested";
  }
  EXPECT_GE(vorn::kNumFactoryPresets, 6u);
}

}  // namespace
