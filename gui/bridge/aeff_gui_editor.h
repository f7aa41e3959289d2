// The editor base of effects whose editor is built on our toolkit: it holds
// the editor's rectangle and its frame, forwards the host's idle, key and
// wheel calls to the frame, and the frame's edit gestures to the effect.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "aeff_editor.h"
#include "gui/bridge/editor_call_nesting.h"
#include "gui/core/cframe_editor.h"

class CFrame;

class AEffGUIEditor : public AEffEditor, public CFrameEditor {
 public:
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  void idle() override;
  bool onKeyDown(VstKeyCode& keyCode) override;
  bool onKeyUp(VstKeyCode& keyCode) override;
  bool onWheel(float distance) override;
  bool setKnobMode(VstInt32 mode) override;
  // One thread at a time in the editor's opcodes. The lock is recursive: a
  // control's handler calls the host (automate, begin and end edit), which
  // may call the editor again from there.
  bool enterCall(bool mayWait) override;
  void leaveCall() override;

  // Called by the effect after each parameter change; the editor itself
  // decides what to show.
  virtual void setParameter(VstInt32 index, float value) {
    (void)index;
    (void)value;
  }
  void beginEdit(VstInt32 index) override;
  void endEdit(VstInt32 index) override;
  // Redraws the frame's dirty views now. Reads no events and calls nothing
  // of the host's: no gesture runs long enough to need the host kept alive.
  void doIdleStuff() override;

  // Milliseconds of the monotonic clock, wrapping at 2^32.
  std::uint32_t getTicks() override;
  bool sizeWindow(long width, long height) override;
  // Keeps why the last frame's window did or did not open; with the
  // environment variable BRASSVELOUR_EDITOR_DEBUG set, says so once on
  // standard error when it did not.
  void windowOpened(PlatformStatus status) override;
  void windowSystemTick() override;
  PlatformStatus getOpenStatus() const { return openStatus; }
  // Blocks the calling thread for `ms` milliseconds.
  void wait(std::uint32_t ms);

  CFrame* getFrame() const { return frame; }
  // The descriptor that becomes readable when the editor's window has
  // events, for hosts that watch descriptors instead of calling idle at a
  // steady rate (call idle() when it is); -1 while closed or without one.
  int getEventDescriptor() const;

  // The knob mode of every editor in the process; the last setKnobMode wins.
  static std::atomic<std::int32_t>& knobMode;

 protected:
  // Deletes the frame, or, while one of its views is handling an event
  // further up the stack (a host may close the editor from inside the
  // automate call a control made), takes it out of use and deletes it once
  // that has returned. A gesture in progress ends with the frame.
  void deleteFrame();
  // True while an idle pass or a key or wheel call is on the stack.
  bool handlingEvents() const { return nesting.handlingEvents(); }

  ERect rect{};
  CFrame* frame = nullptr;  // created and deleted by the derived editor

 private:
  // Frames closed while in use go once nothing of the editor is on the stack.
  void deleteRetiredFramesWhenOutermost();
  // Runs a key or wheel call on the open frame as event handling; false
  // without a frame.
  bool handleEvent(const std::function<bool()>& handle);

  std::recursive_mutex callLock;
  EditorCallNesting nesting;
  PlatformStatus openStatus = PlatformStatus::kOk;
  bool failureReported = false;
  // Closed while in use (a host may close, reopen and close again from
  // inside one event's handling); deleted once nothing is on the stack.
  std::vector<CFrame*> retiredFrames;
};
