// A host for the editor tests: one Brassvelour with its editor, every
// begin edit / automate / end edit it sends written down, and audio blocks
// processed on demand (from any thread).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vorn_brassvelour.h"
#include "vorn_brassvelour_editor.h"

class XTestClient;

class BrassvelourInstance {
 public:
  BrassvelourInstance();
  ~BrassvelourInstance();
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void openIn(unsigned long window) {
    dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
  }
  // Whether the host agrees to audioMasterSizeWindow (it writes down "size WxH").
  static void acceptResize(bool accept);
  // effEditIdle at 60 Hz.
  void idleFor(int milliseconds);
  // Idles until the splash a click closed has gone (a loaded machine may
  // deliver the click late), for about 5 s at most; false if it stayed.
  bool idleUntilTheSplashHasGone();
  // The user's hand moves on its own connection to `display` while the host
  // idles the editor for `idleMs`, then `afterMs` more once the hand is done.
  void idleWhile(const std::string& display, int idleMs, int afterMs,
                 const std::function<void(XTestClient&)>& hand);
  // One block of `frames` stereo frames of a square wave of `level`.
  void process(int frames, float level);
  // Blocks of 64 frames until `running` goes false, each followed by the host
  // automating parameter `index` to the block's level; the level climbs from
  // `low` by `step` and starts over past 0.8.
  void processRampingUntil(const std::atomic<bool>& running, VstInt32 index, float low, float step,
                           std::chrono::microseconds pause = {});
  float parameter(VstInt32 index) { return effect->getParameter(index); }
  VornBrassvelourEditor& editor() {
    return *static_cast<VornBrassvelourEditor*>(effect->getEditor());
  }
  // The host calls since the last take, in order ("begin 2", "automate 2", "end 2").
  std::vector<std::string> takeHostCalls();

  // What the host does when the editor tells it of a gesture's begin or
  // end, from inside the editor's event handling; nothing by default.
  static void onEditCall(std::function<void()> action);

  VornBrassvelour* effect;
};

// In the pop-up menu a click just opened: a moment for it to show, then Down
// `downs` times and Return.
void chooseInMenu(XTestClient& hand, int downs);
