// The host's side of an editor under test: calls through the effect record,
// and effEditIdle at 60 Hz as Linux hosts send it.
#pragma once

#include <chrono>
#include <thread>

#include "vst_abi.h"

inline VstIntPtr dispatchTo(AEffect* record, VstInt32 opcode, VstInt32 index = 0,
                            VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
  return record->dispatcher(record, opcode, index, value, ptr, opt);
}

inline void idleEditorFor(AEffect* record, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    dispatchTo(record, effEditIdle);
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
}
