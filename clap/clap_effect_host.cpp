#include "clap_effect_host.h"

#include <cstring>

#include "vorn_brassvelour.h"

void ClapEffectHost::queue(GestureEvent::Kind kind, VstInt32 index, float value) {
  if (index < 0 || index >= VornBrassvelour::kNumParams) return;
  // A host that neither processes nor flushes for a while (Qtractor with its
  // transport stopped) lets the ring fill up. Values and begins then leave
  // the last slots to the ends of open gestures; a dropped value reaches the
  // host with the next comparison of what it knows, and a gesture whose
  // begin was dropped is dropped whole.
  constexpr std::size_t kEndsReserve = VornBrassvelour::kNumParams;
  bool& open = open_[static_cast<std::size_t>(index)];
  if (kind == GestureEvent::Kind::kEnd) {
    if (!open) return;
    open = false;
  } else if (gestures_.freeSlots() <= kEndsReserve) {
    return;
  } else if (kind == GestureEvent::Kind::kBegin) {
    open = true;
  }
  gestures_.push({kind, static_cast<std::uint32_t>(index), value});
  if (queued_) queued_();
}

VstIntPtr ClapEffectHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt) {
  // attach() stored the EffectHost part.
  auto* base = effect ? static_cast<EffectHost*>(effect->user) : nullptr;
  auto* host = static_cast<ClapEffectHost*>(base);
  switch (opcode) {
    case audioMasterCanDo:
      if (ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
        return host && host->sizeRequest_ ? 1 : 0;
      break;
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
      return host && host->sizeRequest_ && host->sizeRequest_(index, static_cast<int>(value));
    default:
      break;
  }
  return EffectHost::callback(effect, opcode, index, value, ptr, opt);
}
