// Writes WAV samples converted here (pcm_samples.h), where libsndfile is not
// used: an integer PCM file whose lengths are filled in at the end, or a
// stream of any sample type whose header leaves the lengths open.
#pragma once

#include <cstdint>
#include <vector>

#include "pcm_samples.h"

class WavWriter {
 public:
  enum class Target { kFile, kStream };

  // Writes into `fd` (for kFile a seekable file at offset 0), which the
  // caller keeps owning.
  WavWriter(int fd, int channels, int sampleRate, WavSampleType type, Target target);

  // Each returns 0, or the errno value of what failed.
  int begin();
  int write(const float* interleaved, std::int64_t frames);
  // Fills a file's lengths in; refuses data a WAV header cannot count (4 GB).
  int finish();

 private:
  int fd_;
  int channels_;
  int sampleRate_;
  WavSampleType type_;
  Target target_;
  std::uint64_t frames_ = 0;
  std::vector<unsigned char> encoded_;
};
