/*
 * Loads a plug-in library, runs it through one open, process and close cycle with a minimal host
 * of its own, and returns the rendered audio. One file-scope DirectHost holds the sample rate,
 * block size, tempo and current frame. driveDirectly fills it before loading and moves the frame
 * before each block, and the callback reads it whenever the plug-in asks for time, rate or block
 * size. Because that state is a single global, overlapping drives would share it.
 */
#include "direct_drive.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "host/vst_abi.h"

namespace {

struct DirectHost {
  double sampleRate = 44100.0;
  int blockSize = 512;
  double tempoBpm = 120.0;
  // First frame of the block about to be processed, so time requests report that block's start.
  long long frame = 0;
  // Kept in the global so the pointer handed out by audioMasterGetTime stays valid after the
  // callback returns.
  VstTimeInfo time{};
};
DirectHost gHost;

VstIntPtr directCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    case audioMasterGetTime: {
      VstTimeInfo& t = gHost.time;
      // Cleared first so nothing from an earlier answer survives; only the fields flagged valid
      // below are then filled.
      t = VstTimeInfo{};
      t.samplePos = static_cast<double>(gHost.frame);
      t.sampleRate = gHost.sampleRate;
      t.tempo = gHost.tempoBpm;
      // Quarter notes elapsed are seconds times beats per second, e.g. frame 44100 at 44100 Hz and
      // 120 BPM gives 1 s × 2 = 2.0.
      t.ppqPos = gHost.frame / gHost.sampleRate * gHost.tempoBpm / 60.0;
      t.timeSigNumerator = 4;
      t.timeSigDenominator = 4;
      t.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid;
      return reinterpret_cast<VstIntPtr>(&t);
    }
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(gHost.sampleRate);
    case audioMasterGetBlockSize:
      return gHost.blockSize;
    default:
      return 0;
  }
}

}  // namespace

Audio driveDirectly(const std::string& pluginPath, const Audio& input,
                    const DirectDriveSettings& settings) {
  // Fields are set in declaration order (rate, block, tempo); frame and time go back to zero.
  gHost = DirectHost{static_cast<double>(input.sampleRate), settings.blockSize, settings.tempoBpm};
  void* library = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return {};
  using Entry = AEffect* (*)(audioMasterCallback);
  // VSTPluginMain is tried first, then the older symbol "main".
  auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
  if (entry == nullptr) entry = reinterpret_cast<Entry>(dlsym(library, "main"));
  AEffect* effect = entry != nullptr ? entry(directCallback) : nullptr;
  if (effect == nullptr) {
    dlclose(library);
    return {};
  }
  auto dispatch = [effect](VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
  };
  // Parameters go in after the rate and block size and before mains on, as the header promises.
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, static_cast<float>(input.sampleRate));
  dispatch(effSetBlockSize, settings.blockSize);
  for (const auto& [index, value] : settings.parameters) effect->setParameter(effect, index, value);
  dispatch(effMainsChanged, 1);
  dispatch(effStartProcess);

  const int numInputs = effect->numInputs;
  const int numOutputs = effect->numOutputs;
  // At least one input buffer so the pointer array is never empty; the spare buffer stays zero
  // because the fill loop stops at numInputs.
  std::vector<std::vector<float>> in(
      static_cast<std::size_t>(std::max(numInputs, 1)),
      std::vector<float>(static_cast<std::size_t>(settings.blockSize)));
  std::vector<std::vector<float>> out(
      static_cast<std::size_t>(numOutputs),
      std::vector<float>(static_cast<std::size_t>(settings.blockSize)));
  std::vector<float*> inPointers, outPointers;
  for (auto& channel : in) inPointers.push_back(channel.data());
  for (auto& channel : out) outPointers.push_back(channel.data());

  Audio result;
  result.channels = numOutputs;
  result.sampleRate = input.sampleRate;
  const long long total = input.frames() + settings.tailFrames;
  // The last block may be short: 1000 frames with blocks of 512 run as 512 then 488.
  for (long long frame = 0; frame < total; frame += settings.blockSize) {
    const int frames = static_cast<int>(std::min<long long>(settings.blockSize, total - frame));
    for (int channel = 0; channel < numInputs; ++channel) {
      // A mono file feeds every input; otherwise inputs beyond the file's channels, and frames
      // past its end, get silence.
      const int source = input.channels == 1 ? 0 : channel;
      for (int i = 0; i < frames; ++i) {
        const long long at = frame + i;
        in[channel][i] =
            source < input.channels && at < input.frames() ? input.at(at, source) : 0.0f;
      }
    }
    gHost.frame = frame;
    effect->processReplacing(effect, inPointers.data(), outPointers.data(), frames);
    // Outputs are interleaved frame by frame into the result.
    for (int i = 0; i < frames; ++i) {
      for (int channel = 0; channel < numOutputs; ++channel)
        result.samples.push_back(out[channel][i]);
    }
  }
  // Teardown mirrors the start-up order.
  dispatch(effStopProcess);
  dispatch(effMainsChanged, 0);
  dispatch(effClose);
  dlclose(library);
  return result;
}
