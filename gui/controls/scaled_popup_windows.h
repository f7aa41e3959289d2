// Pop-up menus of a frame drawn at more than one device pixel per point:
// the menu keeps its layout in points, and this turns its screen positions
// into device pixels for the window system and the pointer's back.
#pragma once

#include <memory>

#include "gui/core/popup_window_system.h"

class ScaledPopupWindows : public PopupWindowSystem {
 public:
  ScaledPopupWindows(std::unique_ptr<PopupWindowSystem> pixels, double scale)
      : pixels(std::move(pixels)), scale(scale) {}

  bool begin() override { return pixels->begin(); }
  CRect workArea(const CRect& editorArea) override;
  long openWindow(const CRect& screenRect) override;
  void closeWindow(long window) override { pixels->closeWindow(window); }
  // `image` is already of the window's device size.
  void show(long window, cairo_surface_t* image) override { pixels->show(window, image); }
  double deviceScale() const override { return scale; }
  bool nextEvent(PopupEvent& event, int timeoutMs) override;
  void end() override { pixels->end(); }

 private:
  std::unique_ptr<PopupWindowSystem> pixels;
  double scale;
};
