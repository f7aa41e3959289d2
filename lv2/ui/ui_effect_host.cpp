/*
 * Turns the effect's host callback into LV2 UI calls. automate writes a float to the control port
 * and records it in controls_ and known_, which takeControlValue checks so the host's echo of that
 * write is not taken as news. touch records editing_ and forwards the gesture, and resize forwards
 * to ui:resize. The time info starts at 120 BPM, flagged valid.
 */
#include "ui_effect_host.h"

#include <cstring>

namespace {
using brassvelour_lv2::isParameterPort;
constexpr VstIntPtr kInterfaceVersion = 2400;
constexpr float kDefaultTempoBpm = 120.0f;
constexpr std::uint32_t kFloatProtocol = 0;
}  // namespace

UiEffectHost::UiEffectHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                           const LV2UI_Touch* touch)
    : write_(write), controller_(controller), touch_(touch) {
  info_.tempo = kDefaultTempoBpm;
  info_.flags = kVstTempoValid;
}

void UiEffectHost::attach(AEffect* effect) { effect->user = this; }

bool UiEffectHost::takeControlValue(std::uint32_t port, float value) {
  if (!isParameterPort(port)) return false;
  // A port never seen is always news; a bitwise-equal value is not. Writing 0.5 and then hearing
  // 0.5 back returns false.
  if (known_[port] && std::memcmp(&controls_[port], &value, sizeof value) == 0) return false;
  controls_[port] = value;
  known_[port] = true;
  return true;
}

void UiEffectHost::automate(VstInt32 index, float value) {
  // Indices outside the parameter ports are ignored.
  if (index < 0 || !isParameterPort(static_cast<std::uint32_t>(index))) return;
  const auto port = static_cast<std::uint32_t>(index);
  // Remembered first, so the host's echo of this write is not taken as news.
  controls_[port] = value;
  known_[port] = true;
  if (write_) write_(controller_, port, sizeof value, kFloatProtocol, &value);
  // Called after the write so the UI marks its effect stale.
  if (edited_) edited_();
}

void UiEffectHost::touch(VstInt32 index, bool grabbed) {
  if (index < 0 || !isParameterPort(static_cast<std::uint32_t>(index))) return;
  editing_[static_cast<std::size_t>(index)] = grabbed;
  if (touch_ && touch_->touch)
    touch_->touch(touch_->handle, static_cast<std::uint32_t>(index), grabbed);
}

bool UiEffectHost::resize(VstInt32 width, VstInt32 height) {
  if (!canResize() || width <= 0 || height <= 0) return false;
  // ui:resize returns 0 when the host agreed.
  return resize_->ui_resize(resize_->handle, width, height) == 0;
}

VstIntPtr UiEffectHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                 void* ptr, float opt) {
  auto* host = effect ? static_cast<UiEffectHost*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion:
      return kInterfaceVersion;
    case audioMasterCanDo:
      // Asked while the effect is built, before attach.
      return ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    case audioMasterSizeWindow:
      // The effect passes the width in index and the height in value.
      return host && host->resize(index, static_cast<VstInt32>(value)) ? 1 : 0;
    case audioMasterAutomate:
      if (host) host->automate(index, opt);
      return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      if (host) host->touch(index, opcode == audioMasterBeginEdit);
      return 1;
    case audioMasterGetTime:
      // A pointer to info_, valid as long as this host lives.
      return host ? reinterpret_cast<VstIntPtr>(&host->info_) : 0;
    case audioMasterGetSampleRate:
      // Truncated to whole hertz: 44100.0 becomes 44100.
      return host ? static_cast<VstIntPtr>(host->sampleRateHz_) : 0;
    default:
      return 0;
  }
}
