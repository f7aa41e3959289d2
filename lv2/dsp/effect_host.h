// What the effect asks of its host, answered by the LV2 wrapper: the sample
// rate, whether time information is sent, and the tempo from the host's
// transport. The effect reaches it through its host callback; nothing here
// allocates or locks, so the audio thread may ask.
#pragma once

#include "vst_abi.h"

class EffectHost {
 public:
  // The callback to build the effect with; it finds this object through the
  // effect record's user field (see attach).
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);

  // Makes `effect`'s calls reach this object.
  void attach(AEffect* effect);

  // The host's transport said this tempo (beats per minute).
  void setTransportTempo(double tempoBpm);
  void setSampleRate(float sampleRateHz) { sampleRateHz_ = sampleRateHz; }

 private:
  VstTimeInfo* timeInfo();

  VstTimeInfo info_{};
  bool tempoKnown_ = false;
  float sampleRateHz_ = 44100.0f;
};
