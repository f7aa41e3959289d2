// The command line of vsthost: subcommands and their options.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "time_info.h"

// Longest --tail, --at and note length: an hour is more than any render needs,
// and keeps a typing slip from filling the disk.
constexpr double kMaxTimeSeconds = 3600.0;
// Highest sample rate accepted anywhere (files, --rate).
constexpr double kMaxSampleRateHz = 768000.0;

// A parameter given by index or by name, with a normalised value in [0, 1].
struct ParameterSetting {
  std::string key;
  float value = 0.0f;
};

// A three-byte MIDI channel message (control change, note on, note off).
struct MidiMessage {
  unsigned char status = 0;
  unsigned char data1 = 0;
  unsigned char data2 = 0;
};

// A parameter or MIDI change at a given time of the render.
struct TimedChange {
  double seconds = 0.0;
  std::variant<ParameterSetting, MidiMessage> change;
};

// What every command that loads a plug-in accepts.
struct PluginSetup {
  std::string plugin;
  std::optional<int> program;
  std::vector<ParameterSetting> parameters;
  int blockSize = 512;
  std::optional<std::string> stateFile;      // loaded before --program and --param
  std::optional<std::string> saveStateFile;  // written once they are applied
};

enum class SampleFormat { Default, Float32, Pcm16, Pcm24 };

struct InfoOptions {
  PluginSetup setup;
  bool json = false;
  bool allCapabilities = false;  // also the capabilities the plug-in does not know
  double sampleRate = 44100.0;
};

struct RenderOptions {
  PluginSetup setup;
  std::string input;
  std::string output;
  std::vector<TimedChange> changes;
  TransportSettings transport;
  bool timeInfo = true;
  std::optional<double> tailSeconds;  // empty: until the output falls silent
  SampleFormat format = SampleFormat::Default;
  bool showProgress = true;
  bool quiet = false;           // only warnings and errors
  bool allowNonFinite = false;  // NaN or infinity in the output is not an error
};

struct GuiOptions {
  PluginSetup setup;
  std::optional<std::string> playFile;
  std::optional<std::string> saveStateOnClose;  // what the editor left, once it is closed
  std::optional<double> closeAfterSeconds;
  TransportSettings transport;
  bool timeInfo = true;
  bool quiet = false;
};

struct DemoSignalOptions {
  std::string output;
  double sampleRate = 44100.0;
  bool quiet = false;
};

struct HelpRequest {
  std::string text;
};

using Command =
    std::variant<HelpRequest, InfoOptions, RenderOptions, GuiOptions, DemoSignalOptions>;

// Help texts and --version: printed on stdout, exit status 0.
// Parses argv (without the program name). Throws UsageError for anything malformed.
Command parseCommandLine(const std::vector<std::string>& args);
