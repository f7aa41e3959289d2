// Reading a WAV file's header without libsndfile: RIFF/WAVE and RF64, with
// integer PCM of 8, 16, 24 or 32 bits or 32-bit float samples, plain or in
// the extensible format chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pcm_samples.h"

struct WavFormat {
  static constexpr std::int64_t kToTheEnd = -1;

  int channels = 0;
  int sampleRate = 0;
  WavSampleType sample;
  // Where the samples begin, and how many bytes of them the header states
  // (kToTheEnd when it leaves that open, as streaming writers do).
  std::int64_t dataOffset = 0;
  std::int64_t dataBytes = kToTheEnd;

  int frameBytes() const { return channels * sample.bytes; }
};

// Reads up to `bytes` bytes into `into`; returns how many (fewer only at the end).
using ByteSource = std::function<std::size_t(unsigned char* into, std::size_t bytes)>;

// Reads the header from `source` front to back (a pipe will do), leaving it
// at the first sample. Returns an empty string, or why the input cannot be
// read (for "cannot read audio from NAME: <reason>").
std::string readWavHeader(const ByteSource& source, WavFormat& format);
