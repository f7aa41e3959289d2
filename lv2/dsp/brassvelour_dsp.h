// One instance of the LV2 plug-in: the Brassvelour effect behind LV2 ports.
// Control ports carry the effect's normalised parameter values; a control is
// handed to the effect only when the host changes it, so the effect's own
// rewrite of Delay and Max Delay (tempo sync) stays in force and is reported
// on the output ports instead.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

#include "effect_host.h"
#include "event_port.h"
#include "lv2_ports.h"
#include "midi_batch.h"
#include "saved_state.h"
#include "vorn_brassvelour.h"

class LevelTap;

class BrassvelourDsp {
 public:
  // Null when the effect cannot run at `sampleRateHz` or memory runs out.
  static BrassvelourDsp* create(double sampleRateHz, const LV2_Feature* const* features);

  void connect(std::uint32_t port, void* data);
  void activate();
  void deactivate();
  // Audio thread: applies changed controls and the block's events, then
  // processes `frames` frames and reports on the output ports.
  void run(std::uint32_t frames);

  VornBrassvelour& effect() { return *effect_; }
  // After a restore: every control is handed to the effect at the next run.
  void reapplyControls() { reapplyControls_ = true; }
  const SavedState& savedState() const { return savedState_; }

 private:
  BrassvelourDsp(std::unique_ptr<VornBrassvelour> effect, const LV2_URID_Map* map);
  void applyChangedControls();
  void reportOutputs();

  EffectHost host_;
  std::unique_ptr<VornBrassvelour> effect_;
  LevelTap* levels_ = nullptr;  // owned by the effect
  EventPort eventPort_;
  SavedState savedState_;
  MidiBatch midi_;

  std::array<const float*, brassvelour_lv2::kNumParameterPorts> controls_{};
  // The value each control had when last handed to the effect.
  std::array<float, brassvelour_lv2::kNumParameterPorts> appliedControls_{};
  bool reapplyControls_ = false;
  const float* inputs_[2] = {};
  float* outputs_[2] = {};
  const LV2_Atom_Sequence* events_ = nullptr;
  float* reports_[brassvelour_lv2::kNumPorts - brassvelour_lv2::kInputLevel] = {};
};
