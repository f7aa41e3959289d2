// Brassvelour.clap loaded as a CLAP host loads it (dlopen, clap_entry, the
// factory), beside the VST 2.4 build loaded the same way: what it declares,
// its value texts, its state, and its output against the VST build's with
// parameter events inside blocks of changing length.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clap_abi.h"
#include "vst_abi.h"

namespace {

// Both hosts use these figures: the CLAP instance activates at kRate and sends kTempoBpm in its
// transport, and the VST callback reports the same values. That way the two builds render under
// identical conditions.
constexpr double kRate = 44100.0;
constexpr double kTempoBpm = 132.0;

// ---- A small CLAP host ----------------------------------------------------

struct Events {
  // Each event is stored as a copy of its raw bytes, up to its header's size, so events of
  // different types keep their full bodies in one list.
  std::vector<std::vector<unsigned char>> stored;
  // Both lists carry `this` as their context. An Events object must therefore be used where it was
  // built, since a copy's lists would still point at the original.
  clap_input_events in{this, size, get};
  clap_output_events out{this, push};

  static std::uint32_t size(const clap_input_events* list) {
    return static_cast<std::uint32_t>(static_cast<Events*>(list->ctx)->stored.size());
  }
  static const clap_event_header* get(const clap_input_events* list, std::uint32_t i) {
    // at() throws on an index past the end instead of handing the plug-in a stray pointer.
    return reinterpret_cast<const clap_event_header*>(
        static_cast<Events*>(list->ctx)->stored.at(i).data());
  }
  static bool push(const clap_output_events* list, const clap_event_header* event) {
    auto* self = static_cast<Events*>(list->ctx);
    const auto* bytes = reinterpret_cast<const unsigned char*>(event);
    self->stored.emplace_back(bytes, bytes + event->size);
    return true;
  }
  void value(std::uint32_t frame, clap_id id, double value) {
    clap_event_param_value event{};
    // The header holds the size, the frame within the block, the core space, the type, and no
    // flags.
    event.header = {sizeof event, frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // A note_id of -1 addresses the parameter as a whole rather than one note.
    event.note_id = -1;
    event.value = value;
    // Input lists are built through the same push the plug-in uses for output, so both directions
    // store events alike.
    push(&out, &event.header);
  }
  void midi(std::uint32_t frame, unsigned char status, unsigned char a, unsigned char b) {
    clap_event_midi event{};
    event.header = {sizeof event, frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    event.data[0] = status;
    event.data[1] = a;
    event.data[2] = b;
    push(&out, &event.header);
  }
  // The value events of parameter `id` among the stored ones.
  std::vector<double> valuesOf(clap_id id) const {
    // A parameter's value events are collected in the order they were pushed, so back() is the
    // latest one reported.
    std::vector<double> values;
    for (const auto& bytes : stored) {
      const auto* header = reinterpret_cast<const clap_event_header*>(bytes.data());
      if (header->type != CLAP_EVENT_PARAM_VALUE) continue;
      const auto* event = reinterpret_cast<const clap_event_param_value*>(bytes.data());
      if (event->param_id == id) values.push_back(event->value);
    }
    return values;
  }
};

// Host extensions a host that can run an editor offers; they do nothing here.
const void* editorHostExtension(const clap_host*, const char* id) {
  // Registering a timer always succeeds with id 1; unregistering always succeeds too.
  static const clap_host_timer_support timers = {
      [](const clap_host*, std::uint32_t, clap_id* timer) {
        *timer = 1;
        return true;
      },
      [](const clap_host*, clap_id) { return true; }};
  static const clap_host_posix_fd_support fds = {
      [](const clap_host*, int, std::uint32_t) { return true; },
      [](const clap_host*, int, std::uint32_t) { return true; },
      [](const clap_host*, int) { return true; }};
  // Any other extension id gets nullptr, as from a host that lacks it.
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timers;
  if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &fds;
  return nullptr;
}

class ClapInstance {
 public:
  explicit ClapInstance(bool editorHost = false) {
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here. RTLD_LOCAL keeps
    // this library's symbols apart from the VST build loaded into the same process.
    library_ = dlopen(CLAP_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(dlerror());
    entry_ = static_cast<const clap_plugin_entry*>(dlsym(library_, "clap_entry"));
    // The entry must be initialised before the factory is fetched. A failure throws, so no
    // half-built instance reaches a test.
    if (!entry_ || !entry_->init(CLAP_PLUGIN)) throw std::runtime_error("no entry");
    factory_ = static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    host_.clap_version = CLAP_VERSION;
    host_.name = "test";
    host_.vendor = host_.url = host_.version = "";
    // The default host offers no extensions at all. The editor variant below replaces this with
    // timer and fd support.
    host_.get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
    if (editorHost) host_.get_extension = editorHostExtension;
    // The chained assignment gives all three requests one no-op lambda.
    host_.request_restart = host_.request_process =
        host_.request_callback = [](const clap_host*) {};
    plugin_ = factory_->create_plugin(factory_, &host_, "org.brassvelour.brassvelour");
    if (!plugin_ || !plugin_->init(plugin_)) throw std::runtime_error("no plug-in");
    // Fetched once. value, text and flush all dereference it.
    params_ = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  }
  ~ClapInstance() {
    // The plug-in is deactivated only if activation succeeded, then destroyed, then the entry is
    // deinitialised, in that order.
    if (active_) plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
    entry_->deinit();
    // The library stays mapped, as hosts keep it: what it allocated once for
    // the process (fonts) stays readable to the leak checker.
  }
  template <typename T>
  const T* extension(const char* id) const {
    return static_cast<const T*>(plugin_->get_extension(plugin_, id));
  }
  void activate() {
    // Blocks may run from 1 to 4096 frames. The render test's largest block is exactly 4096.
    active_ = plugin_->activate(plugin_, kRate, 1, 4096);
    // ASSERT in a void method only returns from activate, and start_processing is then skipped.
    ASSERT_TRUE(active_);
    ASSERT_TRUE(plugin_->start_processing(plugin_));
  }
  // Processes `frames` of `left`/`right` in place from `offset` with `events`.
  void process(float* left, float* right, std::uint32_t frames, Events& events, Events& out) {
    float* channels[2] = {left, right};
    clap_audio_buffer in{channels, nullptr, 2, 0, 0};
    // The input and output buffers share the same channel pointers, so the plug-in processes in
    // place, as its in_place_pair declares.
    clap_audio_buffer outBuffer{channels, nullptr, 2, 0, 0};
    clap_event_transport transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO;
    transport.tempo = kTempoBpm;
    // The fields in order: a steady time of -1 (unknown), the frame count, the transport with
    // tempo, one input buffer, one output buffer, then the event lists.
    clap_process block{-1, frames, &transport, &in, &outBuffer, 1, 1, &events.in, &out.out};
    ASSERT_EQ(plugin_->process(plugin_, &block), CLAP_PROCESS_CONTINUE);
  }
  double value(clap_id id) const {
    // The value starts at -1, so a failed get_value shows as -1 alongside the failed expectation.
    double v = -1;
    EXPECT_TRUE(params_->get_value(plugin_, id, &v));
    return v;
  }
  std::string text(clap_id id, double value) const {
    // 64 zeroed bytes. The size passed lets the plug-in bound its text.
    char text[64] = {};
    EXPECT_TRUE(params_->value_to_text(plugin_, id, value, text, sizeof text)) << id;
    return text;
  }
  // Flush applies input events and reports output events with no audio, so it works on an instance
  // that was never activated.
  void flush(Events& in, Events& out) { params_->flush(plugin_, &in.in, &out.out); }

  const clap_plugin* plugin_ = nullptr;
  const clap_plugin_params* params_ = nullptr;
  const clap_plugin_factory* factory_ = nullptr;

 private:
  void* library_ = nullptr;
  const clap_plugin_entry* entry_ = nullptr;
  clap_host host_{};
  bool active_ = false;
};

// ---- The VST build, loaded as a VST host loads it --------------------------

VstTimeInfo gTime{};

// The callback answers version 2400, says yes only to "sendVstTimeInfo", and reports the fixed
// rate and tempo. Every other opcode gets 0.
VstIntPtr vstHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterCanDo:
      return ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0;
    case audioMasterGetTime:
      gTime.tempo = kTempoBpm;
      gTime.sampleRate = kRate;
      gTime.flags = kVstTempoValid;
      // The time info lives in a global, so the pointer stays valid after the callback returns.
      return reinterpret_cast<VstIntPtr>(&gTime);
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(kRate);
    default:
      return 0;
  }
}

struct VstInstance {
  // The setup order is open, sample rate, block size of 4096 (as the CLAP side), then power on
  // with effMainsChanged 1.
  VstInstance() {
    library = dlopen(VST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    auto main =
        reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    effect = main(vstHost);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, 4096, nullptr, 0);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
  }
  ~VstInstance() {
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  }
  void process(float* left, float* right, int frames) {
    float* channels[2] = {left, right};
    effect->processReplacing(effect, channels, channels, frames);
  }
  void controlChange(unsigned char controller, unsigned char value) {
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof midi;
    // 0xB0 is a control change on the first MIDI channel.
    midi.midiData[0] = static_cast<char>(0xB0);
    midi.midiData[1] = static_cast<char>(controller);
    midi.midiData[2] = static_cast<char>(value);
    struct {
      VstInt32 numEvents;
      VstIntPtr reserved;
      VstEvent* events[1];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&midi)}};
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0);
  }
  void* library;
  AEffect* effect;
};

std::vector<float> signal(int frames, int channel) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // The signal restarts every 11025 frames, a quarter second. For example, i = 11025 gives t = 0
    // again, so the decaying burst repeats.
    const double t = static_cast<double>(i % 11025) / kRate;
    out[static_cast<std::size_t>(i)] = static_cast<float>(
        std::exp(-t * 30.0) * std::sin(2.0 * M_PI * (180.0 + 60.0 * channel) * t));
  }
  return out;
}

// ---- Tests -------------------------------------------------------------------

TEST(ClapPlugin, DeclaresOneStereoEffectWithAMidiInputAndElevenStableParameters) {
  ClapInstance clap;
  const clap_plugin_descriptor* d = clap.factory_->get_plugin_descriptor(clap.factory_, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, "org.brassvelour.brassvelour");
  EXPECT_STREQ(d->name, "Brassvelour");
  EXPECT_STREQ(d->features[0], "audio-effect");
  // Asking the factory for any other id yields no plug-in.
  EXPECT_EQ(clap.factory_->create_plugin(clap.factory_, nullptr, "org.other.plugin"), nullptr);

  const auto* audio = clap.extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(audio, nullptr);
  for (const bool input : {true, false}) {
    ASSERT_EQ(audio->count(clap.plugin_, input), 1u);
    clap_audio_port_info info{};
    ASSERT_TRUE(audio->get(clap.plugin_, 0, input, &info));
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_NE(info.in_place_pair, CLAP_INVALID_ID);
  }
  const auto* notes = clap.extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->count(clap.plugin_, true), 1u);
  EXPECT_EQ(notes->count(clap.plugin_, false), 0u);
  EXPECT_EQ(clap.extension<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(clap.plugin_), 0u);
  // Without the host's timer and descriptor support no window can hold the editor.
  if (const auto* gui = clap.extension<clap_plugin_gui>(CLAP_EXT_GUI)) {
    EXPECT_TRUE(gui->is_api_supported(clap.plugin_, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(clap.plugin_, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->create(clap.plugin_, CLAP_WINDOW_API_X11, false));
  }

  ASSERT_EQ(clap.params_->count(clap.plugin_), 11u);
  const char* names[] = {"FeedBack",   "Mix Dry/Wet", "Delay", "Cutoff",     "Resonance", "ITime",
                         "Saturation", "Max Delay",   "Sync",  "Resolution", "Mode"};
  for (std::uint32_t i = 0; i < 11; ++i) {
    clap_param_info info{};
    ASSERT_TRUE(clap.params_->get_info(clap.plugin_, i, &info));
    EXPECT_EQ(info.id, i);
    EXPECT_STREQ(info.name, names[i]);
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    // Only parameters 8 to 10 are discrete, and they are stepped and enum. Only parameter 9
    // reaches 21; the rest span 0 to 1.
    const bool discrete = i >= 8;
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, discrete) << i;
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_ENUM) != 0, discrete) << i;
    EXPECT_EQ(info.max_value, i == 9 ? 21.0 : 1.0);
    // A fresh instance reports each default as its current value.
    EXPECT_EQ(clap.value(i), info.default_value) << i;
  }
}

TEST(ClapPlugin, EditorSizeFollowsTheHostsScaleUnlessTheUserChoseOne) {
  ClapInstance clap(true);
  const auto* gui = clap.extension<clap_plugin_gui>(CLAP_EXT_GUI);
  if (!gui) GTEST_SKIP() << "built without the editor";
  ASSERT_TRUE(gui->create(clap.plugin_, CLAP_WINDOW_API_X11, false));
  ASSERT_TRUE(gui->set_scale(clap.plugin_, 2.0));
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(gui->get_size(clap.plugin_, &width, &height));
  // At host scale 2 the editor measures 1000 by 750.
  EXPECT_EQ(width, 1000u);
  EXPECT_EQ(height, 750u);
  gui->destroy(clap.plugin_);

  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The chosen scale is read from editor.conf under XDG_CONFIG_HOME, which this test needs set.
  ASSERT_NE(config, nullptr);
  const std::string folder = std::string(config) + "/brassvelour";
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed before the next instance reads
  // it.
  std::ofstream(folder + "/editor.conf") << "scale=1.5\n";
  ClapInstance chosen(true);
  const auto* chosenGui = chosen.extension<clap_plugin_gui>(CLAP_EXT_GUI);
  ASSERT_TRUE(chosenGui->create(chosen.plugin_, CLAP_WINDOW_API_X11, false));
  ASSERT_TRUE(chosenGui->set_scale(chosen.plugin_, 2.0));
  ASSERT_TRUE(chosenGui->get_size(chosen.plugin_, &width, &height));
  // The file is removed before the expectations, so a failed one cannot leave the chosen scale
  // behind for later tests.
  std::filesystem::remove(folder + "/editor.conf");
  EXPECT_EQ(width, 750u);
  // The user's 1.5 overrides the host's 2. These are the sizes of 500 by 375 at 1.5, with 562.5
  // becoming 563.
  EXPECT_EQ(height, 563u);
}

TEST(ClapPlugin, ValueTextsAreTheEffectsWithOneUnitAndReadBack) {
  ClapInstance clap;
  EXPECT_EQ(clap.text(2, 0.5), "500.0 ms");
  EXPECT_EQ(clap.text(2, 1.0), "1.000 s");
  EXPECT_EQ(clap.text(7, 0.25), "1.000 s");
  EXPECT_EQ(clap.text(0, 0.5), "50.00000 %");
  EXPECT_EQ(clap.text(3, 1.0), "20000.00 Hz");
  EXPECT_EQ(clap.text(8, 1.0), "On");
  EXPECT_EQ(clap.text(9, 0.0), "1/128");
  EXPECT_EQ(clap.text(9, 21.0), "1/2 P");
  EXPECT_EQ(clap.text(10, 0.0), "Linear");
  for (clap_id id = 0; id < 11; ++id) {
    const double top = id == 9 ? 21.0 : 1.0;
    for (double step : {0.0, 0.125, 0.3, 0.5, 0.77, 1.0}) {
      // Discrete parameters get whole numbers. For example, Resolution at step 0.77 gives
      // floor(16.17) = 16, and Sync at 0.77 gives 0.
      const double value = id >= 8 ? std::floor(step * top) : step * top;
      const std::string text = clap.text(id, value);
      double back = -1;
      ASSERT_TRUE(clap.params_->text_to_value(clap.plugin_, id, text.c_str(), &back))
          << id << " '" << text << "'";
      // The round trip compares texts rather than values, since parsing a text can land on a
      // slightly different double that shows the same.
      EXPECT_EQ(clap.text(id, back), text) << id;
      for (const char* doubled : {"ms ms", "% %", "Hz Hz", "s s"})
        EXPECT_EQ(text.find(doubled), std::string::npos) << text;
    }
  }
  double ignored = 0;
  // Each of these must fail: text with no number, a unit that is not the parameter's, a division
  // not in the list, and id 11, one past the last parameter.
  EXPECT_FALSE(clap.params_->text_to_value(clap.plugin_, 0, "loud", &ignored));
  EXPECT_FALSE(clap.params_->text_to_value(clap.plugin_, 3, "200 ms", &ignored));
  EXPECT_FALSE(clap.params_->text_to_value(clap.plugin_, 9, "1/3", &ignored));
  EXPECT_FALSE(clap.params_->text_to_value(clap.plugin_, 11, "1", &ignored));
}

TEST(ClapPlugin, WholeDivisionNumbersSelectTheirDivision) {
  ClapInstance clap;
  Events in, out;
  for (int k = 0; k <= 21; ++k) in.value(0, 9, k);
  // Each division number is flushed alone with fresh lists, and must read back as exactly that
  // number.
  for (int k = 0; k <= 21; ++k) {
    Events one, none;
    one.value(0, 9, k);
    clap.flush(one, none);
    EXPECT_EQ(clap.value(9), k);
  }
}

TEST(ClapPlugin, StateComesBackWholeAndADamagedOneChangesNothing) {
  // The saved text outlives the first instance, so the loads below act on a separate, fresh
  // plug-in.
  std::string saved;
  {
    ClapInstance clap;
    Events in, out;
    in.value(0, 0, 0.625);
    in.value(0, 9, 7);
    in.value(0, 7, 0.4);
    clap.flush(in, out);
    // Every byte is appended and reported as written, so save never sees a short write.
    clap_ostream stream{&saved, [](const clap_ostream* s, const void* data, std::uint64_t size) {
                          static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(data),
                                                                    size);
                          return static_cast<std::int64_t>(size);
                        }};
    ASSERT_TRUE(clap.extension<clap_plugin_state>(CLAP_EXT_STATE)->save(clap.plugin_, &stream));
  }
  EXPECT_EQ(saved.rfind("brassvelour-state 1\n", 0), 0u) << saved;

  // Reader serves `text` from `at` onward. It returns fewer bytes than asked near the end, and 0
  // once the text is exhausted.
  struct Reader {
    std::string text;
    std::size_t at = 0;
    clap_istream stream{this, [](const clap_istream* s, void* data, std::uint64_t size) {
                          auto* self = static_cast<Reader*>(s->ctx);
                          const std::size_t n =
                              std::min<std::size_t>(size, self->text.size() - self->at);
                          std::memcpy(data, self->text.data() + self->at, n);
                          self->at += n;
                          return static_cast<std::int64_t>(n);
                        }};
  };
  ClapInstance clap;
  const auto* state = clap.extension<clap_plugin_state>(CLAP_EXT_STATE);
  // Damaged in its last line: nothing of it applies.
  std::string damaged = saved;
  // The 14 characters are the 13 of "parameter 10 " plus the first of its value. That character
  // becomes 'x' and the length stays unchanged.
  damaged.replace(damaged.rfind("parameter 10 "), 14, "parameter 10 x");
  Reader bad{damaged};
  EXPECT_FALSE(state->load(clap.plugin_, &bad.stream));
  // Loading is all or nothing: parameter 0 stays at 0.0 even though its own line was intact.
  EXPECT_EQ(clap.value(0), 0.0);
  // Cutting the text before the last parameter line must fail the same way, leaving division 9 at
  // 0.
  Reader missing{saved.substr(0, saved.rfind("parameter 10 "))};
  EXPECT_FALSE(state->load(clap.plugin_, &missing.stream));
  EXPECT_EQ(clap.value(9), 0.0);

  Reader good{saved};
  ASSERT_TRUE(state->load(clap.plugin_, &good.stream));
  EXPECT_EQ(clap.value(0), 0.625);
  EXPECT_EQ(clap.value(9), 7.0);
  // 0.4 comes back as the float nearest 0.4, not the double.
  EXPECT_EQ(clap.value(7), static_cast<double>(0.4f));
}

TEST(ClapPlugin, TailFollowsDelayAndFeedbackAndNeverEndsAtFullFeedback) {
  ClapInstance clap;
  const auto* tail = clap.extension<clap_plugin_tail>(CLAP_EXT_TAIL);
  ASSERT_NE(tail, nullptr);
  Events in, out;
  in.value(0, 0, 0.0);
  clap.flush(in, out);
  // One echo of the default 500 ms.
  EXPECT_EQ(tail->get(clap.plugin_), static_cast<std::uint32_t>(2 * 0.5 * kRate));
  Events half;
  half.value(0, 0, 0.5);
  clap.flush(half, out);
  const std::uint32_t halfTail = tail->get(clap.plugin_);
  // At half feedback the tail exceeds 10 * 0.5 * 44100 = 220500 frames, yet stays finite.
  EXPECT_GT(halfTail, 10 * 0.5 * kRate);
  EXPECT_LT(halfTail, static_cast<std::uint32_t>(INT32_MAX));
  Events full;
  full.value(0, 0, 1.0);
  clap.flush(full, out);
  // At full feedback the tail is INT32_MAX, which marks a tail that never ends.
  EXPECT_EQ(tail->get(clap.plugin_), static_cast<std::uint32_t>(INT32_MAX));
}

TEST(ClapPlugin, SyncsRewriteOfTheDelaysReachesTheHostAsValueEvents) {
  ClapInstance clap;
  // process requires an active, started instance.
  clap.activate();
  std::vector<float> left(256), right(256);
  Events in, out;
  in.value(0, 8, 1.0);  // Sync on at the host's 132 bpm, in dotted sixteenths
  in.value(0, 9, 13.0);
  in.value(0, 2, 0.3);
  clap.process(left.data(), right.data(), 256, in, out);
  const auto delays = out.valuesOf(2);
  const auto maxDelays = out.valuesOf(7);
  ASSERT_FALSE(delays.empty());
  ASSERT_FALSE(maxDelays.empty());
  EXPECT_EQ(delays.back(), clap.value(2));
  // Differing from 0.3 as stored in a float shows that Sync replaced the host's delay.
  EXPECT_NE(delays.back(), static_cast<double>(0.3f));
  EXPECT_EQ(maxDelays.back(), clap.value(7));
  // The host's own change is not echoed back.
  EXPECT_TRUE(out.valuesOf(8).empty());

  // A controller the host sent as MIDI moved Feedback: the host is told.
  Events cc, told;
  // 0xB3 is a control change on the fourth MIDI channel, sent to controller 92.
  cc.midi(0, 0xB3, 92, 64);
  clap.process(left.data(), right.data(), 256, cc, told);
  // Exactly one value event for Feedback: one per controller message.
  ASSERT_EQ(told.valuesOf(0).size(), 1u);
  EXPECT_EQ(told.valuesOf(0)[0], clap.value(0));
}

TEST(ClapPlugin, RendersTheVstBuildsBitsWithEventsInsideBlocksOfChangingLength) {
  // One second of audio at kRate.
  constexpr int kFrames = 44100;
  const auto left = signal(kFrames, 0);
  const auto right = signal(kFrames, 1);
  // Parameter changes and controllers at frames no block boundary meets.
  struct Change {
    int frame;
    int parameter;   // -1: a control change
    double value;    // CLAP value, or the controller's value
    int controller;  // for control changes
  };
  // The VST side splits its calls exactly at these frames, while the CLAP side meets them inside
  // blocks. For example, blocks of 1, 37, 512 and 1000 put frame 1001 in the block that starts at
  // 550, at offset 451.
  const std::vector<Change> changes = {
      {0, 0, 0.7, 0},      {0, 3, 0.45, 0},    {1001, 4, 0.6, 0},  {1001, -1, 30, 74},
      {5003, 8, 1.0, 0},   {5003, 9, 13.0, 0}, {9000, 2, 0.3, 0},  {20017, -1, 100, 92},
      {25000, 10, 1.0, 0}, {30011, 9, 4.0, 0}, {30011, -1, 0, 103}};

  std::vector<float> vstLeft = left, vstRight = right;
  {
    VstInstance vst;
    int done = 0;
    // The loop runs one time more than there are changes. That last pass renders up to kFrames and
    // breaks before reading a change.
    for (std::size_t i = 0; i <= changes.size(); ++i) {
      const int until = i < changes.size() ? changes[i].frame : kFrames;
      // Changes that share a frame, and those at frame 0, leave nothing to render between them, so
      // the call is skipped.
      if (until > done) vst.process(&vstLeft[done], &vstRight[done], until - done);
      done = until;
      if (i == changes.size()) break;
      const Change& c = changes[i];
      if (c.parameter < 0) {
        vst.controlChange(static_cast<unsigned char>(c.controller),
                          static_cast<unsigned char>(c.value));
      } else {
        // A division's number as the plug-in takes it: the first value that selects it.
        float normalised = static_cast<float>(c.parameter == 9 ? c.value / 21.0 : c.value);
        // 13/21 rounded to float could truncate to 12 when multiplied by 21. Stepping up with
        // nextafter until the product's integer part reaches the division's number gives the first
        // float that selects it.
        while (c.parameter == 9 && static_cast<int>(21.0f * normalised) < c.value)
          normalised = std::nextafter(normalised, 2.0f);
        vst.effect->setParameter(vst.effect, c.parameter, normalised);
      }
    }
  }

  std::vector<float> clapLeft = left, clapRight = right;
  {
    ClapInstance clap;
    clap.activate();
    // The seven sizes are cycled through b % 7, and include 1 and 4096, the limits given to
    // activate.
    const int blocks[] = {1, 37, 512, 1000, 64, 4096, 3};
    int done = 0;
    std::size_t next = 0;
    for (int b = 0; done < kFrames; ++b) {
      // The last block is clamped to the frames that remain.
      const int frames = std::min(blocks[b % 7], kFrames - done);
      Events in, out;
      // Changes with frames in [done, done + frames) go into this block at offset frame - done.
      // `next` only moves forward, so each change is sent once.
      for (; next < changes.size() && changes[next].frame < done + frames; ++next) {
        const Change& c = changes[next];
        const auto at = static_cast<std::uint32_t>(c.frame - done);
        if (c.parameter < 0) {
          in.midi(at, 0xB0, static_cast<unsigned char>(c.controller),
                  static_cast<unsigned char>(c.value));
        } else {
          in.value(at, static_cast<clap_id>(c.parameter), c.value);
        }
      }
      clap.process(&clapLeft[done], &clapRight[done], static_cast<std::uint32_t>(frames), in, out);
      done += frames;
    }
  }
  std::size_t differing = 0;
  for (int i = 0; i < kFrames; ++i) {
    // Both channels are compared bit for bit, and each mismatching sample adds 1.
    differing += std::memcmp(&vstLeft[i], &clapLeft[i], sizeof(float)) != 0;
    differing += std::memcmp(&vstRight[i], &clapRight[i], sizeof(float)) != 0;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
