// The musical divisions the delay snaps to when synchronised to the tempo.
#pragma once

namespace vorn {

inline constexpr int kNumResolutions = 22;

// Division names, "1/128" to "1/2 P" ("T" triplet, "P" dotted).
extern const char* const resolutions[kNumResolutions];

// Number of such divisions in a whole note.
extern const float resVal[kNumResolutions];

// Steps from the first division to the last: division i has the normalised
// Resolution value i / kResolutionSteps.
inline constexpr float kResolutionSteps = kNumResolutions - 1;

// Table index selected by a normalised Resolution value in [0, 1].
inline int resolution_index(float resolution) {
  return static_cast<int>(kResolutionSteps * resolution);
}

// Length of one division in samples: (240 / tempo) * sampleRate / factor,
// in single precision and in that order.
inline float division_length_samples(float tempoBpm, float sampleRateHz, int index) {
  return 240.0f / tempoBpm * sampleRateHz / resVal[index];
}

}  // namespace vorn
