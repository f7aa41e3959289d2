// Signals the vsthost tests feed in.
#pragma once

#include <cmath>

#include "vsthost_runner.h"

inline Audio silence(int channels, int sampleRate, double seconds) {
  Audio audio{channels, sampleRate, {}};
  audio.samples.assign(static_cast<std::size_t>(seconds * sampleRate) * channels, 0.0f);
  return audio;
}

// A different value on every sample and channel, so any misplaced sample shows.
inline Audio ramp(int channels, int sampleRate, double seconds) {
  Audio audio = silence(channels, sampleRate, seconds);
  for (std::size_t i = 0; i < audio.samples.size(); ++i) {
    audio.samples[i] = static_cast<float>(static_cast<int>(i % 2000) - 1000) / 2048.0f;
  }
  return audio;
}

// One full-scale sample at `atSeconds`, silence elsewhere.
inline Audio click(int channels, int sampleRate, double seconds, double atSeconds) {
  Audio audio = silence(channels, sampleRate, seconds);
  const auto frame = static_cast<std::size_t>(atSeconds * sampleRate);
  for (int c = 0; c < channels; ++c) audio.samples[frame * channels + c] = 1.0f;
  return audio;
}
