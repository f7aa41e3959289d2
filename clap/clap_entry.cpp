// The plug-in's entry: `clap_entry`, its factory of one plug-in, the
// descriptor, and the plug-in record's functions, which forward to one
// BrassvelourClap per instance.
#include <cstring>

#include "brassvelour_clap.h"
#include "clap_abi.h"

namespace {

// Every record callback recovers its instance through BrassvelourClap::of from the record pointer
// the host passes back.
BrassvelourClap& self(const clap_plugin* plugin) { return *BrassvelourClap::of(plugin); }

// The feature list is null-terminated, as the descriptor's format requires.
constexpr const char* kFeatures[] = {"audio-effect", "delay", "stereo", nullptr};

const clap_plugin_descriptor kDescriptor = {
    CLAP_VERSION,
    BrassvelourClap::kId,
    "Brassvelour",
    "Vorn @ Pendrawickholme",
    "https://brassvelour.org",
    "https://brassvelour.org",
    "https://brassvelour.org",
    BRASSVELOUR_VERSION,
    "Stereo delay with a resonant low-pass filter in its feedback path",
    kFeatures,
};

bool init(const clap_plugin* plugin) { return self(plugin).init(); }
// Deletes the instance that owns the record, so the host's pointer is dead afterwards.
void destroy(const clap_plugin* plugin) { delete &self(plugin); }
bool activate(const clap_plugin* plugin, double sampleRateHz, std::uint32_t, std::uint32_t) {
  return self(plugin).activate(sampleRateHz);
}
void deactivate(const clap_plugin* plugin) { self(plugin).deactivate(); }
bool startProcessing(const clap_plugin* plugin) { return self(plugin).startProcessing(); }
void stopProcessing(const clap_plugin* plugin) { self(plugin).stopProcessing(); }
void reset(const clap_plugin* plugin) { self(plugin).reset(); }
clap_process_status process(const clap_plugin* plugin, const clap_process* process) {
  // A null process block is reported as an error without reaching the instance.
  return process ? self(plugin).process(*process) : CLAP_PROCESS_ERROR;
}
const void* extension(const clap_plugin* plugin, const char* id) {
  return self(plugin).extension(id);
}
// Nothing is ever scheduled onto the main thread, so the host's call does nothing.
void onMainThread(const clap_plugin*) {}

std::uint32_t pluginCount(const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory*, std::uint32_t index) {
  // Only index 0 exists, which matches the count of one.
  return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host, const char* id) {
  // Refused for a null host, a null id, or any id other than the plug-in's own.
  if (!host || !id || std::strcmp(id, BrassvelourClap::kId) != 0) return nullptr;
  if (!clap_version_is_compatible(host->clap_version)) return nullptr;
  // The instance supplies the record; its function pointers are filled in here, before the host
  // sees it.
  clap_plugin* record = BrassvelourClap::create(host);
  if (!record) return nullptr;
  record->desc = &kDescriptor;
  record->init = init;
  record->destroy = destroy;
  record->activate = activate;
  record->deactivate = deactivate;
  record->start_processing = startProcessing;
  record->stop_processing = stopProcessing;
  record->reset = reset;
  record->process = process;
  record->get_extension = extension;
  record->on_main_thread = onMainThread;
  return record;
}

const clap_plugin_factory kFactory = {pluginCount, pluginDescriptor, createPlugin};

bool entryInit(const char*) { return true; }
void entryDeinit() {}
const void* entryFactory(const char* id) {
  // Only the plug-in factory is offered; any other factory id gets null.
  return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

// Default visibility keeps the entry symbol exported even when other symbols are built hidden.
extern "C" __attribute__((visibility("default")))
const clap_plugin_entry clap_entry = {CLAP_VERSION, entryInit, entryDeinit, entryFactory};
