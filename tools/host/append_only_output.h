// Headerless samples encoded by libsndfile onto a descriptor that is only
// ever appended to: a pipe, or standard output appended to a file (>>) or
// already written to. libsndfile's own file access would seek there, which a
// pipe cannot do and which would overwrite what came before in a file.
#pragma once

#include <sndfile.h>

struct AppendOnlyOutput {
  int fd = -1;
  sf_count_t bytesWritten = 0;
  int error = 0;  // errno of the first write that failed, or 0
};

// Opens `output` for writing samples in `info.format` (SF_FORMAT_RAW with a
// subtype and endianness). `output` must outlive the returned handle; null on failure.
SNDFILE* openAppendOnly(AppendOnlyOutput& output, SF_INFO& info);
