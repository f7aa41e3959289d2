// Parameter and MIDI changes at given times of a render, applied at block boundaries.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "host/vst_abi.h"
#include "options.h"
#include "plugin_loader.h"

constexpr std::size_t kEventsPerList = 128;

// The interface's event list with room for a fixed number of events.
struct EventList {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[kEventsPerList];
};
static_assert(offsetof(EventList, events) == offsetof(VstEvents, events));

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
  // A plug-in may keep the event pointers until the block after them has
  // been processed, so the block's events stay put until the next call.
  std::vector<VstMidiEvent> blockMidi_;  // reserved up front: never reallocates
  std::size_t firstUnsent_ = 0;
  std::deque<EventList> lists_;
};
