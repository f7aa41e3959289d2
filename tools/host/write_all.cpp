/*
 * POSIX versions of writeAll, writeAllAt and syncToDisk; both write functions share writeFrom,
 * which loops until every byte is out.
 */
#include "write_all.h"

#include <unistd.h>

#include <cerrno>

namespace {

// -1 tells writeFrom to use write at the descriptor's own offset instead of pwrite.
constexpr off_t kAtFileOffset = -1;

int writeFrom(int fd, const void* data, std::size_t bytes, off_t offset) {
  const auto* next = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const ssize_t done =
        offset == kAtFileOffset ? ::write(fd, next, bytes) : ::pwrite(fd, next, bytes, offset);
    if (done < 0) {
      // An interrupted call is retried; any other failure returns its errno at once, and the
      // earlier bytes stay written.
      if (errno == EINTR) continue;
      return errno;
    }
    next += done;
    bytes -= static_cast<std::size_t>(done);
    // pwrite does not move the descriptor's offset, so after a short write the loop advances its
    // own offset.
    if (offset != kAtFileOffset) offset += done;
  }
  return 0;
}

}  // namespace

int writeAll(int fd, const void* data, std::size_t bytes) {
  return writeFrom(fd, data, bytes, kAtFileOffset);
}

int writeAllAt(int fd, const void* data, std::size_t bytes, off_t offset) {
  return writeFrom(fd, data, bytes, offset);
}

int syncToDisk(int fd) { return fsync(fd) == 0 ? 0 : errno; }
