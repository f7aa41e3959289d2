// The stereo delay effect: parameters, programs, identity, processing, tempo
// sync and MIDI control.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio_effect_x.h"
#include "delay_line.h"
#include "rbj_filter.h"
#include "render_kernel.h"
#include "versioned_float.h"
#include "vorn_brassvelour_program.h"
#include "vorn_editor_link.h"

namespace vorn {
struct BlockConstants;
struct DelayMotion;
struct FrameState;
}  // namespace vorn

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

  // What hosts and the editor call.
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
  // Answers the kernel request (kernel_request.h); 0 for anything else.
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Makes processing use `kernel` from the next block on. Returns false, and
  // changes nothing, when the kernel is not available.
  bool useKernel(vorn::Kernel kernel);

  // The tempo tempo sync works with, in beats per minute: the host's, as
  // read when Sync was last switched on, or the default.
  float syncTempoBpm() const { return tempo.load(std::memory_order_relaxed); }

 private:
  // A delay recomputation's result, before it is made current.
  struct DelayLengths {
    double maxSamples;  // the longest delay Delay can ask for
    double target;      // the delay Delay asks for
  };

  // Everything the effect shows goes through here: parameter changes, the
  // recomputed delay values and the block's peak levels.
  void tellEditor(VstInt32 index, float value);
  VornEditorLink* editorLink = nullptr;  // owned through AudioEffect::editor

  // The block itself, with the signal state held (see stateBusy).
  void processBlock(float** inputs, float** outputs, VstInt32 sampleFrames);
  class StateTurn;

  // Block-boundary work (audio thread): reads the host tempo if Sync was
  // switched on and recomputes the delay targets if a delay parameter changed.
  void processParameters();
  // Recomputes the maximum and target delay (quantised to the division when
  // synced) and the glide step, and writes Delay (and Max Delay) back.
  void recalc_delay_max(bool synced);
  // Reads the host tempo for tempo sync.
  void do_sync();

  // The steps of recalc_delay_max.
  DelayLengths unsyncedLengths(float sampleRateHz, float delayNow, float maxDelayNow) const;
  // Rounds both lengths to whole divisions (at least one each).
  static void quantiseToDivisions(DelayLengths& lengths, float divisionSamples);
  // Keeps both lengths within what the line holds (whole divisions if synced).
  void limitToLine(DelayLengths& lengths, bool synced, float divisionSamples);
  // Starts the glide or approach from the delay in force towards `target`.
  void startMovingTo(double target);

  // The steps of processReplacing.
  static bool hasStereoBuffers(float** inputs, float** outputs);
  // Every block reports its peaks, through setParameter to the editor.
  void reportLevels(float inputPeak, float outputPeak);
  vorn::BlockConstants blockConstants(float** inputs, float** outputs) const;
  vorn::FrameState loadFrameState(int frames) const;
  void storeFrameState(const vorn::FrameState& state);
  vorn::DelayMotion loadDelayMotion() const;
  void storeDelayMotion(const vorn::DelayMotion& motion);

  // The steps of setParameter.
  float sanitised(VstInt32 index, float value) const;
  void updateDerivedValues(VstInt32 index, float value);
  // Either shows the change at once or leaves it to the next block.
  void scheduleOrShow(VstInt32 index, float value);

  // Sizes the delay line for the longest delay at `sampleRateHz`.
  void sizeDelayLines(float sampleRateHz);
  static long longestDelaySamplesAt(float sampleRateHz);
  // The longest delay the line holds, or will hold once built.
  double lineLongestDelaySamples();
  // Records that the filters must follow the current Cutoff and Resonance at
  // `sampleRateHz`; the audio thread recomputes them before its next block.
  void requestFilterUpdate(float sampleRateHz);
  // Recomputes both filters' coefficients (audio thread).
  void updateFilters();
  // Whether a program is being applied at the moment.
  bool loadingProgram() const;
  // The delay time text of `delaySamples` for parameters 2 and 7.
  void formatDelayTime(double delaySamples, char* text);

  VornBrassvelourProgram programs[kNumPrograms];
  DelayLine delayLine;  // both channels, slot by slot
  CFxRbjFilter filterLeft;
  CFxRbjFilter filterRight;

  // Current parameter values, normalised. Written by any thread that sets a
  // parameter, read by the audio thread at block boundaries.
  VersionedFloat feedback{0.0f};
  VersionedFloat mix{0.5f};
  VersionedFloat delay{0.5f};
  VersionedFloat cutoff{1.0f};
  VersionedFloat resonance{0.0f};
  VersionedFloat iTime{0.5f};
  VersionedFloat saturation{0.0f};
  VersionedFloat maxDelay{0.25f};
  VersionedFloat sync{0.0f};
  VersionedFloat resolution{0.0f};
  VersionedFloat mode{0.0f};
  // The parameter field of each index, in index order.
  static constexpr VersionedFloat VornBrassvelour::*kParameterFields[kNumParams] = {
      &VornBrassvelour::feedback,   &VornBrassvelour::mix,       &VornBrassvelour::delay,
      &VornBrassvelour::cutoff,     &VornBrassvelour::resonance, &VornBrassvelour::iTime,
      &VornBrassvelour::saturation, &VornBrassvelour::maxDelay,  &VornBrassvelour::sync,
      &VornBrassvelour::resolution, &VornBrassvelour::mode};

  std::atomic<float> saturationThreshold{1.0f};  // 1 - saturation
  std::atomic<float> tempo{120.0f};              // beats per minute, used by sync

  std::atomic<double> targetDelay{0.0};           // samples the delay moves towards
  double currentDelay = 0.0;                      // samples in force; audio thread only
  double glideStep = 0.0;                         // samples per frame; audio thread only
  std::atomic<double> maxDelaySamples{0.0};       // samples
  std::atomic<float> smoothingCoefficient{0.0f};  // pole of the exponential approach

  std::atomic<bool> syncPending{false};
  std::atomic<bool> recalcPending{true};
  VstInt32 hostSendsTimeInfo = 0;

  // Program switches begun and finished: odd while a program is being
  // applied. Lets the audio thread tell whether the values it computed from
  // belong to one program, without waiting for anything.
  std::atomic<std::uint32_t> programSwitches{0};
  // Program switches and names come from the host's non-audio threads (user
  // interface, presets, automation); they take turns. Never taken by the
  // audio thread.
  std::recursive_mutex programMutex;

  std::atomic<vorn::Kernel> kernel{vorn::fastest_kernel()};

  // The delay line's ring and the filters' histories belong to the audio
  // thread while it processes a block. Hosts are meant to suspend, resume
  // and change the rate only while no block runs; some do it from another
  // thread while blocks run, and a ring replaced under a running block is
  // memory given back while it is read. Those calls take their turn
  // (StateTurn): they wait for the block in progress to end. The audio
  // thread never waits: a block that finds the state taken is silent.
  std::atomic_flag stateBusy;
  // The audio thread while it holds the state: a host that suspends or
  // changes the rate from inside a block (answering the effect's time
  // request) is already in its turn.
  std::atomic<std::thread::id> stateHolder{};

  std::atomic<bool> filterPending{false};
  std::atomic<float> filterSampleRateHz{44100.0f};  // rate at the last Cutoff/Resonance change
};
