// Tempo synchronisation and MIDI control change.
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "vorn_brassvelour.h"

namespace {
constexpr float kFallbackTempoBpm = 120.0f;
constexpr VstInt32 kAllTimeInfoFields = 0xffff;
constexpr unsigned char kControlChangeStatus = 0xB;
// A MIDI event's record up to the end of the three message bytes read.
constexpr VstInt32 kMidiEventBytesRead = offsetof(VstMidiEvent, midiData) + 3;

// Parameter driven by each MIDI controller number, or -1.
int parameterForController(int controller) {
  switch (controller) {
    case 1:
      return VornBrassvelour::kDelay;
    case 7:
      return VornBrassvelour::kMix;
    case 11:
      return VornBrassvelour::kMode;
    case 26:
      return VornBrassvelour::kResolution;
    case 29:
      return VornBrassvelour::kSaturation;
    case 71:
      return VornBrassvelour::kResonance;
    case 74:
      return VornBrassvelour::kCutoff;
    case 84:
      return VornBrassvelour::kITime;
    case 92:
      return VornBrassvelour::kFeedback;
    case 102:
      return VornBrassvelour::kMaxDelay;
    case 103:
      return VornBrassvelour::kSync;
    default:
      return -1;
  }
}

// A host tempo the division arithmetic can use: positive, finite, and with a
// finite whole-note length. Anything else (0 from a stopped transport, NaN)
// is ignored and the previous tempo kept.
bool usableTempo(double tempoBpm) {
  if (!(tempoBpm > 0.0 && tempoBpm <= FLT_MAX)) return false;
  const float asFloat = static_cast<float>(tempoBpm);
  return asFloat > 0.0f && std::isfinite(240.0f / asFloat);
}
}  // namespace

void VornBrassvelour::do_sync() {
  syncPending.store(false, std::memory_order_relaxed);
  if (!(sync.load() > 0.5f)) return;
  VstTimeInfo* info = getTimeInfo(kAllTimeInfoFields);
  if (hostSendsTimeInfo != 0 && info != nullptr) {
    if ((info->flags & kVstTempoValid) != 0 && usableTempo(info->tempo)) {
      tempo.store(static_cast<float>(info->tempo), std::memory_order_relaxed);
    }
  } else {
    tempo.store(kFallbackTempoBpm, std::memory_order_relaxed);
  }
  recalcPending.store(true, std::memory_order_release);
}

VstInt32 VornBrassvelour::processEvents(VstEvents* events) {
  if (events == nullptr) return 1;
  // Hosts allocate the record with as many pointers as they send, beyond the
  // two the declaration shows.
  VstEvent* const* list = events->events;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = list[i];
    if (event == nullptr || event->type != kVstMidiType) continue;
    // The host's byte count says how much of the record exists: one too short
    // to hold the message's three bytes is skipped rather than read past.
    if (event->byteSize < kMidiEventBytesRead) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    if ((static_cast<unsigned char>(midi->midiData[0]) >> 4) != kControlChangeStatus) continue;
    const auto controller = static_cast<signed char>(midi->midiData[1]);
    const auto value = static_cast<signed char>(midi->midiData[2]);
    const int parameter = parameterForController(controller);
    if (parameter < 0) continue;
    setParameter(parameter, static_cast<float>(value) / 127.0f);
  }
  return 1;
}
