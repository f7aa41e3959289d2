#include "vorn_brassvelour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel_request.h"
#include "parameter_mapping.h"

namespace {
constexpr float kConstructionDelaySamples = 22050.0f;
// Sample rates outside this range are ignored: they would make the delay
// arithmetic meaningless or ask for absurd amounts of memory.
constexpr float kLowestSampleRateHz = 1.0f;
constexpr float kHighestSampleRateHz = 10000000.0f;
// Max Delay never goes below 1 ms.
constexpr float kShortestMaxDelay = 0.00025f;
constexpr float kShortestMaxDelaySeconds = 0.001f;

// The order in which a program is applied, so that every derived value follows.
constexpr int kProgramApplyOrder[] = {3, 4, 5, 6, 10, 0, 1, 7, 2, 9, 8};

void writeText(char* text, const char* value) { std::strcpy(text, value); }
}  // namespace

VornBrassvelour::VornBrassvelour(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      delayLine(DelayLine::kUnbuilt, kConstructionDelaySamples, 2) {
  syncPending = false;
  recalcPending = true;

  char timeInfoQuery[] = "sendVstTimeInfo";
  hostSendsTimeInfo = canHostDo(timeInfoQuery) != 0 ? 1 : 0;

  const float sampleRateHz = getSampleRate();
  maxDelaySamples = static_cast<double>(sampleRateHz);
  targetDelay = 0.5 * static_cast<double>(sampleRateHz);
  currentDelay = 0.5 * static_cast<double>(sampleRateHz);
  saturationThreshold = 1.0f;
  tempo = 120.0f;

  filterLeft = CFxRbjFilter{};
  filterRight = CFxRbjFilter{};

  setProgram(0);

  setNumInputs(2);
  setNumOutputs(2);
  canProcessReplacing(true);
  setUniqueID(kUniqueId);
  // Last, the editor (when the plug-in has one): it sets effFlagsHasEditor.
  editorLink = createVornEditor(*this);
}

VornBrassvelour::~VornBrassvelour() = default;

// Held by a host call that replaces or clears the signal state, for its whole
// length; waits for the block in progress, if any, to end.
class VornBrassvelour::StateTurn {
 public:
  explicit StateTurn(VornBrassvelour& effect)
      : busy(effect.stateBusy),
        nested(effect.stateHolder.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    if (nested) return;
    while (busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~StateTurn() {
    if (!nested) busy.clear(std::memory_order_release);
  }
  StateTurn(const StateTurn&) = delete;
  StateTurn& operator=(const StateTurn&) = delete;

 private:
  std::atomic_flag& busy;
  const bool nested;  // called from inside a block, on the audio thread
};

void VornBrassvelour::tellEditor(VstInt32 index, float value) {
  // Calls come from the audio thread too: the editor only stores the value.
  if (editorLink) editorLink->setParameter(index, value);
}

long VornBrassvelour::longestDelaySamplesAt(float sampleRateHz) {
  return static_cast<long>(vorn::kLongestMaxDelaySeconds * sampleRateHz);
}

void VornBrassvelour::sizeDelayLines(float sampleRateHz) {
  const long longestSamples = longestDelaySamplesAt(sampleRateHz);
  if (delayLine.sized_for(longestSamples)) return;
  // When memory runs out the line keeps its old ring, and the delay is
  // limited to it.
  delayLine.resize(longestSamples);
}

double VornBrassvelour::lineLongestDelaySamples() {
  if (delayLine.buffer) return delayLine.longest_delay_samples();
  // Not built yet: it will be, for the current rate.
  return DelayLine::longest_delay_in(
      DelayLine::ring_slots_for(longestDelaySamplesAt(getSampleRate())));
}

void VornBrassvelour::setSampleRate(float sampleRateHz) {
  if (!(sampleRateHz >= kLowestSampleRateHz && sampleRateHz <= kHighestSampleRateHz)) return;
  // Some hosts repeat the rate on every resume: only a change is acted on.
  if (sampleRateHz == getSampleRate()) return;
  const StateTurn turn(*this);
  AudioEffectX::setSampleRate(sampleRateHz);
  // The line is replaced here (in this call's turn). A line not built yet is
  // built on resume, for the rate then.
  if (delayLine.buffer) sizeDelayLines(sampleRateHz);
  recalcPending.store(true, std::memory_order_release);
  // The filters were designed for the old rate; left alone, their corner would
  // move with the rate and no longer match the Cutoff the host displays.
  requestFilterUpdate(sampleRateHz);
}

void VornBrassvelour::suspend() {
  const StateTurn turn(*this);
  delayLine.clear();
  filterLeft.clear_history();
  filterRight.clear_history();
  // The feedback reads lastOutput: clear it too, or a sample of the old signal
  // would re-enter the cleared line when processing resumes.
  filterLeft.lastOutput = 0.0f;
  filterRight.lastOutput = 0.0f;
}

void VornBrassvelour::resume() {
  // The ring is built when processing first starts, so that the rate a host
  // sets after creating the effect never has one built for another rate
  // thrown away.
  const StateTurn turn(*this);
  if (!delayLine.buffer) sizeDelayLines(getSampleRate());
}

bool VornBrassvelour::loadingProgram() const {
  return (programSwitches.load(std::memory_order_seq_cst) & 1u) != 0;
}

void VornBrassvelour::requestFilterUpdate(float sampleRateHz) {
  filterSampleRateHz.store(sampleRateHz, std::memory_order_relaxed);
  filterPending.store(true, std::memory_order_release);
}

void VornBrassvelour::updateFilters() {
  const float sampleRateHz = filterSampleRateHz.load(std::memory_order_relaxed);
  const float cutoffNow = cutoff.load();
  const float frequencyHz = vorn::cutoff_frequency_hz(cutoffNow, sampleRateHz);
  if (vorn::corner_is_transparent(frequencyHz, sampleRateHz)) {
    filterLeft.set_pass_through();
    filterRight.set_pass_through();
    return;
  }
  const float q = vorn::resonance_q(cutoffNow, resonance.load());
  filterLeft.calc_filter_coeffs(filterLeft.type, frequencyHz, sampleRateHz, q, 0.0, false);
  filterRight.calc_filter_coeffs(filterRight.type, frequencyHz, sampleRateHz, q, 0.0, false);
}

void VornBrassvelour::setParameter(VstInt32 index, float value) {
  if (index < 0 || index >= kNumParams) {
    tellEditor(index, value);  // the level reports travel this way
    return;
  }
  if (!std::isfinite(value)) return;
  value = sanitised(index, value);
  // Editing a parameter edits the current program, unless that program is
  // being applied. The program is read before the switch count: a switch
  // publishes its number only after marking itself as under way.
  const VstInt32 program = getProgram();
  if (!loadingProgram()) programs[program].value(index).store(value, std::memory_order_relaxed);
  (this->*kParameterFields[index]).store(value);
  updateDerivedValues(index, value);
  scheduleOrShow(index, value);
}

float VornBrassvelour::sanitised(VstInt32 index, float value) const {
  // Values from outside are normalised to [0, 1]. A program being applied may
  // carry a Max Delay that tempo sync rewrote above 1 (several divisions of a
  // slow tempo); it is applied as stored, so switching programs keeps the
  // delay time. The delay recomputation limits it to what the line holds.
  if (!(index == kMaxDelay && loadingProgram())) value = std::clamp(value, 0.0f, 1.0f);
  if (index == kMaxDelay && vorn::kLongestMaxDelaySeconds * value < kShortestMaxDelaySeconds) {
    value = kShortestMaxDelay;
  }
  return value;
}

void VornBrassvelour::updateDerivedValues(VstInt32 index, float value) {
  switch (index) {
    case kCutoff:
    case kResonance:
      requestFilterUpdate(getSampleRate());
      break;
    case kITime:
      smoothingCoefficient.store(vorn::smoothing_coefficient(value), std::memory_order_relaxed);
      break;
    case kSaturation:
      saturationThreshold.store(1.0f - value, std::memory_order_relaxed);
      break;
    case kSync:
      syncPending.store(value > 0.5f, std::memory_order_release);
      break;
    default:
      break;
  }
}

void VornBrassvelour::scheduleOrShow(VstInt32 index, float value) {
  switch (index) {
    case kDelay:
    case kMaxDelay:
    case kSync:
    case kResolution:
      // Shown after the next block's recomputation, which may rewrite them.
      recalcPending.store(true, std::memory_order_release);
      break;
    case kMode:
      recalcPending.store(true, std::memory_order_release);
      tellEditor(index, value);
      break;
    default:
      tellEditor(index, value);
      break;
  }
}

float VornBrassvelour::getParameter(VstInt32 index) {
  if (index < 0 || index >= kNumParams) return 0.0f;
  return (this->*kParameterFields[index]).load();
}

void VornBrassvelour::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  const std::lock_guard<std::recursive_mutex> turn(programMutex);
  // Marked as under way before the new number is published, so that nothing
  // computed from the old program's values lands in the new one's record.
  programSwitches.fetch_add(1, std::memory_order_seq_cst);
  AudioEffectX::setProgram(program);
  VornBrassvelourProgram& record = programs[program];
  for (int index = 0; index < kNumParams; ++index) {
    (this->*kParameterFields[index]).store(record.value(index).load(std::memory_order_relaxed));
  }
  for (const int index : kProgramApplyOrder) {
    setParameter(index, record.value(index).load(std::memory_order_relaxed));
  }
  programSwitches.fetch_add(1, std::memory_order_seq_cst);
}

void VornBrassvelour::setProgramName(char* name) {
  if (!name) return;
  const std::lock_guard<std::recursive_mutex> turn(programMutex);
  char* target = programs[getProgram()].name;
  std::strncpy(target, name, VornBrassvelourProgram::kNameLength - 1);
  target[VornBrassvelourProgram::kNameLength - 1] = '\0';
}

void VornBrassvelour::getProgramName(char* name) {
  if (!name) return;
  const std::lock_guard<std::recursive_mutex> turn(programMutex);
  std::strcpy(name, programs[getProgram()].name);
}

void VornBrassvelour::getParameterName(VstInt32 index, char* text) {
  static constexpr const char* kNames[kNumParams] = {
      "FeedBack",   "Mix Dry/Wet", "Delay", "Cutoff",     "Resonance", "ITime",
      "Saturation", "Max Delay",   "Sync",  "Resolution", "Mode"};
  if (index < 0 || index >= kNumParams || !text) return;
  writeText(text, kNames[index]);
}

void VornBrassvelour::getParameterLabel(VstInt32 index, char* label) {
  static constexpr const char* kLabels[kNumParams] = {" % ", " % ", " ms ", " Hz ", " % ", "",
                                                      "%",   "ms",  "",     "",     ""};
  if (index < 0 || index >= kNumParams || !label) return;
  writeText(label, kLabels[index]);
}

bool VornBrassvelour::getEffectName(char* name) {
  writeText(name, "Brassvelour " BRASSVELOUR_VERSION);
  return true;
}

bool VornBrassvelour::getVendorString(char* text) {
  writeText(text, "Vorn @ Pendrawickholme");
  return true;
}

bool VornBrassvelour::getProductString(char* text) {
  writeText(text, "VORN classic effects");
  return true;
}

VstInt32 VornBrassvelour::getVendorVersion() { return 1; }

VstInt32 VornBrassvelour::getPlugCategory() { return kPlugCategEffect; }

VstInt32 VornBrassvelour::canDo(char* text) {
  if (!text) return 0;
  for (const char* capability :
       {PlugCanDos::canDoReceiveVstEvents, PlugCanDos::canDoReceiveVstMidiEvent,
        PlugCanDos::canDoReceiveVstTimeInfo}) {
    if (std::strcmp(text, capability) == 0) return 1;
  }
  return 0;
}

bool VornBrassvelour::useKernel(vorn::Kernel requested) {
  if (!vorn::kernel_available(requested)) return false;
  kernel.store(requested, std::memory_order_relaxed);
  return true;
}

VstIntPtr VornBrassvelour::vendorSpecific(VstInt32 index, VstIntPtr value, void*, float) {
  if (index != vorn::kKernelRequest) return 0;
  for (const vorn::Kernel candidate : vorn::kAllKernels) {
    if (static_cast<VstIntPtr>(candidate) == value) return useKernel(candidate) ? 1 : 0;
  }
  return 0;
}

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  try {
    return new VornBrassvelour(audioMaster);
  } catch (...) {
    return nullptr;  // out of memory: the host gets no effect rather than a crash
  }
}
