// The host of the effect the UI's editor talks to. The editor keeps calling
// "its effect" as in the VST 2.4 build; that effect's calls to its host end
// here and become LV2 UI calls: an automated parameter is written to the
// plug-in's control port, an edit gesture is a touch, a window size is a
// ui:resize request, and the tempo is the one the plug-in reports.
#pragma once

#include <lv2/ui/ui.h>

#include <array>
#include <functional>

#include "lv2_ports.h"
#include "vst_abi.h"

class UiEffectHost {
 public:
  UiEffectHost(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch);

  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);
  // Makes `effect`'s calls reach this object.
  void attach(AEffect* effect);

  // Called after the editor changed a parameter (the UI then brings the
  // effect's derived values up to date).
  void onEdit(std::function<void()> edited) { edited_ = std::move(edited); }

  // The value the plug-in's control `port` has as far as the UI knows.
  // Returns true when `value` is news (not what the UI itself wrote).
  bool takeControlValue(std::uint32_t port, float value);
  // Whether the user is dragging the control of `parameter` right now.
  bool editing(std::uint32_t parameter) const { return editing_.at(parameter); }

  // The host's resize feature, when it gives one: the editor's requests to
  // resize its window go there, and the editor learns that sizes apply at once.
  void setResize(const LV2UI_Resize* resize) { resize_ = resize; }
  bool canResize() const { return resize_ && resize_->ui_resize; }
  // Asks the host to resize the UI's window; true when it agreed.
  bool resize(VstInt32 width, VstInt32 height);

  void setTempo(float tempoBpm) { info_.tempo = tempoBpm; }
  void setSampleRate(float sampleRateHz) { sampleRateHz_ = sampleRateHz; }

 private:
  void automate(VstInt32 index, float value);
  void touch(VstInt32 index, bool grabbed);

  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Touch* touch_;
  const LV2UI_Resize* resize_ = nullptr;
  std::function<void()> edited_;
  std::array<float, brassvelour_lv2::kNumParameterPorts> controls_{};
  std::array<bool, brassvelour_lv2::kNumParameterPorts> known_{};
  std::array<bool, brassvelour_lv2::kNumParameterPorts> editing_{};
  VstTimeInfo info_{};
  float sampleRateHz_ = 44100.0f;
};
