// The length a WAV header states, which libsndfile does not give.
#pragma once

#include <cstdint>

// The frames a RIFF/WAVE file's data chunk says it holds, read with pread
// from `fd`; -1 when it is not such a file or leaves the length open.
std::int64_t declaredWavFrames(int fd);
