#include "ring_memory.h"

#include <utility>

// The constructor and release() take and give back the pages in the
// platform's own way (ring_memory_posix.cpp, ring_memory_win32.cpp).

RingMemory::~RingMemory() { release(); }

RingMemory::RingMemory(RingMemory&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

RingMemory& RingMemory::operator=(RingMemory&& other) noexcept {
  if (this != &other) {
    release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}
