// Plays a file through a plug-in in a background thread at real-time pace,
// looping, with no sound card: the output is dropped. Lets meters move while
// an editor is open.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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
  // Waits until the plug-in has processed a whole block begun after this
  // call, at most `limit`; false when none was (not playing, or too slow).
  bool waitForNextBlock(std::chrono::milliseconds limit) const;
  // How long a block lasts at the file's rate.
  std::chrono::milliseconds blockDuration() const;

 private:
  void run();

  const Plugin& plugin_;
  std::unique_ptr<AudioReader> file_;
  TransportClock& clock_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> playing_{false};
  std::atomic<std::uint64_t> blocksBegun_{0};
  std::atomic<std::uint64_t> blocksDone_{0};
  std::thread thread_;
  std::string failure_;
};
