#include "brassvelour_dsp.h"

#include <cstring>
#include <new>

#include "level_tap.h"

namespace {
using namespace brassvelour_lv2;

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (; features && *features; ++features) {
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  }
  return nullptr;
}

// Writes `value` to an output port the host may have left unconnected.
void report(float* port, float value) {
  if (port) *port = value;
}
}  // namespace

BrassvelourDsp* BrassvelourDsp::create(double sampleRateHz, const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  try {
    LevelTap::install();
    auto effect = std::make_unique<VornBrassvelour>(&EffectHost::callback);
    // The rate as a VST host hands it over. The effect keeps only rates it
    // can work at; for any other the host gets no instance.
    const auto rate = static_cast<float>(sampleRateHz);
    effect->setSampleRate(rate);
    if (effect->getSampleRate() != rate) return nullptr;
    return new BrassvelourDsp(std::move(effect), map);
  } catch (...) {
    return nullptr;  // out of memory
  }
}

BrassvelourDsp::BrassvelourDsp(std::unique_ptr<VornBrassvelour> effect, const LV2_URID_Map* map)
    : effect_(std::move(effect)), eventPort_(map), savedState_(map) {
  host_.attach(effect_->getAeffect());
  host_.setSampleRate(effect_->getSampleRate());
  levels_ = LevelTap::of(*effect_);
  // The effect starts from its first program; a control that still holds
  // that value has not been changed by the host.
  for (std::uint32_t i = 0; i < kNumParameterPorts; ++i) {
    appliedControls_[i] = effect_->getParameter(static_cast<VstInt32>(i));
  }
}

void BrassvelourDsp::connect(std::uint32_t port, void* data) {
  if (isParameterPort(port)) {
    controls_[port] = static_cast<const float*>(data);
    return;
  }
  switch (port) {
    case kInputLeft:
    case kInputRight:
      inputs_[port - kInputLeft] = static_cast<const float*>(data);
      break;
    case kOutputLeft:
    case kOutputRight:
      outputs_[port - kOutputLeft] = static_cast<float*>(data);
      break;
    case kEvents:
      events_ = static_cast<const LV2_Atom_Sequence*>(data);
      break;
    default:
      if (port >= kInputLevel && port < kNumPorts) {
        reports_[port - kInputLevel] = static_cast<float*>(data);
      }
      break;
  }
}

void BrassvelourDsp::activate() { effect_->resume(); }

void BrassvelourDsp::deactivate() { effect_->suspend(); }

void BrassvelourDsp::applyChangedControls() {
  for (std::uint32_t i = 0; i < kNumParameterPorts; ++i) {
    if (!controls_[i]) continue;
    const float value = *controls_[i];
    // Compared bit for bit: an unchanged control, even a NaN one, is left alone.
    if (!reapplyControls_ && std::memcmp(&value, &appliedControls_[i], sizeof value) == 0) continue;
    appliedControls_[i] = value;
    effect_->setParameter(static_cast<VstInt32>(i), value);
  }
  reapplyControls_ = false;
}

void BrassvelourDsp::run(std::uint32_t frames) {
  applyChangedControls();
  eventPort_.read(events_, host_, midi_, *effect_);
  if (inputs_[0] && inputs_[1] && outputs_[0] && outputs_[1]) {
    // The effect reads its inputs only before writing the same frame's
    // outputs, so hosts may process in place.
    float* inputs[2] = {const_cast<float*>(inputs_[0]), const_cast<float*>(inputs_[1])};
    effect_->processReplacing(inputs, outputs_, static_cast<VstInt32>(frames));
  }
  reportOutputs();
}

void BrassvelourDsp::reportOutputs() {
  report(reports_[kInputLevel - kInputLevel], levels_ ? levels_->inputPeak() : 0.0f);
  report(reports_[kOutputLevel - kInputLevel], levels_ ? levels_->outputPeak() : 0.0f);
  report(reports_[kEffectiveDelay - kInputLevel], effect_->getParameter(VornBrassvelour::kDelay));
  report(reports_[kEffectiveMaxDelay - kInputLevel],
         effect_->getParameter(VornBrassvelour::kMaxDelay));
  report(reports_[kSyncTempo - kInputLevel], effect_->syncTempoBpm());
  report(reports_[kSampleRate - kInputLevel], effect_->getSampleRate());
}
