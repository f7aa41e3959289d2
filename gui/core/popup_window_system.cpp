#include "gui/core/popup_window_system.h"

namespace {

PopupWindowSystemFactory gPopupFactory = nullptr;

}  // namespace

void setPopupWindowSystemFactory(PopupWindowSystemFactory factory) { gPopupFactory = factory; }

std::unique_ptr<PopupWindowSystem> createPopupWindowSystem(CFrame& frame) {
  return gPopupFactory ? gPopupFactory(frame) : nullptr;
}
