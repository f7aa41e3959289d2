// Writing a whole buffer to a descriptor, however the kernel splits it.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Writes all `bytes`, carrying on after short and interrupted writes.
// Returns 0, or the errno value of the write that failed.
int writeAll(int fd, const void* data, std::size_t bytes);

// The same at `offset`, leaving the descriptor's file offset where it is.
int writeAllAt(int fd, const void* data, std::size_t bytes, off_t offset);

// Has the system put what was written to `fd` on disk. Returns 0, or the
// errno value of what failed.
int syncToDisk(int fd);
