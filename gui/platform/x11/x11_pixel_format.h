// How a window's pixels lie in an image the server takes: bits per pixel,
// row padding, where each colour channel sits, and the byte order. Our
// drawing is cairo's 32-bit xRGB in this machine's byte order; a window of
// another layout (16-bit 565 or 555, 30-bit 10-10-10, the other byte order)
// gets its pixels converted on their way out.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>

class X11PixelFormat {
 public:
  // The layout of `visual` (of `depth`) on this server; nothing when we
  // cannot draw on it (not TrueColor, or a pixel size other than 16 or 32).
  static std::optional<X11PixelFormat> of(const xcb_setup_t* setup, const xcb_visualtype_t& visual,
                                          std::uint8_t depth);
  // The layout of the visual `id` of `screen`; nothing when the screen has no
  // such visual or we cannot draw on it.
  static std::optional<X11PixelFormat> ofScreenVisual(const xcb_setup_t* setup,
                                                      xcb_screen_t* screen, xcb_visualid_t id);
  // A layout given directly: bits per pixel 16 or 32, rows padded to 32
  // bits; false from valid() when the masks are not usable.
  X11PixelFormat(std::uint8_t depth, std::uint8_t bitsPerPixel, std::uint32_t redMask,
                 std::uint32_t greenMask, std::uint32_t blueMask, bool swapBytes,
                 std::uint8_t scanlinePad = 32);

  bool valid() const { return ok; }
  std::uint8_t depth() const { return windowDepth; }
  // True when our pixels can go out as they are (32-bit xRGB, perhaps with
  // the bytes swapped).
  bool isCairoLayout() const { return cairoLayout; }
  bool swapsBytes() const { return swap; }
  std::uint32_t bytesPerPixel() const { return bitsPerPixel / 8u; }
  // Bytes of one image row of `width` pixels, padding included.
  std::uint32_t rowBytes(std::uint32_t width) const;
  // Writes `width` pixels of cairo's xRGB as this layout to `target`.
  void convertRow(const std::uint32_t* source, std::uint8_t* target, std::uint32_t width) const;

 private:
  std::uint8_t windowDepth;
  std::uint8_t bitsPerPixel;
  std::uint8_t scanlinePad;
  bool swap;
  bool ok = false;
  bool cairoLayout = false;
  // Each channel's 8-bit value placed at its position and width.
  std::array<std::uint32_t, 256> red{}, green{}, blue{};
};

// Whether this machine stores the low byte of a word first.
bool hostIsLittleEndian();
