/*
 * Draws a self-overwriting progress line on stderr. ProgressBar turns frame counts into seconds
 * with the sample rate, limits how often it redraws, and passes the numbers to progressLine, which
 * builds the text. Each draw starts with a carriage return and ends with an erase-to-end-of-line
 * escape. finish clears the line only if something was drawn. When the bar was not wanted or
 * stderr is not a terminal, update does nothing.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Below this the speed is mostly start-up noise.
constexpr double kMinWallSeconds = 0.05;

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string clockText(double seconds) {
  // Rounding up means a fraction of a second still shows as 0:01; 75.2 s becomes 76, shown as
  // "1:16".
  const auto whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::string progressLine(double doneSeconds, double totalSeconds, double wallSeconds,
                         const std::string& phase) {
  const bool knownTotal = totalSeconds > 0;
  // The clamp keeps an overrun from overfilling the bar. With 2.0 of 5.0 s the fraction is 0.4,
  // giving 12 '#' and 18 '-'. An unknown total gives a blank bar.
  const double fraction = knownTotal ? std::clamp(doneSeconds / totalSeconds, 0.0, 1.0) : 0.0;
  std::string line = "[";
  const int filled = static_cast<int>(fraction * kBarWidth);
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), knownTotal ? '-' : ' ');
  line += "] ";
  // Rounding down means 100% appears only at the very end; 0.999 shows 99%.
  line += knownTotal ? format("%3.0f%% ", std::floor(fraction * 100)) : "";
  if (!phase.empty()) line += phase + " ";
  line += format("%.1f s", doneSeconds);
  if (knownTotal) line += format(" of %.1f s", totalSeconds);
  // Example: 2 s done in 0.16 s of wall time is 12.5x. The remaining 3 s divided by 12.5 is 0.24
  // s, shown as "0:01".
  if (wallSeconds >= kMinWallSeconds && doneSeconds > 0) {
    const double speed = doneSeconds / wallSeconds;
    line += format(", %.1fx real time", speed);
    if (knownTotal) line += ", " + clockText((totalSeconds - doneSeconds) / speed) + " left";
  }
  return line;
}

ProgressBar::ProgressBar(bool wanted, double sampleRate)
    : enabled_(wanted && isatty(STDERR_FILENO) == 1),
      sampleRate_(sampleRate),
      started_(Clock::now()) {}

void ProgressBar::update(std::int64_t doneFrames, std::int64_t totalFrames,
                         const std::string& phase) {
  if (!enabled_) return;
  const auto now = Clock::now();
  // The first update always draws. Later ones are skipped until 100 ms have passed since the last
  // draw.
  if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  drawn_ = true;
  const double wallSeconds = std::chrono::duration<double>(now - started_).count();
  const std::string line = progressLine(
      static_cast<double>(doneFrames) / sampleRate_,
      totalFrames < 0 ? -1.0 : static_cast<double>(totalFrames) / sampleRate_, wallSeconds, phase);
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
}

void ProgressBar::finish() {
  if (!drawn_) return;
  // Resetting drawn_ keeps the destructor's finish from clearing the line a second time, and lets
  // the next update draw at once.
  drawn_ = false;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
}
