// The factory presets: settings worth starting from, each named for the sound
// it makes, as normalised parameter values (the same in every plug-in format).
// Hosts offer them by name; the two programs stay as they are.
#pragma once

#include <cstddef>
#include <iterator>

#include "resolutions.h"

namespace vorn {

struct FactoryPreset {
  const char* id;    // stable: part of the preset's address in hosts
  const char* name;  // what the host's preset menu shows
  // Parameters 0 to 10; a field left out keeps the effect's default.
  float feedback = 0.0f;
  float mix = 0.5f;
  float delay = 0.5f;
  float cutoff = 1.0f;
  float resonance = 0.0f;
  float iTime = 0.5f;
  float saturation = 0.0f;
  float maxDelay = 0.25f;
  float sync = 0.0f;
  float resolution = 0.0f;
  float mode = 0.0f;

  static constexpr int kNumValues = 11;
  // The value of parameter `index` (0 to 10).
  constexpr float value(int index) const {
    const float values[kNumValues] = {feedback,   mix,      delay, cutoff,     resonance, iTime,
                                      saturation, maxDelay, sync,  resolution, mode};
    return values[index];
  }
};

// The Resolution value of entry `index` of the division table.
constexpr float divisionValue(int index) { return static_cast<float>(index) / kResolutionSteps; }

// Delay times are 4 s x Max Delay x Delay; synced ones snap to whole
// divisions of the host's tempo.
inline constexpr FactoryPreset kFactoryPresets[] = {
    // One short, bright repeat behind the dry signal: 200 ms x 0.55 = 110 ms.
    {.id = "slap-back",
     .name = "Slap-Back",
     .mix = 0.35f,
     .delay = 0.55f,
     .cutoff = 0.85f,
     .iTime = 0.02f,
     .maxDelay = 0.05f},
    // A single copy 28 ms late, as loud as the dry signal: a double-tracked part.
    {.id = "doubler",
     .name = "Doubler",
     .delay = 0.35f,
     .cutoff = 0.95f,
     .iTime = 0.0f,
     .maxDelay = 0.02f},
    // Dotted eighths (1/8 P) at the host's tempo: 0.3 s snaps to one division.
    {.id = "dotted-eighth",
     .name = "Dotted Eighth Sync",
     .feedback = 0.4f,
     .mix = 0.35f,
     .delay = 0.3f,
     .cutoff = 0.85f,
     .iTime = 0.1f,
     .sync = 1.0f,
     .resolution = divisionValue(19)},
    // Quarter notes (1/4) at the host's tempo: 0.5 s of 2 s snaps to one division.
    {.id = "quarter-note",
     .name = "Quarter-Note Echo",
     .feedback = 0.35f,
     .mix = 0.3f,
     .delay = 0.25f,
     .cutoff = 0.8f,
     .iTime = 0.1f,
     .maxDelay = 0.5f,
     .sync = 1.0f,
     .resolution = divisionValue(5)},
    // Eighth-note triplets (1/8 T) at the host's tempo.
    {.id = "triplet-bounce",
     .name = "Triplet Bounce",
     .feedback = 0.5f,
     .mix = 0.3f,
     .delay = 0.2f,
     .cutoff = 0.9f,
     .iTime = 0.1f,
     .sync = 1.0f,
     .resolution = divisionValue(12)},
    // Repeats every 320 ms through a 2 kHz low-pass, darker each time, slightly
    // driven, with a slow analog-style pitch glide when the time changes.
    {.id = "dark-tape",
     .name = "Dark Tape Echo",
     .feedback = 0.6f,
     .mix = 0.4f,
     .delay = 0.8f,
     .cutoff = 0.5f,
     .resonance = 0.15f,
     .iTime = 0.7f,
     .saturation = 0.2f,
     .maxDelay = 0.1f,
     .mode = 1.0f},
    // Long, soft repeats every 900 ms that fade over many seconds.
    {.id = "ambient-wash",
     .name = "Ambient Wash",
     .feedback = 0.8f,
     .mix = 0.45f,
     .delay = 0.45f,
     .cutoff = 0.72f,
     .iTime = 1.0f,
     .maxDelay = 0.5f,
     .mode = 1.0f},
};

inline constexpr std::size_t kNumFactoryPresets = std::size(kFactoryPresets);

}  // namespace vorn
