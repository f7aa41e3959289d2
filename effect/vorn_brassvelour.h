// The stereo delay effect: parameters, programs, identity, processing, tempo
// sync and MIDI control.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio_effect_x.h"
#include "delay_line.h"
#include "rbj_filter.h"
#include "vorn_brassvelour_program.h"

class VornBrassvelour : public AudioEffectX {
 public:
  enum Parameter {
    kFeedback = 0,
    kMix,
    kDelay,
    kCutoff,
    kResonance,
    kITime,
    kSaturation,
    kMaxDelay,
    kSync,
    kResolution,
    kMode,
    kNumParams,
  };
  // Indices beyond the parameters on which the block's peak levels reach the editor.
  static constexpr VstInt32 kInputLevelIndex = 12;
  static constexpr VstInt32 kOutputLevelIndex = 13;
  static constexpr VstInt32 kNumPrograms = 2;
  static constexpr VstInt32 kUniqueId = fourCharCode('Q', 'v', 'r', 'l');

  explicit VornBrassvelour(audioMasterCallback audioMaster);
  ~VornBrassvelour() override;

  void suspend() override;
  void resume() override;
  void setSampleRate(float sampleRateHz) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  VstInt32 processEvents(VstEvents* events) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;
  VstInt32 getPlugCategory() override;

  // Block-boundary work: reads the host tempo if Sync was switched on and
  // recomputes the delay targets if a delay parameter changed.
  void processParameters();
  // Recomputes the maximum and target delay (quantised to the division when
  // synced) and the glide step, and writes Delay (and Max Delay) back.
  void recalc_delay_max(bool synced);
  // Reads the host tempo for tempo sync.
  void do_sync();

 private:
  // Everything the effect shows goes through here: parameter changes, the
  // recomputed delay values and the block's peak levels. There is no editor
  // yet, so it does nothing.
  void tellEditor(VstInt32 index, float value);

  // Sizes the delay line for the longest delay at `sampleRateHz`.
  void sizeDelayLines(float sampleRateHz);
  // Records that the filters must follow the current Cutoff and Resonance at
  // `sampleRateHz`; the audio thread recomputes them before its next block.
  void requestFilterUpdate(float sampleRateHz);
  // Recomputes both filters' coefficients (audio thread).
  void updateFilters();
  // The current program's record.
  VornBrassvelourProgram& currentProgramRecord();
  // The delay time text of `delaySamples` for parameters 2 and 7.
  void formatDelayTime(double delaySamples, char* text);

 public:
  VornBrassvelourProgram programs[kNumPrograms];
  DelayLine delayLine;  // both channels, slot by slot
  CFxRbjFilter filterLeft;
  CFxRbjFilter filterRight;

  // Current parameter values, normalised. Written by any thread that sets a
  // parameter, read by the audio thread at block boundaries.
  std::atomic<float> feedback{0.0f};
  std::atomic<float> mix{0.5f};
  std::atomic<float> delay{0.5f};
  std::atomic<float> cutoff{1.0f};
  std::atomic<float> resonance{0.0f};
  std::atomic<float> iTime{0.5f};
  std::atomic<float> saturation{0.0f};
  std::atomic<float> saturationThreshold{1.0f};  // 1 - saturation
  std::atomic<float> maxDelay{0.25f};
  std::atomic<float> sync{0.0f};
  std::atomic<float> resolution{0.0f};
  std::atomic<float> mode{0.0f};
  std::atomic<float> tempo{120.0f};  // beats per minute, used by sync

  std::atomic<double> targetDelay{0.0};           // samples the delay moves towards
  double currentDelay = 0.0;                      // samples in force; audio thread only
  double glideStep = 0.0;                         // samples per frame; audio thread only
  std::atomic<double> maxDelaySamples{0.0};       // samples
  std::atomic<float> smoothingCoefficient{0.0f};  // pole of the exponential approach

  std::atomic<bool> syncPending{false};
  std::atomic<bool> recalcPending{true};
  VstInt32 hostSendsTimeInfo = 0;
  std::atomic<bool> loadingProgram{false};

 private:
  std::atomic<VstInt32> currentProgram{0};  // curProgram, readable by the audio thread
  std::atomic<bool> filterPending{false};
  std::atomic<float> filterSampleRateHz{44100.0f};  // rate at the last Cutoff/Resonance change
};
