// What the effect asks of its host, answered inside the CLAP plug-in: the
// sample rate and the transport's tempo as the LV2 build answers them, and
// the editor's automation gestures, which wait in the plug-in's gesture queue
// for the host. The audio thread's questions (time, rate) are answered
// without allocating or locking.
#pragma once

#include <array>
#include <functional>

#include "effect_host.h"
#include "gesture_queue.h"
#include "vorn_brassvelour.h"

class ClapEffectHost : public EffectHost {
 public:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);

  GestureQueue& gestures() { return gestures_; }
  // Called on the main thread after the editor queued a gesture event.
  void onGesture(std::function<void()> queued) { queued_ = std::move(queued); }
  // Answers the editor's request for a new size; unset, the editor resizes
  // its own window.
  void onSizeRequest(std::function<bool(int widthPx, int heightPx)> request) {
    sizeRequest_ = std::move(request);
  }

 private:
  void queue(GestureEvent::Kind kind, VstInt32 index, float value);

  GestureQueue gestures_;
  // Gestures whose begin is queued and whose end is not yet: their ends
  // always find room (see queue), so the host never sees half a gesture.
  std::array<bool, VornBrassvelour::kNumParams> open_{};
  std::function<void()> queued_;
  std::function<bool(int, int)> sizeRequest_;
};
