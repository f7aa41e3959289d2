// Plays a file through a plug-in in a background thread at real-time pace,
// looping, with no sound card: the output is dropped. Lets meters move while
// an editor is open.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "audio_file.h"
#include "plugin_loader.h"
#include "time_info.h"

class RealtimePlayer {
 public:
  RealtimePlayer(const Plugin& plugin, std::unique_ptr<AudioReader> file, TransportClock& clock);
  ~RealtimePlayer() { stop(); }
  RealtimePlayer(const RealtimePlayer&) = delete;
  RealtimePlayer& operator=(const RealtimePlayer&) = delete;

  void start();
  void stop();
  // Why playing stopped early (a read error), or empty.
  const std::string& failure() const { return failure_; }

 private:
  void run();

  const Plugin& plugin_;
  std::unique_ptr<AudioReader> file_;
  TransportClock& clock_;
  std::atomic<bool> stopRequested_{false};
  std::thread thread_;
  std::string failure_;
};
