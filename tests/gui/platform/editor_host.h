// The host side of the platform tests: an X server, a user on it, a parent
// window, and the probe effect with its editor opened in that window and
// idled at 60 Hz.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "probe_editor.h"
#include "x_test_server.h"

// Host calls the effect made, as "begin 0", "automate 0 0.420", "end 0".
std::vector<std::string>& hostCalls();

class ProbeInstance {
 public:
  ProbeInstance();
  ~ProbeInstance();
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  bool open(xcb_window_t parent);
  void close() { dispatch(effEditClose); }
  // effEditIdle at 60 Hz for `milliseconds`.
  void idleFor(int milliseconds);
  ProbeEditor& editor() { return *effect->probeEditor(); }
  CFrame* frame() { return editor().getFrame(); }
  ProbeView& view(int index) { return *editor().views[index]; }
  ProbeEffect* effect = nullptr;
};

class EditorFixtureBase : public HostDisplay {
 public:
  EditorFixtureBase() : HostDisplay(kParentX, kParentY, kProbeWidth, kProbeHeight) {}
  static constexpr int kParentX = 100;
  static constexpr int kParentY = 100;
};
