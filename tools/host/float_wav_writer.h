// Writes 32-bit float WAV files itself, so the header is the one readers
// expect (see floatWavHeader); libsndfile writes the other formats.
#pragma once

#include <cstdint>
#include <vector>

#include "wav_header.h"

class FloatWavWriter {
 public:
  // Writes into `fd` (a seekable file at offset 0, which the caller keeps
  // owning). With `mayOutgrowWav` the header leaves room to become RF64 should
  // the data pass what a WAV header can count.
  FloatWavWriter(int fd, int channels, int sampleRate, bool mayOutgrowWav);

  // Each returns 0, or the errno value of what failed.
  int begin();
  int write(const float* interleaved, std::int64_t frames);
  // Fills the lengths in.
  int finish();

 private:
  std::vector<unsigned char> header(std::uint64_t frames) const;

  int fd_;
  int channels_;
  int sampleRate_;
  FloatWavLayout layout_;
  std::uint64_t frames_ = 0;
};
