/*
 * Converts a plug-in's state to and from vsthost's text format, and moves it between the plug-in
 * and a file. captureState and formatState feed writeStateFile, which stages the text beside its
 * destination and commits it only after the text is written and synced. readStateFile feeds
 * parseState, and applyState checks the result against the plug-in before it changes anything.
 * Parsing is strict: each damaged line throws HostError through a LineError that names the source
 * and line number. The parameters read must cover every index from 0 to the highest one, with none
 * repeated.
 */
#include "state_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host_error.h"
#include "printable_text.h"
#include "staged_file.h"
#include "trimmed.h"
#include "write_all.h"

namespace fs = std::filesystem;

namespace {

// The header is the magic word, a space and the version. parseState compares everything after the
// first space as text, so '01' or '1 ' is refused as an unknown version.
constexpr const char* kMagic = "vsthost-state";
constexpr int kFormatVersion = 1;
// Far more than any plug-in's parameters need; keeps a wrong path (a disk
// image, /dev/zero) from being read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
// Program names travel in the interface's 24-character buffers.
constexpr std::size_t kMaxProgramNameChars = 24;

// Names go on one line of the file: control characters become spaces.
std::string oneLine(std::string text) {
  // The cast to unsigned char keeps bytes 0x80 and above, so multi-byte UTF-8 names pass through
  // unchanged; only ASCII control characters and DEL are replaced.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

// Always 0x and eight hex digits, through the unsigned value: an id of -1 is shown as 0xffffffff,
// ten characters plus NUL in the 16-byte buffer.
std::string idText(VstInt32 id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(id));
  return text;
}

// Splits off the first space-separated word of `rest`.
std::string nextWord(std::string& rest) {
  // With no space, the whole of `rest` is the word and `rest` becomes empty. Two spaces in a row
  // give an empty word, which readWhole refuses.
  const auto space = rest.find(' ');
  std::string word = rest.substr(0, space);
  rest = space == std::string::npos ? "" : rest.substr(space + 1);
  return word;
}

// Keeps a reference to the source name, so it must not outlive that string; parseState makes one
// per line on its stack.
class LineError {
 public:
  LineError(const std::string& source, int line) : source_(source), line_(line) {}
  [[noreturn]] void fail(const std::string& what) const {
    throw HostError(source_ + " line " + std::to_string(line_) + ": " + what +
                    " (the state file is damaged; nothing was changed)");
  }

 private:
  const std::string& source_;
  int line_;
};

// Whether strto* read all of `word` and it held a number: an empty word, or
// one with a NUL byte or anything else after the number, is refused. (The
// C functions skip leading white space; a word never starts with it here.)
bool readWhole(const std::string& word, const char* end) {
  // For '12x', strto* stops at 'x', so `end` falls short of data() + size() and the word is
  // refused. A NUL inside the word also stops the parse early, for the same reason.
  return !word.empty() && std::isspace(static_cast<unsigned char>(word[0])) == 0 &&
         end == word.data() + word.size();
}

long parseWholeNumber(const std::string& word, long low, long high, const LineError& error,
                      const char* what) {
  errno = 0;
  char* end = nullptr;
  // Base 0 takes decimal, 0x hex and leading-zero octal ('010' reads as 8), so the 0x id written
  // by idText reads back. A value beyond long sets errno to ERANGE.
  const long value = std::strtol(word.c_str(), &end, 0);
  if (!readWhole(word, end) || errno != 0 || value < low || value > high) {
    error.fail(std::string("bad ") + what + " '" + printable(word) + "'");
  }
  return value;
}

// Any finite value: a plug-in may hold one outside [0, 1] (Brassvelour's Max
// Delay, rewritten by tempo sync to whole divisions of a slow tempo) and the
// file gives back what it reported; the plug-in decides what to make of it.
float parseValue(const std::string& word, const LineError& error) {
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  // ERANGE for a value below the smallest normal float is no error: it is
  // read as the nearest float (subnormal or zero) all the same.
  const bool overflow = errno == ERANGE && std::fabs(value) > 1.0f;
  // 'nan' and 'inf' are read whole by strtof, so the isfinite test is what refuses them.
  if (!readWhole(word, end) || overflow || !std::isfinite(value)) {
    error.fail("bad parameter value '" + printable(word) + "'");
  }
  return value;
}

}  // namespace

PluginState captureState(const Plugin& plugin) {
  PluginState state;
  state.uniqueId = plugin.effect()->uniqueID;
  state.effectName = oneLine(plugin.queryText(effGetEffectName));
  state.program = static_cast<int>(plugin.dispatch(effGetProgram));
  state.programName = oneLine(plugin.queryText(effGetProgramName));
  // Parameters are recorded in index order 0 to numParams - 1, the order parseState also sorts
  // into.
  for (int index = 0; index < plugin.effect()->numParams; ++index) {
    const float value = plugin.parameter(index);
    const std::string name = oneLine(plugin.parameterName(index));
    // Such a file could not be read back.
    if (!std::isfinite(value)) {
      throw HostError("cannot save the state: the plug-in reports parameter " +
                      std::to_string(index) + " (" + trimmed(name) + ") as " +
                      (std::isnan(value) ? "NaN" : "infinite"));
    }
    state.parameters.push_back({index, value, name});
  }
  return state;
}

void applyState(const Plugin& plugin, const PluginState& state, const std::string& source) {
  const AEffect& effect = *plugin.effect();
  // Every check runs before the first setProgram or setParameter call, so a state that does not
  // fit leaves the plug-in as it was.
  if (state.uniqueId != effect.uniqueID) {
    throw HostError(source + " holds the state of another plug-in (unique id " +
                    idText(state.uniqueId) + ", this one is " + idText(effect.uniqueID) + ")");
  }
  if (static_cast<int>(state.parameters.size()) != effect.numParams) {
    throw HostError(source + " holds " + std::to_string(state.parameters.size()) +
                    " parameters; this plug-in has " + std::to_string(effect.numParams));
  }
  for (const PluginState::Parameter& p : state.parameters) {
    const std::string name = trimmed(oneLine(plugin.parameterName(p.index)));
    // Both names pass through trimmed, so they need to match only in their trimmed forms.
    if (trimmed(p.name) != name) {
      throw HostError(source + ": parameter " + std::to_string(p.index) + " is '" +
                      printable(p.name) + "' there and '" + name +
                      "' in this plug-in (another version?)");
    }
  }
  const bool hasPrograms = effect.numPrograms > 0;
  // Example: with numPrograms 8, programs 0 to 7 pass. A plug-in with no programs accepts only
  // program 0.
  if (state.program < 0 ||
      (hasPrograms ? state.program >= effect.numPrograms : state.program != 0)) {
    throw HostError(source + " selects program " + std::to_string(state.program) +
                    "; this plug-in has " + std::to_string(effect.numPrograms));
  }

  if (hasPrograms) {
    plugin.setProgram(state.program);
    // The zeroed buffer keeps a NUL after at most 24 copied characters, so a 30-character name
    // arrives as its first 24.
    char name[kMaxProgramNameChars + 1] = {};
    state.programName.copy(name, kMaxProgramNameChars);
    plugin.dispatch(effSetProgramName, 0, 0, name);
  }
  // Set after the program, so the saved values are what remain even if selecting the program
  // changed parameters.
  for (const PluginState::Parameter& p : state.parameters) plugin.setParameter(p.index, p.value);
}

std::string formatState(const PluginState& state) {
  // Names pass through oneLine here too, so a state built in code with a newline in a name still
  // writes one line per entry.
  std::string text = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
  text += "plugin " + idText(state.uniqueId) + " " + oneLine(state.effectName) + "\n";
  text += "program " + std::to_string(state.program) + " " + oneLine(state.programName) + "\n";
  for (const PluginState::Parameter& p : state.parameters) {
    char value[32];
    // Nine significant digits bring every float back unchanged.
    std::snprintf(value, sizeof value, "%.9g", static_cast<double>(p.value));
    text += "parameter " + std::to_string(p.index) + " " + value + " " + oneLine(p.name) + "\n";
  }
  return text;
}

PluginState parseState(const std::string& text, const std::string& source) {
  PluginState state;
  bool sawHeader = false;
  bool sawPlugin = false;
  bool sawProgram = false;
  std::vector<bool> seen;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Dropping one trailing CR lets files with Windows line ends read the same. Blank lines and
    // lines starting with # are skipped anywhere, even before the header.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const LineError error(source, number);
    std::string rest = line;
    const std::string keyword = nextWord(rest);
    // The first line that counts must be the header. After it, 'plugin' and 'program' may each
    // appear once in any order; a second one falls through to 'unexpected'.
    if (!sawHeader) {
      if (keyword != kMagic) {
        throw HostError(source + " is not a vsthost state file (it should begin with '" + kMagic +
                        " " + std::to_string(kFormatVersion) + "')");
      }
      if (rest != std::to_string(kFormatVersion)) {
        throw HostError(source + " is a state file of version '" + printable(rest) +
                        "', which this vsthost does not know (it reads version " +
                        std::to_string(kFormatVersion) + ")");
      }
      sawHeader = true;
    } else if (keyword == "plugin" && !sawPlugin) {
      // The range 0 to 0xffffffff takes any 32-bit pattern. The cast back to VstInt32 wraps, so
      // 0xffffffff becomes -1, matching what idText printed.
      state.uniqueId = static_cast<VstInt32>(
          parseWholeNumber(nextWord(rest), 0, 0xffffffffL, error, "unique id"));
      // The rest of the line, inner spaces included, is the name; it may be empty.
      state.effectName = rest;
      sawPlugin = true;
    } else if (keyword == "program" && !sawProgram) {
      state.program =
          static_cast<int>(parseWholeNumber(nextWord(rest), 0, 1 << 20, error, "program"));
      state.programName = rest;
      sawProgram = true;
    } else if (keyword == "parameter") {
      const auto index = static_cast<std::size_t>(
          parseWholeNumber(nextWord(rest), 0, 1 << 20, error, "parameter index"));
      const float value = parseValue(nextWord(rest), error);
      // `seen` grows to the highest index so far. Indices 0 and 3 leave 1 and 2 false, which the
      // loop after parsing reports as 'lacks parameter 1'.
      if (index >= seen.size()) seen.resize(index + 1, false);
      if (seen[index]) error.fail("parameter " + std::to_string(index) + " appears twice");
      seen[index] = true;
      state.parameters.push_back({static_cast<int>(index), value, rest});
    } else {
      error.fail("unexpected '" + printable(keyword) + "'");
    }
  }
  // Reached when the text holds only blank or comment lines, or nothing.
  if (!sawHeader) throw HostError(source + " is empty, not a vsthost state file");
  if (!sawPlugin || !sawProgram) {
    throw HostError(source + " lacks its '" + (sawPlugin ? "program" : "plugin") +
                    "' line (the state file is damaged; nothing was changed)");
  }
  for (std::size_t index = 0; index < seen.size(); ++index) {
    if (!seen[index]) {
      throw HostError(source + " lacks parameter " + std::to_string(index) +
                      " (the state file is damaged; nothing was changed)");
    }
  }
  // After the checks above, sorting by index puts index i at position i, whatever order the file
  // used.
  std::sort(state.parameters.begin(), state.parameters.end(),
            [](const auto& a, const auto& b) { return a.index < b.index; });
  return state;
}

PluginState readStateFile(const std::string& path) {
  std::error_code error;
  // The error_code overloads turn a failing filesystem call into false, which throws the matching
  // HostError instead of a filesystem exception.
  if (!fs::exists(path, error)) throw HostError("no such state file: " + path);
  if (!fs::is_regular_file(path, error))
    throw HostError(path + " is not a state file (not a regular file)");
  if (fs::file_size(path, error) > kMaxFileBytes) {
    throw HostError(path + " is too large to be a vsthost state file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("cannot read " + path + ": " + std::strerror(errno));
  // Read in binary mode, so CR bytes reach parseState, which strips them.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseState(text, path);
}

void writeStateFile(const std::string& path, const PluginState& state) {
  StagedFile file(path);
  std::error_code error;
  // Tested on the target after links are followed, so a link to a folder is refused too.
  if (fs::is_directory(file.target(), error))
    throw HostError("cannot write the state to " + path + ": it is a folder");
  const std::string text = formatState(state);
  int failure = file.open();
  // Each step runs only when the one before returned 0, and the first errno value is reported. On
  // failure, the StagedFile destructor removes the uncommitted file as the exception leaves.
  if (failure == 0) failure = writeAll(file.fd(), text.data(), text.size());
  if (failure == 0) failure = syncToDisk(file.fd());
  int otherNames = 0;
  if (failure == 0) failure = file.commit(otherNames);
  if (failure != 0) {
    throw HostError("cannot write the state to " + path + ": " + std::strerror(failure));
  }
}
