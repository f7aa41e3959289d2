/*
 * Reads image files into memory and decodes uncompressed BMP into opaque cairo surfaces. decodeBmp
 * parses the 14-byte file header and then either the 12-byte OS/2 header or an info header of 40
 * bytes or more. It settles bit depth, channel masks and palette, and checks every offset against
 * the buffer before reading. It then converts each row into 0xFFRRGGBB pixels using the
 * image_pixels helpers.
 */
#include "gui/core/image_decoder.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/core/image_pixels.h"

namespace {

using namespace image_pixels;

// p[3] is widened first because an int shifted left by 24 could overflow into the sign bit.
std::uint32_t readLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t readLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// --- BMP -------------------------------------------------------------------

// Extracts a colour channel described by a bit mask, scaled to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask yields 0; it also keeps the bit-search loop below from running forever.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const std::uint32_t bits = mask >> shift;
  const std::uint32_t value = (pixel & mask) >> shift;
  // Scales the mask's width up to 8 bits. For a 5-bit mask such as 0x7C00, shift is 10 and bits is
  // 31, so 31 becomes 255 and 16 becomes 131.
  return bits == 0xFF ? value : value * 255 / bits;
}

}  // namespace

bool readImageFile(const std::string& path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Only a regular file of sane size is read: a folder or a device named like
  // an image reports a meaningless length, which must not become an allocation.
  struct stat info {};
  bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            info.st_size <= kMaxImageFileBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  // On failure the buffer is emptied, so callers never see a partial read.
  if (!ok) bytes.clear();
  return ok;
}

cairo_surface_t* decodeBmp(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kFileHeaderSize = 14;
  // 26 bytes is the file header plus the smallest info header.
  if (!data || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
  // 64-bit, so the offset sums below cannot wrap.
  const std::uint64_t pixelOffset = readLe32(data + 10);
  const std::uint32_t headerSize = readLe32(data + kFileHeaderSize);
  const unsigned char* header = data + kFileHeaderSize;
  if (headerSize < 12 || kFileHeaderSize + std::uint64_t(headerSize) > size) return nullptr;

  long width = 0, height = 0;
  unsigned bitsPerPixel = 0;
  std::uint32_t compression = 0, paletteCount = 0;
  std::uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  bool topDown = false;
  std::size_t paletteEntrySize = 4;
  std::uint64_t paletteOffset = kFileHeaderSize + headerSize;

  if (headerSize == 12) {  // the old OS/2 header
    width = readLe16(header + 4);
    height = readLe16(header + 6);
    bitsPerPixel = readLe16(header + 10);
    paletteEntrySize = 3;
  } else if (headerSize >= 40) {
    // The height is signed; a negative value means the rows are stored top-down.
    width = static_cast<std::int32_t>(readLe32(header + 4));
    height = static_cast<std::int32_t>(readLe32(header + 8));
    bitsPerPixel = readLe16(header + 14);
    compression = readLe32(header + 16);
    paletteCount = readLe32(header + 32);
    if (height < 0) {
      topDown = true;
      height = -height;
    }
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    if (compression == kBitFields) {
      // Masks sit inside headers of 52 bytes or more; after a 40-byte header they follow it, which
      // pushes the palette 12 bytes further.
      const std::uint64_t maskOffset = headerSize >= 52 ? kFileHeaderSize + 40 : paletteOffset;
      if (maskOffset + 12 > size) return nullptr;
      for (int i = 0; i < 3; ++i) masks[i] = readLe32(data + maskOffset + 4 * i);
      if (headerSize == 40) paletteOffset += 12;
      if (bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
    } else if (compression != kRgb) {
      return nullptr;  // run-length and embedded formats are not supported
    } else if (bitsPerPixel == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    }
  } else {
    return nullptr;
  }
  const bool paletted = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
  if (!paletted && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  // Checked before any allocation or stride arithmetic.
  if (!sizeIsSane(width, height)) return nullptr;

  std::uint32_t palette[256];
  // Pre-filled so that pixel indexes beyond paletteCount read as black.
  for (std::uint32_t& entry : palette) entry = opaquePixel(0, 0, 0);  // indexes past the palette
  if (paletted) {
    const std::uint32_t maxEntries = 1u << bitsPerPixel;
    // A count of 0 means the full 2^bits entries.
    if (paletteCount == 0 || paletteCount > maxEntries) paletteCount = maxEntries;
    if (paletteOffset + std::uint64_t(paletteCount) * paletteEntrySize > size) return nullptr;
    for (std::uint32_t i = 0; i < paletteCount; ++i) {
      const unsigned char* entry = data + paletteOffset + i * paletteEntrySize;
      palette[i] = opaquePixel(entry[2], entry[1], entry[0]);
    }
  }

  // Rows are padded to 4 bytes. For example, 3 pixels at 24 bits need 72 bits and take 12 bytes;
  // 10 pixels at 1 bit take 4 bytes.
  const std::uint64_t stride = (std::uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
  if (pixelOffset + stride * std::uint64_t(height) > size) return nullptr;  // truncated

  cairo_surface_t* surface = newOpaqueSurface(width, height);
  if (!surface) return nullptr;
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int pitch = cairo_image_surface_get_stride(surface);
  for (long y = 0; y < height; ++y) {
    // Bottom-up files store the last image row first, so y = 0 reads the final stored row.
    const unsigned char* row = data + pixelOffset + stride * (topDown ? y : height - 1 - y);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
    for (long x = 0; x < width; ++x) {
      switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
          const long bitPosition = x * bitsPerPixel;
          const unsigned byte = row[bitPosition / 8];
          // Pixels are packed with the most significant bits first. At 4 bits, x = 0 shifts by 4
          // (high nibble) and x = 1 shifts by 0 (low nibble).
          const unsigned shift = 8 - bitsPerPixel - bitPosition % 8;
          out[x] = palette[(byte >> shift) & ((1u << bitsPerPixel) - 1)];
          break;
        }
        case 16: {
          const std::uint32_t value = readLe16(row + 2 * x);
          out[x] = opaquePixel(channel(value, masks[0]), channel(value, masks[1]),
                               channel(value, masks[2]));
          break;
        }
        case 24:
          // 24-bit pixels are stored as blue, green, red.
          out[x] = opaquePixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
          break;
        default: {
          const std::uint32_t value = readLe32(row + 4 * x);
          out[x] = opaquePixel(channel(value, masks[0]), channel(value, masks[1]),
                               channel(value, masks[2]));
          break;
        }
      }
    }
  }
  // Required after writing to the surface's data directly, before cairo uses it.
  cairo_surface_mark_dirty(surface);
  return surface;
}
