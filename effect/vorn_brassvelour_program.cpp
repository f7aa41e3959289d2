/*
 * Gives each stored program its default name and lets callers reach its parameter values by index.
 */
#include "vorn_brassvelour_program.h"

#include <cstring>

VornBrassvelourProgram::VornBrassvelourProgram() {
  // Zeroing the whole buffer also clears the bytes after the name's terminator.
  std::memset(name, 0, sizeof(name));
  std::strcpy(name, "Brassvelour");
}

std::atomic<float>& VornBrassvelourProgram::value(int index) {
  // Same order as the effect's parameter indices. The index must be 0 to 10.
  static constexpr std::atomic<float> VornBrassvelourProgram::*kFields[] = {
      &VornBrassvelourProgram::feedback,   &VornBrassvelourProgram::mix,
      &VornBrassvelourProgram::delay,      &VornBrassvelourProgram::cutoff,
      &VornBrassvelourProgram::resonance,  &VornBrassvelourProgram::iTime,
      &VornBrassvelourProgram::saturation, &VornBrassvelourProgram::maxDelay,
      &VornBrassvelourProgram::sync,       &VornBrassvelourProgram::resolution,
      &VornBrassvelourProgram::mode};
  return this->*kFields[index];
}
