// The work the benchmarks measure: a VornBrassvelour instance at 48 kHz with
// feedback and saturation active, processing two sines.
//   Typical: -12 dBFS input, moderate feedback; the clipper is engaged but the
//            signal mostly stays below its threshold.
//   Driven:  hot input, strong resonant feedback; the signal keeps running
//            into the clipper's knee.
//   Loud:    -6 dBFS input, FeedBack 0.7, Saturation 0.3, Cutoff 0.6,
//            Resonance 0.5: a second, independent setting between the two.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render_kernel.h"
#include "vorn_brassvelour.h"

namespace bench {

inline VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

enum class Mode { kLinear, kAnalog };
enum class Drive { kTypical, kDriven, kLoud };

// The kernel named on a command line ("scalar", "sse2", "avx", "neon"); false when
// there is none of that name.
inline bool kernelNamed(const std::string& name, vorn::Kernel& kernel) {
  for (const vorn::Kernel candidate : vorn::kAllKernels) {
    if (name == vorn::kernel_name(candidate)) {
      kernel = candidate;
      return true;
    }
  }
  return false;
}

// The drive named on a command line: typical, driven or loud.
inline Drive driveNamed(const char* name) {
  const std::string text = name;
  return text == "driven" ? Drive::kDriven : text == "loud" ? Drive::kLoud : Drive::kTypical;
}

class EffectWorkload {
 public:
  // With `kernel`, which the caller has checked is available.
  EffectWorkload(Mode mode, Drive drive, int blockFrames,
                 vorn::Kernel kernel = vorn::fastest_kernel())
      : effect_(std::make_unique<VornBrassvelour>(quietHost)),
        inLeft_(blockFrames),
        inRight_(blockFrames),
        outLeft_(blockFrames),
        outRight_(blockFrames),
        frames_(blockFrames) {
    struct Setting {
      float feedback, cutoff, resonance, saturation, level;
    };
    const Setting setting = drive == Drive::kDriven ? Setting{0.8f, 0.8f, 0.6f, 0.4f, 0.9f}
                            : drive == Drive::kLoud ? Setting{0.7f, 0.6f, 0.5f, 0.3f, 0.5f}
                                                    : Setting{0.5f, 0.8f, 0.3f, 0.3f, 0.25f};
    effect_->useKernel(kernel);
    effect_->setSampleRate(48000.0f);
    effect_->resume();
    effect_->setParameter(VornBrassvelour::kFeedback, setting.feedback);
    effect_->setParameter(VornBrassvelour::kMix, 0.5f);
    effect_->setParameter(VornBrassvelour::kCutoff, setting.cutoff);
    effect_->setParameter(VornBrassvelour::kResonance, setting.resonance);
    effect_->setParameter(VornBrassvelour::kSaturation, setting.saturation);
    effect_->setParameter(VornBrassvelour::kMaxDelay, 0.1f);
    effect_->setParameter(VornBrassvelour::kMode, mode == Mode::kAnalog ? 1.0f : 0.0f);
    const float level = setting.level;
    for (int i = 0; i < blockFrames; ++i) {
      inLeft_[i] = level * std::sin(0.031f * static_cast<float>(i));
      inRight_[i] = level * std::sin(0.017f * static_cast<float>(i));
    }
  }

  // Processes one block (the same input each time).
  void processBlock() {
    float* ins[2] = {inLeft_.data(), inRight_.data()};
    float* outs[2] = {outLeft_.data(), outRight_.data()};
    effect_->processReplacing(ins, outs, frames_);
  }

  float lastOutput() const { return outLeft_.back(); }

 private:
  std::unique_ptr<VornBrassvelour> effect_;
  std::vector<float> inLeft_, inRight_, outLeft_, outRight_;
  int frames_;
};

}  // namespace bench
