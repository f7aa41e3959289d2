// The plug-in's identity and port numbers as both of its binaries use them:
// the DSP that runs the effect and the UI that shows it. The numbers and
// symbols are fixed by the bundle's description (ttl/brassvelour.ttl); once
// released they never change, or saved sessions would load wrongly.
#pragma once

#include <cstdint>

namespace brassvelour_lv2 {

inline constexpr char kPluginUri[] = "https://brassvelour.org/plugins/brassvelour";
inline constexpr char kUiUri[] = "https://brassvelour.org/plugins/brassvelour#ui";
// Keys of the plug-in's own saved state.
inline constexpr char kStateVersionUri[] =
    "https://brassvelour.org/plugins/brassvelour#stateVersion";
inline constexpr char kStateProgramUri[] = "https://brassvelour.org/plugins/brassvelour#program";
inline constexpr char kStateProgramNameUri[] =
    "https://brassvelour.org/plugins/brassvelour#programName";

// Ports 0 to 10 are the eleven parameters in the effect's index order, with
// the same normalised values.
inline constexpr std::uint32_t kNumParameterPorts = 11;
inline constexpr const char* kParameterSymbols[kNumParameterPorts] = {
    "feedback",   "mix",       "delay", "cutoff",     "resonance", "itime",
    "saturation", "max_delay", "sync",  "resolution", "mode"};
// Where the factory presets live: kPluginUri + kPresetFragment + their id.
inline constexpr char kPresetFragment[] = "#preset-";

enum Port : std::uint32_t {
  kInputLeft = kNumParameterPorts,
  kInputRight,
  kOutputLeft,
  kOutputRight,
  kEvents,             // MIDI control changes and the host's transport
  kInputLevel,         // the block's input peak (left channel, linear)
  kOutputLevel,        // the block's output peak (left channel, linear)
  kEffectiveDelay,     // Delay as the effect uses it, after tempo sync
  kEffectiveMaxDelay,  // Max Delay as the effect uses it, after tempo sync
  kSyncTempo,          // beats per minute that tempo sync works with
  kSampleRate,         // the effect's sample rate in Hz
  kNumPorts,
};

// The range of the sync_tempo port: the host's tempo is limited to it.
inline constexpr double kFastestSyncTempoBpm = 1000.0;

inline constexpr bool isParameterPort(std::uint32_t port) { return port < kNumParameterPorts; }

}  // namespace brassvelour_lv2
