// Conversions between floats and the samples of a WAV file, with the
// rounding and clipping of libsndfile (which vsthost uses on Linux), so a
// file read or written without it holds the same samples.
#pragma once

#include <cstddef>

// How a WAV file stores one sample.
struct WavSampleType {
  int bytes = 4;  // 1, 2, 3 or 4
  bool isFloat = true;
  bool operator==(const WavSampleType&) const = default;
};

// Little-endian samples of `type` to floats in [-1, 1) (integer PCM) or as stored (float).
void decodeWavSamples(WavSampleType type, const unsigned char* in, std::size_t samples, float* out);

// Floats to little-endian samples of `type`: for integer PCM (16 or 24 bits)
// each is scaled to a 32-bit integer, rounded to nearest and clipped at full
// scale, and its top bytes are kept; float is stored as is.
void encodeWavSamples(WavSampleType type, const float* in, std::size_t samples, unsigned char* out);
