// The plug-in's panel in an LV2 host: the VST 2.4 build's editor, unchanged,
// on an effect of its own in the UI (the UI and the DSP may run in different
// processes and share nothing). The UI keeps that effect in step with the
// plug-in's ports, so the editor's controls and read-outs show what the
// plug-in does, and the effect's host calls become port writes (see
// UiEffectHost).
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <memory>

#include "ui_effect_host.h"

class VornBrassvelour;
class VornBrassvelourEditor;

class BrassvelourUi {
 public:
  // Null without a parent window, or when the editor cannot be shown in it.
  static BrassvelourUi* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                               const LV2_Feature* const* features, LV2UI_Widget* widget);
  ~BrassvelourUi();

  void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format,
                 const void* buffer);
  // The host's idle call: the editor's events and redraws.
  int idle();

 private:
  BrassvelourUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch);
  bool open(void* parentWindow, LV2UI_Widget* widget);
  // Lets the effect recompute what derives from its parameters (the delay
  // snapped by sync, the read-outs), as its audio thread would at a block.
  void updateEffect();

  UiEffectHost host_;
  std::unique_ptr<VornBrassvelour> effect_;
  VornBrassvelourEditor* editor_ = nullptr;  // owned by the effect
  bool effectStale_ = true;
  float levels_[2] = {};
  float effectiveDelays_[2] = {-1.0f, -1.0f};
  float tempoBpm_ = 0.0f;
};
