#include "clap_parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "delay_time_text.h"
#include "parameter_mapping.h"
#include "resolutions.h"
#include "value_text.h"
#include "vorn_brassvelour.h"

namespace clap_parameters {
namespace {
using Effect = VornBrassvelour;

constexpr float kDefaults[kCount] = {0.0f, 0.5f,  0.5f, 1.0f, 0.0f, 0.5f,
                                     0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
// The unit after the number; the delay texts carry their own.
constexpr const char* kUnits[kCount] = {"%", "%", "", "Hz", "%", "", "%", "", "", "", ""};
// The factor from the normalised value to the number shown, for the plain numbers.
constexpr float kShownFactor[kCount] = {100.0f, 100.0f, 0.0f, 0.0f, 80.0f, 0.0f,
                                        100.0f, 0.0f,   0.0f, 0.0f, 0.0f};
constexpr float kShortestMaxDelay = 0.00025f;  // the effect's floor: 1 ms
constexpr int kNumberBytes = kVstMaxParamStrLen + 1;

bool enumerated(clap_id id) {
  return id == Effect::kSync || id == Effect::kResolution || id == Effect::kMode;
}

// The two-word choices of Sync and Mode: index 0 below 0.5, else index 1.
const char* const* choices(clap_id id) {
  static constexpr const char* kSync[2] = {"Off", "On"};
  static constexpr const char* kMode[2] = {"Linear", "Analog"};
  return id == Effect::kSync ? kSync : kMode;
}

// The length of one division now, or 0 while the delay is not synchronised.
float divisionSamples(VornBrassvelour& effect) {
  if (effect.getParameter(Effect::kSync) < 0.5f) return 0.0f;
  const int k = vorn::resolution_index(effect.getParameter(Effect::kResolution));
  return vorn::division_length_samples(effect.syncTempoBpm(), effect.getSampleRate(), k);
}

// Samples of the longest delay for Max Delay `maxDelay`.
double maxDelaySamples(VornBrassvelour& effect, float maxDelay) {
  maxDelay = std::max(maxDelay, kShortestMaxDelay);
  return static_cast<double>((vorn::kLongestMaxDelaySeconds * maxDelay) * effect.getSampleRate());
}

// Samples of a delay text: a time ("250.0 ms", "1.000 s", a bare number of
// milliseconds) or, synchronised, a bare count of divisions.
bool delaySamplesOf(VornBrassvelour& effect, double number, std::string_view unit,
                    double& samples) {
  const double rate = effect.getSampleRate();
  const float division = divisionSamples(effect);
  if (unit == "s") {
    samples = number * rate;
  } else if (unit == "ms" || (unit.empty() && division == 0.0f)) {
    samples = number * rate / 1000.0;
  } else if (unit.empty()) {
    samples = std::max(std::floor(number + 0.5), 1.0) * division;
  } else {
    return false;
  }
  return true;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Splits "12.5 ms" into the number and the unit (lowered); false without a number.
bool numberAndUnit(std::string_view text, double& number, std::string& unit) {
  const std::string whole(trimmed(text));
  char* end = nullptr;
  number = std::strtod(whole.c_str(), &end);
  if (end == whole.c_str() || !std::isfinite(number)) return false;
  unit = lowered(trimmed(std::string_view(end)));
  return true;
}

// The shown number of a plain parameter's normalised value `n`, and back.
float shownNumber(VornBrassvelour& effect, clap_id id, float n) {
  if (id == Effect::kCutoff) return vorn::cutoff_frequency_hz(n, effect.getSampleRate());
  if (id == Effect::kITime) return vorn::smoothing_frames(n);
  return kShownFactor[id] * n;
}

double normalisedOfShown(VornBrassvelour& effect, clap_id id, double number) {
  if (id == Effect::kCutoff) {
    if (!(number > 0.0)) return 0.0;
    // The limit stands for every value that reaches it: the top one.
    if (number >= vorn::kCutoffLimitHz) return 1.0;
    return (std::log2(number / effect.getSampleRate()) + 8.0) / 7.0;
  }
  if (id == Effect::kITime) return (number - 1.0) / vorn::kLongestGlideFrames;
  return number / kShownFactor[id];
}
}  // namespace

bool valid(clap_id id) { return id < kCount; }

bool describe(VornBrassvelour& effect, std::uint32_t index, clap_param_info& info) {
  if (!valid(index)) return false;
  info = clap_param_info{};
  info.id = index;
  info.flags = CLAP_PARAM_IS_AUTOMATABLE;
  if (enumerated(index)) info.flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
  info.cookie = nullptr;
  // The effect's own names, written whole.
  char name[kVstMaxParamStrLen * 4] = {};
  effect.getParameterName(static_cast<VstInt32>(index), name);
  std::snprintf(info.name, sizeof info.name, "%s", name);
  info.min_value = 0.0;
  info.max_value = clapValue(index, 1.0f);
  info.default_value = clapValue(index, kDefaults[index]);
  return true;
}

float normalised(clap_id id, double value) {
  if (id != Effect::kResolution) return static_cast<float>(value);
  const float n = static_cast<float>(value / vorn::kResolutionSteps);
  // A whole division number must select that division, although k / 21 may
  // round just below it.
  const double whole = std::floor(value);
  if (whole == value && whole >= 0.0 && whole < vorn::kNumResolutions) {
    float up = n;
    while (vorn::resolution_index(up) < static_cast<int>(whole)) up = std::nextafter(up, 2.0f);
    return up;
  }
  return n;
}

double clapValue(clap_id id, float normalised) {
  if (id != Effect::kResolution) return normalised;
  // Exact (a float times 21 fits a double), so the value comes back whole;
  // a division's own value reads as its whole number.
  const double value = static_cast<double>(normalised) * vorn::kResolutionSteps;
  const double whole = std::round(value);
  constexpr double kWholeTolerance = 1e-4;
  if (std::fabs(value - whole) < kWholeTolerance &&
      vorn::resolution_index(normalised) == static_cast<int>(whole)) {
    return whole;
  }
  return value;
}

bool toText(VornBrassvelour& effect, clap_id id, double value, char* text, std::uint32_t capacity) {
  if (!valid(id) || !text || capacity == 0) return false;
  const float n = std::clamp(normalised(id, value), 0.0f, 1.0f);
  std::string out;
  if (id == Effect::kSync || id == Effect::kMode) {
    out = choices(id)[n < 0.5f ? 0 : 1];
  } else if (id == Effect::kResolution) {
    out = vorn::resolutions[vorn::resolution_index(n)];
  } else if (id == Effect::kDelay || id == Effect::kMaxDelay) {
    const double samples =
        id == Effect::kMaxDelay
            ? maxDelaySamples(effect, n)
            : static_cast<double>(n) *
                  maxDelaySamples(effect, effect.getParameter(Effect::kMaxDelay));
    char time[kNumberBytes] = {};
    vorn::format_delay_time(samples, effect.getSampleRate(), divisionSamples(effect), time,
                            sizeof time);
    out = time;
  } else {
    char number[kNumberBytes] = {};
    writeFloatText(shownNumber(effect, id, n), number, kVstMaxParamStrLen);
    out = number;
    if (*kUnits[id]) out += std::string(" ") + kUnits[id];
  }
  if (out.size() + 1 > capacity) return false;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return true;
}

bool fromText(VornBrassvelour& effect, clap_id id, const char* text, double& value) {
  if (!valid(id) || !text) return false;
  double n = 0.0;
  if (enumerated(id)) {
    const std::string wanted = lowered(trimmed(text));
    const int count = id == Effect::kResolution ? vorn::kNumResolutions : 2;
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
      const char* name = id == Effect::kResolution ? vorn::resolutions[i] : choices(id)[i];
      if (lowered(name) == wanted) found = i;
    }
    if (found < 0) return false;
    value = id == Effect::kResolution ? found : static_cast<double>(found);
    return true;
  }
  double number = 0.0;
  std::string unit;
  if (!numberAndUnit(text, number, unit)) return false;
  if (id == Effect::kDelay || id == Effect::kMaxDelay) {
    double samples = 0.0;
    if (!delaySamplesOf(effect, number, unit, samples)) return false;
    n = samples / (id == Effect::kDelay
                       ? maxDelaySamples(effect, effect.getParameter(Effect::kMaxDelay))
                       : maxDelaySamples(effect, 1.0f));
  } else {
    if (!unit.empty() && unit != lowered(kUnits[id])) return false;
    n = normalisedOfShown(effect, id, number);
  }
  if (!std::isfinite(n)) return false;
  float read = static_cast<float>(std::clamp(n, 0.0, 1.0));
  // Texts cut their digits off, so the value read may show a hair below the
  // text: the next few values up that show it exactly are taken instead.
  char shown[kNumberBytes * 2] = {};
  const std::string wanted(trimmed(text));
  constexpr int kSettleSteps = 64;
  float candidate = read;
  for (int step = 0; step < kSettleSteps && candidate <= 1.0f; ++step) {
    if (toText(effect, id, clapValue(id, candidate), shown, sizeof shown) && wanted == shown) {
      read = candidate;
      break;
    }
    candidate = std::nextafter(candidate, 2.0f);
  }
  value = clapValue(id, read);
  return true;
}

}  // namespace clap_parameters
