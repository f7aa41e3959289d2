// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ProgressBar {
 public:
  ProgressBar(bool wanted, double sampleRate);
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows `doneFrames` of `totalFrames` (-1 when the total is not known yet),
  // the speed in multiples of real time and, with a total, the time left.
  // `phase` ("tail", say) names what is being counted. Redraws at most 10
  // times a second.
  void update(std::int64_t doneFrames, std::int64_t totalFrames, const std::string& phase);
  // Clears the line.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  double sampleRate_;
  bool drawn_ = false;
  Clock::time_point started_;
  Clock::time_point lastDraw_{};
};

// The text of the line: "[####------]  40% 2.0 s of 5.0 s, 12.5x real time, 0:03 left".
std::string progressLine(double doneSeconds, double totalSeconds, double wallSeconds,
                         const std::string& phase);
