// A MIDI control change sent to a plug-in through its effect record, as a
// host delivers one before the next processed block.
#pragma once

#include "vst_abi.h"

inline void sendControlChange(AEffect* effect, int channel, int controller, int value) {
  VstMidiEvent midi{};
  midi.type = kVstMidiType;
  midi.byteSize = sizeof(VstMidiEvent);
  midi.midiData[0] = static_cast<char>(0xB0 | channel);
  midi.midiData[1] = static_cast<char>(controller);
  midi.midiData[2] = static_cast<char>(value);
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&midi);
  effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
}
