#include "plugin_loader.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "clap_adapter.h"
#include "host_error.h"
#include "plugin_library.h"

namespace fs = std::filesystem;

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

constexpr std::size_t kTextBufferBytes = 512;

// A bundle folder Name.vst holds its binary for each processor at
// Contents/<arch>-linux/Name.so (Contents/x86_64-win/Name.dll on Windows);
// only the one for this processor can load.
std::string resolveBinary(const std::string& path) {
  std::error_code error;
  if (!fs::exists(path, error)) throw HostError("no such file: " + path);
  if (fs::is_directory(path, error)) {
    fs::path bundle = fs::path(path).lexically_normal();
    if (bundle.filename().empty()) bundle = bundle.parent_path();  // "Name.vst/"
    const fs::path name = fs::path(bundle.filename()).replace_extension(kPluginBinaryExtension);
    // The bundle layout, or a flat folder holding Name.so as some vendors ship.
    const fs::path binary = bundle / "Contents" / VSTHOST_BUNDLE_ARCH / name;
    if (fs::is_regular_file(binary, error)) return binary.string();
    if (fs::is_regular_file(bundle / name, error)) return (bundle / name).string();
    throw HostError(path + " is a folder but not a plug-in bundle (no " + binary.string() + ")");
  }
  return path;
}

}  // namespace

std::unique_ptr<Plugin> Plugin::load(const std::string& path, HostContext& host) {
  const std::string binary = resolveBinary(path);
  void* library = openPluginLibrary(binary, path);
  auto entry = reinterpret_cast<EntryPoint>(pluginSymbol(library, "VSTPluginMain"));
  // A CLAP plug-in is served through an adapter that looks like a VST effect.
  void* clapEntry = entry == nullptr ? pluginSymbol(library, "clap_entry") : nullptr;
  // Old Linux plug-ins export only "main".
  if (entry == nullptr && clapEntry == nullptr)
    entry = reinterpret_cast<EntryPoint>(pluginSymbol(library, "main"));
  if (entry == nullptr && clapEntry == nullptr) {
    closePluginLibrary(library);
    throw HostError(path +
                    " is not a VST 2.4 or CLAP plug-in: it has no VSTPluginMain or clap_entry");
  }

  host.pluginDirectory = fs::absolute(fs::path(binary)).parent_path().string();
  AEffect* effect = nullptr;
  {
    LoadingHostScope scope(&host);
    effect = clapEntry ? openClapEffect(clapEntry, fs::absolute(binary).string(), hostCallback)
                       : entry(hostCallback);
  }
  if (effect == nullptr) {
    closePluginLibrary(library);
    throw HostError(path + ": the plug-in's entry point returned no effect");
  }
  if (effect->magic != kEffectMagic) {
    closePluginLibrary(library);
    throw HostError(path + ": the entry point returned something that is not a VST effect");
  }
  attachHost(effect, &host);
  host.numInputs = effect->numInputs;
  host.numOutputs = effect->numOutputs;

  std::unique_ptr<Plugin> plugin(new Plugin(library, effect, binary, host));
  plugin->dispatch(effOpen);
  return plugin;
}

Plugin::~Plugin() {
  dispatch(effClose);
  detachHost(effect_);
  // The library stays mapped until the process ends: plug-ins that leave a
  // thread or a thread-local destructor behind would crash if their code went
  // away under it, and vsthost exits right after closing its plug-in.
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                           float opt) const {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Plugin::queryText(VstInt32 opcode, VstInt32 index) const {
  std::vector<char> buffer(kTextBufferBytes, '\0');
  dispatch(opcode, index, 0, buffer.data());
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}

void Plugin::setProgram(int program) const {
  dispatch(effBeginSetProgram);
  dispatch(effSetProgram, 0, program);
  dispatch(effEndSetProgram);
}

void Plugin::configure(double sampleRate, int blockSize) const {
  host_.sampleRate = sampleRate;
  host_.blockSize = blockSize;
  dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  dispatch(effSetBlockSize, 0, blockSize);
  constexpr VstIntPtr kProcessPrecision32 = 0;
  dispatch(effSetProcessPrecision, 0, kProcessPrecision32);
}

void Plugin::process(float** inputs, float** outputs, int frames, int numOutputs) const {
  AudioThreadScope audioThread;
  if ((effect_->flags & effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr) {
    effect_->processReplacing(effect_, inputs, outputs, frames);
    return;
  }
  // The accumulating call adds to what the outputs hold.
  for (int channel = 0; channel < numOutputs; ++channel) {
    std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
  }
  effect_->process(effect_, inputs, outputs, frames);
}

Activation::Activation(const Plugin& plugin) : plugin_(plugin) {
  plugin_.dispatch(effMainsChanged, 0, 1);
  plugin_.dispatch(effStartProcess);
}

void Activation::stop() {
  if (!running_) return;
  running_ = false;
  plugin_.dispatch(effStopProcess);
  plugin_.dispatch(effMainsChanged, 0, 0);
}
