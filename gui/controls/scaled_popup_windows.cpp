/*
 * Connects the menu's point coordinates to a window system that works in device pixels. Rectangles
 * going out are rounded to pixels at scale, and the work area and event positions coming back are
 * turned into points.
 */
#include "gui/controls/scaled_popup_windows.h"

#include "gui/core/device_pixels.h"

CRect ScaledPopupWindows::workArea(const CRect& editorArea) {
  return pointsInside(pixels->workArea(pixelsRounded(editorArea, scale)), scale);
}

long ScaledPopupWindows::openWindow(const CRect& screenRect) {
  return pixels->openWindow(pixelsRounded(screenRect, scale));
}

bool ScaledPopupWindows::nextEvent(PopupEvent& event, int timeoutMs) {
  if (!pixels->nextEvent(event, timeoutMs)) return false;
  event.screen = CPoint(pixelToPoint(event.screen.h, scale), pixelToPoint(event.screen.v, scale));
  return true;
}
