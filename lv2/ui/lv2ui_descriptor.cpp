// The UI binary's entry point: the panel's descriptor, whose functions
// forward to one BrassvelourUi per instance.
#include <lv2/ui/ui.h>

#include <cstring>

#include "brassvelour_ui.h"
#include "lv2_ports.h"

namespace {

BrassvelourUi* uiOf(LV2UI_Handle handle) { return static_cast<BrassvelourUi*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
  // Only this plug-in's URI gets a panel; a null or different URI yields none.
  if (!pluginUri || std::strcmp(pluginUri, brassvelour_lv2::kPluginUri) != 0) return nullptr;
  return BrassvelourUi::create(write, controller, features, widget);
}

// Deletes the object that create released to the host.
void cleanup(LV2UI_Handle handle) { delete uiOf(handle); }

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t bufferSize,
               std::uint32_t format, const void* buffer) {
  uiOf(handle)->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle) { return uiOf(handle)->idle(); }

// The host calls idle through this interface, which drives updateEffect and the editor's events.
const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
  // The idle interface is the only extension offered; any other URI gets null.
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {brassvelour_lv2::kUiUri, instantiate, cleanup, portEvent,
                                      extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
  // A single UI at index 0; null for any other index ends the host's enumeration.
  return index == 0 ? &kDescriptor : nullptr;
}
