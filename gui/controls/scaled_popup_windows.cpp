#include "gui/controls/scaled_popup_windows.h"

#include <cmath>

namespace {

std::int32_t toPixels(double points, double scale) {
  return static_cast<std::int32_t>(std::lround(points * scale));
}

std::int32_t toPoints(double pixels, double scale) {
  return static_cast<std::int32_t>(std::floor(pixels / scale));
}

}  // namespace

CRect popupAreaInPixels(const CRect& points, double scale) {
  return CRect(toPixels(points.left, scale), toPixels(points.top, scale),
               toPixels(points.right, scale), toPixels(points.bottom, scale));
}

CRect ScaledPopupWindows::workArea(const CRect& editorArea) {
  const CRect area = pixels->workArea(popupAreaInPixels(editorArea, scale));
  // Inside the monitor: the points whose pixels all lie on it.
  return CRect(static_cast<std::int32_t>(std::ceil(area.left / scale)),
               static_cast<std::int32_t>(std::ceil(area.top / scale)), toPoints(area.right, scale),
               toPoints(area.bottom, scale));
}

long ScaledPopupWindows::openWindow(const CRect& screenRect) {
  return pixels->openWindow(popupAreaInPixels(screenRect, scale));
}

bool ScaledPopupWindows::nextEvent(PopupEvent& event, int timeoutMs) {
  if (!pixels->nextEvent(event, timeoutMs)) return false;
  event.screen = CPoint(toPoints(event.screen.h, scale), toPoints(event.screen.v, scale));
  return true;
}
