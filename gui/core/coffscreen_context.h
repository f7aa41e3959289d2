// A drawing context on an image in memory (cairo ARGB32, premultiplied alpha),
// which can then be copied onto another context.
#pragma once

#include "gui/core/cdraw_context.h"

class CBitmap;

class COffscreenContext : public CDrawContext {
 public:
  // A plain buffer of width x height, filled and outlined with `backgroundColor`.
  COffscreenContext(CFrame* frame, long width, long height,
                    const CColor backgroundColor = kBlackCColor);
  // A context on `bitmap`'s size (20 x 20 without one). With `drawInBitmap`
  // and a bitmap that owns pixels, drawing goes straight into those pixels;
  // otherwise the bitmap is drawn in first (black without a bitmap).
  COffscreenContext(CDrawContext* modelContext, CBitmap* bitmap, bool drawInBitmap = false);
  ~COffscreenContext() override;

  // Draws this buffer on `target`, clipped to `destRect` (target view
  // coordinates), so that buffer pixel `srcOffset` lands on destRect's top-left.
  void copyFrom(CDrawContext* target, CRect destRect, CPoint srcOffset = CPoint(0, 0));
  // Only for a context built on a bitmap: copies the source's pixels inside
  // `srcRect` (source view coordinates) into the bitmap at `destOffset`.
  // A plain buffer is left unchanged.
  void copyTo(CDrawContext* source, CRect& srcRect, CPoint destOffset = CPoint(0, 0));

  cairo_surface_t* getCGImage() override;

  long getWidth() const { return width; }
  long getHeight() const { return height; }
  CBitmap* getBitmap() const { return bitmap; }
  CColor getBackgroundColor() const { return backgroundColor; }

 private:
  CBitmap* bitmap = nullptr;
  long height = 0;
  long width = 0;
  bool ownsBuffer = false;
  CColor backgroundColor = kBlackCColor;
};
