/*
 * Gathers what a host can learn of a loaded VST 2.4 effect into a PluginInfo and turns its raw
 * codes into text. inspectPlugin reads some fields straight from the AEffect and asks for the rest
 * through dispatcher calls. It reads the current program before the program names, because the
 * fallback for names switches programs and then restores that one. The other public functions each
 * turn one numeric field into text, and displayWithUnit joins a parameter's display and label
 * without doubling a unit.
 */
#include "plugin_info.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "trimmed.h"

namespace {

// The capability strings of the VST 2.4 interface that a plug-in may be asked about.
constexpr std::array kStandardCapabilities = {
    "sendVstEvents",
    "sendVstMidiEvent",
    "receiveVstEvents",
    "receiveVstMidiEvent",
    "receiveVstTimeInfo",
    "offline",
    "midiProgramNames",
    "bypass",
    "receiveVstSysexEvent",
    "midiSingleNoteTuningChange",
    "midiKeyBasedInstrumentControl",
    "conformsToWindowRules",
    "plugAsChannelInsert",
    "plugAsSend",
    "mixDryWet",
    "noRealTime",
    "multipass",
    "metapass",
    "1in1out",
    "1in2out",
    "2in1out",
    "2in2out",
    "2in4out",
    "4in2out",
    "4in4out",
    "4in8out",
    "8in4out",
    "8in8out",
};

// Pairs one effFlags bit with the name flagNames prints for it.
struct FlagName {
  VstInt32 bit;
  const char* name;
};
constexpr std::array kFlagNames = {
    FlagName{effFlagsHasEditor, "HasEditor"},
    FlagName{effFlagsHasClip, "HasClip"},
    FlagName{effFlagsHasVu, "HasVu"},
    FlagName{effFlagsCanMono, "CanMono"},
    FlagName{effFlagsCanReplacing, "CanReplacing"},
    FlagName{effFlagsProgramChunks, "ProgramChunks"},
    FlagName{effFlagsIsSynth, "IsSynth"},
    FlagName{effFlagsNoSoundInStop, "NoSoundInStop"},
    FlagName{effFlagsExtIsAsync, "ExtIsAsync"},
    FlagName{effFlagsExtHasBuffer, "ExtHasBuffer"},
    FlagName{effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
};

// Program names by index; plug-ins that do not offer that are asked program by program.
std::vector<std::string> programNames(const Plugin& plugin, int current) {
  std::vector<std::string> names;
  const int count = plugin.effect()->numPrograms;
  // Stays true only while every indexed query answers non-zero; one refusal switches to the slower
  // path for all programs.
  bool indexed = true;
  for (int index = 0; index < count && indexed; ++index) {
    char buffer[512] = {};
    indexed = plugin.dispatch(effGetProgramNameIndexed, index, -1, buffer) != 0;
    if (indexed) names.emplace_back(buffer);
  }
  if (indexed) return names;
  names.clear();
  for (int index = 0; index < count; ++index) {
    // Selecting each program changes the plug-in's state, which is why the caller's current
    // program is restored afterwards.
    plugin.setProgram(index);
    names.push_back(plugin.queryText(effGetProgramName));
  }
  if (count > 0) plugin.setProgram(current);
  return names;
}

// Letters, '%' and non-ASCII signs (degree, micro) make up units.
bool isUnitWord(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 signs such as degree or micro count as unit letters;
    // digits and punctuation other than '%' do not.
    if (std::isalpha(byte) == 0 && byte != '%' && byte < 0x80) return false;
  }
  return true;
}

bool startsLikeNumber(const std::string& word) {
  return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) != 0 ||
                           word[0] == '-' || word[0] == '+' || word[0] == '.');
}

// "1.000 s", "-3.5 dB": a number followed by a unit.
bool endsWithUnit(const std::string& text) {
  // For example, "-3.5 dB" splits at its last space into "-3.5" and "dB". The last word must be
  // all unit characters and the word before it must start like a number, so "Hall 2" is rejected.
  const auto space = text.find_last_of(' ');
  if (space == std::string::npos) return false;
  // Trimming means that several spaces between the number and the unit still leave the number as
  // the last word.
  const std::string before = trimmed(text.substr(0, space));
  const auto wordStart = before.find_last_of(' ');
  const std::string number = wordStart == std::string::npos ? before : before.substr(wordStart + 1);
  return isUnitWord(text.substr(space + 1)) && startsLikeNumber(number);
}

}  // namespace

std::string displayWithUnit(const std::string& display, const std::string& label) {
  const std::string text = trimmed(display);
  const std::string unit = trimmed(label);
  const bool carriesLabel =
      text.size() >= unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0;
  // An empty label, or a text that already ends in the label or in another unit, is returned
  // trimmed. For example, "1.000 s" with label "ms" stays as it is, while "500.0" with label "ms"
  // becomes "500.0 ms".
  if (unit.empty() || carriesLabel || endsWithUnit(text)) return text;
  return text + " " + unit;
}

std::string fourCharText(VstInt32 code) {
  std::string text;
  // Takes the most significant byte first, so it becomes the first character; for example, a top
  // byte of 0x01 prints as '.'.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte =
        static_cast<unsigned char>((static_cast<std::uint32_t>(code) >> shift) & 0xFF);
    text.push_back(std::isprint(byte) ? static_cast<char>(byte) : '.');
  }
  return text;
}

const char* categoryName(VstIntPtr category) {
  switch (category) {
    case kPlugCategUnknown:
      return "Unknown";
    case kPlugCategEffect:
      return "Effect";
    case kPlugCategSynth:
      return "Synth";
    case kPlugCategAnalysis:
      return "Analysis";
    case kPlugCategMastering:
      return "Mastering";
    case kPlugCategSpacializer:
      return "Spacializer";
    case kPlugCategRoomFx:
      return "RoomFx";
    case kPlugSurroundFx:
      return "SurroundFx";
    case kPlugCategRestoration:
      return "Restoration";
    case kPlugCategOfflineProcess:
      return "OfflineProcess";
    case kPlugCategShell:
      return "Shell";
    case kPlugCategGenerator:
      return "Generator";
    // Any value outside the listed categories prints as "Other".
    default:
      return "Other";
  }
}

std::vector<std::string> flagNames(VstInt32 flags) {
  std::vector<std::string> names;
  // Collects every listed bit so that the leftover unknown bits can be shown together.
  VstInt32 known = 0;
  for (const FlagName& flag : kFlagNames) {
    known |= flag.bit;
    if ((flags & flag.bit) != 0) names.emplace_back(flag.name);
  }
  // For example, flags 0x41 give "HasEditor" for bit 0x01 and, since 0x40 is not listed, one hex
  // entry "0x40".
  if ((flags & ~known) != 0) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(flags & ~known));
    names.emplace_back(text);
  }
  return names;
}

const char* capabilityAnswerText(VstIntPtr answer) {
  // Only the sign matters, so any positive answer reads as yes.
  if (answer > 0) return "yes";
  if (answer < 0) return "no";
  return "unknown";
}

PluginInfo inspectPlugin(const Plugin& plugin) {
  const AEffect& effect = *plugin.effect();
  PluginInfo info;
  info.path = plugin.path();
  info.effectName = plugin.queryText(effGetEffectName);
  info.vendor = plugin.queryText(effGetVendorString);
  info.product = plugin.queryText(effGetProductString);
  info.vendorVersion = plugin.dispatch(effGetVendorVersion);
  info.uniqueId = effect.uniqueID;
  info.version = effect.version;
  info.vstVersion = plugin.dispatch(effGetVstVersion);
  info.category = plugin.dispatch(effGetPlugCategory);
  info.flags = effect.flags;
  info.numInputs = effect.numInputs;
  info.numOutputs = effect.numOutputs;
  info.initialDelay = effect.initialDelay;
  info.tailSize = plugin.dispatch(effGetTailSize);
  // Read before programNames, which may switch programs and needs this value to switch back.
  info.currentProgram = static_cast<int>(plugin.dispatch(effGetProgram));
  for (int index = 0; index < effect.numParams; ++index) {
    info.parameters.push_back({index, plugin.parameterName(index), plugin.parameterLabel(index),
                               plugin.parameterDisplay(index), plugin.parameter(index)});
  }
  info.programs = programNames(plugin, info.currentProgram);
  for (const char* capability : kStandardCapabilities) {
    // The plug-in may write nothing into the text; it only reads it.
    std::string text(capability);
    info.capabilities.push_back({capability, plugin.dispatch(effCanDo, 0, 0, text.data())});
  }
  return info;
}
