// The plug-in as a hostile host drives it: the input is read as a sequence of
// calls (dispatcher opcodes with their arguments, parameter sets and gets,
// process calls with odd block sizes, hostile samples or missing buffers,
// events of any byte count, sample rate changes, suspend and resume, host
// answers and time information), made on one or two instances. What must
// hold after every call:
//  - no crash and nothing the sanitizers report;
//  - texts written into the host's buffers end inside them (the buffers are
//    heap blocks of exactly the size hosts pass, so AddressSanitizer sees any
//    byte beyond them);
//  - parameter values read back are finite and normalised;
//  - as long as every sample fed in was finite and bounded, the output is too;
//  - a block without frames or with a buffer pointer missing writes nothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "audio_effect.h"
#include "fuzz/fuzz_bytes.h"
#include "vst_abi.h"

namespace {

// Inputs of at most this magnitude count as bounded audio.
constexpr float kBoundedInput = 16.0f;
// The effect's wet path is clipped to full scale and its dry path passes the
// input (plus a little noise): the output stays within the input plus this.
constexpr float kOutputMargin = 2.0f;
constexpr int kMaxBlockFrames = 2048;
constexpr int kMaxEvents = 8;

// What the fuzzed host answers; the input changes it between calls.
struct HostAnswers {
  VstTimeInfo time{};
  bool timeAvailable = true;
  bool sendsTimeInfo = true;
  VstIntPtr sampleRate = 44100;
  VstIntPtr blockSize = 512;
};
HostAnswers gHost;

// Counts of calls made, printed when the process ends and, in long runs,
// once a minute (see fuzz/run.sh), when BRASSVELOUR_FUZZ_COUNTS is set.
struct CallCounts {
  unsigned long long dispatcher = 0;
  unsigned long long process = 0;
  unsigned long long frames = 0;
  unsigned long long parameter = 0;
  std::chrono::steady_clock::time_point lastPrint = std::chrono::steady_clock::now();

  void print() const {
    if (std::getenv("BRASSVELOUR_FUZZ_COUNTS"))
      std::fprintf(stderr,
                   "plugin_calls: %llu dispatcher calls, %llu process calls (%llu frames), "
                   "%llu parameter calls\n",
                   dispatcher, process, frames, parameter);
  }
  void printEveryMinute() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPrint < std::chrono::minutes(1)) return;
    lastPrint = now;
    print();
  }
  ~CallCounts() { print(); }
};
CallCounts gCounts;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetTime:
      return gHost.timeAvailable ? reinterpret_cast<VstIntPtr>(&gHost.time) : 0;
    case audioMasterCanDo:
      return ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 &&
                     gHost.sendsTimeInfo
                 ? 1
                 : 0;
    case audioMasterGetSampleRate:
      return gHost.sampleRate;
    case audioMasterGetBlockSize:
      return gHost.blockSize;
    default:
      return 0;
  }
}

[[noreturn]] void fail(const char* what, long detail) {
  std::fprintf(stderr, "plugin_calls oracle: %s (%ld)\n", what, detail);
  std::abort();
}

// A text buffer exactly as large as hosts pass it, pre-filled so that a
// missing terminator shows.
class TextBuffer {
 public:
  explicit TextBuffer(std::size_t bytes) : bytes_(bytes), data_(new char[bytes]) {
    std::memset(data_.get(), 'x', bytes);
  }
  char* get() { return data_.get(); }
  // The plug-in wrote a terminated text inside the buffer, or nothing at all.
  void checkAfter(VstInt32 opcode) const {
    const bool untouched =
        std::all_of(data_.get(), data_.get() + bytes_, [](char c) { return c == 'x'; });
    if (!untouched && std::memchr(data_.get(), 0, bytes_) == nullptr)
      fail("text not terminated inside its buffer, opcode", opcode);
  }

 private:
  std::size_t bytes_;
  std::unique_ptr<char[]> data_;
};

// Buffer sizes hosts pass for the opcodes that return texts.
std::size_t textBytesFor(VstInt32 opcode) {
  switch (opcode) {
    case effGetProgramName:
    case effGetProgramNameIndexed:
      return kVstMaxProgNameLen + 1;
    case effGetParamLabel:
    case effGetParamDisplay:
      return kVstMaxParamStrLen + 1;
    case effGetParamName:
      return 64;  // names are longer than the old 8 characters; hosts pass 64
    case effGetEffectName:
      return kVstMaxEffectNameLen + 1;
    case effGetVendorString:
    case effGetProductString:
      return kVstMaxVendorStrLen + 1;
    case effShellGetNextPlugin:
      return kVstMaxEffectNameLen + 1;
    default:
      return 0;
  }
}

class Instance {
 public:
  Instance() : effect(VSTPluginMain(hostCallback)) {
    if (!effect) return;
    if (effect->magic != kEffectMagic) fail("bad magic", effect->magic);
    dispatch(effOpen, 0, 0, nullptr, 0.0f);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, 512, nullptr, 0.0f);
    dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
  }
  ~Instance() {
    if (!effect) return;
    dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
    dispatch(effClose, 0, 0, nullptr, 0.0f);  // deletes the effect
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    ++gCounts.dispatcher;
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }

  // One dispatcher call with arguments of the kind the opcode takes.
  void fuzzDispatch(FuzzBytes& in) {
    VstInt32 opcode = static_cast<VstInt32>(in.below(84)) - 2;  // a few out of range too
    if (in.u8() == 255) opcode = static_cast<VstInt32>(in.u32());
    // effClose ends the instance and effEditOpen would need a real window;
    // both have their own step or none.
    if (opcode == effClose || opcode == effEditOpen) opcode = effIdentify;
    const VstInt32 index = in.smallOrAny(effect->numParams + 2);
    VstIntPtr value = in.smallOrAny(8);
    const float opt = in.hostileFloat();

    if (const std::size_t bytes = textBytesFor(opcode)) {
      TextBuffer text(bytes);
      dispatch(opcode, index, value, text.get(), opt);
      text.checkAfter(opcode);
      return;
    }
    switch (opcode) {
      case effSetProgramName:
      case effCanDo:
      case effString2Parameter: {
        std::string text = in.text(80);
        if (in.flag()) text = opcode == effCanDo ? "receiveVstTimeInfo" : "0.5";
        std::vector<char> writable(text.begin(), text.end());
        writable.push_back('\0');
        dispatch(opcode, index, value, writable.data(), opt);
        return;
      }
      case effEditGetRect: {
        ERect* rect = nullptr;
        if (dispatch(opcode, index, value, &rect, opt) && !rect) fail("editor rect is null", 0);
        return;
      }
      case effGetChunk: {
        void* chunk = nullptr;
        const VstIntPtr size = dispatch(opcode, index, value, &chunk, opt);
        if (size < 0 || (size > 0 && !chunk)) fail("chunk without data", size);
        if (size > 0) lastChunk.assign(static_cast<char*>(chunk), static_cast<char*>(chunk) + size);
        return;
      }
      case effSetChunk: {
        std::vector<char> chunk = lastChunk;
        const std::string noise = in.text(64);
        if (chunk.empty() || in.flag()) chunk.assign(noise.begin(), noise.end());
        if (!chunk.empty() && in.flag())
          chunk[in.below(chunk.size())] ^= static_cast<char>(in.u8());
        if (chunk.empty()) chunk.push_back(0);
        dispatch(opcode, index, static_cast<VstIntPtr>(chunk.size()), chunk.data(), opt);
        return;
      }
      case effProcessEvents:
        processEvents(in);
        return;
      case effSetSpeakerArrangement: {
        VstSpeakerArrangement input{}, output{};
        input.type = static_cast<VstInt32>(in.u8()) - 2;
        output.type = static_cast<VstInt32>(in.u8()) - 2;
        input.numChannels = static_cast<VstInt32>(in.below(9));
        output.numChannels = static_cast<VstInt32>(in.below(9));
        dispatch(opcode, index, reinterpret_cast<VstIntPtr>(&input), &output, opt);
        return;
      }
      case effGetSpeakerArrangement: {
        VstSpeakerArrangement* input = nullptr;
        VstSpeakerArrangement* output = nullptr;
        dispatch(opcode, index, reinterpret_cast<VstIntPtr>(&input), &output, opt);
        return;
      }
      case effSetSampleRate:
        setSampleRate(in);
        return;
      case effMainsChanged:
        dispatch(opcode, index, value, nullptr, opt);
        if (value == 0) forgetInput();  // suspending clears the lines
        return;
      default: {
        // Opcodes that take a record the plug-in does not use get a zeroed
        // block of plenty of room, others none.
        std::vector<std::uint64_t> scratch(512, 0);
        dispatch(opcode, index, value, in.flag() ? scratch.data() : nullptr, opt);
        return;
      }
    }
  }

  void processEvents(FuzzBytes& in) {
    const int count = static_cast<int>(in.below(kMaxEvents + 1));
    // Each event a heap block of exactly the size its byte count gives (at
    // least the type and count fields), so that AddressSanitizer sees any
    // read past the record: full MIDI events, short ones, ones with room to
    // spare, and counts that make no sense.
    std::vector<std::vector<std::uint8_t>> records(static_cast<std::size_t>(count));
    // The record with room for `count` pointers, as hosts allocate it.
    std::vector<std::uint8_t> storage(sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = count;
    // Past the declared two pointers, as hosts fill the record.
    VstEvent** list = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (int i = 0; i < count; ++i) {
      VstMidiEvent event{};
      event.type = in.flag() ? kVstMidiType : static_cast<VstInt32>(in.u8());
      event.byteSize = eventByteSize(in);
      event.deltaFrames = in.smallOrAny(64);
      event.midiData[0] = static_cast<char>(in.flag() ? 0xB0 | in.below(16) : in.u8());
      event.midiData[1] = static_cast<char>(in.u8());
      event.midiData[2] = static_cast<char>(in.u8());
      constexpr std::size_t kHeaderBytes = 2 * sizeof(VstInt32);
      std::vector<std::uint8_t>& record = records[static_cast<std::size_t>(i)];
      const auto declared = static_cast<std::size_t>(std::max(event.byteSize, 0));
      record.assign(std::max(kHeaderBytes, declared), 0xA5);
      std::memcpy(record.data(), &event, std::min(record.size(), sizeof event));
      list[i] = reinterpret_cast<VstEvent*>(record.data());
    }
    dispatch(effProcessEvents, 0, 0, events, 0.0f);
  }

  static VstInt32 eventByteSize(FuzzBytes& in) {
    switch (in.below(8)) {
      case 0:
        return static_cast<VstInt32>(in.below(sizeof(VstMidiEvent)));  // short
      case 1:
        return static_cast<VstInt32>(sizeof(VstMidiEvent) + 1 + in.below(1024));  // oversized
      case 2:
        return -static_cast<VstInt32>(in.below(64)) - 1;
      default:
        return sizeof(VstMidiEvent);
    }
  }

  void setSampleRate(FuzzBytes& in) {
    static constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f,
                                       8000.0f,  1.0f,     0.0f,     -44100.0f, 1e9f};
    const float rate = in.flag() ? kRates[in.below(std::size(kRates))] : in.hostileFloat();
    // Hosts change the rate while suspended.
    const bool bracket = in.flag();
    if (bracket) dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    if (bracket) {
      dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
      forgetInput();
    }
  }

  void setParameter(FuzzBytes& in) {
    ++gCounts.parameter;
    const VstInt32 index = in.smallOrAny(effect->numParams + 3);
    effect->setParameter(effect, index, in.hostileFloat());
  }

  void getParameter(FuzzBytes& in) {
    ++gCounts.parameter;
    const VstInt32 index =
        static_cast<VstInt32>(in.below(static_cast<unsigned>(effect->numParams)));
    const float value = effect->getParameter(effect, index);
    // Tempo sync may stretch Max Delay (index 7) past 1 to hold a whole
    // division; every other value stays normalised.
    const float highest = index == 7 ? std::numeric_limits<float>::max() : 1.0f;
    if (!(value >= 0.0f && value <= highest)) fail("parameter value out of range, index", index);
  }

  // Null buffer arrays or channels, as some hosts pass to flush parameters:
  // whatever the frame count, no buffer given may change.
  void processWithoutBuffers(FuzzBytes& in) {
    ++gCounts.process;
    const int frames = static_cast<int>(in.below(kMaxBlockFrames + 1)) - 2;
    constexpr float kUntouched = 1234.5f;
    std::vector<float> samples(4 * static_cast<std::size_t>(std::max(frames, 1)), kUntouched);
    const std::size_t room = samples.size() / 4;
    float* channels[4];
    for (int c = 0; c < 4; ++c) channels[c] = in.flag() ? nullptr : samples.data() + c * room;
    float** inputs = in.below(4) == 0 ? nullptr : channels;
    float** outputs = in.below(4) == 0 ? nullptr : channels + 2;
    // At least one pointer null, or no frames: nothing may be touched.
    const bool complete =
        inputs && outputs && channels[0] && channels[1] && channels[2] && channels[3] && frames > 0;
    if (complete) channels[in.below(4)] = nullptr;
    switch (in.below(4)) {
      case 0:
        effect->processDoubleReplacing(effect, nullptr, nullptr, frames);
        break;
      case 1:
        effect->process(effect, inputs, outputs, frames);
        break;
      default:
        effect->processReplacing(effect, inputs, outputs, frames);
        break;
    }
    for (float sample : samples) {
      if (sample != kUntouched) fail("a block without buffers wrote a buffer, frames", frames);
    }
  }

  void process(FuzzBytes& in) {
    ++gCounts.process;
    // Mostly short, odd blocks (hosts split blocks at automation points);
    // now and then a long one.
    int frames = static_cast<int>(in.below(8) == 0 ? in.below(kMaxBlockFrames + 1) : in.below(65));
    if (in.u8() == 255) frames = -static_cast<int>(in.below(4));  // hostile counts
    const bool inPlace = in.flag();
    const std::size_t room = static_cast<std::size_t>(std::max(frames, 1));
    std::vector<float> left(room), right(room), outLeft(room), outRight(room);

    // A signal of a few segments: silence, a tone, full scale, noise from the
    // input, or hostile values.
    float peak = 0.0f;
    bool hostile = false;
    const int kind = static_cast<int>(in.below(6));
    const float amplitude = in.flag() ? 1.0f : static_cast<float>(in.u8()) / 16.0f;
    for (std::size_t i = 0; i < room; ++i) {
      float sample = 0.0f;
      switch (kind) {
        case 1:
          sample = amplitude * std::sin(0.05f * static_cast<float>(i));
          break;
        case 2:
          sample = (i & 64) ? amplitude : -amplitude;
          break;
        case 3:
          sample = amplitude * (static_cast<float>(in.u8()) / 128.0f - 1.0f);
          break;
        case 4:
          sample = (i % 97 == 0) ? in.hostileFloat() : 0.0f;
          break;
        case 5:
          sample = std::numeric_limits<float>::denorm_min() * static_cast<float>(i % 7);
          break;
        default:
          break;
      }
      left[i] = sample;
      right[i] = (kind == 3) ? -sample : sample;
      if (!(std::fabs(sample) <= kBoundedInput)) hostile = true;
      peak = std::max(peak, std::fabs(sample));
    }
    if (hostile) poisoned = true;
    if (!poisoned) inputPeak = std::max(inputPeak, peak);

    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    if (inPlace) {
      outputs[0] = left.data();
      outputs[1] = right.data();
    }
    gCounts.frames += static_cast<unsigned long long>(std::max(frames, 0));
    effect->processReplacing(effect, inputs, outputs, frames);
    if (poisoned) return;
    const float bound = inputPeak + kOutputMargin;
    for (int i = 0; i < frames; ++i) {
      for (float* channel : outputs) {
        if (!(std::fabs(channel[i]) <= bound))
          fail("output not finite or beyond the input's bound, frame", i);
      }
    }
  }

  // A suspend has cleared the delay lines and filters.
  void forgetInput() {
    poisoned = false;
    inputPeak = 0.0f;
  }

  AEffect* effect;
  std::vector<char> lastChunk;
  // Set once a non-finite or huge sample went in; what comes out is then not
  // checked until a suspend clears the lines.
  bool poisoned = false;
  // The largest bounded sample fed in so far (the lines keep old input).
  float inputPeak = 0.0f;
};

void setTimeInfo(FuzzBytes& in) {
  VstTimeInfo& time = gHost.time;
  switch (in.below(6)) {
    case 0:
      time.tempo = in.hostileDouble();
      break;
    case 1:
      time.sampleRate = in.hostileDouble();
      break;
    case 2:
      time.ppqPos = in.hostileDouble();
      time.barStartPos = in.hostileDouble();
      time.samplePos = in.hostileDouble();
      break;
    case 3:
      time.flags = static_cast<VstInt32>(in.u32());
      time.timeSigNumerator = in.smallOrAny(16);
      time.timeSigDenominator = in.smallOrAny(16);
      break;
    case 4:
      gHost.timeAvailable = in.flag();
      gHost.sendsTimeInfo = in.flag();
      break;
    default:
      gHost.sampleRate = in.smallOrAny(200000);
      gHost.blockSize = in.smallOrAny(4096);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  gHost = HostAnswers{};
  gHost.time.sampleRate = 44100.0;
  gHost.time.tempo = 120.0;
  gHost.time.timeSigNumerator = 4;
  gHost.time.timeSigDenominator = 4;
  gHost.time.flags = kVstTempoValid | kVstTransportPlaying;

  std::unique_ptr<Instance> instances[2];
  instances[0] = std::make_unique<Instance>();
  if (!instances[0]->effect) fail("the plug-in did not start", 0);
  while (!in.empty()) {
    // Weighted as hosts call: mostly dispatcher, parameter and process calls;
    // rate changes and suspends (which clear the delay lines) more rarely.
    const unsigned step = in.below(32);
    if (step == 31 && in.below(4) == 0) {  // a second instance, or the end of one
      auto& other = instances[1];
      if (other)
        other.reset();
      else
        other = std::make_unique<Instance>();
      continue;
    }
    Instance& instance = (instances[1] && in.flag()) ? *instances[1] : *instances[0];
    if (step < 12) {
      instance.fuzzDispatch(in);
    } else if (step < 16) {
      instance.setParameter(in);
    } else if (step < 18) {
      instance.getParameter(in);
    } else if (step < 25) {
      instance.process(in);
    } else if (step == 25) {
      instance.processWithoutBuffers(in);
    } else if (step == 26 && in.flag()) {
      instance.setSampleRate(in);
    } else if (step == 27 && in.flag()) {
      instance.dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
      instance.dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
      instance.forgetInput();
    } else if (step < 30 || step == 31) {
      setTimeInfo(in);
    } else {
      instance.dispatch(effSetProgram, 0, static_cast<VstIntPtr>(in.below(4)), nullptr, 0.0f);
    }
  }
  gCounts.printEveryMinute();
  return 0;
}
