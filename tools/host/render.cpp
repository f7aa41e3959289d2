#include "render.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio_buffers.h"
#include "audio_file.h"
#include "host_error.h"
#include "host_session.h"
#include "interrupt.h"
#include "printable_text.h"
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

std::string seconds(double value) { return std::to_string(std::lround(value)) + " s"; }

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
        printable(reader.name()).c_str(), fileChannels, channelRange(1, fileChannels).c_str());
  } else {
    std::fprintf(stderr,
                 "vsthost: warning: %s has %d channels and the plug-in %d inputs: %s %s dropped\n",
                 printable(reader.name()).c_str(), fileChannels, numInputs,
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
    if (holdBack) {
      held_.insert(held_.end(), block.begin(),
                   block.begin() + static_cast<std::ptrdiff_t>(frames * channels_));
      return;
    }
    flushHeld(heldFrames());
    writer_.write(block.data(), frames);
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

// Where the sound ends and how long the tail after it lasts.
struct RenderSpan {
  bool lengthKnown = false;    // the input's length is in its header
  std::int64_t soundEnd = 0;   // moved to what was read when the input ends
  std::int64_t fixedTail = 0;  // --tail in frames; -1 until the output falls silent
  std::int64_t maxAutoTail = 0;
  std::int64_t silenceFrames = 0;      // the silence that ends an automatic tail
  std::int64_t keptSilenceFrames = 0;  // of which this much is kept
  std::int64_t changesEnd = 0;         // one past the last scheduled change

  bool autoTail() const { return fixedTail < 0; }
  // The file's length as far as it can be told before rendering, or -1.
  std::int64_t expectedFrames() const {
    return lengthKnown ? soundEnd + (autoTail() ? maxAutoTail : fixedTail) : -1;
  }
  // The input ended at FRAME: the header's length can be wrong; what was
  // read is what counts.
  void inputEndedAt(std::int64_t frame) { soundEnd = std::max(frame, changesEnd); }
  // A block no longer than what is left of a fixed tail.
  std::int64_t clipped(std::int64_t frames, std::int64_t frame) const {
    return std::min(frames, soundEnd + fixedTail - frame);
  }
};

// The sound lasts at least to the end of the input and the last scheduled
// change; an input of unknown length is read to its end first. Lengths are
// bounded (2^48 frames, an hour of tail), so no sum overflows.
RenderSpan planSpan(const AudioReader& reader, const Timeline& timeline,
                    const std::optional<double>& tailSeconds, double sampleRate, int numOutputs) {
  RenderSpan span;
  span.lengthKnown = reader.frames() != AudioReader::kUnknownLength;
  span.changesEnd = timeline.lastFrame() + 1;
  span.soundEnd = std::max<std::int64_t>(span.lengthKnown ? reader.frames() : 0, span.changesEnd);
  span.fixedTail = tailSeconds ? std::llround(*tailSeconds * sampleRate) : -1;
  span.maxAutoTail = static_cast<std::int64_t>(kMaxAutoTailSeconds * sampleRate);
  span.silenceFrames = std::min(static_cast<std::int64_t>(kSilenceSeconds * sampleRate),
                                kMaxHeldSamples / numOutputs);
  span.keptSilenceFrames = static_cast<std::int64_t>(kKeptSilenceSeconds * sampleRate);
  return span;
}

// The plug-in's channels, checked against what a render needs.
struct RenderChannels {
  int inputs = 0;
  int outputs = 0;
};

RenderChannels checkChannels(const Plugin& plugin, const AudioReader& reader,
                             const std::string& pluginName) {
  const RenderChannels channels{std::max(plugin.effect()->numInputs, 0),
                                plugin.effect()->numOutputs};
  if (channels.outputs < 1) throw HostError(pluginName + " has no audio outputs to render");
  warnAboutChannels(reader, channels.inputs);
  return channels;
}

// The loudest finite sample of a block and how many were not finite.
struct BlockLevel {
  float peak = 0.0f;
  std::int64_t nonFinite = 0;
};

// One block at a time through the plug-in: the file's frames in, the
// scheduled changes and the transport position before it, the plug-in's
// output interleaved for the writer.
class BlockProcessor {
 public:
  BlockProcessor(const Plugin& plugin, AudioReader& reader, Timeline& timeline,
                 TransportClock& clock, RenderChannels channels, int blockSize)
      : plugin_(plugin),
        reader_(reader),
        timeline_(timeline),
        clock_(clock),
        blockSize_(blockSize),
        fileChannels_(reader.channels()),
        channels_(channels),
        inputs_(channels.inputs, blockSize),
        outputs_(channels.outputs, blockSize),
        fileBlock_(static_cast<std::size_t>(blockSize) * fileChannels_, 0.0f),
        outBlock_(static_cast<std::size_t>(blockSize) * channels.outputs, 0.0f) {}

  // Reads up to FRAMES of the input; returns how many there were.
  std::int64_t read(std::int64_t frames) { return reader_.read(fileBlock_.data(), frames); }

  // Processes FRAMES from FRAME on, the first GOT of them read from the file
  // and silence after.
  BlockLevel process(std::int64_t frame, std::int64_t got, std::int64_t frames) {
    std::fill(fileBlock_.begin() + got * fileChannels_, fileBlock_.end(), 0.0f);
    timeline_.applyDue(plugin_, frame);
    clock_.moveTo(frame);
    spreadInput(fileBlock_, fileChannels_, frames, inputs_, channels_.inputs);
    plugin_.process(inputs_.pointers(), outputs_.pointers(), static_cast<int>(frames),
                    channels_.outputs);
    return interleaveOutput(frames);
  }

  const std::vector<float>& output() const { return outBlock_; }
  int blockSize() const { return blockSize_; }

 private:
  BlockLevel interleaveOutput(std::int64_t frames) {
    BlockLevel level;
    const int numOutputs = channels_.outputs;
    for (int channel = 0; channel < numOutputs; ++channel) {
      const float* samples = outputs_.channel(channel);
      for (std::int64_t i = 0; i < frames; ++i) {
        const float sample = samples[i];
        if (std::isfinite(sample)) {
          level.peak = std::max(level.peak, std::fabs(sample));
        } else {
          ++level.nonFinite;
        }
        outBlock_[static_cast<std::size_t>(i * numOutputs + channel)] = sample;
      }
    }
    return level;
  }

  const Plugin& plugin_;
  AudioReader& reader_;
  Timeline& timeline_;
  TransportClock& clock_;
  int blockSize_;
  int fileChannels_;
  RenderChannels channels_;
  AudioBuffers inputs_;
  AudioBuffers outputs_;
  std::vector<float> fileBlock_;
  std::vector<float> outBlock_;
};

// What the render found, for the closing report.
struct RenderOutcome {
  bool tailCut = false;  // the automatic tail ended at its limit, still sounding
  float peak = 0.0f;
  std::int64_t nonFinite = 0;
};

void showProgress(ProgressBar& progress, const RenderSpan& span, std::int64_t frame,
                  bool inputEnded, bool endKnown) {
  if (!inputEnded || frame < span.soundEnd) {
    progress.update(frame,
                    endKnown ? span.soundEnd + std::max<std::int64_t>(span.fixedTail, 0) : -1, "");
  } else if (!span.autoTail()) {
    progress.update(frame, span.soundEnd + span.fixedTail, "tail");
  } else {
    // How long the tail lasts is not known until the output has fallen silent.
    static const std::string kAutoTail = "tail (until " + seconds(kSilenceSeconds) +
                                         " of silence, at most " + seconds(kMaxAutoTailSeconds) +
                                         ")";
    progress.update(frame - span.soundEnd, -1, kAutoTail);
  }
}

// Runs the plug-in block by block from the start of the input to the end of
// the tail, writing what it outputs; the plug-in is active only meanwhile.
RenderOutcome renderBlocks(const Plugin& plugin, BlockProcessor& block, RenderSpan& span,
                           OutputStage& output, ProgressBar& progress) {
  RenderOutcome outcome;
  Activation activation(plugin);
  std::int64_t frame = 0;
  bool inputEnded = false;
  while (true) {
    if (int signal = interrupt::pendingSignal(); signal != 0) throw Interrupted(signal);

    std::int64_t frames = block.blockSize();
    const bool endKnown = inputEnded || span.lengthKnown;
    if (!span.autoTail() && endKnown) frames = span.clipped(frames, frame);
    if (frames <= 0) break;
    std::int64_t got = 0;
    if (!inputEnded) {
      got = block.read(frames);
      if (got < frames) {
        inputEnded = true;
        span.inputEndedAt(frame + got);
        if (!span.autoTail()) frames = span.clipped(frames, frame);
        if (frames <= 0) break;
      }
    }

    const BlockLevel level = block.process(frame, got, frames);
    outcome.peak = std::max(outcome.peak, level.peak);
    outcome.nonFinite += level.nonFinite;
    const bool inTail = inputEnded && frame >= span.soundEnd;
    const bool silent = level.nonFinite == 0 && level.peak < kSilenceLevel;
    output.write(block.output(), frames, span.autoTail() && inTail && silent);
    frame += frames;

    if (span.autoTail() && inputEnded && frame >= span.soundEnd) {
      if (output.heldFrames() >= span.silenceFrames) break;
      if (frame - span.soundEnd >= span.maxAutoTail) {
        outcome.tailCut = output.heldFrames() == 0;
        break;
      }
    }
    showProgress(progress, span, frame, inputEnded, endKnown);
  }
  output.flushHeld(span.keptSilenceFrames);
  activation.stop();
  return outcome;
}

// The warnings and the summary line after a render; returns the exit status.
int reportRender(const RenderOptions& options, const AudioReader& reader, const AudioWriter& writer,
                 const RenderOutcome& outcome, double sampleRate, int numOutputs) {
  if (const std::string note = reader.shortfallNote(); !note.empty()) {
    std::fprintf(stderr, "vsthost: warning: %s\n", printable(note).c_str());
  }
  if (outcome.tailCut && !options.quiet) {
    std::fprintf(stderr,
                 "vsthost: note: the output was still sounding after %.0f s of tail; it was cut "
                 "there (choose a length with --tail)\n",
                 kMaxAutoTailSeconds);
  }
  if (outcome.peak > 1.0f && writer.clipsAtFullScale()) {
    std::fprintf(stderr,
                 "vsthost: warning: the output peaked at %.1f dBFS and was clipped (the "
                 "default 32-bit float WAV keeps such peaks)\n",
                 toDecibels(outcome.peak));
  }
  if (!options.quiet) {
    const std::string written =
        options.output == kStandardStream ? "standard output" : options.output;
    std::printf("wrote %s (%.2f s, %d channel%s, %d Hz, peak %.1f dBFS)\n",
                printable(written).c_str(), writer.framesWritten() / sampleRate, numOutputs,
                numOutputs == 1 ? "" : "s", static_cast<int>(sampleRate), toDecibels(outcome.peak));
    std::fflush(stdout);
  }
  if (outcome.nonFinite > 0) {
    std::fprintf(stderr,
                 "vsthost: %s: the plug-in output %lld non-finite samples (NaN or infinity); "
                 "they are in %s as they came%s\n",
                 options.allowNonFinite ? "warning" : "error",
                 static_cast<long long>(outcome.nonFinite), printable(options.output).c_str(),
                 options.allowNonFinite ? "" : " (--allow-nonfinite accepts them)");
    if (!options.allowNonFinite) return 1;
  }
  return 0;
}

}  // namespace

int runRender(const RenderOptions& options) {
  AudioReader reader(options.input);
  refuseToOverwriteInput(reader, options.output);
  const double sampleRate = reader.sampleRate();
  HostSession session(options.setup, HostMode{.sampleRate = sampleRate,
                                              .processLevel = kVstProcessLevelOffline,
                                              .sendsTimeInfo = options.timeInfo,
                                              .transport = options.transport});
  const Plugin& plugin = session.plugin();
  const RenderChannels channels = checkChannels(plugin, reader, options.setup.plugin);
  session.prepare();
  Timeline timeline(plugin, options.changes, sampleRate);
  RenderSpan span = planSpan(reader, timeline, options.tailSeconds, sampleRate, channels.outputs);

  AudioWriter writer(options.output, channels.outputs, static_cast<int>(sampleRate), options.format,
                     span.expectedFrames());
  OutputStage output(writer, channels.outputs);
  BlockProcessor block(plugin, reader, timeline, session.clock(), channels,
                       options.setup.blockSize);
  ProgressBar progress(options.showProgress, sampleRate);
  const RenderOutcome outcome = renderBlocks(plugin, block, span, output, progress);
  progress.finish();
  writer.commit();
  return reportRender(options, reader, writer, outcome, sampleRate, channels.outputs);
}
