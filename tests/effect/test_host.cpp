/*
 * Implements the test host. A process-wide pointer routes the plug-in's callbacks to the HostState
 * of whichever Plugin last called in, where each call is recorded and answered. Library copies the
 * plug-in binary under a fresh name before loading it, so every load is a separate image. Plugin
 * opens the effect, sets the rate and block size, resumes it, and then drives it through the
 * dispatcher, parameter and processReplacing entry points. freshNoise computes the noise values
 * that a freshly loaded image is expected to give.
 */
#include "test_host.h"
#include "vst_control_change.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testhost {
namespace {

// The host whose effect is being created or driven; tests run one at a time.
HostState* g_host = nullptr;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float) {
  // Calls that arrive with no host set, such as after a Plugin's destructor cleared it, get 0 and
  // are not recorded.
  HostState* host = g_host;
  if (!host) return 0;
  {
    // Guarded by callsMutex, which count() also takes.
    std::lock_guard<std::mutex> lock(host->callsMutex);
    host->calls.push_back(
        {opcode, index, value,
         opcode == audioMasterCanDo && ptr ? std::string(static_cast<char*>(ptr)) : ""});
  }
  switch (opcode) {
    case audioMasterVersion:
      return host->versionAnswer;
    case audioMasterCanDo:
      // Answers 1 only for the capability sendVstTimeInfo, and only while sendsTimeInfo is set;
      // any other text gets 0.
      return host->sendsTimeInfo && ptr &&
             std::strcmp(static_cast<char*>(ptr), "sendVstTimeInfo") == 0;
    case audioMasterGetTime:
      // The address of this HostState's own record, valid for as long as that HostState lives.
      return host->hasTimeInfo ? reinterpret_cast<VstIntPtr>(&host->timeInfo) : 0;
    default:
      return 0;
  }
}

std::string pluginPath() { return BRASSVELOUR_PLUGIN_PATH; }

// The plug-in's drawing libraries stay loaded when a test unloads the
// plug-in, as they do in a host that has other GUI code: unloaded, the caches
// they keep for the whole process would look leaked to LeakSanitizer. (The
// Windows plug-in has them linked in.)
void keepDrawingLibrariesLoaded() {
#if !defined(_WIN32)
  // The function-local static runs the dlopen calls once per process, however many Library objects
  // are made. RTLD_NODELETE keeps each library mapped even after its handles are gone.
  static const bool kept = [] {
    for (const char* library : {"libfontconfig.so.1", "libcairo.so.2"}) {
      dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
  }();
  (void)kept;
#endif
}

// A path for one more copy of the plug-in, unique among the test programs
// running at the same time.
std::filesystem::path freshCopyPath() {
  // Process id plus a counter: the second copy made in process 4321 gets 4321 and 1 in its name,
  // keeping the plug-in's extension.
  static std::atomic<int> copies{0};
  const std::string name = "brassvelour-test-" + std::to_string(getpid()) + "-" +
                           std::to_string(copies.fetch_add(1)) +
                           std::filesystem::path(pluginPath()).extension().string();
  return std::filesystem::temp_directory_path() / name;
}

}  // namespace

// Only the tempo flag is set, so of the time fields the plug-in is told only the tempo is valid.
HostState::HostState() {
  timeInfo.sampleRate = 44100.0;
  timeInfo.tempo = 120.0;
  timeInfo.flags = kVstTempoValid;
}

int HostState::count(VstInt32 opcode) {
  std::lock_guard<std::mutex> lock(callsMutex);
  int n = 0;
  for (const HostCall& call : calls) n += call.opcode == opcode;
  return n;
}

Library::Library() {
  keepDrawingLibrariesLoaded();
  // A copy under a new name is a new image with its own static state.
  const std::filesystem::path copy = freshCopyPath();
  std::filesystem::copy_file(pluginPath(), copy, std::filesystem::copy_options::overwrite_existing);
  image_ = std::make_unique<PluginLibrary>(copy.string());
  // Linux lets the loaded file go at once; Windows only once it is unloaded.
  std::error_code inUse;
  // A failed removal is reported through inUse rather than an exception; the path is then kept so
  // the destructor can remove it once the image is unloaded.
  if (!std::filesystem::remove(copy, inUse)) copyToRemove_ = copy;
  if (!image_->loaded()) throw std::runtime_error(image_->error());
  entry = image_->entry();
  if (!entry) throw std::runtime_error("no VSTPluginMain");
}

Library::~Library() {
  // Unloads the image first, so the file is no longer mapped when it is removed.
  image_.reset();
  std::error_code ignored;
  if (!copyToRemove_.empty()) std::filesystem::remove(copyToRemove_, ignored);
}

// library_ is built before this body runs, so the image is loaded when entry is called. g_host is
// set first, so callbacks from effOpen onwards reach this host. The start-up order is open, sample
// rate, block size 512, then resume.
Plugin::Plugin(float sampleRateHz, HostState* host) : host_(host ? host : &ownHost_) {
  g_host = host_;
  effect_ = library_.entry(hostCallback);
  if (!effect_) throw std::runtime_error("the plug-in created no effect");
  dispatch(effOpen);
  setSampleRate(sampleRateHz);
  dispatch(effSetBlockSize, 0, 512);
  resume();
}

Plugin::~Plugin() {
  if (effect_) {
    suspend();
    dispatch(effClose);
  }
  // Cleared only if it still points here, so a newer Plugin's host is left in place.
  if (g_host == host_) g_host = nullptr;
}

// Uses this Plugin's host. When resumed, the sibling gets 44100 Hz and mains on but no block size,
// unlike the constructor.
AEffect* Plugin::createSibling(bool resumed) {
  g_host = host_;
  AEffect* sibling = library_.entry(hostCallback);
  if (!sibling) throw std::runtime_error("the plug-in created no effect");
  sibling->dispatcher(sibling, effOpen, 0, 0, nullptr, 0.0f);
  if (!resumed) return sibling;
  sibling->dispatcher(sibling, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  sibling->dispatcher(sibling, effMainsChanged, 0, 1, nullptr, 0.0f);
  return sibling;
}

// Switches mains off, then closes; g_host is not set here, so callbacks go to whichever host was
// set last.
void Plugin::closeSibling(AEffect* sibling) {
  sibling->dispatcher(sibling, effMainsChanged, 0, 0, nullptr, 0.0f);
  sibling->dispatcher(sibling, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Setting g_host on every dispatch lets two Plugins alive at once each get their own host's
  // answers.
  g_host = host_;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Plugin::set(VstInt32 index, float value) { effect_->setParameter(effect_, index, value); }
float Plugin::get(VstInt32 index) { return effect_->getParameter(effect_, index); }

namespace {
std::string textOf(Plugin& p, VstInt32 opcode, VstInt32 index) {
  // The buffer is filled with '#' and terminated at its last byte, so characters the plug-in did
  // not write show as '#', and the returned string stops inside the buffer even if the plug-in
  // writes nothing.
  char text[kTextBytes];
  std::memset(text, '#', sizeof(text));
  text[kTextBytes - 1] = '\0';
  p.dispatch(opcode, index, 0, text);
  return text;
}
}  // namespace

std::string Plugin::name(VstInt32 index) { return textOf(*this, effGetParamName, index); }
std::string Plugin::label(VstInt32 index) { return textOf(*this, effGetParamLabel, index); }
std::string Plugin::display(VstInt32 index) { return textOf(*this, effGetParamDisplay, index); }
std::string Plugin::programName() { return textOf(*this, effGetProgramName, 0); }

void Plugin::setSampleRate(float sampleRateHz) {
  dispatch(effSetSampleRate, 0, 0, nullptr, sampleRateHz);
}
void Plugin::suspend() { dispatch(effMainsChanged, 0, 0); }
void Plugin::resume() { dispatch(effMainsChanged, 0, 1); }

void Plugin::controlChange(int channel, int controller, int value) {
  sendControlChange(effect_, channel, controller, value);
}

void Plugin::process(const std::vector<float>& inLeft, const std::vector<float>& inRight,
                     std::vector<float>& outLeft, std::vector<float>& outRight, int blockFrames) {
  const std::size_t frames = inLeft.size();
  // Inputs are copied because processReplacing takes non-const pointers. Outputs are sized and
  // zeroed, so frames the effect leaves alone read as 0.
  std::vector<float> inL(inLeft), inR(inRight);
  outLeft.assign(frames, 0.0f);
  outRight.assign(frames, 0.0f);
  // Blocks of blockFrames with a shorter last one: 1000 frames at 512 give calls of 512 and 488.
  for (std::size_t start = 0; start < frames; start += blockFrames) {
    const int n = static_cast<int>(std::min<std::size_t>(blockFrames, frames - start));
    float* ins[2] = {inL.data() + start, inR.data() + start};
    float* outs[2] = {outLeft.data() + start, outRight.data() + start};
    effect_->processReplacing(effect_, ins, outs, n);
  }
}

std::vector<float> Plugin::render(const std::vector<float>& input, int blockFrames) {
  std::vector<float> left, right;
  // Both inputs carry the signal and only the left output is returned.
  process(input, input, left, right, blockFrames);
  return left;
}

std::vector<float> freshNoise(std::size_t frames) {
  // Two steps of state * 1234567 + 890123 per frame, from the load-time state 1.
  std::vector<float> noise(frames);
  std::uint32_t state = 1u;
  for (float& value : noise) {
    state = (state * 1234567u + 890123u) * 1234567u + 890123u;
    value = std::bit_cast<float>((state & 0x807F0000u) | 0x1E000000u);
  }
  return noise;
}

}  // namespace testhost
