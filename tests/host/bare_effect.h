// The smallest effect: every operation keeps its base default, except the
// parameters, which it remembers so tests can watch their order.
#pragma once

#include "audio_effect_x.h"

class BareEffect : public AudioEffectX {
 public:
  explicit BareEffect(audioMasterCallback audioMaster, VstInt32 numPrograms = 3,
                      VstInt32 numParams = 5)
      : AudioEffectX(audioMaster, numPrograms, numParams) {}

  void processReplacing(float**, float**, VstInt32) override {}
  void setParameter(VstInt32, float value) override { lastParameter = value; }

  using AudioEffect::cEffect;
  float lastParameter = 0.0f;
};
