/*
 * Keeps a version number, the effect's current program and that program's name as LV2 state, under
 * URIDs mapped once at construction, and offers save and restore as the plug-in's state interface.
 * save stores the three keys in turn and returns the first failure. restore leaves a state with no
 * version alone; otherwise it switches to a stored in-range program, has the instance reapply its
 * controls at the next run, and renames the current program.
 */
#include "saved_state.h"

#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstring>

#include "brassvelour_dsp.h"
#include "lv2_ports.h"

namespace {
// Plain bytes with no pointers or file paths, so hosts may copy the values and move them between
// machines.
constexpr std::uint32_t kStoreFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
constexpr std::size_t kNameBytes = VornBrassvelourProgram::kNameLength;

// A retrieved value of `type` holding at least `size` bytes, or null.
const void* fetch(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, LV2_URID key,
                  LV2_URID type, std::size_t size) {
  std::size_t got = 0;
  std::uint32_t gotType = 0;
  std::uint32_t flags = 0;
  const void* value = retrieve(handle, key, &got, &gotType, &flags);
  // A wrong type or a value too short for the caller's read counts as absent, so a caller may read
  // `size` bytes without checking again.
  return value && gotType == type && got >= size ? value : nullptr;
}
}  // namespace

SavedState::SavedState(const LV2_URID_Map* map) {
  if (!map) return;
  auto id = [map](const char* uri) { return map->map(map->handle, uri); };
  version_ = id(brassvelour_lv2::kStateVersionUri);
  program_ = id(brassvelour_lv2::kStateProgramUri);
  programName_ = id(brassvelour_lv2::kStateProgramNameUri);
  atomInt_ = id(LV2_ATOM__Int);
  atomString_ = id(LV2_ATOM__String);
  usable_ = true;
}

LV2_State_Status SavedState::save(BrassvelourDsp& dsp, LV2_State_Store_Function store,
                                  LV2_State_Handle handle) const {
  if (!usable_) return LV2_STATE_ERR_NO_FEATURE;
  VornBrassvelour& effect = dsp.effect();
  const std::int32_t version = kVersion;
  const std::int32_t program = effect.getProgram();
  // Zero-filled so the name is terminated before it is measured with strlen.
  char name[kNameBytes] = {};
  effect.getProgramName(name);
  LV2_State_Status status =
      store(handle, version_, &version, sizeof version, atomInt_, kStoreFlags);
  if (status == LV2_STATE_SUCCESS) {
    status = store(handle, program_, &program, sizeof program, atomInt_, kStoreFlags);
  }
  if (status == LV2_STATE_SUCCESS) {
    // The string is stored with its terminating zero, as atom strings are.
    status = store(handle, programName_, name, std::strlen(name) + 1, atomString_, kStoreFlags);
  }
  return status;
}

LV2_State_Status SavedState::restore(BrassvelourDsp& dsp, LV2_State_Retrieve_Function retrieve,
                                     LV2_State_Handle handle) const {
  if (!usable_) return LV2_STATE_ERR_NO_FEATURE;
  // A state without a version is not ours (or from before there was one):
  // the control ports alone describe it.
  if (!fetch(retrieve, handle, version_, atomInt_, sizeof(std::int32_t))) {
    return LV2_STATE_SUCCESS;
  }
  VornBrassvelour& effect = dsp.effect();
  if (const void* stored = fetch(retrieve, handle, program_, atomInt_, sizeof(std::int32_t))) {
    std::int32_t program = 0;
    std::memcpy(&program, stored, sizeof program);
    // An out-of-range program is ignored, and the current one is not switched to again, so its
    // edited values stay.
    if (program >= 0 && program < VornBrassvelour::kNumPrograms && program != effect.getProgram()) {
      // Switching applies the program's values; the controls, restored by
      // the host, then take their place again.
      effect.setProgram(program);
      dsp.reapplyControls();
    }
  }
  std::size_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  const void* stored = retrieve(handle, programName_, &size, &type, &flags);
  if (stored && type == atomString_) {
    char name[kNameBytes] = {};
    // The stored string need not be terminated, so its length is bounded by the stored size; the
    // copy is then capped at kNameBytes - 1 bytes so `name` keeps its final zero.
    const std::size_t length = strnlen(static_cast<const char*>(stored), size);
    std::memcpy(name, stored, length < kNameBytes - 1 ? length : kNameBytes - 1);
    effect.setProgramName(name);
  }
  return LV2_STATE_SUCCESS;
}

namespace {

// Flags and features go unused; the instance's own SavedState, built with its map, does the work.
LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store,
                           LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
  auto* dsp = static_cast<BrassvelourDsp*>(instance);
  return dsp->savedState().save(*dsp, store, handle);
}

LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
  auto* dsp = static_cast<BrassvelourDsp*>(instance);
  return dsp->savedState().restore(*dsp, retrieve, handle);
}
}  // namespace

const LV2_State_Interface kBrassvelourStateInterface = {saveState, restoreState};
