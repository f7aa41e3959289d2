// The DSP binary driven directly as an LV2 host drives it, next to the VST
// 2.4 build driven as a VST host drives it: same bits at changing block
// sizes with MIDI and tempo, the effect's own rewrite kept, rates refused,
// state saved and restored. Runs in the sanitizer builds too.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2_ports.h"
#include "vst_abi.h"
#include "vst_control_change.h"

namespace {
using namespace brassvelour_lv2;

// The host's URI map.
class UriMap {
 public:
  LV2_URID map(const char* uri) {
    auto [it, added] = ids_.emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
    return it->second;
  }
  LV2_URID_Map feature{this, [](LV2_URID_Map_Handle self, const char* uri) {
                         return static_cast<UriMap*>(self)->map(uri);
                       }};

 private:
  std::map<std::string, LV2_URID> ids_;
};

template <typename Symbol>
Symbol symbolIn(const char* path, const char* name) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return library ? reinterpret_cast<Symbol>(dlsym(library, name)) : nullptr;
}

constexpr int kFrames = 4096;  // the longest block
constexpr double kRate = 44100.0;

// One instance of the LV2 plug-in with every port connected.
class Lv2Instance {
 public:
  explicit Lv2Instance(double rate = kRate) {
    auto entry = symbolIn<const LV2_Descriptor* (*)(std::uint32_t)>(LV2_DSP, "lv2_descriptor");
    descriptor = entry ? entry(0) : nullptr;
    if (!descriptor) return;
    handle = descriptor->instantiate(descriptor, rate, "", features);
    if (!handle) return;
    for (std::uint32_t i = 0; i < kNumParameterPorts; ++i)
      descriptor->connect_port(handle, i, &controls[i]);
    descriptor->connect_port(handle, kInputLeft, inputs[0].data());
    descriptor->connect_port(handle, kInputRight, inputs[1].data());
    descriptor->connect_port(handle, kOutputLeft, outputs[0].data());
    descriptor->connect_port(handle, kOutputRight, outputs[1].data());
    descriptor->connect_port(handle, kEvents, events.data());
    for (std::uint32_t i = kInputLevel; i < kNumPorts; ++i)
      descriptor->connect_port(handle, i, &reports[i - kInputLevel]);
    descriptor->activate(handle);
    clearEvents();
  }
  ~Lv2Instance() {
    if (!handle) return;
    descriptor->deactivate(handle);
    descriptor->cleanup(handle);
  }
  void clearEvents() {
    lv2_atom_forge_init(&forge, &uris.feature);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(events.data()),
                              events.size() * sizeof(events[0]));
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  }
  void addControlChange(std::int64_t frame, std::uint8_t controller, std::uint8_t value) {
    const std::uint8_t message[3] = {0xB3, controller, value};
    lv2_atom_forge_frame_time(&forge, frame);
    lv2_atom_forge_atom(&forge, 3, uris.map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge, message, 3);
  }
  void addTempo(std::int64_t frame, float tempoBpm) {
    lv2_atom_forge_frame_time(&forge, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge, &object, 0, uris.map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, uris.map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge, tempoBpm);
    lv2_atom_forge_pop(&forge, &object);
  }
  void run(int frames) {
    descriptor->run(handle, static_cast<std::uint32_t>(frames));
    clearEvents();
  }
  float report(std::uint32_t port) const { return reports[port - kInputLevel]; }
  const LV2_State_Interface* state() const {
    return static_cast<const LV2_State_Interface*>(
        descriptor->extension_data(LV2_STATE__interface));
  }

  UriMap uris;
  LV2_Feature mapFeature{LV2_URID__map, &uris.feature};
  const LV2_Feature* features[2] = {&mapFeature, nullptr};
  const LV2_Descriptor* descriptor = nullptr;
  LV2_Handle handle = nullptr;
  float controls[kNumParameterPorts] = {0.0f, 0.5f,  0.5f, 1.0f, 0.0f, 0.5f,
                                        0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
  std::array<std::vector<float>, 2> inputs{std::vector<float>(kFrames),
                                           std::vector<float>(kFrames)};
  std::array<std::vector<float>, 2> outputs{std::vector<float>(kFrames),
                                            std::vector<float>(kFrames)};
  std::vector<std::uint64_t> events = std::vector<std::uint64_t>(1024);
  float reports[kNumPorts - kInputLevel] = {};
  LV2_Atom_Forge forge{};
  LV2_Atom_Forge_Frame sequence{};
};

// The VST 2.4 build as a VST host drives it, with a tempo in its time info.
class VstInstance {
 public:
  VstInstance() {
    auto entry = symbolIn<AEffect* (*)(audioMasterCallback)>(VST_PLUGIN, "VSTPluginMain");
    current = this;
    effect = entry ? entry(&callback) : nullptr;
    if (!effect) return;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    dispatch(effMainsChanged, 0, 1);
  }
  ~VstInstance() {
    if (!effect) return;
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  void controlChange(std::uint8_t controller, std::uint8_t value) {
    sendControlChange(effect, 3, controller, value);
  }
  void run(float* const* inputs, int frames) {
    float* in[2] = {inputs[0], inputs[1]};
    float* out[2] = {outputs[0].data(), outputs[1].data()};
    effect->processReplacing(effect, in, out, frames);
  }

  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
      case audioMasterVersion:
        return 2400;
      case audioMasterCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0;
      case audioMasterGetTime:
        return current->info.flags ? reinterpret_cast<VstIntPtr>(&current->info) : 0;
      default:
        return 0;
    }
  }

  static inline VstInstance* current = nullptr;
  AEffect* effect = nullptr;
  VstTimeInfo info{};
  std::array<std::vector<float>, 2> outputs{std::vector<float>(kFrames),
                                            std::vector<float>(kFrames)};
};

void fillSignal(Lv2Instance& lv2, int start, int frames) {
  for (int i = 0; i < frames; ++i) {
    const int n = start + i;
    lv2.inputs[0][i] =
        static_cast<float>(0.7 * std::sin(n * 0.031) * std::exp(-(n % 5000) / 900.0));
    lv2.inputs[1][i] = static_cast<float>(0.4 * std::sin(n * 0.017));
  }
}

TEST(Lv2Dsp, MatchesTheVstBuildAtChangingBlockSizesWithMidiAndTempo) {
  Lv2Instance lv2;
  VstInstance vst;
  ASSERT_TRUE(lv2.handle && vst.effect);
  // Sync on, 1/32 (3556 samples at 93 bpm), Max Delay 200 ms and a short
  // glide: set on both as their hosts would.
  const std::pair<int, float> settings[] = {
      {8, 1.0f}, {9, 2.0f / 21.0f}, {7, 0.05f}, {2, 0.3f}, {5, 0.01f}};
  for (const auto& [index, value] : settings) {
    lv2.controls[index] = value;
    vst.effect->setParameter(vst.effect, index, value);
  }
  // The host's tempo, 93 bpm, from the first block on.
  lv2.addTempo(0, 93.0f);
  vst.info.tempo = 93.0;
  vst.info.flags = kVstTempoValid;

  const int blocks[] = {0, 1, 37, 512, 0, 300, 4096, 64, 2, 1000, 4096, 128, 4096, 777};
  int start = 0;
  for (std::size_t b = 0; b < std::size(blocks); ++b) {
    const int frames = blocks[b];
    fillSignal(lv2, start, frames);
    if (b == 4) {  // feedback up and a new delay by MIDI, mid-run
      lv2.addControlChange(0, 92, 100);
      lv2.addControlChange(frames, 1, 127);
      vst.controlChange(92, 100);
      vst.controlChange(1, 127);
    }
    if (b == 9) {  // the host moves a control
      lv2.controls[3] = 0.5f;
      vst.effect->setParameter(vst.effect, 3, 0.5f);
    }
    float* inputs[2] = {lv2.inputs[0].data(), lv2.inputs[1].data()};
    vst.run(inputs, frames);
    lv2.run(frames);
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(std::memcmp(lv2.outputs[c].data(), vst.outputs[c].data(), frames * sizeof(float)),
                0)
          << "block " << b << " channel " << c;
    }
    EXPECT_EQ(lv2.report(kEffectiveDelay), vst.effect->getParameter(vst.effect, 2)) << b;
    EXPECT_EQ(lv2.report(kEffectiveMaxDelay), vst.effect->getParameter(vst.effect, 7)) << b;
    start += frames;
  }
  EXPECT_EQ(lv2.report(kSyncTempo), 93.0f);
  EXPECT_EQ(lv2.report(kSampleRate), static_cast<float>(kRate));
  float inputPeak = 0.0f;
  for (int i = 0; i < blocks[std::size(blocks) - 1]; ++i)
    inputPeak = std::max(inputPeak, std::fabs(lv2.inputs[0][i]));
  EXPECT_EQ(lv2.report(kInputLevel), inputPeak);
  EXPECT_GT(lv2.report(kOutputLevel), 0.0f);
}

TEST(Lv2Dsp, KeepsItsOwnRewriteUntilTheHostChangesTheControl) {
  Lv2Instance lv2;
  ASSERT_TRUE(lv2.handle);
  lv2.controls[8] = 1.0f;  // Sync at 120 bpm (no transport), 1/4: 22050 samples
  lv2.controls[9] = 5.0f / 21.0f;
  lv2.controls[2] = 0.3f;  // 0.3 of 44100 samples snaps to 1 quarter, 0.5
  lv2.run(64);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 0.5f);
  EXPECT_EQ(lv2.report(kSyncTempo), 120.0f);
  // MIDI sets Delay inside the effect; the unchanged control does not undo it.
  lv2.addControlChange(0, 1, 127);
  lv2.run(64);
  lv2.run(64);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 1.0f);
  // The host changes the control: now it counts.
  lv2.controls[2] = 0.2f;
  lv2.run(64);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 0.5f);
  // A tempo from the transport counts once Sync is switched on again.
  lv2.addTempo(0, 60.0f);
  lv2.controls[8] = 0.0f;
  lv2.run(64);
  lv2.controls[8] = 1.0f;
  lv2.run(64);
  EXPECT_EQ(lv2.report(kSyncTempo), 60.0f);
  // A quarter now lasts as long as Max Delay (1 s): Delay is one quarter, all of it.
  EXPECT_EQ(lv2.report(kEffectiveDelay), 1.0f);
}

// More messages in one block than one batch of the effect holds: every one
// reaches it, in order, so the last word is the block's last message.
TEST(Lv2Dsp, EveryMidiMessageOfALongBlockReachesTheEffect) {
  Lv2Instance lv2;
  ASSERT_TRUE(lv2.handle);
  for (int i = 0; i < 200; ++i) lv2.addControlChange(i, 1, i < 199 ? 0 : 127);
  lv2.run(256);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 1.0f);
}

TEST(Lv2Dsp, RefusesSampleRatesTheEffectCannotRunAt) {
  for (const double rate : {0.0, -44100.0, 1e12, std::nan("")}) {
    Lv2Instance lv2(rate);
    EXPECT_EQ(lv2.handle, nullptr) << rate;
  }
  for (const double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
    Lv2Instance lv2(rate);
    ASSERT_NE(lv2.handle, nullptr) << rate;
    lv2.run(16);
    EXPECT_EQ(lv2.report(kSampleRate), static_cast<float>(rate));
  }
}

// The range the bundle's description declares for the output port `symbol`.
std::pair<double, double> declaredRange(const std::string& symbol) {
  std::ifstream file(LV2_TTL);
  const std::string ttl((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t port = ttl.find("lv2:symbol \"" + symbol + "\"");
  const std::size_t end = ttl.find(']', port);
  const auto value = [&](const std::string& key) {
    const std::size_t at = ttl.find(key, port);
    return at < end ? std::stod(ttl.substr(at + key.size())) : std::nan("");
  };
  return {value("lv2:minimum "), value("lv2:maximum ")};
}

TEST(Lv2Dsp, ReportsTempoAndSampleRateWithinTheirDeclaredRanges) {
  const auto [slowest, fastest] = declaredRange("sync_tempo");
  EXPECT_EQ(fastest, kFastestSyncTempoBpm);
  Lv2Instance lv2;
  ASSERT_TRUE(lv2.handle);
  const float infinity = std::numeric_limits<float>::infinity();
  // The host's tempo, and the one Sync then works with: too fast counts as
  // the fastest; what is no tempo leaves the last one.
  const std::pair<float, float> tempos[] = {
      {93.0f, 93.0f},   {3.4e38f, 1000.0f}, {1000.5f, 1000.0f},
      {999.5f, 999.5f}, {infinity, 999.5f}, {std::nanf(""), 999.5f},
      {-5.0f, 999.5f},  {0.0f, 999.5f},     {1e-30f, 1e-30f}};
  for (const auto& [sent, used] : tempos) {
    lv2.controls[8] = 0.0f;
    lv2.run(16);
    lv2.addTempo(0, sent);
    lv2.controls[8] = 1.0f;
    lv2.run(16);
    EXPECT_EQ(lv2.report(kSyncTempo), used) << sent;
    EXPECT_GE(lv2.report(kSyncTempo), slowest) << sent;
    EXPECT_LE(lv2.report(kSyncTempo), fastest) << sent;
  }

  const auto [lowestRate, highestRate] = declaredRange("sample_rate");
  for (const double rate : {1.0, 768001.0, 1e7}) {
    Lv2Instance atRate(rate);
    ASSERT_NE(atRate.handle, nullptr) << rate;
    atRate.run(16);
    EXPECT_EQ(atRate.report(kSampleRate), rate);
    EXPECT_GE(atRate.report(kSampleRate), lowestRate) << rate;
    EXPECT_LE(atRate.report(kSampleRate), highestRate) << rate;
  }
}

// A host's saved state: what the plug-in stored, by key.
struct StoredValue {
  std::vector<char> bytes;
  std::uint32_t type = 0;
};
using SavedValues = std::map<LV2_URID, StoredValue>;

LV2_State_Status storeValue(LV2_State_Handle handle, std::uint32_t key, const void* value,
                            std::size_t size, std::uint32_t type, std::uint32_t) {
  const auto* bytes = static_cast<const char*>(value);
  (*static_cast<SavedValues*>(handle))[key] = {std::vector<char>(bytes, bytes + size), type};
  return LV2_STATE_SUCCESS;
}

const void* retrieveValue(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                          std::uint32_t* type, std::uint32_t* flags) {
  auto& values = *static_cast<SavedValues*>(handle);
  const auto found = values.find(key);
  if (found == values.end()) return nullptr;
  *size = found->second.bytes.size();
  *type = found->second.type;
  *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  return found->second.bytes.data();
}

TEST(Lv2Dsp, SavesAndRestoresTheProgramBeyondTheControls) {
  Lv2Instance lv2;
  ASSERT_TRUE(lv2.handle && lv2.state());
  SavedValues saved;
  ASSERT_EQ(lv2.state()->save(lv2.handle, storeValue, &saved, 0, nullptr), LV2_STATE_SUCCESS);
  const LV2_URID version = lv2.uris.map(kStateVersionUri);
  const LV2_URID program = lv2.uris.map(kStateProgramUri);
  const LV2_URID name = lv2.uris.map(kStateProgramNameUri);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[version].type, lv2.uris.map(LV2_ATOM__Int));
  EXPECT_STREQ(saved[name].bytes.data(), "Brassvelour");

  // A later version's state, on the second program with a long new name and
  // a key this version does not know: what is known is read.
  const std::int32_t later = 7, second = 1;
  const char newName[] = "A name longer than twenty-three characters";
  saved[version].bytes.assign(reinterpret_cast<const char*>(&later),
                              reinterpret_cast<const char*>(&later) + 4);
  saved[program].bytes.assign(reinterpret_cast<const char*>(&second),
                              reinterpret_cast<const char*>(&second) + 4);
  saved[name].bytes.assign(newName, newName + sizeof newName);
  saved[lv2.uris.map("urn:brassvelour:future-key")] = {{'x'}, lv2.uris.map(LV2_ATOM__String)};
  lv2.controls[0] = 0.75f;  // as the host restores its controls
  ASSERT_EQ(lv2.state()->restore(lv2.handle, retrieveValue, &saved, 0, nullptr), LV2_STATE_SUCCESS);
  lv2.run(32);

  SavedValues again;
  ASSERT_EQ(lv2.state()->save(lv2.handle, storeValue, &again, 0, nullptr), LV2_STATE_SUCCESS);
  std::int32_t restoredProgram = -1;
  std::memcpy(&restoredProgram, again[program].bytes.data(), 4);
  EXPECT_EQ(restoredProgram, 1);
  EXPECT_STREQ(again[name].bytes.data(), "A name longer than twen");
  std::int32_t savedVersion = 0;
  std::memcpy(&savedVersion, again[version].bytes.data(), 4);
  EXPECT_EQ(savedVersion, 1);

  // Restored on the other program, whose own Delay differs: the host's
  // controls take their place again, also those it left as they were.
  lv2.controls[2] = 0.3f;
  lv2.run(32);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 0.3f);
  const std::int32_t first = 0;
  again[program].bytes.assign(reinterpret_cast<const char*>(&first),
                              reinterpret_cast<const char*>(&first) + 4);
  ASSERT_EQ(lv2.state()->restore(lv2.handle, retrieveValue, &again, 0, nullptr), LV2_STATE_SUCCESS);
  lv2.run(32);
  EXPECT_EQ(lv2.report(kEffectiveDelay), 0.3f);

  // A state that is not ours changes nothing.
  SavedValues foreign;
  EXPECT_EQ(lv2.state()->restore(lv2.handle, retrieveValue, &foreign, 0, nullptr),
            LV2_STATE_SUCCESS);
}

}  // namespace

// A sequence whose declared size ends inside its last event. The bytes past
// the end are still in the buffer, so a reader that went past it would act on
// them.
struct CutSequence {
  const char* what;
  bool lastIsTempo;           // else a MIDI message
  std::uint32_t sequenceCut;  // bytes off the sequence's declared size
  std::uint32_t lastAtomCut;  // bytes off the last event's body size
  bool wholeEventsRead = true;
};
void PrintTo(const CutSequence& cut, std::ostream* out) { *out << cut.what; }

class Lv2DspCutSequence : public ::testing::TestWithParam<CutSequence> {};

TEST_P(Lv2DspCutSequence, ActsOnTheEventsBeforeTheCutAndOnNothingPastIt) {
  const CutSequence cut = GetParam();
  Lv2Instance lv2;
  ASSERT_TRUE(lv2.handle);
  auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(lv2.events.data());
  lv2.run(16);
  lv2.controls[8] = 1.0f;  // Sync on: this block's tempo is read
  // Whole: Delay to 1 by MIDI, then a tempo. Damaged: another tempo, or Delay
  // to 0 (one division once synced).
  lv2.addControlChange(0, 1, 127);
  lv2.addTempo(0, 90.0f);
  if (cut.lastIsTempo) {
    lv2.addTempo(0, 60.0f);
  } else {
    lv2.addControlChange(0, 1, 0);
  }
  ASSERT_EQ(sequence->atom.size, cut.lastIsTempo ? 128u : 104u);
  auto* last =
      reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&sequence->body) + 80);
  last->body.size -= cut.lastAtomCut;
  sequence->atom.size -= cut.sequenceCut;
  // The same bytes again in a heap block that ends where the sequence says it
  // does, for AddressSanitizer to see any read past it.
  const std::size_t declared = sizeof(LV2_Atom) + sequence->atom.size;
  auto exact = std::make_unique<std::uint8_t[]>(declared);
  std::uint8_t* exactBytes = exact.get();
  std::memcpy(exactBytes, sequence, declared);
  for (auto* buffer : {reinterpret_cast<std::uint8_t*>(sequence), exactBytes}) {
    lv2.descriptor->connect_port(lv2.handle, kEvents, buffer);
    lv2.run(16);
  }
  lv2.descriptor->connect_port(lv2.handle, kEvents, lv2.events.data());
  lv2.run(16);
  // With nothing read: the default tempo, and Delay 0.5 (as the control says).
  EXPECT_EQ(lv2.report(kSyncTempo), cut.wholeEventsRead ? 90.0f : 120.0f);
  EXPECT_EQ(lv2.report(kEffectiveDelay), cut.wholeEventsRead ? 1.0f : 0.5f);
}

// Offsets from the sequence's body: its header 0 to 8, the whole events 8 to
// 80, the damaged one's header 80 to 96. A MIDI message follows, 96 to 99; a
// tempo object's header 96 to 104, its property's header to 120, the tempo
// to 124.
INSTANTIATE_TEST_SUITE_P(Lv2Dsp, Lv2DspCutSequence,
                         ::testing::Values(CutSequence{"TempoBodyPastTheEnd", true, 6, 0},
                                           CutSequence{"TempoHeaderPastTheEnd", true, 40, 0},
                                           CutSequence{"TempoPropertyPastItsObject", true, 0, 6},
                                           CutSequence{"MidiBodyPastTheEnd", false, 6, 0},
                                           CutSequence{"MidiHeaderPastTheEnd", false, 16, 0},
                                           CutSequence{"SequenceTooShortForItsHeader", false, 100,
                                                       0, false}),
                         [](const auto& info) { return std::string(info.param.what); });
