// The MIDI messages of one block, gathered into the event list the effect
// reads, in a fixed amount of memory made before processing starts.
#pragma once

#include <cstdint>

#include "vst_abi.h"

class MidiBatch {
 public:
  static constexpr int kCapacity = 128;

  // Adds a message (its first three bytes; shorter ones are zero-filled).
  // False when the batch is full: deliver it and add again.
  bool add(const std::uint8_t* bytes, std::uint32_t size, std::int32_t frame);
  bool empty() const { return list_.numEvents == 0; }
  // The list for processEvents; valid until the next add or clear.
  VstEvents* events() { return reinterpret_cast<VstEvents*>(&list_); }
  void clear() { list_.numEvents = 0; }

 private:
  // VstEvents with room for every pointer: the count, a pointer-sized
  // reserved field, then the pointers.
  struct List {
    VstInt32 numEvents = 0;
    VstIntPtr reserved = 0;
    VstEvent* events[kCapacity] = {};
  };
  static_assert(offsetof(List, events) == offsetof(VstEvents, events));

  List list_;
  VstMidiEvent messages_[kCapacity] = {};
};
