/*
 * Runs the Brassvelour effect behind the CLAP calls. init fetches the host's extensions and builds
 * the effect, its host bridge and, in editor builds, the editor; activate refuses sample rates the
 * effect will not take. process walks the input events in order and renders the audio between
 * their frames, so each parameter change or MIDI message takes effect at its own frame, with MIDI
 * held in a batch until the next render. After rendering, and in flush, tellHost sends the
 * editor's queued gestures, then every parameter whose value differs bit for bit from known_, the
 * value the host is taken to know. State is saved and loaded as text through ClapState.
 */
#include "brassvelour_clap.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "clap_extensions.h"
#include "clap_parameters.h"
#include "clap_state.h"
#include "parameter_mapping.h"
#ifdef BRASSVELOUR_CLAP_EDITOR
#include "clap_editor.h"
#else
class ClapEditor {};  // a build without the GUI has no editor
#endif

namespace {
// INT32_MAX held in a uint32: the tail that never ends; tailFrames returns it for endless echoes
// and clamps any longer tail to it.
constexpr std::uint32_t kInfiniteTail = INT32_MAX;
// Echoes count as gone 80 dB below the sound that made them.
constexpr double kTailFloor = 1e-4;

// Compares bit patterns, so a NaN equals itself and -0 differs from +0; with == a NaN parameter
// would be resent on every sweep.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Pushes one event; a full list drops it (the next comparison resends values).
template <typename Event>
void push(const clap_output_events* out, const Event& event) {
  // A null list, or one without try_push, drops the event silently; try_push's result is ignored.
  if (out && out->try_push) out->try_push(out, &event.header);
}

clap_event_header header(std::uint32_t size, std::uint16_t type) {
  // Time 0 and no flags, in the core space; the size is the whole event's, header included.
  return {size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

void pushValue(const clap_output_events* out, clap_id id, float normalised) {
  // Zero-initialised first, so the cookie stays null.
  clap_event_param_value event{};
  event.header = header(sizeof event, CLAP_EVENT_PARAM_VALUE);
  event.param_id = id;
  // The -1 in note id, port, channel and key marks a change to the whole parameter, not to one
  // note.
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  // The effect's 0 to 1 value, turned into the host's range for this id.
  event.value = clap_parameters::clapValue(id, normalised);
  push(out, event);
}

void pushGesture(const clap_output_events* out, clap_id id, bool begin) {
  clap_event_param_gesture event{};
  event.header =
      header(sizeof event, begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END);
  event.param_id = id;
  push(out, event);
}
}  // namespace

clap_plugin* BrassvelourClap::create(const clap_host* host) {
  // nothrow new returns null when memory runs out, so create reports that without an exception.
  auto* instance = new (std::nothrow) BrassvelourClap(host);
  // The host holds the embedded clap_plugin; its plugin_data points back at this instance, which
  // is how of() finds it.
  return instance ? &instance->plugin_ : nullptr;
}

BrassvelourClap::BrassvelourClap(const clap_host* host) : host_(host) {
  plugin_.plugin_data = this;
}

BrassvelourClap::~BrassvelourClap() {
  // The editor first: it holds the effect's editor open.
  editor_.reset();
}

bool BrassvelourClap::onMainThread() const {
  // With no thread-check extension, or no such function in it, the check passes, so the asserts
  // only bite when the host can answer.
  return !threadCheck_ || !threadCheck_->is_main_thread || threadCheck_->is_main_thread(host_);
}

bool BrassvelourClap::onAudioThread() const {
  return !threadCheck_ || !threadCheck_->is_audio_thread || threadCheck_->is_audio_thread(host_);
}

bool BrassvelourClap::init() {
  // Yields null when there is no host or it offers no get_extension, so each extension below is
  // then null.
  auto extension = [this](const char* id) {
    return host_ && host_->get_extension ? host_->get_extension(host_, id) : nullptr;
  };
  hostParams_ = static_cast<const clap_host_params*>(extension(CLAP_EXT_PARAMS));
  threadCheck_ = static_cast<const clap_host_thread_check*>(extension(CLAP_EXT_THREAD_CHECK));
  hostState_ = static_cast<const clap_host_state*>(extension(CLAP_EXT_STATE));
  assert(onMainThread());
  try {
    // A throwing effect constructor makes init fail instead of letting the exception reach the
    // host.
    effect_ = std::make_unique<VornBrassvelour>(&ClapEffectHost::callback);
  } catch (...) {
    return false;
  }
  effectHost_.attach(effect_->getAeffect());
  effectHost_.setSampleRate(effect_->getSampleRate());
  // An editor gesture asks the host for a flush, so tellHost can pass it on even while no audio is
  // processed.
  effectHost_.onGesture([this] { requestFlush(); });
  // Seeds known_ with the effect's starting values, so the first tellHost sends only what has
  // changed since.
  for (std::size_t i = 0; i < known_.size(); ++i) {
    known_[i] = effect_->getParameter(static_cast<VstInt32>(i));
  }
#ifdef BRASSVELOUR_CLAP_EDITOR
  editor_ = ClapEditor::create(*this, effectHost_);
#endif
  return true;
}

bool BrassvelourClap::activate(double sampleRateHz) {
  assert(onMainThread());
  if (!effect_) return false;
  // The rate as a VST host hands it over. The effect keeps only rates it
  // can work at; at any other the plug-in does not start.
  const auto rate = static_cast<float>(sampleRateHz);
  effect_->setSampleRate(rate);
  // A refused rate leaves active_ false, so start_processing returns false and process returns
  // CLAP_PROCESS_ERROR.
  if (effect_->getSampleRate() != rate) return false;
  effectHost_.setSampleRate(rate);
  effect_->resume();
  active_ = true;
  return true;
}

void BrassvelourClap::deactivate() {
  assert(onMainThread());
  // A second deactivate, or one before a successful activate, does nothing.
  if (!active_) return;
  // Some hosts deactivate without stopping processing first; nothing here
  // depends on the order.
  effect_->suspend();
  active_ = false;
}

bool BrassvelourClap::startProcessing() {
  assert(onAudioThread());
  // Processing can start only after a successful activate.
  return active_;
}

void BrassvelourClap::stopProcessing() { assert(onAudioThread()); }

void BrassvelourClap::reset() {
  // The delay line and the filters forget the sound; parameters stay.
  effect_->suspend();
  effect_->resume();
}

void BrassvelourClap::render(const clap_process& process, std::uint32_t from, std::uint32_t to) {
  // An empty or reversed range renders nothing.
  if (to <= from) return;
  const clap_audio_buffer* in = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;
  clap_audio_buffer* out = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
  // Needs a stereo output with both channel pointers set; without one the host's buffers are left
  // as they are.
  if (!out || out->channel_count < 2 || !out->data32 || !out->data32[0] || !out->data32[1]) return;
  // Offsets the channel pointers by from, so the effect sees frames from to to as its frames 0
  // onward.
  float* outputs[2] = {out->data32[0] + from, out->data32[1] + from};
  if (!in || in->channel_count < 2 || !in->data32 || !in->data32[0] || !in->data32[1]) {
    // No input: the echoes of silence.
    std::memset(outputs[0], 0, sizeof(float) * (to - from));
    std::memset(outputs[1], 0, sizeof(float) * (to - from));
    effect_->processReplacing(outputs, outputs, static_cast<VstInt32>(to - from));
    return;
  }
  // The effect reads a frame's inputs before writing its outputs, so the
  // host may hand the same buffers for both.
  float* inputs[2] = {in->data32[0] + from, in->data32[1] + from};
  effect_->processReplacing(inputs, outputs, static_cast<VstInt32>(to - from));
}

void BrassvelourClap::deliverMidi() {
  if (midi_.empty()) return;
  effect_->processEvents(midi_.events());
  // Emptied after delivery so no message reaches the effect twice.
  midi_.clear();
}

void BrassvelourClap::apply(const clap_event_header& event) {
  // Events of any other space are ignored.
  if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  // The size check keeps a shorter record from being read as a longer one.
  if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof(clap_event_param_value)) {
    const auto& change = reinterpret_cast<const clap_event_param_value&>(event);
    // Unknown ids and NaN or infinite values are dropped without touching the effect.
    if (!clap_parameters::valid(change.param_id) || !std::isfinite(change.value)) return;
    // Messages before it act first, as they came.
    deliverMidi();
    const float value = clap_parameters::normalised(change.param_id, change.value);
    effect_->setParameter(static_cast<VstInt32>(change.param_id), value);
    // Recording what the host sent keeps tellHost from echoing it back; if the effect stores
    // something else, such as the Max Delay floor, getParameter differs from this and the sweep
    // sends the effect's value.
    known_[change.param_id] = value;
  } else if (event.type == CLAP_EVENT_MIDI && event.size >= sizeof(clap_event_midi)) {
    const auto& message = reinterpret_cast<const clap_event_midi&>(event);
    // Frame 0 of the part of the block that follows.
    if (!midi_.add(message.data, sizeof message.data, 0)) {
      deliverMidi();
      midi_.add(message.data, sizeof message.data, 0);
    }
  }
}

clap_process_status BrassvelourClap::process(const clap_process& process) {
  assert(onAudioThread());
  if (!active_) return CLAP_PROCESS_ERROR;
  // The tempo reaches the effect only when the transport has one.
  if (process.transport && (process.transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0) {
    effectHost_.setTransportTempo(process.transport->tempo);
  }
  const std::uint32_t frames = process.frames_count;
  std::uint32_t done = 0;
  const clap_input_events* in = process.in_events;
  // A missing list, or one without size or get, counts as no events: the whole block renders in
  // one piece.
  const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const clap_event_header* event = in->get(in, i);
    if (!event) continue;
    // Events come in time order; each one splits the block at its frame.
    const std::uint32_t at = event->time < frames ? event->time : frames;
    if (at > done) {
      deliverMidi();
      render(process, done, at);
      done = at;
    }
    apply(*event);
  }
  // The rest of the block, with any MIDI that came at the last event's frame.
  deliverMidi();
  render(process, done, frames);
  tellHost(process.out_events);
  return CLAP_PROCESS_CONTINUE;
}

void BrassvelourClap::flush(const clap_input_events* in, const clap_output_events* out) {
  const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const clap_event_header* event = in->get(in, i);
    // Only non-MIDI events apply here; apply itself keeps just parameter values of the core space.
    if (event && event->type != CLAP_EVENT_MIDI) apply(*event);
  }
  // Drops any held MIDI so none of it leaks into the next block.
  midi_.clear();
  tellHost(out);
}

void BrassvelourClap::tellHost(const clap_output_events* out) {
  GestureEvent gesture;
  // Queued gestures go first, in the order the editor made them, so begin, values and end stay in
  // sequence.
  while (effectHost_.gestures().pop(gesture)) {
    switch (gesture.kind) {
      case GestureEvent::Kind::kBegin:
      case GestureEvent::Kind::kEnd:
        pushGesture(out, gesture.parameter, gesture.kind == GestureEvent::Kind::kBegin);
        break;
      case GestureEvent::Kind::kValue: {
        // The value as the effect took it (Max Delay has a floor).
        const float value = effect_->getParameter(static_cast<VstInt32>(gesture.parameter));
        pushValue(out, gesture.parameter, value);
        known_[gesture.parameter] = value;
        break;
      }
    }
  }
  // Then a sweep of all parameters catches changes the effect made itself; each value the host was
  // not yet told goes out once.
  for (std::size_t i = 0; i < known_.size(); ++i) {
    const float value = effect_->getParameter(static_cast<VstInt32>(i));
    if (sameBits(value, known_[i])) continue;
    pushValue(out, static_cast<clap_id>(i), value);
    known_[i] = value;
  }
}

void BrassvelourClap::requestFlush() const {
  if (hostParams_ && hostParams_->request_flush) hostParams_->request_flush(host_);
}

const void* BrassvelourClap::extension(const char* id) const {
  using namespace clap_extensions;
  // A null id asks for nothing and gets null.
  if (!id) return nullptr;
  // Compares by content, so any string equal to an id matches, not just the constant itself.
  const std::string_view name(id);
  if (name == CLAP_EXT_AUDIO_PORTS) return &kAudioPorts;
  if (name == CLAP_EXT_NOTE_PORTS) return &kNotePorts;
  if (name == CLAP_EXT_PARAMS) return &kParams;
  if (name == CLAP_EXT_STATE) return &kState;
  if (name == CLAP_EXT_LATENCY) return &kLatency;
  if (name == CLAP_EXT_TAIL) return &kTail;
  if (name == CLAP_EXT_RENDER) return &kRender;
#ifdef BRASSVELOUR_CLAP_EDITOR
  // Offered whenever there is an editor; without the host's timer and
  // descriptor support it supports no window API (see ClapEditor).
  if (editor_) {
    if (name == CLAP_EXT_GUI) return &kGui;
    if (name == CLAP_EXT_TIMER_SUPPORT) return &kTimerSupport;
    if (name == CLAP_EXT_POSIX_FD_SUPPORT) return &kPosixFdSupport;
  }
#endif
  return nullptr;
}

bool BrassvelourClap::parameterInfo(std::uint32_t index, clap_param_info& info) {
  // False before init has made the effect.
  return effect_ && clap_parameters::describe(*effect_, index, info);
}

bool BrassvelourClap::parameterValue(clap_id id, double& value) {
  if (!effect_ || !clap_parameters::valid(id)) return false;
  // The effect's stored 0 to 1 value, turned into the host's range.
  value = clap_parameters::clapValue(id, effect_->getParameter(static_cast<VstInt32>(id)));
  return true;
}

bool BrassvelourClap::valueText(clap_id id, double value, char* text, std::uint32_t capacity) {
  return effect_ && clap_parameters::toText(*effect_, id, value, text, capacity);
}

bool BrassvelourClap::textValue(clap_id id, const char* text, double& value) {
  return effect_ && clap_parameters::fromText(*effect_, id, text, value);
}

bool BrassvelourClap::save(const clap_ostream& stream) {
  assert(onMainThread());
  if (!effect_ || !stream.write) return false;
  const std::string text = ClapState::capture(*effect_).format(*effect_);
  std::size_t written = 0;
  // Keeps writing until all the text is out; a write of 0 or less fails the save, so a stream that
  // writes nothing cannot hold the loop forever.
  while (written < text.size()) {
    const std::int64_t n = stream.write(&stream, text.data() + written, text.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool BrassvelourClap::load(const clap_istream& stream) {
  assert(onMainThread());
  if (!effect_ || !stream.read) return false;
  std::string text;
  char buffer[4096];
  for (;;) {
    const std::int64_t n = stream.read(&stream, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    // Refuses a stream before it grows past kMaxBytes, so reading never holds more than that.
    if (text.size() + static_cast<std::size_t>(n) > ClapState::kMaxBytes) return false;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::optional<ClapState> state = ClapState::parse(text);
  if (!state) return false;
  // The effect changes only after a read and parse that both succeed; any earlier failure leaves
  // it as it was.
  state->apply(*effect_);
  // The host learns the new values with the next process or flush.
  requestFlush();
  return true;
}

std::uint32_t BrassvelourClap::tailFrames() {
  if (!effect_) return 0;
  const double rate = effect_->getSampleRate();
  const float maxDelay = effect_->getParameter(VornBrassvelour::kMaxDelay);
  // The echo spacing in frames: Delay times the longest Max Delay in seconds times the Max Delay
  // setting times the rate; with Delay 0.5, Max Delay 1 and 48000 Hz that is 24000 times
  // kLongestMaxDelaySeconds.
  const double delayFrames = static_cast<double>(effect_->getParameter(VornBrassvelour::kDelay)) *
                             vorn::kLongestMaxDelaySeconds * maxDelay * rate;
  // Each repeat comes back through the filter, whose resonance lifts its
  // corner by up to Q: the loop's gain is at most feedback times that.
  const float cutoff = effect_->getParameter(VornBrassvelour::kCutoff);
  const float resonance = effect_->getParameter(VornBrassvelour::kResonance);
  const double q = vorn::resonance_q(cutoff, resonance);
  // The loop's gain: feedback times Q, with Q counted as 1 when it is below 1.
  const double loopGain = effect_->getParameter(VornBrassvelour::kFeedback) * (q > 1.0 ? q : 1.0);
  // At a gain of 1 or more the echoes never fall, so the tail is endless.
  if (loopGain >= 1.0) return kInfiniteTail;
  const double repeats =
      loopGain > 0.0 ? std::ceil(std::log(kTailFloor) / std::log(loopGain)) : 1.0;
  // One delay more than the repeats: 14 repeats of 1000 frames give 15000 frames.
  const double frames = std::ceil((repeats + 1.0) * delayFrames);
  // Any tail of INT32_MAX frames or more is reported as the endless one.
  return frames < kInfiniteTail ? static_cast<std::uint32_t>(frames) : kInfiniteTail;
}
