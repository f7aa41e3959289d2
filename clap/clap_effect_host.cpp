#include "clap_effect_host.h"

#include <cstring>

#include "vorn_brassvelour.h"

namespace {
constexpr VstIntPtr kInterfaceVersion = 2400;

bool canDo(const void* ptr, const char* capability) {
  return ptr && std::strcmp(static_cast<const char*>(ptr), capability) == 0;
}
}  // namespace

void ClapEffectHost::attach(AEffect* effect) { effect->user = this; }

void ClapEffectHost::setTransportTempo(double tempoBpm) {
  info_.tempo = tempoBpm;
  info_.flags |= kVstTempoValid;
  tempoKnown_ = true;
}

VstTimeInfo* ClapEffectHost::timeInfo() {
  // Until the transport has told a tempo there is nothing to report: the
  // effect then uses its own default, as with a VST host that has no time.
  if (!tempoKnown_) return nullptr;
  info_.sampleRate = sampleRateHz_;
  return &info_;
}

void ClapEffectHost::queue(GestureEvent::Kind kind, VstInt32 index, float value) {
  if (index < 0 || index >= VornBrassvelour::kNumParams) return;
  gestures_.push({kind, static_cast<std::uint32_t>(index), value});
  if (queued_) queued_();
}

VstIntPtr ClapEffectHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt) {
  auto* host = effect ? static_cast<ClapEffectHost*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion:
      return kInterfaceVersion;
    case audioMasterCanDo:
      // Asked while the effect is built, before attach: the answer holds for
      // every instance, since the plug-in always relays the transport.
      if (canDo(ptr, "sendVstTimeInfo")) return 1;
      return canDo(ptr, "sizeWindow") && host && host->sizeRequest_ ? 1 : 0;
    case audioMasterGetTime:
      return host ? reinterpret_cast<VstIntPtr>(host->timeInfo()) : 0;
    case audioMasterGetSampleRate:
      return host ? static_cast<VstIntPtr>(host->sampleRateHz_) : 0;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelRealtime;
    case audioMasterAutomate:
      if (host) host->queue(GestureEvent::Kind::kValue, index, opt);
      return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      if (host) {
        host->queue(
            opcode == audioMasterBeginEdit ? GestureEvent::Kind::kBegin : GestureEvent::Kind::kEnd,
            index, 0.0f);
      }
      return 1;
    case audioMasterSizeWindow:
      return host && host->sizeRequest_ && host->sizeRequest_(index, static_cast<int>(value)) ? 1
                                                                                              : 0;
    default:
      return 0;
  }
}
