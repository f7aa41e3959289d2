// The editor in a CLAP host: the VST 2.4 build's editor in the host's X11
// window. CLAP has no idle call, so the editor runs on what the host offers
// instead: a timer for the redraw pass and the X connection's descriptor for
// events. A host without both gets no editor.
#pragma once

#include <cstdint>
#include <memory>

#include "clap_abi.h"

class BrassvelourClap;
class ClapEffectHost;
class VornBrassvelourEditor;

class ClapEditor {
 public:
  static constexpr std::uint32_t kTimerPeriodMs = 16;  // about 60 passes a second

  // Null when the effect has no editor.
  static std::unique_ptr<ClapEditor> create(BrassvelourClap& plugin, ClapEffectHost& effectHost);
  ~ClapEditor();

  // Whether the host can run an editor at all (timer and descriptor support);
  // without, creating the editor fails.
  bool usable() const { return timers_ && descriptors_; }

  // An embedded X11 window (whether this host can run it is `usable`).
  bool apiSupported(const char* api, bool floating) const;
  bool create(const char* api, bool floating);
  void destroy();
  bool setScale(double scale);
  bool size(std::uint32_t& widthPx, std::uint32_t& heightPx);
  bool setSize(std::uint32_t widthPx, std::uint32_t heightPx);
  bool setParent(const clap_window& window);
  bool show();
  bool hide();
  void onTimer(clap_id timer);
  void onDescriptor(int fd);

 private:
  ClapEditor(BrassvelourClap& plugin, VornBrassvelourEditor& editor);
  // One pass of the editor: its events, mail and redraws.
  void pass();
  // Keeps the host watching the descriptor of the editor's current connection
  // (a new one after the editor reopened at another size).
  void watchDescriptor();
  void stopWatching();

  const clap_host* host_;
  VornBrassvelourEditor& editor_;
  const clap_host_timer_support* timers_ = nullptr;
  const clap_host_posix_fd_support* descriptors_ = nullptr;
  const clap_host_gui* hostGui_ = nullptr;
  bool created_ = false;
  bool open_ = false;
  clap_id timer_ = CLAP_INVALID_ID;
  int watchedFd_ = -1;
};
