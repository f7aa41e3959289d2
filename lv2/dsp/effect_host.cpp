#include "effect_host.h"

#include <cmath>
#include <cstring>

#include "lv2_ports.h"

namespace {
constexpr VstIntPtr kInterfaceVersion = 2400;
}  // namespace

void EffectHost::attach(AEffect* effect) { effect->user = this; }

void EffectHost::setTransportTempo(double tempoBpm) {
  // Faster tempos are taken as the fastest the plug-in reports; what is no
  // tempo at all (not finite, not positive) the effect itself ignores.
  if (std::isfinite(tempoBpm) && tempoBpm > brassvelour_lv2::kFastestSyncTempoBpm)
    tempoBpm = brassvelour_lv2::kFastestSyncTempoBpm;
  info_.tempo = tempoBpm;
  info_.flags |= kVstTempoValid;
  tempoKnown_ = true;
}

VstTimeInfo* EffectHost::timeInfo() {
  // Until the transport has told a tempo there is nothing to report: the
  // effect then uses its own default, as with a VST host that has no time.
  if (!tempoKnown_) return nullptr;
  info_.sampleRate = sampleRateHz_;
  return &info_;
}

VstIntPtr EffectHost::callback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr,
                               float) {
  auto* host = effect ? static_cast<EffectHost*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion:
      return kInterfaceVersion;
    case audioMasterCanDo:
      // Asked while the effect is built, before attach: the answer holds for
      // every instance, since the wrapper always relays the transport.
      return ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    case audioMasterGetTime:
      return host ? reinterpret_cast<VstIntPtr>(host->timeInfo()) : 0;
    case audioMasterGetSampleRate:
      return host ? static_cast<VstIntPtr>(host->sampleRateHz_) : 0;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelRealtime;
    default:
      return 0;
  }
}
