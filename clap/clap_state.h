// The plug-in's saved state in a CLAP session: the current program, its name
// and the eleven parameter values, as text.
//
//   brassvelour-state 1
//   program 0 Brassvelour
//   parameter 0 0.5 FeedBack
//   ...
//
// Versioned: a later version may add lines and raise the number, but never
// changes what a line means, so every version reads what it knows of any
// other. A state is checked whole before any of it is applied.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class VornBrassvelour;

struct ClapState {
  static constexpr int kVersion = 1;
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  int program = 0;
  std::string programName;
  std::array<float, 11> values{};

  static ClapState capture(VornBrassvelour& effect);
  std::string format(VornBrassvelour& effect) const;
  // Nothing when `text` is not a whole, valid state.
  static std::optional<ClapState> parse(std::string_view text);
  void apply(VornBrassvelour& effect) const;
};
