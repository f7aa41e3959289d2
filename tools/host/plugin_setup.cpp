/*
 * Applies a user's setup to a loaded plug-in. applySetup applies a state file first, then a
 * program, then each parameter setting in the order given, and finally saves the resulting state
 * if asked. Parameter keys go through resolveParameter, which accepts either a decimal index or a
 * name matched after trimming and lowercasing. A bad index or unknown name throws HostError, which
 * stops the steps that follow.
 */
#include "plugin_setup.h"

#include <algorithm>
#include <cctype>

#include "host_error.h"
#include "state_file.h"

namespace {

// Text that is all spaces and tabs gives an empty string; " Gain\t" gives "gain".
std::string trimmedLower(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  std::string result = text.substr(first, last - first + 1);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Only plain digits count, so "-1" or "+3" are looked up as names.
bool isIndex(const std::string& key) {
  return !key.empty() &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

int resolveParameter(const Plugin& plugin, const std::string& key) {
  const int count = plugin.effect()->numParams;
  if (isIndex(key)) {
    // More than nine digits is treated as out of range before std::stol sees it, so "1234567890"
    // reports the range error instead of converting.
    const long index = key.size() > 9 ? count : std::stol(key);
    if (index >= count) {
      throw HostError("parameter index " + key + " is out of range: the plug-in has " +
                      std::to_string(count) + " parameters (0 to " + std::to_string(count - 1) +
                      ")");
    }
    return static_cast<int>(index);
  }
  // The first match in index order wins, so two parameters with the same name resolve to the lower
  // index.
  const std::string wanted = trimmedLower(key);
  for (int index = 0; index < count; ++index) {
    if (trimmedLower(plugin.parameterName(index)) == wanted) return index;
  }
  throw HostError("the plug-in has no parameter named '" + key +
                  "' (run 'vsthost info' to list them)");
}

void applySetup(const Plugin& plugin, const PluginSetup& setup) {
  // The state goes first so that the program and parameter settings override it.
  if (setup.stateFile) applyState(plugin, readStateFile(*setup.stateFile), *setup.stateFile);
  if (setup.program) {
    const int count = plugin.effect()->numPrograms;
    if (*setup.program >= count) {
      throw HostError("program " + std::to_string(*setup.program) +
                      " is out of range: the plug-in has " + std::to_string(count) + " programs");
    }
    plugin.setProgram(*setup.program);
  }
  for (const ParameterSetting& setting : setup.parameters) {
    plugin.setParameter(resolveParameter(plugin, setting.key), setting.value);
  }
  // The state is captured last, so it includes the program and every parameter just set.
  if (setup.saveStateFile) writeStateFile(*setup.saveStateFile, captureState(plugin));
}
