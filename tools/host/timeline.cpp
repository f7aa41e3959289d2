/*
 * Turns timed parameter and MIDI changes into events stamped with a frame and sorted by it, then
 * hands them to the plug-in block by block. applyDue moves a single cursor forward and never back,
 * so it must be called with rising block starts. It sets parameters directly and gathers MIDI into
 * blockMidi_, which sendMidi splits into event lists and dispatches. The lists and their events
 * stay in lists_ and blockMidi_ until the next applyDue call clears them.
 */
#include "timeline.h"

#include <algorithm>
#include <cmath>

#include "plugin_setup.h"

namespace {

VstMidiEvent midiEvent(const MidiMessage& message) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = 0;
  event.midiData[0] = static_cast<char>(message.status);
  event.midiData[1] = static_cast<char>(message.data1);
  event.midiData[2] = static_cast<char>(message.data2);
  return event;
}

}  // namespace

Timeline::Timeline(const Plugin& plugin, const std::vector<TimedChange>& changes,
                   double sampleRate) {
  for (const TimedChange& timed : changes) {
    Event event{};
    // Rounded to the nearest frame: 0.5 s at 44100 Hz is frame 22050, and 0.00001 s rounds to
    // frame 0.
    event.frame = std::llround(timed.seconds * sampleRate);
    if (const auto* parameter = std::get_if<ParameterSetting>(&timed.change)) {
      event.isParameter = true;
      event.parameterIndex = resolveParameter(plugin, parameter->key);
      event.parameterValue = parameter->value;
    } else {
      event.midi = midiEvent(std::get<MidiMessage>(timed.change));
    }
    events_.push_back(event);
  }
  // The stable sort keeps the given order among changes at the same frame.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  blockMidi_.reserve(events_.size());
}

void Timeline::applyDue(const Plugin& plugin, std::int64_t blockStartFrame) {
  blockMidi_.clear();
  lists_.clear();
  firstUnsent_ = 0;
  // A change at frame 1000 with 512-frame blocks is due at the block starting at 1024, since 512 <
  // 1000.
  while (next_ < events_.size() && events_[next_].frame <= blockStartFrame) {
    const Event& event = events_[next_++];
    if (event.isParameter) {
      // MIDI due earlier goes out first so the plug-in sees the changes in order.
      sendMidi(plugin);
      plugin.setParameter(event.parameterIndex, event.parameterValue);
    } else {
      blockMidi_.push_back(event.midi);
    }
  }
  sendMidi(plugin);
}

void Timeline::sendMidi(const Plugin& plugin) {
  while (firstUnsent_ < blockMidi_.size()) {
    // lists_ is a deque, so adding a list leaves earlier lists, which the plug-in may still hold,
    // where they are.
    EventList& list = lists_.emplace_back();
    // Example: 300 pending events go out as lists of 128, 128 and 44.
    const std::size_t count = std::min(kEventsPerList, blockMidi_.size() - firstUnsent_);
    list.numEvents = static_cast<VstInt32>(count);
    list.reserved = 0;
    for (std::size_t i = 0; i < count; ++i) {
      list.events[i] = reinterpret_cast<VstEvent*>(&blockMidi_[firstUnsent_ + i]);
    }
    firstUnsent_ += count;
    AudioThreadScope audioThread;
    plugin.dispatch(effProcessEvents, 0, 0, &list);
  }
}
