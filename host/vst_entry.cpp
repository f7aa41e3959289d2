#include <new>

#include "audio_effect.h"

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster) return nullptr;
  // A host that does not even answer its version is not one we can serve.
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  AudioEffect* effect = nullptr;
  try {
    effect = createEffectInstance(audioMaster);
  } catch (...) {  // no exception may unwind into the host
    return nullptr;
  }
  return effect ? effect->getAeffect() : nullptr;
}
