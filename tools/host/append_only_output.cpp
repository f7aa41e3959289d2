/*
 * Connects libsndfile's virtual I/O to an append-only descriptor. Writes go straight to the
 * descriptor through writeAll. Length, seek and tell all report the bytes written so far, and
 * reads return nothing. The first failing write's errno is kept in the output's error field, and
 * from then on every write reports zero bytes.
 */
#include "append_only_output.h"

#include "write_all.h"

namespace {

AppendOnlyOutput& outputOf(void* userData) { return *static_cast<AppendOnlyOutput*>(userData); }

sf_count_t length(void* userData) { return outputOf(userData).bytesWritten; }

// Only "where am I" is answered; nothing moves.
sf_count_t seek(sf_count_t, int, void* userData) { return outputOf(userData).bytesWritten; }

sf_count_t readNothing(void*, sf_count_t, void*) { return 0; }

sf_count_t append(const void* data, sf_count_t bytes, void* userData) {
  AppendOnlyOutput& output = outputOf(userData);
  // Once an error is stored, no further write is tried, so the errno seen by the caller is that of
  // the first failure.
  if (output.error == 0) output.error = writeAll(output.fd, data, static_cast<std::size_t>(bytes));
  if (output.error != 0) return 0;
  output.bytesWritten += bytes;
  return bytes;
}

sf_count_t tell(void* userData) { return outputOf(userData).bytesWritten; }

}  // namespace

SNDFILE* openAppendOnly(AppendOnlyOutput& output, SF_INFO& info) {
  // One static table serves every output, since the per-output state reaches the callbacks only
  // through the userData pointer.
  static SF_VIRTUAL_IO calls{length, seek, readNothing, append, tell};
  return sf_open_virtual(&calls, SFM_WRITE, &info, &output);
}
