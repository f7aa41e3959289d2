// Per-channel float blocks in the shape the process call wants (float**).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Owns one zero-filled vector per channel, with at least one even when channels is zero or
// negative, plus a matching array of their data pointers for float** callers. The pointers stay
// valid because the inner vectors are never resized.
class AudioBuffers {
 public:
  AudioBuffers(int channels, int frames)
      : storage_(static_cast<std::size_t>(channels > 0 ? channels : 1),
                 std::vector<float>(static_cast<std::size_t>(frames), 0.0f)) {
    for (auto& channel : storage_) pointers_.push_back(channel.data());
  }
  float** pointers() { return pointers_.data(); }
  float* channel(int index) { return storage_[static_cast<std::size_t>(index)].data(); }
  void clear() {
    for (auto& channel : storage_) std::fill(channel.begin(), channel.end(), 0.0f);
  }

 private:
  std::vector<std::vector<float>> storage_;
  std::vector<float*> pointers_;
};
