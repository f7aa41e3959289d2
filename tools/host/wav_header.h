// The WAV headers vsthost writes itself: a header for a stream whose length
// is not known yet, float headers laid out as readers expect them (libsndfile
// leaves out the size field of the format chunk's extension, which sox warns
// about), and integer PCM headers where libsndfile is not used.
#pragma once

#include <cstdint>
#include <vector>

#include "pcm_samples.h"

// How a 32-bit float WAV file begins. Every layout gives the `fmt ` chunk its
// extension size field and a `fact` chunk with the frame count, as readers
// expect of any format but integer PCM.
enum class FloatWavLayout {
  kWav,          // RIFF, fmt, fact, data
  kWavWithRoom,  // RIFF, JUNK, fmt, fact, data: the JUNK chunk can become ds64
  kRf64,         // RF64, ds64, fmt, fact, data: for data beyond 4 GB
};

// The header of a float WAV file holding `frames` frames, in the given layout;
// the samples follow it. kWavWithRoom and kRf64 headers have the same size.
std::vector<unsigned char> floatWavHeader(int channels, int sampleRate, std::uint64_t frames,
                                          FloatWavLayout layout);

// The header of an integer PCM WAV file holding `frames` frames (its data
// must stay below 4 GB), followed by a pad byte when the data's length is odd.
std::vector<unsigned char> pcmWavHeader(int channels, int sampleRate, int sampleBytes,
                                        std::uint32_t frames);

// A WAV header with its lengths unknown (sox's 0x7FFFF000), for samples of
// `type` (float, 16- or 24-bit PCM) that follow it to the end of the stream.
std::vector<unsigned char> streamingWavHeader(int channels, int sampleRate, WavSampleType type);
