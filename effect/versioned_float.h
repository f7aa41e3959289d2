// A float shared between threads that counts its writes, so that a value
// computed from it can be stored back only while nothing else has been
// written in between. Lock-free.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

class VersionedFloat {
 public:
  // A value as read, with the write it came from.
  struct Seen {
    std::uint64_t word;
    float value() const { return std::bit_cast<float>(static_cast<std::uint32_t>(word)); }
  };

  explicit VersionedFloat(float value) : word_(pack(value, 0)) {}
  VersionedFloat(const VersionedFloat&) = delete;
  VersionedFloat& operator=(const VersionedFloat&) = delete;

  float load() const { return see().value(); }
  Seen see() const { return {word_.load(std::memory_order_acquire)}; }

  void store(float value) {
    std::uint64_t old = word_.load(std::memory_order_relaxed);
    while (!word_.compare_exchange_weak(old, pack(value, version(old) + 1),
                                        std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
  }

  // Replaces the value `seen` by `value`; returns false, leaving the newer
  // value in place, when another write came after `seen`.
  bool replace(Seen seen, float value) {
    std::uint64_t expected = seen.word;
    return word_.compare_exchange_strong(expected, pack(value, version(seen.word) + 1),
                                         std::memory_order_acq_rel, std::memory_order_relaxed);
  }

 private:
  static std::uint64_t pack(float value, std::uint32_t version) {
    return (static_cast<std::uint64_t>(version) << 32) | std::bit_cast<std::uint32_t>(value);
  }
  static std::uint32_t version(std::uint64_t word) {
    return static_cast<std::uint32_t>(word >> 32);
  }

  std::atomic<std::uint64_t> word_;
};
