// Prints the editor's automation gestures on stdout as they arrive:
//   begin edit 3 "Cutoff"
//   automate 3 "Cutoff" 0.520000 "1234.5 Hz"
//   end edit 3 "Cutoff"
#pragma once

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

 private:
  const Plugin& plugin_;
  std::thread::id guiThread_;
};
