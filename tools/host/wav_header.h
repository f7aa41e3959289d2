// The few WAV header facts libsndfile does not give: the length a header
// states, a header for a stream whose length is not known yet, and float
// headers laid out as readers expect them (libsndfile leaves out the size
// field of the format chunk's extension, which sox warns about).
#pragma once

#include <cstdint>
#include <vector>

// The frames a RIFF/WAVE file's data chunk says it holds, read with pread
// from `fd`; -1 when it is not such a file or leaves the length open.
std::int64_t declaredWavFrames(int fd);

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

// A WAV header with its lengths unknown (sox's 0x7FFFF000), for samples of the
// given libsndfile subtype (float, 16- or 24-bit PCM) that follow it to the
// end of the stream.
std::vector<unsigned char> streamingWavHeader(int channels, int sampleRate, int sfSubtype);
