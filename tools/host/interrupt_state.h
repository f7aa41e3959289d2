// What the interrupt and crash handlers of each system share (interrupt.h
// is the interface): the file to remove and the line to print on a crash.
#pragma once

#include <atomic>
#include <cstddef>

namespace interrupt::state {

inline constexpr std::size_t kPathCapacity = 4096;

// Read from signal handlers: a fixed buffer, published by the flag.
extern char guardedPath[kPathCapacity];
extern std::atomic<bool> hasGuardedPath;
extern std::atomic<const char*> crashMessage;

}  // namespace interrupt::state
