// The few WAV header facts libsndfile does not give: the length a header
// states, and a header for a stream whose length is not known yet.
#pragma once

#include <cstdint>
#include <vector>

// The frames a RIFF/WAVE file's data chunk says it holds, read with pread
// from `fd`; -1 when it is not such a file or leaves the length open.
std::int64_t declaredWavFrames(int fd);

// A WAV header with its lengths unknown (sox's 0x7FFFF000), for samples of the
// given libsndfile subtype (float, 16- or 24-bit PCM) that follow it to the
// end of the stream.
std::vector<unsigned char> streamingWavHeader(int channels, int sampleRate, int sfSubtype);
