// Zero-filled memory for a delay ring, taken from the system as fresh pages:
// a page becomes resident when it is first written, so the part of a ring
// that no sample has reached yet costs no memory. The first write to each
// page costs a page fault, once per page in the life of the ring.
#pragma once

#include <cstddef>

class RingMemory {
 public:
  RingMemory() = default;
  // `floats` zeroed floats; empty when memory is exhausted.
  explicit RingMemory(std::size_t floats);
  ~RingMemory();

  RingMemory(RingMemory&& other) noexcept;
  RingMemory& operator=(RingMemory&& other) noexcept;

  float* get() const { return data_; }
  float& operator[](std::size_t i) const { return data_[i]; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void release();

  void* mapping_ = nullptr;
  std::size_t mappedBytes_ = 0;
  float* data_ = nullptr;
};
