// The audio engine: block-boundary parameter work and the per-frame loop.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "noise.h"
#include "parameter_mapping.h"
#include "resolutions.h"
#include "saturate.h"
#include "stereo_render.h"
#include "vorn_brassvelour.h"

void VornBrassvelour::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processParameters();
  if (filterPending.exchange(false, std::memory_order_acquire)) updateFilters();

  const int frames = std::max(sampleFrames, 0);
  const float mixNow = mix.load(std::memory_order_relaxed);
  const vorn::BlockConstants k{inputs[0],
                               inputs[1],
                               outputs[0],
                               outputs[1],
                               delayLine.buffer.get(),
                               delayLine.size,
                               filterLeft.b0,
                               filterLeft.b1,
                               filterLeft.b2,
                               filterLeft.a1,
                               filterLeft.a2,
                               feedback.load(std::memory_order_relaxed),
                               Saturator(saturationThreshold.load(std::memory_order_relaxed)),
                               1.0f - mixNow,
                               static_cast<double>(mixNow)};
  vorn::FrameState state{vorn::claim_noise_frames(static_cast<std::uint32_t>(frames)),
                         delayLine.writeIndex,
                         filterLeft.x1,
                         filterLeft.x2,
                         filterLeft.y1,
                         filterLeft.y2,
                         filterRight.x1,
                         filterRight.x2,
                         filterRight.y1,
                         filterRight.y2,
                         0.0f,
                         0.0f};

  vorn::DelayMotion motion;
  motion.current = currentDelay;
  motion.target = targetDelay.load(std::memory_order_relaxed);
  motion.glideStep = glideStep;
  motion.lineDelay = delayLine.delay;
  motion.analog = !(mode.load(std::memory_order_relaxed) < 0.5f);
  motion.pole = smoothingCoefficient.load(std::memory_order_relaxed);
  vorn::render_block(k, state, motion, frames);

  currentDelay = motion.current;
  delayLine.delay = motion.lineDelay;
  delayLine.writeIndex = state.writeIndex;
  filterLeft.x1 = state.x1Left;
  filterLeft.x2 = state.x2Left;
  filterLeft.y1 = filterLeft.lastOutput = state.y1Left;
  filterLeft.y2 = state.y2Left;
  filterRight.x1 = state.x1Right;
  filterRight.x2 = state.x2Right;
  filterRight.y1 = filterRight.lastOutput = state.y1Right;
  filterRight.y2 = state.y2Right;

  setParameter(kInputLevelIndex, state.inputPeak);
  setParameter(kOutputLevelIndex, state.outputPeak);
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
  const double longest = delayLine.longest_delay_samples();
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
