// What the effect asks of its host, answered inside the CLAP plug-in: the
// sample rate, the tempo of the host's transport, and the editor's automation
// gestures, which go to the plug-in's gesture queue. The effect reaches it
// through its host callback; the audio thread's questions (time, rate) are
// answered without allocating or locking.
#pragma once

#include <functional>

#include "gesture_queue.h"
#include "vst_abi.h"

class ClapEffectHost {
 public:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);

  // Makes `effect`'s calls reach this object.
  void attach(AEffect* effect);

  // The host's transport said this tempo (beats per minute). Kept until the
  // next one: a stopped transport does not take the tempo back.
  void setTransportTempo(double tempoBpm);
  void setSampleRate(float sampleRateHz) { sampleRateHz_ = sampleRateHz; }

  GestureQueue& gestures() { return gestures_; }
  // Called on the main thread after the editor queued a gesture event.
  void onGesture(std::function<void()> queued) { queued_ = std::move(queued); }
  // Answers the editor's request for a new size; unset, the editor resizes
  // its own window.
  void onSizeRequest(std::function<bool(int widthPx, int heightPx)> request) {
    sizeRequest_ = std::move(request);
  }

 private:
  VstTimeInfo* timeInfo();
  void queue(GestureEvent::Kind kind, VstInt32 index, float value);

  VstTimeInfo info_{};
  bool tempoKnown_ = false;
  float sampleRateHz_ = 44100.0f;
  GestureQueue gestures_;
  std::function<void()> queued_;
  std::function<bool(int, int)> sizeRequest_;
};
