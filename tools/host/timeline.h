// Parameter and MIDI changes at given times of a render, applied at block boundaries.
#pragma once

#include <cstdint>
#include <vector>

#include "host/vst_abi.h"
#include "options.h"
#include "plugin_loader.h"

class Timeline {
 public:
  // Resolves parameter names against the plug-in and converts times to frames.
  Timeline(const Plugin& plugin, const std::vector<TimedChange>& changes, double sampleRate);

  // Applies every change due at or before `blockStartFrame`, in time order
  // (the order given on the command line for equal times); MIDI goes out as
  // one event list with all events at the block's first frame.
  void applyDue(const Plugin& plugin, std::int64_t blockStartFrame);

  // The frame of the last change, or -1 without changes.
  std::int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

 private:
  struct Event {
    std::int64_t frame;
    bool isParameter;
    int parameterIndex;
    float parameterValue;
    VstMidiEvent midi;
  };
  void sendMidi(const Plugin& plugin);

  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::vector<VstMidiEvent> pendingMidi_;
};
