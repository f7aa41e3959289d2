/*
 * Formats a delay as text: unsynchronised, in milliseconds with fewer decimals as the time grows,
 * or in seconds from 1000 ms; synchronised, as the nearest whole count of divisions, at least 1.
 */
#include "delay_time_text.h"

#include <cmath>
#include <cstdio>

namespace vorn {
namespace {
// Division counts are shown as integers; anything beyond is absurd anyway.
constexpr float kLargestDivisionCount = 99999999.0f;
}  // namespace

void format_delay_time(double delaySamples, float sampleRateHz, float divisionSamples, char* text,
                       std::size_t bytes) {
  // The negated test also takes a NaN division as unsynchronised.
  if (!(divisionSamples > 0.0f)) {
    const float ms = static_cast<float>(1000.0 * delaySamples / static_cast<double>(sampleRateHz));
    if (ms >= 1000.0f) {
      std::snprintf(text, bytes, "%1.3f s", static_cast<double>(ms) * 0.001);
    } else if (ms >= 100.0f) {
      std::snprintf(text, bytes, "%3.1f ms", static_cast<double>(ms));
    } else if (ms >= 10.0f) {
      std::snprintf(text, bytes, "%2.2f ms", static_cast<double>(ms));
    } else {
      std::snprintf(text, bytes, "%1.3f ms", static_cast<double>(ms));
    }
    return;
  }
  // For 30000 samples and divisions of 22050, 1.36 rounds down to 1; a NaN or zero count becomes 1
  // below.
  float count = std::floor(static_cast<float>(delaySamples) / divisionSamples + 0.5f);
  if (!(count >= 1.0f)) count = 1.0f;
  if (count > kLargestDivisionCount) count = kLargestDivisionCount;
  std::snprintf(text, bytes, "%d", static_cast<int>(count));
}

}  // namespace vorn
