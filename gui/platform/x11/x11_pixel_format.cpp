/*
 * Builds the conversion from cairo's 32-bit xRGB to a window's pixel layout and applies it row by
 * row. ofScreenVisual() finds the visual by id among the screen's depths, and of() reads the
 * server's byte order and the pixmap format for that depth. The constructor checks sizes and masks
 * and fills one lookup table per channel. convertRow() then either copies pixels as they are,
 * swapping bytes if needed, or assembles each pixel from the three tables.
 */
#include "gui/platform/x11/x11_pixel_format.h"

#include <bit>
#include <cstring>

namespace {

// The channel's 8-bit value scaled to the mask's width and moved to its
// place; false for a mask that is empty, split or wider than 16 bits.
bool fillChannel(std::uint32_t mask, std::array<std::uint32_t, 256>& table) {
  if (mask == 0) return false;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // A mask must be one unbroken run of bits. Mask 0xf800 has shift 11 and five bits, and 0xf800 >>
  // 11 is 0x1f, so it passes; 0x0f0f fails because its shifted form has a hole.
  if (bits > 16 || (mask >> shift) != (1u << bits) - 1) return false;
  for (std::uint32_t value = 0; value < 256; ++value) {
    // Fewer bits keep the top ones; more repeat the top ones below, so that
    // white stays white (255 becomes 1023 in ten bits).
    const std::uint32_t scaled =
        bits <= 8 ? value >> (8 - bits) : (value << (bits - 8)) | (value >> (16 - bits));
    table[value] = scaled << shift;
  }
  return true;
}

}  // namespace

bool hostIsLittleEndian() { return std::endian::native == std::endian::little; }

std::optional<X11PixelFormat> X11PixelFormat::of(const xcb_setup_t* setup,
                                                 const xcb_visualtype_t& visual,
                                                 std::uint8_t depth) {
  if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
  // Bytes are swapped when the server's image byte order differs from this machine's.
  const bool swapBytes =
      (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostIsLittleEndian();
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    // Only the first pixmap format with the visual's depth is looked at; if its layout is
    // unusable, no other is tried.
    if (f.data->depth != depth) continue;
    X11PixelFormat format(depth, f.data->bits_per_pixel, visual.red_mask, visual.green_mask,
                          visual.blue_mask, swapBytes, f.data->scanline_pad);
    if (format.valid()) return format;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<X11PixelFormat> X11PixelFormat::ofScreenVisual(const xcb_setup_t* setup,
                                                             xcb_screen_t* screen,
                                                             xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return of(setup, *v.data, d.data->depth);
  return std::nullopt;
}

X11PixelFormat::X11PixelFormat(std::uint8_t depth, std::uint8_t bitsPerPixel, std::uint32_t redMask,
                               std::uint32_t greenMask, std::uint32_t blueMask, bool swapBytes,
                               std::uint8_t scanlinePad)
    : windowDepth(depth), bitsPerPixel(bitsPerPixel), scanlinePad(scanlinePad), swap(swapBytes) {
  const bool sizeKnown = (bitsPerPixel == 16 || bitsPerPixel == 32) &&
                         (scanlinePad == 8 || scanlinePad == 16 || scanlinePad == 32);
  const bool masksApart = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 &&
                          (greenMask & blueMask) == 0 &&
                          (bitsPerPixel == 32 || ((redMask | greenMask | blueMask) >> 16) == 0);
  ok = sizeKnown && masksApart && fillChannel(redMask, red) && fillChannel(greenMask, green) &&
       fillChannel(blueMask, blue);
  // Only exact 8-8-8 masks at 32 bits let convertRow copy cairo's words unchanged.
  cairoLayout =
      ok && bitsPerPixel == 32 && redMask == 0xff0000 && greenMask == 0xff00 && blueMask == 0xff;
}

std::uint32_t X11PixelFormat::rowBytes(std::uint32_t width) const {
  const std::uint32_t bits = width * bitsPerPixel;
  // Width 3 at 16 bits is 48 bits, which rounds up to 64 with a 32-bit pad and gives 8 bytes.
  return (bits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
}

void X11PixelFormat::convertRow(const std::uint32_t* source, std::uint8_t* target,
                                std::uint32_t width) const {
  if (cairoLayout) {
    // As drawn, alpha included (a 32-bit window may use it).
    std::memcpy(target, source, static_cast<std::size_t>(width) * 4);
    if (swap)
      for (std::uint32_t i = 0; i < width; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, target + static_cast<std::size_t>(i) * 4, 4);
        word = __builtin_bswap32(word);
        std::memcpy(target + static_cast<std::size_t>(i) * 4, &word, 4);
      }
    return;
  }
  for (std::uint32_t i = 0; i < width; ++i) {
    const std::uint32_t p = source[i];
    // Each table already holds its channel shifted into place, so OR-ing the three lookups gives
    // the finished pixel. Cairo's alpha byte is dropped on this path.
    const std::uint32_t pixel = red[(p >> 16) & 0xff] | green[(p >> 8) & 0xff] | blue[p & 0xff];
    if (bitsPerPixel == 32) {
      const std::uint32_t word = swap ? __builtin_bswap32(pixel) : pixel;
      std::memcpy(target + static_cast<std::size_t>(i) * 4, &word, 4);
    } else {
      // The 16-bit layouts were required to fit the low half, so the upper half holds nothing.
      const auto half = static_cast<std::uint16_t>(pixel);
      const std::uint16_t word = swap ? __builtin_bswap16(half) : half;
      std::memcpy(target + static_cast<std::size_t>(i) * 2, &word, 2);
    }
  }
}
