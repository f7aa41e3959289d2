// What the frame forwards to the editor that owns it. The GUI editor bridge
// implements this; a frame without an editor simply answers 0 or does nothing.
#pragma once

#include <cstdint>

#include "gui/core/platform_status.h"

class CFrameEditor {
 public:
  virtual ~CFrameEditor() = default;

  // Start and end of a user gesture on the control with this tag.
  virtual void beginEdit(std::int32_t index) = 0;
  virtual void endEdit(std::int32_t index) = 0;
  // Redraws the frame's dirty views now (a button shows its new state
  // before it tells its listener); reads no events and never waits.
  virtual void doIdleStuff() = 0;
  // Milliseconds of the editor's time base.
  virtual std::uint32_t getTicks() = 0;
  // Asks the host to resize its window (when it can); true when it did.
  virtual bool sizeWindow(long width, long height) = 0;
  // The frame tried to open its window in the host's: kOk, or why not.
  virtual void windowOpened(PlatformStatus status) { (void)status; }
  // The frame's window system delivers events to the window itself and ticks
  // a timer there (Win32): one idle pass, entered as the host's idle call is,
  // for hosts that never call idle. May delete the frame.
  virtual void windowSystemTick() {}
};
