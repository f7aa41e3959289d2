#include "gui/core/coffscreen_context.h"

#include "gui/core/cbitmap.h"
#include "gui/core/cframe.h"
#include "gui/core/device_pixels.h"

namespace {

cairo_surface_t* newBuffer(long width, long height) {
  // cairo refuses empty or huge surfaces with an error surface, which
  // attachSurface then ignores: the context simply draws nothing.
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::max(0L, width)),
                                    static_cast<int>(std::max(0L, height)));
}

}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor backgroundColor)
    : CDrawContext(frame, nullptr, nullptr),
      height(height),
      width(width),
      ownsBuffer(true),
      backgroundColor(backgroundColor) {
  // A frame's offscreen has the frame's pixels per point, so what it holds
  // stays sharp when copied to the window.
  const double scale = frame ? frame->getScale() : 1.0;
  cairo_surface_t* buffer = newBuffer(pointsToPixels(width, scale), pointsToPixels(height, scale));
  if (scale != 1.0) cairo_surface_set_device_scale(buffer, scale, scale);
  attachSurface(buffer);
  cairo_surface_destroy(buffer);
  setClipRect(CRect(0, 0, width, height));
  setFillColor(backgroundColor);
  setFrameColor(backgroundColor);
  fillRect(CRect(0, 0, width, height));
  drawRect(CRect(0, 0, width, height));
}

COffscreenContext::COffscreenContext(CDrawContext* modelContext, CBitmap* bitmap, bool drawInBitmap)
    : CDrawContext(modelContext ? modelContext->getFrame() : nullptr, nullptr, nullptr),
      bitmap(bitmap),
      height(bitmap ? bitmap->getHeight() : 20),
      width(bitmap ? bitmap->getWidth() : 20) {
  if (drawInBitmap && bitmap && bitmap->getHandle()) {
    attachSurface(bitmap->getHandle());
    setClipRect(CRect(0, 0, width, height));
    return;
  }
  cairo_surface_t* buffer = newBuffer(width, height);
  attachSurface(buffer);
  cairo_surface_destroy(buffer);
  setClipRect(CRect(0, 0, width, height));
  if (bitmap) {
    CRect all(0, 0, width, height);
    bitmap->draw(this, all, CPoint(0, 0));
  } else {
    setFillColor(kBlackCColor);
    fillRect(CRect(0, 0, width, height));
  }
}

COffscreenContext::~COffscreenContext() { detachSurface(); }

void COffscreenContext::copyFrom(CDrawContext* target, CRect destRect, CPoint srcOffset) {
  if (!getSurface() || !target) return;
  cairo_t* cr = target->beginCairo();
  if (!cr) return;
  cairo_surface_flush(getSurface());
  destRect.offset(target->offset.h, target->offset.v);
  cairo_rectangle(cr, destRect.left, destRect.top, destRect.width(), destRect.height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, getSurface(), destRect.left - srcOffset.h,
                           destRect.top - srcOffset.v);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  target->releaseCairo(cr);
}

void COffscreenContext::copyTo(CDrawContext* source, CRect& srcRect, CPoint destOffset) {
  // The pixels go into the bitmap itself, whether or not this context draws
  // into it; a bitmap without pixels of its own (a PNG) has nothing to copy to.
  cairo_surface_t* pixels = bitmap ? bitmap->getHandle() : nullptr;
  if (!pixels || !source || !source->getSurface()) return;
  cairo_surface_flush(source->getSurface());
  CRect from = srcRect;
  from.offset(source->offset.h, source->offset.v);
  cairo_t* cr = cairo_create(pixels);
  // Plain pixel copy, no blending: the bitmap takes exactly what is on screen.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, destOffset.h, destOffset.v, from.width(), from.height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, source->getSurface(), destOffset.h - from.left,
                           destOffset.v - from.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(pixels);
}

cairo_surface_t* COffscreenContext::getCGImage() {
  cairo_surface_t* own = getSurface();
  if (!own) return nullptr;
  cairo_surface_flush(own);
  const int w = cairo_image_surface_get_width(own);
  const int h = cairo_image_surface_get_height(own);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, own, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}
