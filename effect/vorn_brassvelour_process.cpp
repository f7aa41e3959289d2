// The audio engine: block-boundary parameter work and the per-frame loop.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "noise.h"
#include "parameter_mapping.h"
#include "resolutions.h"
#include "saturate.h"
#include "vorn_brassvelour.h"

namespace {

// One channel's signal path, held in locals for the length of a block.
struct ChannelPath {
  float* ring;
  int writeIndex;
  float lineOutput;  // the delay line's last output
  CFxRbjFilter filter;
};

// Everything one block's frames need, loaded once so the loop reads no shared
// state and no field that a store to an audio buffer could alias.
struct StereoBlock {
  const float* inLeft;
  const float* inRight;
  float* outLeft;
  float* outRight;
  int ringSize;
  float feedback;
  float threshold;
  float dryGain;   // 1 - mix
  double wetGain;  // mix
  std::uint32_t noiseState;
  ChannelPath left;
  ChannelPath right;
  float inputPeak = 0.0f;
  float outputPeak = 0.0f;

  // input (noised) - feedback, clip, delay line, filter, clip, dry/wet mix.
  float process(ChannelPath& path, float input, float delaySamples) {
    const float x = input - feedback * path.filter.lastOutput;
    const float clipped = saturate(x, threshold);
    path.lineOutput =
        DelayLine::tick_ring(path.ring, path.writeIndex, ringSize, clipped, delaySamples);
    const float wet = saturate(path.filter.process(path.lineOutput), threshold);
    return static_cast<float>(static_cast<double>(wet) * wetGain +
                              static_cast<double>(dryGain * input));
  }

  // One stereo frame, left channel first. Both inputs are read before any
  // output is written, so in-place buffers give the same result.
  void frame(int i, float delaySamples) {
    noiseState = vorn::noise_next_frame(noiseState);
    const float noise = vorn::noise_value(noiseState);
    const float dryLeft = inLeft[i];
    const float dryRight = inRight[i];
    inputPeak = std::max(inputPeak, std::fabs(dryLeft));
    const float wetLeft = process(left, dryLeft + noise, delaySamples);
    const float wetRight = process(right, dryRight + noise, delaySamples);
    outLeft[i] = wetLeft;
    outRight[i] = wetRight;
    outputPeak = std::max(outputPeak, std::fabs(outLeft[i]));
  }
};

}  // namespace

void VornBrassvelour::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processParameters();
  if (filterPending.exchange(false, std::memory_order_acquire)) updateFilters();

  const int frames = std::max(sampleFrames, 0);
  const float mixNow = mix.load(std::memory_order_relaxed);
  StereoBlock block{
      inputs[0],
      inputs[1],
      outputs[0],
      outputs[1],
      delayLeft.size,
      feedback.load(std::memory_order_relaxed),
      saturationThreshold.load(std::memory_order_relaxed),
      1.0f - mixNow,
      static_cast<double>(mixNow),
      vorn::claim_noise_frames(static_cast<std::uint32_t>(frames)),
      {delayLeft.buffer.get(), delayLeft.writeIndex, delayLeft.lastOutput, filterLeft},
      {delayRight.buffer.get(), delayRight.writeIndex, delayRight.lastOutput, filterRight}};

  const double target = targetDelay.load(std::memory_order_relaxed);
  double current = currentDelay;
  float lineDelay = delayLeft.delay;
  if (mode.load(std::memory_order_relaxed) < 0.5f) {
    // Linear glide: equal steps until less than one step is left, then a jump.
    int glideFrames = 0;
    if (current != target) {
      const double stepsLeft = std::fabs((target - current) / glideStep);
      glideFrames = stepsLeft < frames ? static_cast<int>(stepsLeft) : frames;
    }
    for (int i = 0; i < glideFrames; ++i) {
      lineDelay = static_cast<float>(current);
      block.frame(i, lineDelay);
      current += glideStep;
    }
    if (glideFrames < frames) {
      current = target;
      lineDelay = static_cast<float>(target);
    }
    for (int i = glideFrames; i < frames; ++i) block.frame(i, lineDelay);
  } else {
    // Exponential approach towards the target.
    const float pole = smoothingCoefficient.load(std::memory_order_relaxed);
    const double keep = static_cast<double>(pole);
    const double take = static_cast<double>(1.0f - pole);
    for (int i = 0; i < frames; ++i) {
      lineDelay = static_cast<float>(current);
      block.frame(i, lineDelay);
      current = keep * current + take * target;
    }
  }

  currentDelay = current;
  delayLeft.delay = lineDelay;
  delayRight.delay = lineDelay;
  delayLeft.writeIndex = block.left.writeIndex;
  delayRight.writeIndex = block.right.writeIndex;
  delayLeft.lastOutput = block.left.lineOutput;
  delayRight.lastOutput = block.right.lineOutput;
  filterLeft = block.left.filter;
  filterRight = block.right.filter;

  setParameter(kInputLevelIndex, block.inputPeak);
  setParameter(kOutputLevelIndex, block.outputPeak);
}

void VornBrassvelour::processParameters() {
  if (syncPending.load(std::memory_order_acquire)) do_sync();
  if (!recalcPending.load(std::memory_order_acquire)) return;
  recalc_delay_max(sync.load(std::memory_order_relaxed) > 0.5f);
  tellEditor(kMaxDelay, maxDelay.load(std::memory_order_relaxed));
  tellEditor(kDelay, delay.load(std::memory_order_relaxed));
  tellEditor(kResolution, resolution.load(std::memory_order_relaxed));
  tellEditor(kSync, sync.load(std::memory_order_relaxed));
}

void VornBrassvelour::recalc_delay_max(bool synced) {
  // Cleared first, so that a change arriving from another thread meanwhile
  // is picked up at the next block rather than lost.
  recalcPending.store(false, std::memory_order_relaxed);

  float sampleRateHz = getSampleRate();
  double maxSamples = static_cast<double>(
      (vorn::kLongestMaxDelaySeconds * maxDelay.load(std::memory_order_relaxed)) * sampleRateHz);
  double target = static_cast<double>(delay.load(std::memory_order_relaxed)) * maxSamples;

  float divisionSamples = 0.0f;
  if (synced) {
    sampleRateHz = getSampleRate();
    divisionSamples = vorn::division_length_samples(
        tempo.load(std::memory_order_relaxed), sampleRateHz,
        vorn::resolution_index(resolution.load(std::memory_order_relaxed)));
    const float maxCount =
        std::max(std::floor(static_cast<float>(maxSamples) / divisionSamples + 0.5f), 1.0f);
    maxSamples = static_cast<double>(divisionSamples * maxCount);
    const float targetCount =
        std::max(std::floor(static_cast<float>(target) / divisionSamples + 0.5f), 1.0f);
    target = static_cast<double>(divisionSamples * targetCount);
  }

  // Never ask the lines for more than they hold (a division of a slow tempo,
  // or a line that could not grow): synced, keep whole divisions that fit.
  const double longest =
      std::min(delayLeft.longest_delay_samples(), delayRight.longest_delay_samples());
  if (!(maxSamples <= longest)) {
    maxSamples = longest;
    if (synced) {
      const float fitting = std::floor(static_cast<float>(longest) / divisionSamples);
      const double fittingSamples = static_cast<double>(divisionSamples * fitting);
      if (fitting >= 1.0f && fittingSamples <= longest) maxSamples = fittingSamples;
    }
  }
  if (target > maxSamples) target = maxSamples;
  // After a drop of the sample rate the delay in force may exceed the new lines.
  currentDelay = std::min(currentDelay, longest);

  if (target != currentDelay) {
    const double glideFramesTotal =
        static_cast<double>(vorn::kLongestGlideFrames * iTime.load(std::memory_order_relaxed)) +
        1.0;
    glideStep = (target - currentDelay) / glideFramesTotal;
  }
  const float delayNow = static_cast<float>(target / maxSamples);
  delay.store(delayNow, std::memory_order_relaxed);
  targetDelay.store(target, std::memory_order_relaxed);
  maxDelaySamples.store(maxSamples, std::memory_order_relaxed);
  float maxDelayNow = 0.0f;
  if (synced) {
    maxDelayNow = static_cast<float>(
        maxSamples / static_cast<double>(sampleRateHz * vorn::kLongestMaxDelaySeconds));
    maxDelay.store(maxDelayNow, std::memory_order_relaxed);
  }
  if (!loadingProgram.load(std::memory_order_relaxed)) {
    VornBrassvelourProgram& record = currentProgramRecord();
    record.delay.store(delayNow, std::memory_order_relaxed);
    if (synced) record.maxDelay.store(maxDelayNow, std::memory_order_relaxed);
  }
}
