/*
 * Presents a CLAP plug-in to the host as a VST effect: openClapEffect starts the library entry and
 * builds a ClapEffect, whose AEffect record routes the VST dispatcher, process and parameter calls
 * to CLAP calls. Parameters are mapped by index between VST's 0-to-1 values and CLAP's plain
 * values. MIDI from effProcessEvents is queued and handed to the next process block as CLAP
 * events, and host time becomes a CLAP transport. Output events, timers, watched descriptors and
 * main-thread requests are collected and served from the editor idle call, and one mutex keeps
 * processing, parameter flushes and the shared queues apart.
 */
#include "clap_adapter.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "clap/clap_abi.h"
#include "host_error.h"

namespace {

using Clock = std::chrono::steady_clock;
// Caps both the queued MIDI and the kept output events; anything beyond the cap is dropped instead
// of growing the vectors.
constexpr std::size_t kMaxEvents = 512;
constexpr std::size_t kTextBytes = 256;

// Calls made inside this scope count as the plug-in's audio thread.
thread_local bool tAudioScope = false;
// Restores the previous flag on exit, so a nested scope leaves an outer scope still marked.
class AudioScope {
 public:
  AudioScope() : was_(tAudioScope) { tAudioScope = true; }
  ~AudioScope() { tAudioScope = was_; }

 private:
  bool was_;
};

// Input events in a fixed list, in time order.
struct EventList {
  // Each slot is big enough for any event kind the host sends, and the plug-in reads it through
  // the shared header.
  union Slot {
    clap_event_header header;
    clap_event_param_value value;
    clap_event_midi midi;
  };
  std::vector<Slot> slots;
  // The CLAP list points back at this object through ctx, so the list stays valid only while this
  // EventList stays where it is.
  clap_input_events list{this, &EventList::size, &EventList::get};

  EventList() { slots.reserve(kMaxEvents); }
  static std::uint32_t size(const clap_input_events* list) {
    return static_cast<std::uint32_t>(static_cast<const EventList*>(list->ctx)->slots.size());
  }
  static const clap_event_header* get(const clap_input_events* list, std::uint32_t index) {
    const auto& slots = static_cast<const EventList*>(list->ctx)->slots;
    // An index past the end gives null instead of reading out of range.
    return index < slots.size() ? &slots[index].header : nullptr;
  }
};

// What the plug-in says back: gestures and values, kept for the editor's idle.
struct OutputEvent {
  std::uint16_t type;
  clap_id id;
  double value;
};

class ClapEffect {
 public:
  ClapEffect(const clap_plugin_entry& entry, std::string path, audioMasterCallback host);
  ~ClapEffect();
  AEffect* record() { return &effect_; }

 private:
  // effect->object and host_data both hold this object; they are set in create() and in the
  // constructor.
  static ClapEffect& of(AEffect* effect) { return *static_cast<ClapEffect*>(effect->object); }
  static ClapEffect& of(const clap_host* host) {
    return *static_cast<ClapEffect*>(host->host_data);
  }
  // Every output event is accepted here, and keepOutput decides which ones to keep.
  static bool pushOutput(const clap_output_events* list, const clap_event_header* event) {
    if (event) static_cast<ClapEffect*>(list->ctx)->keepOutput(*event);
    return true;
  }

  void create();
  template <typename T>
  const T* extension(const char* id) const {
    return static_cast<const T*>(plugin_->get_extension(plugin_, id));
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void process(float** inputs, float** outputs, VstInt32 frames);
  void setParameter(VstInt32 index, float value);
  float getParameter(VstInt32 index);
  bool parameterInfo(VstInt32 index, clap_param_info& info) const;
  double normalisedToPlain(const clap_param_info& info, float value) const;
  std::string parameterText(VstInt32 index);
  void addTransport();
  void keepOutput(const clap_event_header& event);
  void activate(bool on);
  void stopProcessing();
  bool openEditor(void* window);
  void closeEditor();
  void idleEditor();
  void deliverOutput();

  // Host extensions.
  static const void* hostExtension(const clap_host* host, const char* id);
  static void requestCallback(const clap_host* host) { of(host).callbackRequested_ = true; }
  static void requestNothing(const clap_host*) {}
  static void log(const clap_host*, clap_log_severity severity, const char* message);
  static bool isMainThread(const clap_host* host) {
    return std::this_thread::get_id() == of(host).mainThread_;
  }
  static bool isAudioThread(const clap_host*) { return tAudioScope; }
  static void rescan(const clap_host*, std::uint32_t) {}
  static void clear(const clap_host*, clap_id, std::uint32_t) {}
  static void requestFlush(const clap_host* host) { of(host).flushRequested_ = true; }
  static void markDirty(const clap_host*) {}
  static void resizeHintsChanged(const clap_host*) {}
  static bool requestResize(const clap_host* host, std::uint32_t width, std::uint32_t height);
  static bool requestShowHide(const clap_host*) { return false; }
  static void closed(const clap_host*, bool) {}
  static bool registerTimer(const clap_host* host, std::uint32_t periodMs, clap_id* id);
  static bool unregisterTimer(const clap_host* host, clap_id id);
  static bool registerFd(const clap_host* host, int fd, std::uint32_t flags);
  static bool modifyFd(const clap_host* host, int fd, std::uint32_t flags);
  static bool unregisterFd(const clap_host* host, int fd);
  static void changed(const clap_host*) {}

  const clap_plugin_entry& entry_;
  std::string path_;
  audioMasterCallback hostCallback_;
  AEffect effect_{};
  clap_host host_{};
  const clap_plugin* plugin_ = nullptr;
  const clap_plugin_params* params_ = nullptr;
  const clap_plugin_gui* gui_ = nullptr;
  const clap_plugin_timer_support* timerSupport_ = nullptr;
  const clap_plugin_posix_fd_support* fdSupport_ = nullptr;
  // Recorded when the object is built, so the thread that opens the plug-in counts as its main
  // thread.
  std::thread::id mainThread_ = std::this_thread::get_id();

  double sampleRate_ = 44100.0;
  std::uint32_t blockSize_ = 512;
  bool active_ = false;
  bool processing_ = false;
  bool guiCreated_ = false;
  bool editorOpen_ = false;
  ERect rect_{};
  bool callbackRequested_ = false;
  bool flushRequested_ = false;

  // Process and flush never run at the same time; the lock also guards the
  // pending MIDI and the plug-in's output kept for the editor.
  std::mutex lock_;
  EventList events_;
  std::vector<VstMidiEvent> pendingMidi_;
  std::vector<OutputEvent> output_;
  // Records, per VST parameter index, whether the plug-in is inside a gesture; deliverOutput
  // reports values as automation only while it is.
  std::vector<bool> gestureOpen_;
  clap_event_transport transport_{};
  clap_output_events outputList_{this, pushOutput};
  std::vector<float> silence_;

  struct Timer {
    clap_id id;
    std::chrono::milliseconds period;
    Clock::time_point due;
  };
  std::vector<Timer> timers_;
  // Timer ids start at 1 and are never reused.
  clap_id nextTimer_ = 1;
  std::vector<int> fds_;

  clap_host_log hostLog_{log};
  clap_host_thread_check threadCheck_{isMainThread, isAudioThread};
  clap_host_params hostParams_{rescan, clear, requestFlush};
  clap_host_state hostState_{markDirty};
  clap_host_gui hostGui_{resizeHintsChanged, requestResize, requestShowHide, requestShowHide,
                         closed};
  clap_host_timer_support hostTimers_{registerTimer, unregisterTimer};
  clap_host_posix_fd_support hostFds_{registerFd, modifyFd, unregisterFd};
  clap_host_tail hostTail_{changed};
};

ClapEffect::ClapEffect(const clap_plugin_entry& entry, std::string path, audioMasterCallback host)
    : entry_(entry), path_(std::move(path)), hostCallback_(host) {
  host_.clap_version = CLAP_VERSION;
  host_.host_data = this;
  host_.name = "vsthost";
  host_.vendor = "Brassvelour";
  host_.url = "https://brassvelour.org";
  host_.version = VSTHOST_VERSION;
  host_.get_extension = hostExtension;
  host_.request_restart = requestNothing;
  host_.request_process = requestNothing;
  host_.request_callback = requestCallback;
  pendingMidi_.reserve(kMaxEvents);
  output_.reserve(kMaxEvents);
  create();
}

void ClapEffect::create() {
  const auto* factory =
      static_cast<const clap_plugin_factory*>(entry_.get_factory(CLAP_PLUGIN_FACTORY_ID));
  // Only the factory's first plug-in is used.
  if (!factory || !factory->get_plugin_count || factory->get_plugin_count(factory) == 0) {
    throw HostError(path_ + ": the CLAP library offers no plug-in");
  }
  const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  if (!descriptor || !descriptor->id) throw HostError(path_ + ": the CLAP plug-in has no id");
  plugin_ = factory->create_plugin(factory, &host_, descriptor->id);
  if (!plugin_) throw HostError(path_ + ": the CLAP plug-in could not be created");
  // A plug-in that fails init is destroyed here, because no ClapEffect destructor will run for it.
  if (!plugin_->init(plugin_)) {
    plugin_->destroy(plugin_);
    throw HostError(path_ + ": the CLAP plug-in failed to initialise");
  }
  params_ = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  gui_ = extension<clap_plugin_gui>(CLAP_EXT_GUI);
  timerSupport_ = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  fdSupport_ = extension<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
  const auto* audioPorts = extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);

  effect_.magic = kEffectMagic;
  effect_.object = this;
  effect_.dispatcher = [](AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                          float opt) { return of(e).dispatch(opcode, index, value, ptr, opt); };
  effect_.processReplacing = [](AEffect* e, float** in, float** out, VstInt32 frames) {
    of(e).process(in, out, frames);
  };
  // Both process slots point at the replacing function, so the accumulating entry also overwrites
  // its outputs.
  effect_.process = effect_.processReplacing;
  effect_.setParameter = [](AEffect* e, VstInt32 index, float value) {
    of(e).setParameter(index, value);
  };
  effect_.getParameter = [](AEffect* e, VstInt32 index) { return of(e).getParameter(index); };
  // Without the params extension the effect shows no parameters.
  effect_.numParams = params_ ? static_cast<VstInt32>(params_->count(plugin_)) : 0;
  gestureOpen_.assign(static_cast<std::size_t>(effect_.numParams), false);
  // The main ports' channels, as a VST effect counts them.
  for (const bool input : {true, false}) {
    clap_audio_port_info info{};
    const bool found = audioPorts && audioPorts->count(plugin_, input) > 0 &&
                       audioPorts->get(plugin_, 0, input, &info);
    (input ? effect_.numInputs : effect_.numOutputs) =
        found ? static_cast<VstInt32>(info.channel_count) : 0;
  }
  effect_.flags = effFlagsCanReplacing;
  // An editor is advertised only for the embedded X11 window API, the one openEditor uses.
  if (gui_ && gui_->is_api_supported(plugin_, CLAP_WINDOW_API_X11, false))
    effect_.flags |= effFlagsHasEditor;
  // A stable number from the plug-in's id, in place of a VST unique id.
  std::uint32_t hash = 2166136261u;
  for (const char* c = descriptor->id; *c; ++c)
    hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  effect_.uniqueID = static_cast<VstInt32>(hash);
  effect_.version = 1;
}

ClapEffect::~ClapEffect() {
  // The GUI and activation are torn down before destroy, and the entry's deinit comes last,
  // pairing with init in openClapEffect.
  closeEditor();
  activate(false);
  plugin_->destroy(plugin_);
  entry_.deinit();
}

const void* ClapEffect::hostExtension(const clap_host* host, const char* id) {
  ClapEffect& self = of(host);
  // A null id matches no extension.
  const std::string_view name(id ? id : "");
  if (name == CLAP_EXT_LOG) return &self.hostLog_;
  if (name == CLAP_EXT_THREAD_CHECK) return &self.threadCheck_;
  if (name == CLAP_EXT_PARAMS) return &self.hostParams_;
  if (name == CLAP_EXT_STATE) return &self.hostState_;
  if (name == CLAP_EXT_GUI) return &self.hostGui_;
  if (name == CLAP_EXT_TIMER_SUPPORT) return &self.hostTimers_;
  if (name == CLAP_EXT_POSIX_FD_SUPPORT) return &self.hostFds_;
  if (name == CLAP_EXT_TAIL) return &self.hostTail_;
  return nullptr;
}

void ClapEffect::log(const clap_host*, clap_log_severity severity, const char* message) {
  // Only warnings and more severe messages are printed.
  if (severity >= CLAP_LOG_WARNING && message)
    std::fprintf(stderr, "vsthost: plug-in: %s\n", message);
}

bool ClapEffect::parameterInfo(VstInt32 index, clap_param_info& info) const {
  info = clap_param_info{};
  // Every other parameter call depends on this check: a bad index or a missing extension returns
  // false with info zeroed.
  return params_ && index >= 0 && index < effect_.numParams &&
         params_->get_info(plugin_, static_cast<std::uint32_t>(index), &info);
}

double ClapEffect::normalisedToPlain(const clap_param_info& info, float value) const {
  // With min -60 and max 0, a VST value of 0.5 gives -30.
  return info.min_value + static_cast<double>(value) * (info.max_value - info.min_value);
}

void ClapEffect::setParameter(VstInt32 index, float value) {
  clap_param_info info;
  if (!parameterInfo(index, info)) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Flushed at once, as a VST effect takes a value at once; never during a
  // block, so the next block begins with it.
  EventList list;
  EventList::Slot slot{};
  slot.value.header = {sizeof(clap_event_param_value), 0, CLAP_CORE_EVENT_SPACE_ID,
                       CLAP_EVENT_PARAM_VALUE, 0};
  slot.value.param_id = info.id;
  slot.value.cookie = info.cookie;
  slot.value.note_id = -1;
  slot.value.port_index = -1;
  slot.value.channel = -1;
  slot.value.key = -1;
  slot.value.value = normalisedToPlain(info, value);
  list.slots.push_back(slot);
  // The flush is marked as audio-thread work, so the plug-in's thread check sees it as such.
  AudioScope scope;
  params_->flush(plugin_, &list.list, &outputList_);
}

float ClapEffect::getParameter(VstInt32 index) {
  clap_param_info info;
  double value = 0.0;
  if (!parameterInfo(index, info) || !params_->get_value(plugin_, info.id, &value)) return 0.0f;
  const double range = info.max_value - info.min_value;
  // A parameter with no range reads as 0. Otherwise -30 in a range of -60 to 0 reads as 0.5.
  return static_cast<float>(range > 0.0 ? (value - info.min_value) / range : 0.0);
}

std::string ClapEffect::parameterText(VstInt32 index) {
  clap_param_info info;
  double value = 0.0;
  char text[kTextBytes] = {};
  if (!parameterInfo(index, info) || !params_->get_value(plugin_, info.id, &value) ||
      !params_->value_to_text(plugin_, info.id, value, text, sizeof text)) {
    return "";
  }
  // The text is terminated here in case the plug-in filled all 256 bytes.
  text[sizeof text - 1] = '\0';
  return text;
}

void ClapEffect::addTransport() {
  // Asks the host for tempo, position, bars and signature. A null answer leaves no transport for
  // this block.
  const auto* time = reinterpret_cast<const VstTimeInfo*>(hostCallback_(
      &effect_, audioMasterGetTime, 0,
      kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid, nullptr, 0.0f));
  if (!time) return;
  transport_ = clap_event_transport{};
  transport_.header = {sizeof transport_, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  if (time->flags & kVstTempoValid) {
    transport_.flags |= CLAP_TRANSPORT_HAS_TEMPO;
    transport_.tempo = time->tempo;
  }
  if (time->flags & kVstPpqPosValid) {
    transport_.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
    // Quarter notes are converted to CLAP's fixed-point beat time: 1.5 ppq becomes 1.5 times
    // CLAP_BEATTIME_FACTOR, rounded.
    transport_.song_pos_beats = static_cast<clap_beattime>(
        std::llround(time->ppqPos * static_cast<double>(CLAP_BEATTIME_FACTOR)));
  }
  if (time->flags & kVstBarsValid) {
    transport_.bar_start = static_cast<clap_beattime>(
        std::llround(time->barStartPos * static_cast<double>(CLAP_BEATTIME_FACTOR)));
  }
  if (time->flags & kVstTimeSigValid) {
    transport_.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport_.tsig_num = static_cast<std::uint16_t>(time->timeSigNumerator);
    transport_.tsig_denom = static_cast<std::uint16_t>(time->timeSigDenominator);
  }
  if (time->flags & kVstTransportPlaying) transport_.flags |= CLAP_TRANSPORT_IS_PLAYING;
}

void ClapEffect::process(float** inputs, float** outputs, VstInt32 frames) {
  std::lock_guard<std::mutex> hold(lock_);
  AudioScope scope;
  // Before activation, or for a negative frame count, the outputs are left untouched.
  if (!active_ || frames < 0) return;
  // Processing starts with the first block after activation; if the plug-in refuses, it is asked
  // again on the next block.
  if (!processing_) processing_ = plugin_->start_processing(plugin_);
  const auto count = static_cast<std::uint32_t>(frames);
  events_.slots.clear();
  for (const VstMidiEvent& midi : pendingMidi_) {
    EventList::Slot slot{};
    // MIDI times are clamped into the block: with 512 frames, a delta of 600 becomes 511 and a
    // negative delta becomes 0.
    slot.midi.header = {
        sizeof(clap_event_midi),
        static_cast<std::uint32_t>(std::clamp(midi.deltaFrames, 0, frames > 0 ? frames - 1 : 0)),
        CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    for (int i = 0; i < 3; ++i) slot.midi.data[i] = static_cast<std::uint8_t>(midi.midiData[i]);
    events_.slots.push_back(slot);
  }
  pendingMidi_.clear();
  // The sort is stable, so events on the same frame keep their arrival order.
  std::stable_sort(events_.slots.begin(), events_.slots.end(),
                   [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
  addTransport();
  // A zero size means there is no transport this block. It is reset after process, so a failed
  // time query next block is not mistaken for this block's transport.
  const bool hasTransport = transport_.header.size != 0;

  // One shared zero buffer stands in for missing input channels; it only ever grows.
  if (silence_.size() < count) silence_.assign(count, 0.0f);
  float* in[2] = {effect_.numInputs > 0 ? inputs[0] : silence_.data(),
                  effect_.numInputs > 1 ? inputs[1] : silence_.data()};
  // At most two input channels are passed, matching the two pointers in `in`.
  clap_audio_buffer input{in, nullptr, static_cast<std::uint32_t>(std::min(effect_.numInputs, 2)),
                          0, 0};
  clap_audio_buffer output{outputs, nullptr, static_cast<std::uint32_t>(effect_.numOutputs), 0, 0};
  clap_process block{};
  block.steady_time = -1;
  block.frames_count = count;
  block.transport = hasTransport ? &transport_ : nullptr;
  block.audio_inputs = &input;
  block.audio_outputs = &output;
  block.audio_inputs_count = effect_.numInputs > 0 ? 1 : 0;
  block.audio_outputs_count = effect_.numOutputs > 0 ? 1 : 0;
  block.in_events = &events_.list;
  block.out_events = &outputList_;
  plugin_->process(plugin_, &block);
  transport_.header.size = 0;
}

void ClapEffect::keepOutput(const clap_event_header& event) {
  // Only core parameter values and gestures are kept, up to kMaxEvents until the next delivery;
  // everything else is dropped.
  if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || output_.size() >= kMaxEvents) return;
  if (event.type == CLAP_EVENT_PARAM_VALUE) {
    const auto& value = reinterpret_cast<const clap_event_param_value&>(event);
    output_.push_back({event.type, value.param_id, value.value});
  } else if (event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
             event.type == CLAP_EVENT_PARAM_GESTURE_END) {
    const auto& gesture = reinterpret_cast<const clap_event_param_gesture&>(event);
    output_.push_back({event.type, gesture.param_id, 0.0});
  }
}

void ClapEffect::deliverOutput() {
  std::vector<OutputEvent> events;
  {
    std::lock_guard<std::mutex> hold(lock_);
    events.swap(output_);
    output_.reserve(kMaxEvents);
  }
  for (const OutputEvent& event : events) {
    // Parameter ids to the indices the VST side counts in.
    VstInt32 index = -1;
    clap_param_info info;
    // A linear search turns each CLAP id back into a VST index, and events with unknown ids are
    // skipped.
    for (VstInt32 i = 0; i < effect_.numParams && index < 0; ++i) {
      if (parameterInfo(i, info) && info.id == event.id) index = i;
    }
    if (index < 0) continue;
    std::vector<bool>::reference open = gestureOpen_[static_cast<std::size_t>(index)];
    if (event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
      open = true;
      hostCallback_(&effect_, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
    } else if (event.type == CLAP_EVENT_PARAM_GESTURE_END) {
      open = false;
      hostCallback_(&effect_, audioMasterEndEdit, index, 0, nullptr, 0.0f);
    } else if (open) {
      // Values outside a gesture are the plug-in's own rewrites, which a VST
      // effect does not report as automation.
      const double range = info.max_value - info.min_value;
      const auto value =
          static_cast<float>(range > 0.0 ? (event.value - info.min_value) / range : 0.0);
      hostCallback_(&effect_, audioMasterAutomate, index, 0, nullptr, value);
    }
  }
}

void ClapEffect::activate(bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  if (on && !active_) {
    // The plug-in is activated with a minimum of 1 frame and a maximum of blockSize_. If it
    // refuses, active_ stays false and process does nothing.
    active_ = plugin_->activate(plugin_, sampleRate_, 1, blockSize_);
  } else if (!on && active_) {
    // Processing is stopped before deactivate, on the audio-thread side.
    if (processing_) {
      AudioScope scope;
      plugin_->stop_processing(plugin_);
      processing_ = false;
    }
    plugin_->deactivate(plugin_);
    active_ = false;
  }
}

void ClapEffect::stopProcessing() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!processing_) return;
  AudioScope scope;
  plugin_->stop_processing(plugin_);
  processing_ = false;
}

bool ClapEffect::requestResize(const clap_host* host, std::uint32_t width, std::uint32_t height) {
  ClapEffect& self = of(host);
  return self.hostCallback_(&self.effect_, audioMasterSizeWindow, static_cast<VstInt32>(width),
                            static_cast<VstIntPtr>(height), nullptr, 0.0f) != 0;
}

bool ClapEffect::registerTimer(const clap_host* host, std::uint32_t periodMs, clap_id* id) {
  ClapEffect& self = of(host);
  if (!id || !self.timerSupport_) return false;
  *id = self.nextTimer_++;
  // A zero period is treated as 1 ms.
  const std::chrono::milliseconds period(std::max<std::uint32_t>(periodMs, 1));
  self.timers_.push_back({*id, period, Clock::now() + period});
  return true;
}

bool ClapEffect::unregisterTimer(const clap_host* host, clap_id id) {
  auto& timers = of(host).timers_;
  const auto before = timers.size();
  std::erase_if(timers, [id](const Timer& t) { return t.id == id; });
  return timers.size() != before;
}

bool ClapEffect::registerFd(const clap_host* host, int fd, std::uint32_t flags) {
  ClapEffect& self = of(host);
  // Only read interest is accepted, and only when the plug-in can be called back; a descriptor
  // already watched is not added twice.
  if (fd < 0 || !self.fdSupport_ || !(flags & CLAP_POSIX_FD_READ)) return false;
  if (std::find(self.fds_.begin(), self.fds_.end(), fd) == self.fds_.end()) self.fds_.push_back(fd);
  return true;
}

bool ClapEffect::modifyFd(const clap_host* host, int fd, std::uint32_t flags) {
  // Changing flags works like registering, since the list records only the descriptor.
  return registerFd(host, fd, flags);
}

bool ClapEffect::unregisterFd(const clap_host* host, int fd) {
  auto& fds = of(host).fds_;
  const auto before = fds.size();
  std::erase(fds, fd);
  return fds.size() != before;
}

bool ClapEffect::openEditor(void* window) {
  if (!gui_) return false;
  // The GUI is created once and reused across editor opens until closeEditor destroys it.
  if (!guiCreated_) guiCreated_ = gui_->create(plugin_, CLAP_WINDOW_API_X11, false);
  if (!guiCreated_) return false;
  clap_window parent{};
  parent.api = CLAP_WINDOW_API_X11;
  // The window pointer the host passes is used as the X11 window id.
  parent.x11 = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window));
  editorOpen_ = gui_->set_parent(plugin_, &parent) && gui_->show(plugin_);
  return editorOpen_;
}

void ClapEffect::closeEditor() {
  if (guiCreated_) gui_->destroy(plugin_);
  guiCreated_ = false;
  editorOpen_ = false;
}

void ClapEffect::idleEditor() {
  // A request_callback made from any thread is served here, on the thread that runs idle.
  if (callbackRequested_) {
    callbackRequested_ = false;
    plugin_->on_main_thread(plugin_);
  }
  const auto now = Clock::now();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (now < timers_[i].due) continue;
    timers_[i].due = now + timers_[i].period;
    const clap_id id = timers_[i].id;
    // A timer is called only when its period has passed, and its next due time is set before the
    // call. registerTimer refuses every timer when timerSupport_ is null, so there is always a
    // plug-in to call back here.
    timerSupport_->on_timer(plugin_, id);  // may unregister timers
  }
  std::vector<pollfd> watched;
  for (int fd : fds_) watched.push_back({fd, POLLIN, 0});
  // With a zero timeout, only descriptors ready right now are reported, so idle never blocks.
  if (!watched.empty() && poll(watched.data(), watched.size(), 0) > 0) {
    for (const pollfd& p : watched) {
      if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
        std::uint32_t flags = 0;
        if (p.revents & POLLIN) flags |= CLAP_POSIX_FD_READ;
        if (p.revents & (POLLERR | POLLHUP)) flags |= CLAP_POSIX_FD_ERROR;
        fdSupport_->on_fd(plugin_, p.fd, flags);
      }
    }
  }
  // A flush the plug-in asked for sends no input events and only collects its output.
  if (flushRequested_ && params_) {
    flushRequested_ = false;
    std::lock_guard<std::mutex> hold(lock_);
    EventList none;
    AudioScope scope;
    params_->flush(plugin_, &none.list, &outputList_);
  }
  deliverOutput();
}

VstIntPtr ClapEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
  // Copies the text truncated to the given capacity; a null ptr is ignored.
  auto copy = [ptr](const std::string& text, std::size_t capacity) {
    if (!ptr) return;
    std::snprintf(static_cast<char*>(ptr), capacity, "%s", text.c_str());
  };
  const clap_plugin_descriptor& descriptor = *plugin_->desc;
  switch (opcode) {
    case effClose:
      // effClose destroys the object, so nothing may touch this after it returns.
      delete this;
      return 1;
    case effSetSampleRate:
      sampleRate_ = opt;
      return 1;
    case effSetBlockSize:
      // A size of zero or less becomes 1.
      blockSize_ = value > 0 ? static_cast<std::uint32_t>(value) : 1;
      return 1;
    case effMainsChanged:
      activate(value != 0);
      return 1;
    case effStopProcess:
      stopProcessing();
      return 1;
    case effGetParamName: {
      clap_param_info info;
      if (parameterInfo(index, info)) copy(info.name, kTextBytes);
      return 1;
    }
    case effGetParamDisplay:
      copy(parameterText(index), kTextBytes);
      return 1;
    case effGetEffectName:
    case effGetProductString:
      copy(descriptor.name ? descriptor.name : "", kVstMaxEffectNameLen + 1);
      return 1;
    case effGetVendorString:
      copy(descriptor.vendor ? descriptor.vendor : "", kVstMaxVendorStrLen);
      return 1;
    case effGetPlugCategory: {
      for (const char* const* f = descriptor.features; f && *f; ++f) {
        // A plug-in listing the "instrument" feature is reported as a synth.
        if (std::strcmp(*f, "instrument") == 0) return kPlugCategSynth;
      }
      return kPlugCategEffect;
    }
    case effCanDo: {
      const std::string_view can(ptr ? static_cast<const char*>(ptr) : "");
      const auto* notes = extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
      const bool midiIn = notes && notes->count(plugin_, true) > 0;
      // MIDI is accepted only when the plug-in has an input note port.
      if (can == "receiveVstEvents" || can == "receiveVstMidiEvent") return midiIn ? 1 : 0;
      if (can == "receiveVstTimeInfo") return 1;
      return 0;
    }
    case effProcessEvents: {
      const auto* events = static_cast<const VstEvents*>(ptr);
      std::lock_guard<std::mutex> hold(lock_);
      for (VstInt32 i = 0; events && i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // Only MIDI events are queued, up to kMaxEvents until the next block, which drains them.
        if (event && event->type == kVstMidiType && pendingMidi_.size() < kMaxEvents)
          pendingMidi_.push_back(*reinterpret_cast<const VstMidiEvent*>(event));
      }
      return 1;
    }
    case effEditGetRect: {
      if (!ptr || !gui_) return 0;
      if (!guiCreated_) guiCreated_ = gui_->create(plugin_, CLAP_WINDOW_API_X11, false);
      std::uint32_t width = 0;
      std::uint32_t height = 0;
      if (!guiCreated_ || !gui_->get_size(plugin_, &width, &height)) return 0;
      // ERect is ordered top, left, bottom, right, so height comes before width.
      rect_ = {0, 0, static_cast<VstInt16>(height), static_cast<VstInt16>(width)};
      *static_cast<ERect**>(ptr) = &rect_;
      return 1;
    }
    case effEditOpen:
      return openEditor(ptr) ? 1 : 0;
    case effEditClose:
      closeEditor();
      return 1;
    case effEditIdle:
      idleEditor();
      return 1;
    case effGetVstVersion:
      return kVstVersion;
    default:
      return 0;
  }
}

}  // namespace

AEffect* openClapEffect(void* entry, const std::string& path, audioMasterCallback host) {
  const auto* clap = static_cast<const clap_plugin_entry*>(entry);
  // A wrong version, or a missing init or factory function, stops the load before init is called.
  if (!clap_version_is_compatible(clap->clap_version) || !clap->init || !clap->get_factory) {
    throw HostError(path + ": a CLAP library of an unknown interface version");
  }
  if (!clap->init(path.c_str())) throw HostError(path + ": the CLAP library failed to start");
  // If construction throws, the library is deinitialised here, because no ClapEffect owns it yet.
  try {
    // The object lives until effClose deletes it.
    return (new ClapEffect(*clap, path, host))->record();
  } catch (...) {
    clap->deinit();
    throw;
  }
}
