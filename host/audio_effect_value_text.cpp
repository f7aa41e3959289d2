// Parameter display texts in the units effects show most often.
#include <cfloat>
#include <cmath>

#include "audio_effect.h"
#include "value_text.h"

namespace {
constexpr char kMinusInfinityText[] = "-oo";

// Narrows to float; values beyond the float range become infinities instead
// of the undefined out-of-range conversion.
float narrowToFloat(double value) {
  if (value > FLT_MAX) return INFINITY;
  if (value < -FLT_MAX) return -INFINITY;
  return static_cast<float>(value);
}
}  // namespace

void AudioEffect::dB2string(float gain, char* text, VstInt32 maxLen) {
  if (gain <= 0.0f) return writeBoundedText(kMinusInfinityText, text, maxLen);
  float2string(narrowToFloat(20.0 * std::log10(static_cast<double>(gain))), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, VstInt32 maxLen) {
  float2string(samples == 0.0f ? 0.0f : getSampleRate() / samples, text, maxLen);
}

void AudioEffect::ms2string(float samples, char* text, VstInt32 maxLen) {
  const double milliseconds = static_cast<double>(samples) * 1000.0 / getSampleRate();
  float2string(narrowToFloat(milliseconds), text, maxLen);
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
  writeFloatText(value, text, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
  writeIntText(value, text, maxLen);
}
