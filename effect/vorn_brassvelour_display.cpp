// The parameter values as texts for the host's generic view.
#include <cmath>
#include <cstdio>

#include "delay_time_text.h"
#include "parameter_mapping.h"
#include "resolutions.h"
#include "vorn_brassvelour.h"

namespace {
// Longest value text: eight characters and the terminating zero.
constexpr int kDisplayTextBytes = kVstMaxParamStrLen + 1;

// Reads the field's value through VersionedFloat::load, so each case below reads the same way.
float value(const VersionedFloat& field) { return field.load(); }
}  // namespace

// Called for Delay and Max Delay. With Sync on, the text is based on the division length at the
// stored tempo, the current rate and the Resolution index. With Sync off, divisionSamples stays 0.
void VornBrassvelour::formatDelayTime(double delaySamples, char* text) {
  const float sampleRateHz = getSampleRate();
  float divisionSamples = 0.0f;  // unsynchronised: a time
  // The negated comparison treats 0.5 or more, and also NaN, as Sync on.
  if (!(sync.load() < 0.5f)) {
    const int k = vorn::resolution_index(resolution.load());
    divisionSamples =
        vorn::division_length_samples(tempo.load(std::memory_order_relaxed), sampleRateHz, k);
  }
  vorn::format_delay_time(delaySamples, sampleRateHz, divisionSamples, text, kDisplayTextBytes);
}

// Delay and Max Delay show the sample counts the audio thread last recomputed, not the normalised
// values, so a change appears after the next block's recalculation.
void VornBrassvelour::getParameterDisplay(VstInt32 index, char* text) {
  if (!text) return;
  switch (index) {
    case kFeedback:
      // Feedback, Mix and Saturation show 0 to 1 as a percentage: 0.35 shows as 35.
      float2string(100.0f * value(feedback), text, kVstMaxParamStrLen);
      break;
    case kMix:
      float2string(100.0f * value(mix), text, kVstMaxParamStrLen);
      break;
    case kDelay:
      formatDelayTime(targetDelay.load(std::memory_order_relaxed), text);
      break;
    case kCutoff:
      float2string(vorn::cutoff_frequency_hz(value(cutoff), getSampleRate()), text,
                   kVstMaxParamStrLen);
      break;
    case kResonance:
      // Resonance is scaled to 0 to 80: 0.5 shows as 40.
      float2string(80.0f * value(resonance), text, kVstMaxParamStrLen);
      break;
    case kITime:
      float2string(vorn::smoothing_frames(value(iTime)), text, kVstMaxParamStrLen);
      break;
    case kSaturation:
      float2string(100.0f * value(saturation), text, kVstMaxParamStrLen);
      break;
    case kMaxDelay:
      formatDelayTime(maxDelaySamples.load(std::memory_order_relaxed), text);
      break;
    case kSync:
      // The size kDisplayTextBytes bounds the write to the eight characters and the terminator.
      std::snprintf(text, kDisplayTextBytes, "%s", value(sync) < 0.5f ? "Off" : "On");
      break;
    case kResolution:
      std::snprintf(text, kDisplayTextBytes, "%s",
                    vorn::resolutions[vorn::resolution_index(value(resolution))]);
      break;
    case kMode:
      std::snprintf(text, kDisplayTextBytes, "%s", value(mode) < 0.5f ? "Linear" : "Analog");
      break;
    default:
      break;  // not a parameter: the text is left as it is
  }
}
