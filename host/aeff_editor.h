// The editor base the effect owns. It knows nothing of drawing: every
// operation reports the request as not handled, so an effect whose editor
// offers nothing still answers the editor opcodes.
#pragma once

#include "vst_abi.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
  virtual ~AEffEditor() = default;

  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // The virtual operations below keep a fixed slot order; append, never insert.
  virtual AudioEffect* getEffect() { return effect; }
  // Points *rect at the editor's size; the base has none.
  virtual bool getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
  }
  // Remembers the host's parent window; the base opens nothing.
  virtual bool open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual void __drawDeprecated(ERect*) {}
  virtual VstInt32 __mouseDeprecated(VstInt32, VstInt32) { return 0; }
  virtual VstInt32 __keyDeprecated(VstInt32) { return 0; }
  virtual void __topDeprecated() {}
  virtual void __sleepDeprecated() {}
  virtual bool onKeyDown(VstKeyCode&) { return false; }
  virtual bool onKeyUp(VstKeyCode&) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }
  // The dispatcher runs every editor opcode between these two calls (see
  // EditorCall). An editor that hosts may reach from several threads at once
  // serialises its opcodes here. With `mayWait` false (idle) the call is
  // refused rather than waited for while another thread is inside.
  virtual bool enterCall(bool mayWait) {
    (void)mayWait;
    return true;
  }
  virtual void leaveCall() {}

 protected:
  AudioEffect* effect;  // not owned: the effect owns this editor
  void* systemWindow = nullptr;
};
