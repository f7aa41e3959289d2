/*
 * Turns the effect's program, program name and eleven parameter values into versioned text and
 * back. capture reads the effect into a ClapState, and format writes it as a header line, a
 * program line and one line per parameter. parse builds a ClapState only when the whole text
 * passes its checks. apply then sets the program, its name and the values on the effect, in that
 * order.
 */
#include "clap_state.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "vorn_brassvelour.h"

namespace {
constexpr const char* kMagic = "brassvelour-state";
constexpr std::size_t kNameBytes = VornBrassvelourProgram::kNameLength;

// Cuts `rest` at its first space and keeps what follows in `rest`; with no space the whole of it
// is the word and `rest` becomes empty, e.g. "0 0.5 FeedBack" gives "0" and leaves "0.5 FeedBack".
std::string nextWord(std::string& rest) {
  const auto space = rest.find(' ');
  std::string word = rest.substr(0, space);
  rest = space == std::string::npos ? "" : rest.substr(space + 1);
  return word;
}

// True only when the whole word is a base-ten number in [low, high]: errno catches overflow, and
// the check on `end` refuses trailing text such as "3x".
bool wholeNumber(const std::string& word, long low, long high, long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// The same checks for a float, limited to 0 to 1; NaN fails both comparisons and is refused.
bool normalisedValue(const std::string& word, float& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
  return !word.empty() && *end == '\0' && errno == 0 && value >= 0.0f && value <= 1.0f;
}

// Names travel on one line.
std::string oneLine(std::string text) {
  // Newlines and the other control characters, and DEL, become spaces, so a name can never split
  // its line.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}
}  // namespace

ClapState ClapState::capture(VornBrassvelour& effect) {
  ClapState state;
  state.program = effect.getProgram();
  char name[kNameBytes] = {};
  effect.getProgramName(name);
  state.programName = name;
  for (std::size_t i = 0; i < state.values.size(); ++i) {
    state.values[i] = effect.getParameter(static_cast<VstInt32>(i));
  }
  return state;
}

std::string ClapState::format(VornBrassvelour& effect) const {
  std::string text = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  text += "program " + std::to_string(program) + " " + oneLine(programName) + "\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char value[32];
    // Nine significant digits bring every float back unchanged.
    std::snprintf(value, sizeof value, "%.9g", static_cast<double>(values[i]));
    char name[64] = {};
    effect.getParameterName(static_cast<VstInt32>(i), name);
    // The trailing name is only for a reader: parse takes the index and the value and ignores the
    // rest.
    text += "parameter " + std::to_string(i) + " " + value + " " + oneLine(name) + "\n";
  }
  return text;
}

std::optional<ClapState> ClapState::parse(std::string_view text) {
  // Oversized text and text holding a NUL are refused before any line is read.
  if (text.size() > kMaxBytes || text.find('\0') != std::string_view::npos) return std::nullopt;
  ClapState state;
  long version = 0;
  bool sawProgram = false;
  // Marks each index read, so both a repeated and a missing parameter line fail.
  std::array<bool, 11> seen{};
  std::istringstream lines{std::string(text)};
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    // Drops the carriage return of a CRLF line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string rest = line;
    const std::string keyword = nextWord(rest);
    if (first) {
      // Any version from 1 to 2^20 passes here, so a later version is read for the lines this one
      // knows.
      if (keyword != kMagic || !wholeNumber(rest, 1, 1L << 20, version)) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    // A second program line reaches the last branch: an error in this version, ignored in others.
    if (keyword == "program" && !sawProgram) {
      long program = 0;
      if (!wholeNumber(nextWord(rest), 0, VornBrassvelour::kNumPrograms - 1, program)) {
        return std::nullopt;
      }
      state.program = static_cast<int>(program);
      // The rest of the line, spaces included, is the name, cut to fit the effect's name buffer
      // with its terminator.
      state.programName = rest.substr(0, kNameBytes - 1);
      sawProgram = true;
    } else if (keyword == "parameter") {
      long index = 0;
      float value = 0.0f;
      if (!wholeNumber(nextWord(rest), 0, 10, index) || seen[index] ||
          !normalisedValue(nextWord(rest), value)) {
        return std::nullopt;
      }
      seen[index] = true;
      state.values[index] = value;
    } else if (version == kVersion) {
      return std::nullopt;  // damaged: this version has no such line
    }
  }
  // Success needs the header, a program line and all eleven parameter lines.
  if (first || !sawProgram) return std::nullopt;
  for (bool present : seen) {
    if (!present) return std::nullopt;
  }
  return state;
}

void ClapState::apply(VornBrassvelour& effect) const {
  effect.setProgram(program);
  char name[kNameBytes] = {};
  // copy writes no terminator; the zeroed buffer supplies it.
  programName.copy(name, kNameBytes - 1);
  effect.setProgramName(name);
  for (std::size_t i = 0; i < values.size(); ++i) {
    effect.setParameter(static_cast<VstInt32>(i), values[i]);
  }
}
