/*
 * Gives the tests an in-process host: a callback that answers the effect's version request and
 * records edit gestures and automation as text lines in one process-wide list, and a ProbeInstance
 * that owns a probe effect and drives it through its dispatcher. The list lives for the whole
 * process and nothing here clears it, so the tests clear it themselves. Destroying an instance
 * closes the editor first and then the effect.
 */
#include "editor_host.h"

#include <cstdio>
#include <cstdlib>

#include "host_idle.h"

namespace {

// Any opcode not handled here answers 0. Automation values are written with three decimals, so
// 0.42 on parameter 0 is stored as "automate 0 0.420".
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  char line[64];
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterAutomate:
      std::snprintf(line, sizeof line, "automate %d %.3f", index, opt);
      hostCalls().push_back(line);
      return 0;
    case audioMasterBeginEdit:
      hostCalls().push_back("begin " + std::to_string(index));
      return 1;
    case audioMasterEndEdit:
      hostCalls().push_back("end " + std::to_string(index));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::string>& hostCalls() {
  static std::vector<std::string> calls;
  return calls;
}

ProbeInstance::ProbeInstance() : effect(new ProbeEffect(&hostCallback)) {}

ProbeInstance::~ProbeInstance() {
  dispatch(effEditClose);
  dispatch(effClose);
}

VstIntPtr ProbeInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
  return dispatchTo(effect->getAeffect(), opcode, index, value, ptr, opt);
}

bool ProbeInstance::open(xcb_window_t parent) {
  // The X window id is passed in the pointer argument, widened through uintptr_t. The open counts
  // as a success only when the editor answers nonzero.
  const bool opened =
      dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{parent})) != 0;
  idleFor(150);  // the first Expose and draw
  return opened;
}

void ProbeInstance::idleFor(int milliseconds) { idleEditorFor(effect->getAeffect(), milliseconds); }
