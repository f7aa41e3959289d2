// An image views draw from, loaded by resource number from the plug-in
// bundle (falling back to images compiled into the binary) or from a file.
// Drawn whole or through a window at an offset (film strips), with a colour
// key or with an overall opacity. Sizes are in points; on a surface with more
// pixels per point, a resource draws its rendering at that scale if it has one.
#pragma once

#include <cairo.h>

#include <string>

#include "gui/core/ccolor.h"
#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/creference_counter.h"
#include "gui/core/device_pixels.h"

class CDrawContext;
class CFrame;
struct EmbeddedImage;

// Base name of resource `resourceID`: "bmp%05d" (five digits at least).
std::string bitmapResourceName(long resourceID);

class CBitmap : public CReferenceCounter {
 public:
  // Loads resource `resourceID`; stays empty (draws nothing) when it is missing or damaged.
  explicit CBitmap(long resourceID);
  // An empty, transparent 32-bit pixel image of that size to draw into.
  CBitmap(CFrame& frame, long width, long height);
  CBitmap();
  ~CBitmap() override;

  // Draws the part starting at bitmap pixel `offset`, of `rect`'s size, into `rect`.
  virtual void draw(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
  // As draw, with pixels of the colour key transparent (for images without alpha).
  virtual void drawTransparent(CDrawContext* context, CRect& rect,
                               const CPoint& offset = CPoint(0, 0));
  // As draw, with overall opacity alpha / 255, unscaled, clipped to `rect` and
  // to the context's clip.
  virtual void drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset,
                              unsigned char alpha);
  // The drawable image (one reference for the caller), built once and cached:
  // the first build decides whether the colour key applies until the key
  // changes or the bitmap is disposed. Null when nothing is loaded.
  virtual cairo_surface_t* createCGImage(bool transparent = false);
  virtual void dispose();
  virtual bool loadFromResource(long resourceID);
  // Loads a .png (with alpha), .bmp or .jpg file; the extension decides.
  virtual bool loadFromPath(const std::string& path);

  bool isLoaded() const { return cgImage || pixelWorld || undecoded; }
  // The bitmap's own pixels (straight ARGB32), for formats without alpha and
  // for bitmaps built empty; null otherwise.
  cairo_surface_t* getHandle() const { return pixelWorld; }
  long getWidth() const { return width; }
  long getHeight() const { return height; }
  long getResourceID() const { return resourceID; }
  bool hasAlpha() const { return !noAlpha; }

  void setTransparentColor(const CColor color);
  CColor getTransparentColor() const { return transparentCColor; }
  void setTransparencyMask(CDrawContext* context, const CPoint& offset = CPoint(0, 0));

 private:
  bool loadEncoded(const unsigned char* data, std::size_t size, const std::string& extension);
  // Decodes a compiled-in picture loaded by its size only; true when the
  // bitmap has its decoded image.
  bool decodeDeferred();
  // The picture drawn on a surface of `deviceScale` pixels per point: the
  // resource's own rendering at that scale when it has one (one reference for
  // the caller; its device scale set), else null.
  cairo_surface_t* imageForScale(double deviceScale);

  long resourceID = 0;
  long width = 0;
  long height = 0;
  CColor transparentCColor = kTransparentCColor;
  bool noAlpha = true;
  cairo_surface_t* pixelWorld = nullptr;
  cairo_surface_t* cgImage = nullptr;
  // A compiled-in PNG (it lives as long as the process) not decoded yet.
  const EmbeddedImage* undecoded = nullptr;
  // Renderings of the resource at the device scales above 1, in their
  // order, loaded when first drawn.
  struct ScaledImage {
    cairo_surface_t* image = nullptr;
    bool tried = false;
  };
  ScaledImage scaledImages[std::size(kDeviceScales) - 1];
};
