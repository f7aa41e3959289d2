// Prints the editor's automation gestures on stdout as they arrive:
//   begin edit 3 "Cutoff"
//   automate 3 "Cutoff" 0.520000 "1234.5 Hz"
//   end edit 3 "Cutoff"
// Many plug-ins work a value's text out while processing, so the text is read
// once the plug-in has processed a block after the change; when no block came
// (no audio playing), the line says the text may be the previous one.
#pragma once

#include <functional>
#include <thread>

#include "host_callback.h"
#include "plugin_loader.h"

class GesturePrinter : public AutomationListener {
 public:
  explicit GesturePrinter(const Plugin& plugin)
      : plugin_(plugin), guiThread_(std::this_thread::get_id()) {}

  void beginEdit(int index) override;
  void automate(int index, float value) override;
  void endEdit(int index) override;

  // Waits until the plug-in has processed a block begun after the call; true
  // when it has. Unset, no audio is processed.
  void setProcessingWait(std::function<bool()> wait) { waitForProcessing_ = std::move(wait); }

 private:
  const Plugin& plugin_;
  std::function<bool()> waitForProcessing_;
  std::thread::id guiThread_;
};
