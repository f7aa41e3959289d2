/*
 * Fills preallocated slots in order, each add resetting the next message and pointing the list's
 * next entry at it.
 */
#include "midi_batch.h"

#include <algorithm>

bool MidiBatch::add(const std::uint8_t* bytes, std::uint32_t size, std::int32_t frame) {
  if (list_.numEvents >= kCapacity) return false;
  VstMidiEvent& message = messages_[list_.numEvents];
  message = VstMidiEvent{};
  message.type = kVstMidiType;
  message.byteSize = sizeof(VstMidiEvent);
  message.deltaFrames = frame;
  // A longer message keeps only its first three bytes; a two-byte one leaves the third zero from
  // the reset above.
  const std::uint32_t copied = std::min<std::uint32_t>(size, 3);
  for (std::uint32_t i = 0; i < copied; ++i) message.midiData[i] = static_cast<char>(bytes[i]);
  list_.events[list_.numEvents++] = reinterpret_cast<VstEvent*>(&message);
  return true;
}
