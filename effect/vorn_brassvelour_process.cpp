// The audio engine: block-boundary parameter work and the block itself.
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
  if (stateBusy.test_and_set(std::memory_order_acquire)) {
    // Another thread is replacing or clearing the signal state this moment.
    if (sampleFrames > 0 && hasStereoBuffers(inputs, outputs)) {
      std::fill_n(outputs[0], sampleFrames, 0.0f);
      std::fill_n(outputs[1], sampleFrames, 0.0f);
    }
    reportLevels(0.0f, 0.0f);
    return;
  }
  stateHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
  processBlock(inputs, outputs, sampleFrames);
  stateHolder.store(std::thread::id(), std::memory_order_relaxed);
  stateBusy.clear(std::memory_order_release);
}

void VornBrassvelour::processBlock(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processParameters();
  if (filterPending.exchange(false, std::memory_order_acquire)) updateFilters();

  // Some hosts flush parameter changes with empty blocks, with or without
  // buffers: those apply the parameters above and leave the signal state and
  // every buffer alone.
  if (sampleFrames <= 0 || !hasStereoBuffers(inputs, outputs)) {
    reportLevels(0.0f, 0.0f);
    return;
  }
  const int frames = sampleFrames;
  if (!delayLine.buffer) {
    // No ring: the host never resumed processing, or memory ran out.
    std::fill_n(outputs[0], frames, 0.0f);
    std::fill_n(outputs[1], frames, 0.0f);
    reportLevels(0.0f, 0.0f);
    return;
  }
  const vorn::BlockConstants k = blockConstants(inputs, outputs);
  vorn::FrameState state = loadFrameState(frames);
  vorn::DelayMotion motion = loadDelayMotion();
  vorn::render_block(kernel.load(std::memory_order_relaxed), k, state, motion, frames);
  delayLine.record_writes(frames);
  storeDelayMotion(motion);
  storeFrameState(state);

  reportLevels(state.inputPeak, state.outputPeak);
}

void VornBrassvelour::reportLevels(float inputPeak, float outputPeak) {
  setParameter(kInputLevelIndex, inputPeak);
  setParameter(kOutputLevelIndex, outputPeak);
}

bool VornBrassvelour::hasStereoBuffers(float** inputs, float** outputs) {
  return inputs && outputs && inputs[0] && inputs[1] && outputs[0] && outputs[1];
}

vorn::BlockConstants VornBrassvelour::blockConstants(float** inputs, float** outputs) const {
  const float mixNow = mix.load();
  return {inputs[0],
          inputs[1],
          outputs[0],
          outputs[1],
          delayLine.buffer.get(),
          delayLine.size,
          delayLine.span,
          filterLeft.b0,
          filterLeft.b1,
          filterLeft.b2,
          filterLeft.a1,
          filterLeft.a2,
          feedback.load(),
          Saturator(saturationThreshold.load(std::memory_order_relaxed)),
          1.0f - mixNow,
          static_cast<double>(mixNow)};
}

vorn::FrameState VornBrassvelour::loadFrameState(int frames) const {
  return {vorn::claim_noise_frames(static_cast<std::uint32_t>(frames)),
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
}

void VornBrassvelour::storeFrameState(const vorn::FrameState& state) {
  delayLine.writeIndex = state.writeIndex;
  filterLeft.x1 = state.x1Left;
  filterLeft.x2 = state.x2Left;
  filterLeft.y1 = filterLeft.lastOutput = state.y1Left;
  filterLeft.y2 = state.y2Left;
  filterRight.x1 = state.x1Right;
  filterRight.x2 = state.x2Right;
  filterRight.y1 = filterRight.lastOutput = state.y1Right;
  filterRight.y2 = state.y2Right;
}

vorn::DelayMotion VornBrassvelour::loadDelayMotion() const {
  vorn::DelayMotion motion;
  motion.current = currentDelay;
  motion.target = targetDelay.load(std::memory_order_relaxed);
  motion.glideStep = glideStep;
  motion.lineDelay = delayLine.delay;
  motion.analog = !(mode.load() < 0.5f);
  motion.pole = smoothingCoefficient.load(std::memory_order_relaxed);
  return motion;
}

void VornBrassvelour::storeDelayMotion(const vorn::DelayMotion& motion) {
  currentDelay = motion.current;
  delayLine.delay = motion.lineDelay;
}

void VornBrassvelour::processParameters() {
  if (syncPending.load(std::memory_order_acquire)) do_sync();
  if (!recalcPending.load(std::memory_order_acquire)) return;
  recalc_delay_max(sync.load() > 0.5f);
  tellEditor(kMaxDelay, maxDelay.load());
  tellEditor(kDelay, delay.load());
  tellEditor(kResolution, resolution.load());
  tellEditor(kSync, sync.load());
}

void VornBrassvelour::recalc_delay_max(bool synced) {
  // Cleared first, so that a change arriving from another thread meanwhile
  // is picked up at the next block rather than lost.
  recalcPending.store(false, std::memory_order_seq_cst);

  // The switch count first, then the program and the values. If the count is
  // even and still the same when the results are written back, no switch
  // began or ended in between: the program and the values belong together.
  const std::uint32_t switches = programSwitches.load(std::memory_order_seq_cst);
  const VstInt32 program = getProgram();
  const VersionedFloat::Seen delaySeen = delay.see();
  const VersionedFloat::Seen maxDelaySeen = maxDelay.see();

  float sampleRateHz = getSampleRate();
  DelayLengths lengths = unsyncedLengths(sampleRateHz, delaySeen.value(), maxDelaySeen.value());
  float divisionSamples = 0.0f;
  if (synced) {
    sampleRateHz = getSampleRate();
    divisionSamples =
        vorn::division_length_samples(tempo.load(std::memory_order_relaxed), sampleRateHz,
                                      vorn::resolution_index(resolution.load()));
    quantiseToDivisions(lengths, divisionSamples);
  }
  limitToLine(lengths, synced, divisionSamples);
  const float delayNow = static_cast<float>(lengths.target / lengths.maxSamples);
  const float maxDelayNow =
      synced ? static_cast<float>(lengths.maxSamples /
                                  static_cast<double>(sampleRateHz * vorn::kLongestMaxDelaySeconds))
             : maxDelaySeen.value();

  startMovingTo(lengths.target);
  targetDelay.store(lengths.target, std::memory_order_relaxed);
  maxDelaySamples.store(lengths.maxSamples, std::memory_order_relaxed);

  // The rewritten values replace Delay and Max Delay only if the values they
  // came from are still in place: a program being applied, or a host setting
  // Delay or Max Delay meanwhile, has newer ones, and the next block works
  // from those.
  const bool published = (switches & 1u) == 0 && delay.replace(delaySeen, delayNow) &&
                         (!synced || maxDelay.replace(maxDelaySeen, maxDelayNow));
  if (!published) {
    recalcPending.store(true, std::memory_order_seq_cst);
    return;
  }
  // Written back into the program the values came from, and only if no
  // program switch has begun since they were read.
  if (programSwitches.load(std::memory_order_seq_cst) == switches) {
    VornBrassvelourProgram& record = programs[program];
    record.delay.store(delayNow, std::memory_order_relaxed);
    if (synced) record.maxDelay.store(maxDelayNow, std::memory_order_relaxed);
  }
}

VornBrassvelour::DelayLengths VornBrassvelour::unsyncedLengths(float sampleRateHz, float delayNow,
                                                               float maxDelayNow) const {
  const double maxSamples =
      static_cast<double>((vorn::kLongestMaxDelaySeconds * maxDelayNow) * sampleRateHz);
  return {maxSamples, static_cast<double>(delayNow) * maxSamples};
}

void VornBrassvelour::quantiseToDivisions(DelayLengths& lengths, float divisionSamples) {
  // Both from the unquantised lengths.
  const float maxCount =
      std::max(std::floor(static_cast<float>(lengths.maxSamples) / divisionSamples + 0.5f), 1.0f);
  const float targetCount =
      std::max(std::floor(static_cast<float>(lengths.target) / divisionSamples + 0.5f), 1.0f);
  lengths.maxSamples = static_cast<double>(divisionSamples * maxCount);
  lengths.target = static_cast<double>(divisionSamples * targetCount);
}

void VornBrassvelour::limitToLine(DelayLengths& lengths, bool synced, float divisionSamples) {
  // Never ask the line for more than it holds (a division of a slow tempo,
  // or a line that could not grow): synced, keep whole divisions that fit.
  const double longest = lineLongestDelaySamples();
  if (!(lengths.maxSamples <= longest)) {
    lengths.maxSamples = longest;
    if (synced) {
      const float fitting = std::floor(static_cast<float>(longest) / divisionSamples);
      const double fittingSamples = static_cast<double>(divisionSamples * fitting);
      if (fitting >= 1.0f && fittingSamples <= longest) lengths.maxSamples = fittingSamples;
    }
  }
  if (lengths.target > lengths.maxSamples) lengths.target = lengths.maxSamples;
  // After a drop of the sample rate the delay in force may exceed the line.
  currentDelay = std::min(currentDelay, longest);
}

void VornBrassvelour::startMovingTo(double target) {
  if (target == currentDelay) return;
  const double glideFramesTotal =
      static_cast<double>(vorn::kLongestGlideFrames * iTime.load()) + 1.0;
  glideStep = (target - currentDelay) / glideFramesTotal;
}
