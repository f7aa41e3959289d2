#include "render.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio_buffers.h"
#include "audio_file.h"
#include "host_error.h"
#include "interrupt.h"
#include "plugin_loader.h"
#include "plugin_setup.h"
#include "progress_bar.h"
#include "timeline.h"

namespace {

// Without --tail the render goes on after the input until the output has
// stayed below kSilenceLevel for kSilenceSeconds (longer than the longest
// usual delay, so a slow echo is not mistaken for the end), keeps
// kKeptSilenceSeconds of that silence, and stops after kMaxAutoTailSeconds.
constexpr float kSilenceLevel = 3.1623e-5f;  // -90 dBFS
constexpr double kSilenceSeconds = 5.0;
constexpr double kKeptSilenceSeconds = 0.5;
constexpr double kMaxAutoTailSeconds = 60.0;
// The silence held back in memory is bounded whatever the rate and channels
// (256 MB of floats); past that the silence counts as long enough.
constexpr std::int64_t kMaxHeldSamples = std::int64_t{64} << 20;

double toDecibels(float peak) { return peak > 0 ? 20.0 * std::log10(peak) : -INFINITY; }

std::string channelRange(int first, int last) {
  return first == last ? "channel " + std::to_string(first)
                       : "channels " + std::to_string(first) + "-" + std::to_string(last);
}

// Says how the file's channels meet the plug-in's inputs when some cannot go
// one to one: a mono plug-in gets them mixed, extra ones are dropped.
void warnAboutChannels(const AudioReader& reader, int numInputs) {
  const int fileChannels = reader.channels();
  if (fileChannels <= 1 || numInputs < 1 || fileChannels <= numInputs) return;
  if (numInputs == 1) {
    std::fprintf(
        stderr,
        "vsthost: warning: %s has %d channels and the plug-in one input: %s are mixed into it\n",
        reader.name().c_str(), fileChannels, channelRange(1, fileChannels).c_str());
  } else {
    std::fprintf(stderr,
                 "vsthost: warning: %s has %d channels and the plug-in %d inputs: %s %s dropped\n",
                 reader.name().c_str(), fileChannels, numInputs,
                 channelRange(numInputs + 1, fileChannels).c_str(),
                 numInputs + 1 == fileChannels ? "is" : "are");
  }
}

// Copies a block of the file into the plug-in's inputs: a mono file feeds
// every input, a mono plug-in gets the file's channels mixed, otherwise
// input i takes file channel i (silence when the file has fewer channels).
void spreadInput(const std::vector<float>& interleaved, int fileChannels, std::int64_t frames,
                 AudioBuffers& inputs, int numInputs) {
  inputs.clear();
  if (numInputs == 1 && fileChannels > 1) {
    float* channel = inputs.channel(0);
    const float scale = 1.0f / static_cast<float>(fileChannels);
    for (std::int64_t i = 0; i < frames; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < fileChannels; ++c) {
        sum += interleaved[static_cast<std::size_t>(i * fileChannels + c)];
      }
      channel[i] = sum * scale;
    }
    return;
  }
  for (int input = 0; input < numInputs; ++input) {
    const int source = fileChannels == 1 ? 0 : input;
    if (source >= fileChannels) continue;
    float* channel = inputs.channel(input);
    for (std::int64_t i = 0; i < frames; ++i) {
      channel[i] = interleaved[static_cast<std::size_t>(i * fileChannels + source)];
    }
  }
}

// Writes blocks, holding back trailing silence so the auto tail can trim it.
class OutputStage {
 public:
  OutputStage(AudioWriter& writer, int channels) : writer_(writer), channels_(channels) {}

  void write(const std::vector<float>& block, std::int64_t frames, bool holdBack) {
    if (!holdBack) flushHeld(heldFrames());
    if (holdBack) {
      held_.insert(held_.end(), block.begin(),
                   block.begin() + static_cast<std::ptrdiff_t>(frames * channels_));
    } else {
      writer_.write(block.data(), frames);
    }
  }
  std::int64_t heldFrames() const { return static_cast<std::int64_t>(held_.size()) / channels_; }
  void flushHeld(std::int64_t frames) {
    writer_.write(held_.data(), std::min(frames, heldFrames()));
    held_.clear();
  }

 private:
  AudioWriter& writer_;
  int channels_;
  std::vector<float> held_;
};

// Writing the input while it is read would destroy it: refused whatever name
// OUT gives it, and when standard output is the input (1<>IN, >>IN).
void refuseToOverwriteInput(const AudioReader& reader, const std::string& output) {
  if (!reader.identity()) return;
  const bool toStandardOutput = output == kStandardStream;
  const std::optional<FileIdentity> outputIdentity =
      toStandardOutput ? identityOfOpenFile(STDOUT_FILENO) : identityOf(output);
  if (outputIdentity == reader.identity()) {
    throw HostError("refusing to write " + (toStandardOutput ? "standard output" : output) +
                    ": it is the input file " + reader.name() + " (choose another OUT)");
  }
}

}  // namespace

int runRender(const RenderOptions& options) {
  AudioReader reader(options.input);
  refuseToOverwriteInput(reader, options.output);
  const double sampleRate = reader.sampleRate();
  const int blockSize = options.setup.blockSize;

  HostContext host;
  host.sendsTimeInfo = options.timeInfo;
  host.audioProcessLevel = kVstProcessLevelOffline;
  TransportClock clock(sampleRate, options.transport);
  host.clock = &clock;
  auto plugin = Plugin::load(options.setup.plugin, host);
  const int numInputs = std::max(plugin->effect()->numInputs, 0);
  const int numOutputs = plugin->effect()->numOutputs;
  if (numOutputs < 1) throw HostError(options.setup.plugin + " has no audio outputs to render");
  warnAboutChannels(reader, numInputs);

  plugin->configure(sampleRate, blockSize);
  applySetup(*plugin, options.setup);
  Timeline timeline(*plugin, options.changes, sampleRate);

  // The sound lasts at least to the end of the input and the last scheduled
  // change; an input of unknown length is read to its end first. Lengths
  // are bounded (2^48 frames, an hour of tail), so no sum overflows.
  const bool lengthKnown = reader.frames() != AudioReader::kUnknownLength;
  std::int64_t soundEnd =
      std::max<std::int64_t>(lengthKnown ? reader.frames() : 0, timeline.lastFrame() + 1);
  const std::int64_t fixedTail =
      options.tailSeconds ? std::llround(*options.tailSeconds * sampleRate) : -1;
  const auto maxAutoTail = static_cast<std::int64_t>(kMaxAutoTailSeconds * sampleRate);
  const std::int64_t silenceFrames = std::min(
      static_cast<std::int64_t>(kSilenceSeconds * sampleRate), kMaxHeldSamples / numOutputs);

  const std::int64_t expectedFrames =
      lengthKnown ? soundEnd + (fixedTail >= 0 ? fixedTail : maxAutoTail) : -1;
  AudioWriter writer(options.output, numOutputs, static_cast<int>(sampleRate), options.format,
                     expectedFrames);
  OutputStage output(writer, numOutputs);
  AudioBuffers inputs(numInputs, blockSize);
  AudioBuffers outputs(numOutputs, blockSize);
  std::vector<float> fileBlock(static_cast<std::size_t>(blockSize) * reader.channels(), 0.0f);
  std::vector<float> outBlock(static_cast<std::size_t>(blockSize) * numOutputs, 0.0f);
  ProgressBar progress(options.showProgress, sampleRate);

  Activation activation(*plugin);
  std::int64_t frame = 0;
  bool inputEnded = false;
  bool tailCut = false;
  float peak = 0.0f;
  std::int64_t nonFinite = 0;
  while (true) {
    if (int signal = interrupt::pendingSignal(); signal != 0) throw Interrupted(signal);

    std::int64_t frames = blockSize;
    const bool endKnown = inputEnded || lengthKnown;
    if (fixedTail >= 0 && endKnown) frames = std::min(frames, soundEnd + fixedTail - frame);
    if (frames <= 0) break;
    std::int64_t got = 0;
    if (!inputEnded) {
      got = reader.read(fileBlock.data(), frames);
      if (got < frames) {
        inputEnded = true;
        // The header's length can be wrong; what was read is what counts.
        soundEnd = std::max(frame + got, timeline.lastFrame() + 1);
        if (fixedTail >= 0) frames = std::min(frames, soundEnd + fixedTail - frame);
        if (frames <= 0) break;
      }
    }
    std::fill(fileBlock.begin() + got * reader.channels(), fileBlock.end(), 0.0f);

    timeline.applyDue(*plugin, frame);
    clock.moveTo(frame);
    spreadInput(fileBlock, reader.channels(), frames, inputs, numInputs);
    plugin->process(inputs.pointers(), outputs.pointers(), static_cast<int>(frames), numOutputs);

    float blockPeak = 0.0f;
    bool blockFinite = true;
    for (int channel = 0; channel < numOutputs; ++channel) {
      const float* samples = outputs.channel(channel);
      for (std::int64_t i = 0; i < frames; ++i) {
        const float sample = samples[i];
        if (std::isfinite(sample)) {
          blockPeak = std::max(blockPeak, std::fabs(sample));
        } else {
          ++nonFinite;
          blockFinite = false;
        }
        outBlock[static_cast<std::size_t>(i * numOutputs + channel)] = sample;
      }
    }
    peak = std::max(peak, blockPeak);
    const bool inTail = inputEnded && frame >= soundEnd;
    const bool silent = blockFinite && blockPeak < kSilenceLevel;
    output.write(outBlock, frames, fixedTail < 0 && inTail && silent);
    frame += frames;

    if (fixedTail < 0 && inputEnded && frame >= soundEnd) {
      if (output.heldFrames() >= silenceFrames) break;
      if (frame - soundEnd >= maxAutoTail) {
        tailCut = output.heldFrames() == 0;
        break;
      }
    }
    if (!inputEnded || frame < soundEnd) {
      progress.update(frame, endKnown ? soundEnd + std::max<std::int64_t>(fixedTail, 0) : -1, "");
    } else if (fixedTail >= 0) {
      progress.update(frame, soundEnd + fixedTail, "tail");
    } else {
      // How long the tail lasts is not known until the output has fallen silent.
      progress.update(frame - soundEnd, -1, "tail (until 5 s of silence, at most 60 s)");
    }
  }
  output.flushHeld(static_cast<std::int64_t>(kKeptSilenceSeconds * sampleRate));
  activation.stop();
  progress.finish();
  writer.commit();

  if (const std::string note = reader.shortfallNote(); !note.empty()) {
    std::fprintf(stderr, "vsthost: warning: %s\n", note.c_str());
  }
  if (tailCut && !options.quiet) {
    std::fprintf(stderr,
                 "vsthost: note: the output was still sounding after %.0f s of tail; it was cut "
                 "there (choose a length with --tail)\n",
                 kMaxAutoTailSeconds);
  }
  if (peak > 1.0f && writer.clipsAtFullScale()) {
    std::fprintf(stderr,
                 "vsthost: warning: the output peaked at %.1f dBFS and was clipped (the "
                 "default 32-bit float WAV keeps such peaks)\n",
                 toDecibels(peak));
  }
  if (!options.quiet) {
    const std::string written =
        options.output == kStandardStream ? "standard output" : options.output;
    std::printf("wrote %s (%.2f s, %d channel%s, %d Hz, peak %.1f dBFS)\n", written.c_str(),
                writer.framesWritten() / sampleRate, numOutputs, numOutputs == 1 ? "" : "s",
                static_cast<int>(sampleRate), toDecibels(peak));
    std::fflush(stdout);
  }
  if (nonFinite > 0) {
    std::fprintf(stderr,
                 "vsthost: %s: the plug-in output %lld non-finite samples (NaN or infinity); "
                 "they are in %s as they came%s\n",
                 options.allowNonFinite ? "warning" : "error", static_cast<long long>(nonFinite),
                 options.output.c_str(),
                 options.allowNonFinite ? "" : " (--allow-nonfinite accepts them)");
    if (!options.allowNonFinite) return 1;
  }
  return 0;
}
