// A frame platform without a window system: the frame draws into an image
// surface of its size, and the pointer and buttons are whatever the
// test or tool sets. Used by tests and by tools that render the editor
// without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/core/cframe_platform.h"

class HeadlessPlatform : public CFramePlatform {
 public:
  HeadlessPlatform(long width, long height);
  ~HeadlessPlatform() override;

  cairo_surface_t* drawingSurface() override { return surface; }
  void presentDrawing(const std::vector<CRect>& areas) override;
  CPoint pointerLocation() override { return pointer; }
  long pointerButtons() override { return buttons; }
  void setCursor(CCursorType type) override { cursor = type; }
  bool isVisible() override { return visible; }
  bool resize(long width, long height) override;
  bool position(long& x, long& y) override;
  bool moveTo(long x, long y) override;
  bool screenPosition(long& x, long& y) override { return position(x, y); }
  void setDropActive(bool active) override { dropActive = active; }

  CPoint pointer;
  long buttons = 0;
  CCursorType cursor = kArrowCursorType;
  bool visible = true;
  bool dropActive = false;
  CPoint origin;
  // Every area handed to presentDrawing, in order.
  std::vector<CRect> presented;

 private:
  cairo_surface_t* surface = nullptr;
};
