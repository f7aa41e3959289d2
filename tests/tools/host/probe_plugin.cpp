// A small VST 2.4 effect that records what its host does to it.
//
// Audio: output = input × (2 × Gain) + Offset, on two channels, so a test can
// read from the rendered file exactly when a parameter change arrived.
// MIDI control change 7 sets Offset (value / 127).
// With VSTHOST_PROBE_LOG naming a file, every call from the host is logged
// there, one line each, with the frame position at which it arrived.
// VSTHOST_PROBE_FAIL=null makes the entry point return no effect,
// VSTHOST_PROBE_SLOW_MS=N makes each block take N ms longer,
// VSTHOST_PROBE_CRASH_AT=N crashes in the block that starts at frame N, and
// VSTHOST_PROBE_CRASH_IN_OPEN=1 crashes when opened,
// VSTHOST_PROBE_NAN_FROM=N outputs NaN from the block that starts at frame N on,
// VSTHOST_PROBE_MONO=1 has one input (fed to both outputs),
// VSTHOST_PROBE_NO_EDITOR=1 leaves the editor out,
// VSTHOST_PROBE_LAGGING_DISPLAY=1 shows Gain's text as of the last processed
// block (as plug-ins do that work their texts out while processing),
// VSTHOST_PROBE_ACCUMULATING=1 offers only the old accumulating process call,
// and VSTHOST_PROBE_NAN_GAIN=1 reports Gain as NaN.
// The editor is a coloured X11 child window that asks the host to grow it on
// its first idle and performs one automation gesture on its tenth.
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "host/vst_abi.h"

namespace {

constexpr int kNumParams = 2;
constexpr int kNumPrograms = 2;
constexpr int kGain = 0;
constexpr int kOffset = 1;
constexpr int kEditorWidth = 240;
constexpr int kEditorHeight = 120;
constexpr int kGrownWidth = 320;
constexpr int kGrownHeight = 160;
constexpr int kGestureIdle = 10;
constexpr unsigned char kControlChange = 0xB0;
constexpr int kOffsetController = 7;

struct Probe {
  AEffect effect{};
  audioMasterCallback host = nullptr;
  // Written by the editor's thread, read by the audio thread.
  std::atomic<float> params[kNumParams] = {0.5f, 0.0f};
  std::atomic<float> processedGain{0.5f};
  bool laggingDisplay = false;
  bool nanGain = false;
  int program = 0;
  std::int64_t framesDone = 0;
  std::FILE* log = nullptr;
  // Editor state.
  Display* display = nullptr;
  Window window = 0;
  ERect rect{0, 0, kEditorHeight, kEditorWidth};
  int idles = 0;
  int slowMs = 0;
  long long crashAtFrame = -1;
  long long nanFromFrame = -1;
};

Probe* probeOf(AEffect* effect) { return static_cast<Probe*>(effect->object); }

void logLine(Probe* p, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(Probe* p, const char* format, ...) {
  if (p->log == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(p->log, format, args);
  va_end(args);
  std::fputc('\n', p->log);
  std::fflush(p->log);
}

VstIntPtr callHost(Probe* p, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) {
  return p->host(&p->effect, opcode, index, value, ptr, opt);
}

void copyText(void* ptr, const char* text) { std::strcpy(static_cast<char*>(ptr), text); }

void openEditor(Probe* p, void* parent) {
  p->display = XOpenDisplay(nullptr);
  if (p->display == nullptr) return;
  const int screen = DefaultScreen(p->display);
  p->window = XCreateSimpleWindow(
      p->display, reinterpret_cast<Window>(parent), 0, 0, static_cast<unsigned>(p->rect.right),
      static_cast<unsigned>(p->rect.bottom), 0, BlackPixel(p->display, screen), 0xE08020);
  XMapWindow(p->display, p->window);
  XFlush(p->display);
  p->idles = 0;
  logLine(p, "editOpen %dx%d", p->rect.right, p->rect.bottom);
}

void idleEditor(Probe* p) {
  if (p->display == nullptr) return;
  ++p->idles;
  while (XPending(p->display) > 0) {
    XEvent event;
    XNextEvent(p->display, &event);
  }
  if (p->idles == 1 && callHost(p, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")) != 0 &&
      callHost(p, audioMasterSizeWindow, kGrownWidth, kGrownHeight) != 0) {
    p->rect.right = kGrownWidth;
    p->rect.bottom = kGrownHeight;
    XResizeWindow(p->display, p->window, kGrownWidth, kGrownHeight);
    XFlush(p->display);
    logLine(p, "editResized %dx%d", kGrownWidth, kGrownHeight);
  }
  if (p->idles == kGestureIdle) {
    callHost(p, audioMasterBeginEdit, kGain);
    p->params[kGain] = 0.75f;
    callHost(p, audioMasterAutomate, kGain, 0, nullptr, 0.75f);
    callHost(p, audioMasterEndEdit, kGain);
  }
}

void closeEditor(Probe* p) {
  if (p->display == nullptr) return;
  logLine(p, "editClose idles=%d", p->idles);
  XDestroyWindow(p->display, p->window);
  XCloseDisplay(p->display);
  p->display = nullptr;
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                   float opt) {
  Probe* p = probeOf(effect);
  switch (opcode) {
    case effOpen:
      logLine(p, "open");
      if (std::getenv("VSTHOST_PROBE_CRASH_IN_OPEN") != nullptr) raise(SIGSEGV);
      return 0;
    case effClose:
      logLine(p, "close");
      closeEditor(p);
      if (p->log != nullptr) std::fclose(p->log);
      delete p;
      return 1;
    case effSetProgram:
      if (value >= 0 && value < kNumPrograms) {
        p->program = static_cast<int>(value);
        // Program 1 "Silent" mutes the output.
        p->params[kGain] = p->program == 1 ? 0.0f : 0.5f;
        logLine(p, "program %d", p->program);
      }
      return 0;
    case effGetProgram:
      return p->program;
    case effGetProgramName:
      copyText(ptr, p->program == 0 ? "Unity" : "Silent");
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= kNumPrograms) return 0;
      copyText(ptr, index == 0 ? "Unity" : "Silent");
      return 1;
    case effGetParamName:
      copyText(ptr, index == kGain ? "Gain" : "Offset");
      return 0;
    case effGetParamLabel:
      // Offset's label is a Latin-1 degree sign, as older plug-ins write them.
      copyText(ptr, index == kGain ? "x" : "\xb0");
      return 0;
    case effGetParamDisplay: {
      const float gain = p->laggingDisplay ? p->processedGain.load() : p->params[kGain].load();
      std::snprintf(static_cast<char*>(ptr), 9, "%.3f",
                    index == kGain ? 2.0 * gain : p->params[kOffset].load());
      return 0;
    }
    case effSetSampleRate:
      logLine(p, "sampleRate %g", static_cast<double>(opt));
      return 0;
    case effSetBlockSize:
      logLine(p, "blockSize %ld", static_cast<long>(value));
      return 0;
    case effMainsChanged:
      logLine(p, "mains %ld", static_cast<long>(value));
      return 0;
    case effStartProcess:
      logLine(p, "startProcess");
      return 0;
    case effStopProcess:
      logLine(p, "stopProcess");
      return 0;
    case effEditGetRect:
      *static_cast<ERect**>(ptr) = &p->rect;
      return 1;
    case effEditOpen:
      openEditor(p, ptr);
      return 1;
    case effEditClose:
      closeEditor(p);
      return 1;
    case effEditIdle:
      idleEditor(p);
      return 1;
    case effProcessEvents: {
      auto* events = static_cast<VstEvents*>(ptr);
      for (VstInt32 i = 0; i < events->numEvents; ++i) {
        if (events->events[i]->type != kVstMidiType) continue;
        auto* midi = reinterpret_cast<VstMidiEvent*>(events->events[i]);
        const auto status = static_cast<unsigned char>(midi->midiData[0]);
        logLine(p, "midi %02x %d %d delta %d at %lld", status, midi->midiData[1], midi->midiData[2],
                midi->deltaFrames, static_cast<long long>(p->framesDone));
        if ((status & 0xF0) == kControlChange && midi->midiData[1] == kOffsetController) {
          p->params[kOffset] = static_cast<float>(midi->midiData[2]) / 127.0f;
        }
      }
      return 1;
    }
    case effGetEffectName:
      copyText(ptr, "Probe");
      return 1;
    case effGetVendorString:
      copyText(ptr, "Brassvelour Tests");
      return 1;
    case effGetProductString:
      copyText(ptr, "vsthost probe");
      return 1;
    case effGetVendorVersion:
      return 7;
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effGetVstVersion:
      return kVstVersion;
    case effCanDo: {
      const std::string cap(static_cast<const char*>(ptr));
      return cap == "receiveVstEvents" || cap == "receiveVstMidiEvent" ||
                     cap == "receiveVstTimeInfo"
                 ? 1
                 : -1;
    }
    default:
      return 0;
  }
}

void setParameter(AEffect* effect, VstInt32 index, float value) {
  Probe* p = probeOf(effect);
  if (index < 0 || index >= kNumParams) return;
  p->params[index] = value;
  logLine(p, "param %d %g at %lld", index, static_cast<double>(value),
          static_cast<long long>(p->framesDone));
}

float getParameter(AEffect* effect, VstInt32 index) {
  Probe* p = probeOf(effect);
  if (index == 0 && p->nanGain) return std::numeric_limits<float>::quiet_NaN();
  return index >= 0 && index < kNumParams ? p->params[index].load() : 0.0f;
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  Probe* p = probeOf(effect);
  const auto* time =
      reinterpret_cast<const VstTimeInfo*>(callHost(p, audioMasterGetTime, 0, 0xffff));
  const VstIntPtr level = callHost(p, audioMasterGetCurrentProcessLevel);
  if (time != nullptr) {
    logLine(p, "block %lld %d pos %.0f tempo %g ppq %.6f sig %d/%d flags %x level %ld",
            static_cast<long long>(p->framesDone), frames, time->samplePos, time->tempo,
            time->ppqPos, time->timeSigNumerator, time->timeSigDenominator, time->flags,
            static_cast<long>(level));
  } else {
    logLine(p, "block %lld %d notime level %ld", static_cast<long long>(p->framesDone), frames,
            static_cast<long>(level));
  }
  if (p->framesDone == p->crashAtFrame) raise(SIGSEGV);
  p->processedGain = p->params[kGain].load();
  const float gain = 2.0f * p->params[kGain];
  const float offset = p->params[kOffset];
  const bool nan = p->nanFromFrame >= 0 && p->framesDone >= p->nanFromFrame;
  for (int channel = 0; channel < 2; ++channel) {
    const float* input = inputs[channel < effect->numInputs ? channel : 0];
    for (VstInt32 i = 0; i < frames; ++i) {
      outputs[channel][i] = nan ? std::nanf("") : input[i] * gain + offset;
    }
  }
  p->framesDone += frames;
  if (p->slowMs > 0) usleep(static_cast<useconds_t>(p->slowMs) * 1000);
}

// The old process call adds its result to what the outputs already hold.
void processAccumulating(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  Probe* p = probeOf(effect);
  const float gain = 2.0f * p->params[kGain];
  const float offset = p->params[kOffset];
  for (int channel = 0; channel < 2; ++channel) {
    for (VstInt32 i = 0; i < frames; ++i) {
      outputs[channel][i] += inputs[channel][i] * gain + offset;
    }
  }
  p->framesDone += frames;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  const VstIntPtr hostVersion = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
  const char* fail = std::getenv("VSTHOST_PROBE_FAIL");
  if (hostVersion == 0 || (fail != nullptr && std::string(fail) == "null")) return nullptr;

  auto* p = new Probe;
  p->host = host;
  if (const char* logPath = std::getenv("VSTHOST_PROBE_LOG")) p->log = std::fopen(logPath, "a");
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
  e.dispatcher = dispatch;
  e.setParameter = setParameter;
  e.getParameter = getParameter;
  e.processReplacing = processReplacing;
  e.numPrograms = kNumPrograms;
  e.numParams = kNumParams;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = effFlagsCanReplacing | effFlagsHasEditor;
  if (std::getenv("VSTHOST_PROBE_NO_EDITOR") != nullptr) e.flags &= ~effFlagsHasEditor;
  if (std::getenv("VSTHOST_PROBE_MONO") != nullptr) e.numInputs = 1;
  p->laggingDisplay = std::getenv("VSTHOST_PROBE_LAGGING_DISPLAY") != nullptr;
  p->nanGain = std::getenv("VSTHOST_PROBE_NAN_GAIN") != nullptr;
  if (const char* nan = std::getenv("VSTHOST_PROBE_NAN_FROM")) p->nanFromFrame = std::atoll(nan);
  e.process = processAccumulating;
  if (std::getenv("VSTHOST_PROBE_ACCUMULATING") != nullptr) {
    e.flags &= ~effFlagsCanReplacing;
    e.processReplacing = nullptr;
  }
  if (const char* slow = std::getenv("VSTHOST_PROBE_SLOW_MS")) p->slowMs = std::atoi(slow);
  if (const char* crash = std::getenv("VSTHOST_PROBE_CRASH_AT"))
    p->crashAtFrame = std::atoll(crash);
  e.ioRatio = 1.0f;
  e.object = p;
  e.uniqueID = fourCharCode('P', 'r', 'b', 'e');
  e.version = 1;
  // Like many effects, ask during construction whether the host sends time info.
  const VstIntPtr sendsTime =
      host(&e, audioMasterCanDo, 0, 0, const_cast<char*>("sendVstTimeInfo"), 0.0f);
  logLine(p, "entry version %ld sendVstTimeInfo %ld", static_cast<long>(hostVersion),
          static_cast<long>(sendsTime));
  return &e;
}
