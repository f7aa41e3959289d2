// The editor base of effects whose editor is built on our toolkit: it holds
// the editor's rectangle and its frame, forwards the host's idle, key and
// wheel calls to the frame, and the frame's edit gestures to the effect.
#pragma once

#include <atomic>
#include <cstdint>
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
  // control's mouse tracking runs inside idle and keeps the host alive
  // through masterIdle, from where the host may call the editor again.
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
  // Keeps the host and the window alive while a control tracks the mouse:
  // a full idle pass at most every 100 ms, the window's events in between.
  void doIdleStuff() override;

  // Milliseconds of the monotonic clock, wrapping at 2^32.
  std::uint32_t getTicks() override;
  bool sizeWindow(long width, long height) override;
  // Keeps why the last frame's window did or did not open; with the
  // environment variable BRASSVELOUR_EDITOR_DEBUG set, says so once on
  // standard error when it did not.
  void windowOpened(PlatformStatus status) override;
  PlatformStatus getOpenStatus() const { return openStatus; }
  // Blocks the calling thread for `ms` milliseconds.
  void wait(std::uint32_t ms);

  CFrame* getFrame() const { return frame; }

  // The knob mode of every editor in the process; the last setKnobMode wins.
  static std::atomic<std::int32_t>& knobMode;

 protected:
  // Deletes the frame, or, while one of its controls is still tracking the
  // mouse further up the stack (a host may close the editor from inside
  // masterIdle), takes it out of use and deletes it once that has returned.
  void deleteFrame();
  // True while an idle pass or a control's event handling is on the stack.
  bool handlingEvents() const { return nesting.handlingEvents(); }

  ERect rect{};
  std::uint32_t nextIdleTicks = 0;
  CFrame* frame = nullptr;  // created and deleted by the derived editor

 private:
  void deleteRetiredFrames();
  void doIdlePass();

  std::recursive_mutex callLock;
  EditorCallNesting nesting;
  PlatformStatus openStatus = PlatformStatus::kOk;
  bool failureReported = false;
  // Closed while in use (a host may close, reopen and close again from
  // inside one tracking loop); deleted once nothing is on the stack.
  std::vector<CFrame*> retiredFrames;
};
