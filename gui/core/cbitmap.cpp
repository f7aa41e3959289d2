/*
 * Loads bitmaps from bundle files, compiled-in PNGs or encoded bytes, and draws them with cairo.
 * PNGs keep their alpha and decode straight into cgImage. BMP and JPEG decode into pixelWorld, and
 * buildImage turns that into a premultiplied cgImage, optionally colour-keyed, on first draw.
 * Compiled-in PNGs wait undecoded until createCGImage needs them. On surfaces above 1x,
 * imageForScale looks up a suffixed rendering of the same resource once per scale and caches it.
 * Each loader starts with dispose, which releases every surface and zeroes the size.
 */
#include "gui/core/cbitmap.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gui/core/cdraw_context.h"
#include "gui/core/device_pixels.h"
#include "gui/core/embedded_images.h"
#include "gui/core/image_decoder.h"
#include "host/bundle_ref.h"

namespace {

// Tried in this order; "pict" has no decoder on this platform and is skipped.
constexpr const char* kResourceExtensions[] = {"png", "bmp", "jpg"};

// Returns the text after the last dot only when that dot lies in the final path component: "x.png"
// gives "png", while "a.b/c" and a path with no dot give an empty string.
std::string extensionOf(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// A premultiplied copy of straight-alpha `pixels`; with a key, pixels whose
// red, green and blue equal the key's become fully transparent (the alpha
// bytes of pixel and key are not compared).
cairo_surface_t* buildImage(cairo_surface_t* pixels, const CColor* key) {
  // The source is flushed before its raw bytes are read, and the target is marked dirty after
  // writing, as cairo requires around direct data access.
  cairo_surface_flush(pixels);
  const int width = cairo_image_surface_get_width(pixels);
  const int height = cairo_image_surface_get_height(pixels);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A failed allocation returns null, and createCGImage then returns null, so nothing is drawn.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  // The key is packed as 0x00RRGGBB, matching the low 24 bits of a native ARGB32 pixel word that
  // the loop compares.
  const std::uint32_t keyRgb =
      key ? (std::uint32_t(key->red) << 16) | (key->green << 8) | key->blue : 0;
  const unsigned char* in = cairo_image_surface_get_data(pixels);
  unsigned char* out = cairo_image_surface_get_data(image);
  const int inStride = cairo_image_surface_get_stride(pixels);
  const int outStride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed through each surface's stride, since cairo may pad rows beyond width * 4
    // bytes.
    const auto* source = reinterpret_cast<const std::uint32_t*>(in + y * inStride);
    auto* target = reinterpret_cast<std::uint32_t*>(out + y * outStride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      const std::uint32_t rgb = pixel & 0x00FFFFFFu;
      const std::uint32_t alpha = pixel >> 24;
      // A keyed pixel becomes all zero, which is fully transparent, whatever its own alpha.
      if (key && rgb == keyRgb) {
        target[x] = 0;
      } else if (alpha == 255) {
        // An opaque pixel is the same premultiplied or not, so it is copied as is.
        target[x] = pixel;
      } else {
        // Premultiplies with rounding: a channel of 200 at alpha 128 becomes (25600 + 127) / 255 =
        // 100.
        auto scaled = [alpha](std::uint32_t c) { return (c * alpha + 127) / 255; };
        target[x] = (alpha << 24) | (scaled((rgb >> 16) & 0xFF) << 16) |
                    (scaled((rgb >> 8) & 0xFF) << 8) | scaled(rgb & 0xFF);
      }
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

std::string bitmapResourceName(long resourceID) {
  char name[32];
  // Pads to at least five digits: 42 gives "bmp00042", while 123456 keeps all six digits.
  std::snprintf(name, sizeof name, "bmp%05ld", resourceID);
  return name;
}

CBitmap::CBitmap(long resourceID) : resourceID(resourceID) {
  loadFromResource(resourceID);
  // The key is reset after loading; setTransparentColor also drops any keyed image already cached.
  setTransparentColor(kTransparentCColor);
}

CBitmap::CBitmap(CFrame&, long width, long height) {
  // A size outside 1 to kMaxImageSide, or a surface cairo could not create, leaves the bitmap
  // empty, so isLoaded is false and drawing does nothing.
  if (width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) {
    cairo_surface_t* world = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(world) == CAIRO_STATUS_SUCCESS) {
      pixelWorld = world;
      this->width = width;
      this->height = height;
    } else {
      cairo_surface_destroy(world);
    }
  }
}

CBitmap::CBitmap() = default;

CBitmap::~CBitmap() { dispose(); }

void CBitmap::dispose() {
  // The compiled-in data lives for the whole process, so only the pointer is cleared.
  undecoded = nullptr;
  for (ScaledImage& scaled : scaledImages) {
    if (scaled.image) cairo_surface_destroy(scaled.image);
    scaled.image = nullptr;
    // Clearing tried makes the next load look for scaled renderings again.
    scaled.tried = false;
  }
  if (cgImage) cairo_surface_destroy(cgImage);
  if (pixelWorld) cairo_surface_destroy(pixelWorld);
  cgImage = nullptr;
  pixelWorld = nullptr;
  width = 0;
  height = 0;
}

bool CBitmap::loadFromResource(long resourceID) {
  dispose();
  const std::string name = bitmapResourceName(resourceID);
  if (gBundleRef) {
    // Extensions are tried as png, then bmp, then jpg; a missing file moves on to the next one.
    for (const char* extension : kResourceExtensions) {
      const std::string path = gBundleRef->resourcePath(name, extension);
      if (path.empty()) continue;
      if (loadFromPath(path)) return true;
      break;  // the first file found decides; a damaged one falls through
    }
  }
  if (pixelWorld) return false;
  // Compiled-in images take the place of the classic resource fork. Only
  // their size is read now: a panel drawn at 1.5 or 2 device pixels per
  // point never needs the 1x pixels, so they are decoded when first drawn.
  const EmbeddedImage* image = findEmbeddedImage(name);
  // pngSize reads only the header here. A missing image or a bad header leaves the bitmap empty.
  if (!image || !pngSize(image->data, image->size, width, height)) {
    width = height = 0;
    return false;
  }
  noAlpha = false;
  undecoded = image;
  return true;
}

bool CBitmap::decodeDeferred() {
  // With nothing pending, this reports whether a decoded image is already cached.
  if (!undecoded) return cgImage != nullptr;
  cgImage = decodePng(undecoded->data, undecoded->size);
  undecoded = nullptr;
  // A body damaged behind a good header: the bitmap is empty after all.
  if (!cgImage) width = height = 0;
  return cgImage != nullptr;
}

cairo_surface_t* CBitmap::imageForScale(double deviceScale) {
  // Only resource bitmaps with alpha, loaded, and drawn above 1x look for a scaled rendering.
  if (resourceID <= 0 || noAlpha || !isLoaded() || deviceScale <= 1.0) return nullptr;
  // Index i of kDeviceScales maps to scaledImages[i - 1], because the cache has no slot for the
  // first scale. A device scale not equal to one of the listed values gets null.
  for (std::size_t i = 1; i < std::size(kDeviceScales); ++i) {
    const double scale = kDeviceScales[i];
    if (scale != deviceScale) continue;
    ScaledImage& scaled = scaledImages[i - 1];
    // tried is set even when the search fails, so a missing rendering is not looked up again on
    // every draw.
    if (!scaled.tried) {
      scaled.tried = true;
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "@%gx", scale);
      const std::string name = bitmapResourceName(resourceID) + suffix;
      std::vector<unsigned char> bytes;
      const std::string path = gBundleRef ? gBundleRef->resourcePath(name, "png") : std::string();
      // A bundle file is tried before a compiled-in image of the same name.
      if (!path.empty() && readImageFile(path, bytes)) {
        scaled.image = decodePng(bytes.data(), bytes.size());
      } else if (const EmbeddedImage* image = findEmbeddedImage(name)) {
        scaled.image = decodePng(image->data, image->size);
      }
      // A rendering that does not cover the 1x picture at its scale is not one.
      if (scaled.image &&
          (cairo_image_surface_get_width(scaled.image) < pointsToPixels(width, scale) ||
           cairo_image_surface_get_height(scaled.image) < pointsToPixels(height, scale))) {
        cairo_surface_destroy(scaled.image);
        scaled.image = nullptr;
      }
      // With the device scale set, cairo draws the rendering at the point size: an 80x40-pixel
      // image at scale 2 covers 40x20 units.
      if (scaled.image) cairo_surface_set_device_scale(scaled.image, scale, scale);
    }
    // A new reference is returned, which drawAlphaBlend destroys after drawing.
    return scaled.image ? cairo_surface_reference(scaled.image) : nullptr;
  }
  return nullptr;
}

bool CBitmap::loadFromPath(const std::string& path) {
  dispose();
  const std::string extension = extensionOf(path);
  // The comparison is case-sensitive, so "PNG" or "Jpg" files are refused before they are read.
  if (extension != "png" && extension != "bmp" && extension != "jpg") return false;
  std::vector<unsigned char> bytes;
  if (!readImageFile(path, bytes)) return false;
  return loadEncoded(bytes.data(), bytes.size(), extension);
}

bool CBitmap::loadEncoded(const unsigned char* data, std::size_t size,
                          const std::string& extension) {
  dispose();
  if (extension == "png") {
    noAlpha = false;
    cgImage = decodePng(data, size);
    if (!cgImage) return false;
    width = cairo_image_surface_get_width(cgImage);
    height = cairo_image_surface_get_height(cgImage);
    return true;
  }
  noAlpha = true;
  // Any extension other than "bmp" that reaches this line is decoded as JPEG.
  pixelWorld = extension == "bmp" ? decodeBmp(data, size) : decodeJpeg(data, size);
  if (!pixelWorld) return false;
  width = cairo_image_surface_get_width(pixelWorld);
  height = cairo_image_surface_get_height(pixelWorld);
  return true;
}

void CBitmap::setTransparentColor(const CColor color) {
  transparentCColor = color;
  // Only an image built from pixelWorld can carry the old key, so it is dropped and the next draw
  // rebuilds it; a PNG's cgImage is kept.
  if (noAlpha && cgImage) {
    cairo_surface_destroy(cgImage);
    cgImage = nullptr;
  }
}

void CBitmap::setTransparencyMask(CDrawContext*, const CPoint&) {}

cairo_surface_t* CBitmap::createCGImage(bool transparent) {
  // Once an image is cached it is returned whatever transparent asks for, which is why the first
  // build decides the key.
  if (decodeDeferred()) return cairo_surface_reference(cgImage);
  if (!pixelWorld) return nullptr;
  cgImage = buildImage(pixelWorld, transparent ? &transparentCColor : nullptr);
  return cgImage ? cairo_surface_reference(cgImage) : nullptr;
}

void CBitmap::draw(CDrawContext* context, CRect& rect, const CPoint& offset) {
  drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset) {
  if (noAlpha) {
    // Fills the cache with the keyed image if nothing is cached yet.
    cairo_surface_t* keyed = createCGImage(true);
    if (!keyed) return;
    drawAlphaBlend(context, rect, offset, 255);
    cairo_surface_destroy(keyed);
    return;
  }
  drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset,
                             unsigned char alpha) {
  if (!context || !isLoaded()) return;
  cairo_t* cr = context->beginCairo();
  if (!cr) return;
  // The scale is read from the target surface and stays 1 if the target reports nothing different.
  double deviceScale = 1, unusedY = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &deviceScale, &unusedY);
  cairo_surface_t* sharp = imageForScale(deviceScale);
  if (cairo_surface_t* image = sharp ? sharp : createCGImage(false)) {
    // Only the part of the image that is visible through the clip is drawn,
    // so a small frame of a long film strip costs only its own pixels.
    CRect clip;
    context->getClipRect(clip);
    // Maps the clip into bitmap coordinates and bounds it to the window at offset. With rect
    // (100,50)-(140,70), offset (0,80) and clip (110,50)-(200,60), source becomes (10,80)-(40,90),
    // drawn 30x10 at x 110 and y 50 plus the context offset.
    CRect source(clip.left - rect.left + offset.h, clip.top - rect.top + offset.v, 0, 0);
    source.right = source.left + clip.width();
    source.bottom = source.top + clip.height();
    source.bound(CRect(offset.h, offset.v, offset.h + rect.width(), offset.v + rect.height()));
    if (source.width() > 0 && source.height() > 0) {
      const long x = source.left - offset.h + rect.left + context->offset.h;
      const long y = source.top - offset.v + rect.top + context->offset.v;
      cairo_rectangle(cr, x, y, source.width(), source.height());
      cairo_clip(cr);
      // The surface is placed so bitmap pixel (source.left, source.top) lands at (x, y).
      cairo_set_source_surface(cr, image, x - source.left, y - source.top);
      // Pixel for pixel; only a 1x picture on a larger scale is smoothed.
      cairo_pattern_set_filter(cairo_get_source(cr), sharp || deviceScale == 1.0
                                                         ? CAIRO_FILTER_NEAREST
                                                         : CAIRO_FILTER_BILINEAR);
      if (alpha == 255)
        cairo_paint(cr);
      else
        cairo_paint_with_alpha(cr, alpha / 255.0);
    }
    // Drops the reference taken from imageForScale or createCGImage.
    cairo_surface_destroy(image);
  }
  // Pairs with beginCairo and is reached on every path once a cairo context was obtained.
  context->releaseCairo(cr);
}
