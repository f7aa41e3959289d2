#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "write_all.h"

namespace {

// The C runtime's _write takes an unsigned int count.
constexpr std::size_t kMaxWriteBytes = INT_MAX;

}  // namespace

int writeAll(int fd, const void* data, std::size_t bytes) {
  const auto* next = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const auto chunk = static_cast<unsigned>(bytes < kMaxWriteBytes ? bytes : kMaxWriteBytes);
    const int done = _write(fd, next, chunk);
    if (done < 0) return errno;
    if (done == 0) return EIO;
    next += done;
    bytes -= static_cast<std::size_t>(done);
  }
  return 0;
}

// Windows has no pwrite: the offset is moved there and back.
int writeAllAt(int fd, const void* data, std::size_t bytes, off_t offset) {
  const long long was = _lseeki64(fd, 0, SEEK_CUR);
  if (was < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return errno;
  const int error = writeAll(fd, data, bytes);
  if (_lseeki64(fd, was, SEEK_SET) < 0 && error == 0) return errno;
  return error;
}

int syncToDisk(int fd) { return _commit(fd) == 0 ? 0 : errno; }
