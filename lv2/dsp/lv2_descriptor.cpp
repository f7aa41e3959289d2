// The DSP binary's entry point: the plug-in's descriptor, whose functions
// forward to one BrassvelourDsp per instance.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "brassvelour_dsp.h"
#include "saved_state.h"

namespace {

// The handle the host passes back is the pointer create returned, so each forwarder below casts it
// straight back.
BrassvelourDsp* dspOf(LV2_Handle instance) { return static_cast<BrassvelourDsp*>(instance); }

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRateHz, const char*,
                       const LV2_Feature* const* features) {
  // A null from create (an unsupported rate or no memory) reaches the host as a failed
  // instantiation.
  return BrassvelourDsp::create(sampleRateHz, features);
}

void connectPort(LV2_Handle instance, std::uint32_t port, void* data) {
  dspOf(instance)->connect(port, data);
}

void activate(LV2_Handle instance) { dspOf(instance)->activate(); }

void run(LV2_Handle instance, std::uint32_t frames) { dspOf(instance)->run(frames); }

void deactivate(LV2_Handle instance) { dspOf(instance)->deactivate(); }

// The instance owns its effect through a unique pointer, so deleting it frees the effect as well.
void cleanup(LV2_Handle instance) { delete dspOf(instance); }

const void* extensionData(const char* uri) {
  // Only the state interface is offered; a host asking for any other extension gets null.
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kBrassvelourStateInterface;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {brassvelour_lv2::kPluginUri,
                                    instantiate,
                                    connectPort,
                                    activate,
                                    run,
                                    deactivate,
                                    cleanup,
                                    extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
  // The binary holds one plug-in, so only index 0 answers, and the host stops at the first null.
  return index == 0 ? &kDescriptor : nullptr;
}
