// Values handed from any thread to the GUI thread without locks: one slot
// per index, holding the latest value and whether it is news. The sender
// never allocates, locks or waits; the GUI thread takes the news on idle.
#pragma once

#include <array>
#include <atomic>

template <int kSlots>
class ParameterMailbox {
 public:
  static_assert(std::atomic<float>::is_always_lock_free);

  // Any thread. Out-of-range indices are dropped.
  void post(int index, float value) {
    if (index < 0 || index >= kSlots) return;
    values[index].store(value, std::memory_order_relaxed);
    pending[index].store(true, std::memory_order_release);
  }

  // GUI thread: `deliver(index, value)` for every slot with news, the latest
  // value each.
  template <typename Deliver>
  void collect(Deliver&& deliver) {
    for (int index = 0; index < kSlots; ++index) {
      if (!pending[index].exchange(false, std::memory_order_acquire)) continue;
      deliver(index, values[index].load(std::memory_order_relaxed));
    }
  }

 private:
  std::array<std::atomic<float>, kSlots> values{};
  std::array<std::atomic<bool>, kSlots> pending{};
};
