// What a saved session or preset keeps beyond the control ports, which the
// host saves itself: the current program and its name. Versioned: a later
// version may add keys and raise the number, but never changes what a key
// means, so every version reads what it knows of any other.
#pragma once

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

class BrassvelourDsp;

class SavedState {
 public:
  static constexpr int kVersion = 1;

  // Without a map there is nothing to save or restore with.
  explicit SavedState(const LV2_URID_Map* map);

  LV2_State_Status save(BrassvelourDsp& dsp, LV2_State_Store_Function store,
                        LV2_State_Handle handle) const;
  // Not concurrent with run (the host's rule for restore).
  LV2_State_Status restore(BrassvelourDsp& dsp, LV2_State_Retrieve_Function retrieve,
                           LV2_State_Handle handle) const;

 private:
  bool usable_ = false;
  LV2_URID version_ = 0;
  LV2_URID program_ = 0;
  LV2_URID programName_ = 0;
  LV2_URID atomInt_ = 0;
  LV2_URID atomString_ = 0;
};

// The state interface of the plug-in's extension data.
extern const LV2_State_Interface kBrassvelourStateInterface;
