// The editor's automation, on its way from the GUI thread to the host. The
// editor speaks on the main thread, but CLAP hosts take a plug-in's
// parameter events only from process or flush: the editor's calls wait here,
// in a fixed ring made before any of them, for the next of those.
//
// One producer (the main thread) and one consumer at a time (process, or
// flush, which the host never runs at the same time).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct GestureEvent {
  enum class Kind : std::uint8_t { kBegin, kValue, kEnd };
  Kind kind = Kind::kValue;
  std::uint32_t parameter = 0;
  float value = 0.0f;  // for kValue
};

class GestureQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  // False when the ring is full (the host has not processed or flushed for
  // a long time): the event is dropped, and the value reaches the host with
  // the next comparison of what it knows.
  bool push(const GestureEvent& event) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % kCapacity;
    if (next == head_.load(std::memory_order_acquire)) return false;
    ring_[tail] = event;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Slots the producer may still fill; the consumer only ever adds to them.
  std::size_t freeSlots() const {
    const std::size_t used = (tail_.load(std::memory_order_relaxed) + kCapacity -
                              head_.load(std::memory_order_acquire)) %
                             kCapacity;
    return kCapacity - 1 - used;
  }

  bool pop(GestureEvent& event) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    event = ring_[head];
    head_.store((head + 1) % kCapacity, std::memory_order_release);
    return true;
  }

 private:
  std::array<GestureEvent, kCapacity> ring_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};
