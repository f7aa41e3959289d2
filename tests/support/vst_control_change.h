// A MIDI control change sent to a plug-in through its effect record, as a
// host delivers one before the next processed block.
#pragma once

#include "vst_abi.h"

// A MIDI event of three message bytes, its byte count the full record's.
inline VstMidiEvent midiEvent(int status, int data1, int data2) {
  VstMidiEvent midi{};
  midi.type = kVstMidiType;
  midi.byteSize = sizeof(VstMidiEvent);
  midi.midiData[0] = static_cast<char>(status);
  midi.midiData[1] = static_cast<char>(data1);
  midi.midiData[2] = static_cast<char>(data2);
  return midi;
}

inline VstMidiEvent controlChangeEvent(int channel, int controller, int value) {
  return midiEvent(0xB0 | channel, controller, value);
}

inline void sendControlChange(AEffect* effect, int channel, int controller, int value) {
  VstMidiEvent midi = controlChangeEvent(channel, controller, value);
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&midi);
  effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
}
