/*
 * Holds one process-wide factory for pop-up window systems and records on the frame whether
 * building one succeeded.
 */
#include "gui/core/popup_window_system.h"

#include "gui/core/cframe.h"

namespace {

PopupWindowSystemFactory gPopupFactory = nullptr;

}  // namespace

void setPopupWindowSystemFactory(PopupWindowSystemFactory factory) { gPopupFactory = factory; }

std::unique_ptr<PopupWindowSystem> createPopupWindowSystem(CFrame& frame) {
  PlatformStatus status = PlatformStatus::kNoWindowSystem;
  std::unique_ptr<PopupWindowSystem> system;
  if (gPopupFactory) {
    status = PlatformStatus::kOk;
    system = gPopupFactory(frame, status);
    // A factory that returns null but leaves the status at kOk is still reported as having no
    // window system.
    if (!system && status == PlatformStatus::kOk) status = PlatformStatus::kNoWindowSystem;
  }
  frame.setPlatformStatus(status);
  return system;
}
