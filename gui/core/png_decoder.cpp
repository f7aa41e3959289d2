// PNG decoding with libpng under a memory budget. A PNG file is a list of
// chunks whose headers claim lengths; a damaged or hostile file may claim
// gigabytes in a few bytes. So before libpng sees the file, every chunk must
// lie inside it and the image data must be long enough to inflate to the
// claimed size; libpng then keeps only the chunks needed for the pixels, and
// all it allocates comes out of a budget proportional to the image's row
// size and the file's length.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/core/image_decoder.h"

namespace {

// Deflate encodes a run of 258 bytes in no less than 2 bits: no data
// inflates to more than this many times its length.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// libpng's and zlib's own state: the read and info records, the inflate
// window and tables.
constexpr std::size_t kFixedBudgetBytes = 256 * 1024;

std::uint32_t readBe32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// What the chunk walk learns: the header's fields and the image data length.
struct PngOutline {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned bitsPerPixel = 0;
  std::uint64_t imageDataBytes = 0;
};

// Walks the chunks up to IEND (or the end of the data); false when a chunk
// runs past the end of the file or the header is malformed. The caller has
// checked the signature.
bool outlinePng(const unsigned char* data, std::size_t size, PngOutline& outline) {
  constexpr std::size_t kSignatureBytes = 8, kChunkOverhead = 12;
  if (size < kSignatureBytes + kChunkOverhead + 13) return false;
  const unsigned char* header = data + kSignatureBytes + 8;
  if (readBe32(data + kSignatureBytes) != 13) return false;
  outline.width = readBe32(header);
  outline.height = readBe32(header + 4);
  const unsigned bitDepth = header[8];
  const unsigned colourType = header[9];
  static const unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (colourType > 6 || kChannels[colourType] == 0 || bitDepth == 0 || bitDepth > 16) return false;
  outline.bitsPerPixel = bitDepth * kChannels[colourType];

  std::size_t position = kSignatureBytes;
  while (position < size) {
    if (size - position < kChunkOverhead) return false;
    const std::uint64_t length = readBe32(data + position);
    if (length > size - position - kChunkOverhead) return false;  // runs past the end
    const unsigned char* type = data + position + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) outline.imageDataBytes += length;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    position += kChunkOverhead + static_cast<std::size_t>(length);
  }
  return true;
}

// The image data could inflate to the rows the header claims.
bool imageDataSuffices(const PngOutline& outline) {
  const std::uint64_t rowBytes = (std::uint64_t(outline.width) * outline.bitsPerPixel + 7) / 8;
  const std::uint64_t filteredBytes = std::uint64_t(outline.height) * (rowBytes + 1);
  return filteredBytes <= kMaxInflateRatio * (outline.imageDataBytes + 1);
}

// All of libpng's allocations for one file come out of this.
struct MemoryBudget {
  std::size_t limitBytes;
  std::size_t usedBytes = 0;
};

// Each block carries its size in front, so that freeing returns it to the budget.
constexpr std::size_t kBlockHeader = 16;

png_voidp budgetAlloc(png_structp png, png_alloc_size_t bytes) {
  auto* budget = static_cast<MemoryBudget*>(png_get_mem_ptr(png));
  if (bytes > budget->limitBytes - budget->usedBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  budget->usedBytes += bytes;
  return block + kBlockHeader;
}

void budgetFree(png_structp png, png_voidp pointer) {
  if (!pointer) return;
  auto* budget = static_cast<MemoryBudget*>(png_get_mem_ptr(png));
  unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  png_alloc_size_t bytes;
  std::memcpy(&bytes, block, sizeof bytes);
  budget->usedBytes -= bytes;
  std::free(block);
}

// Errors end the decoding; nothing is printed.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngIgnoreWarning(png_structp, png_const_charp) {}

struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->size - reader->position < length) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

// Rounds like cairo's own PNG reader, so a bitmap looks the same whichever
// of the two decoded it.
std::uint32_t premultiply(std::uint32_t alpha, std::uint32_t colour) {
  const std::uint32_t product = alpha * colour + 0x80;
  return (product + (product >> 8)) >> 8;
}

// Turns rows of R, G, B, A bytes into cairo's native-endian pixels in place.
void convertRows(unsigned char* pixels, int stride, long width, long height, bool hasAlpha) {
  for (long y = 0; y < height; ++y) {
    unsigned char* row = pixels + y * stride;
    for (long x = 0; x < width; ++x) {
      unsigned char* p = row + 4 * x;
      std::uint32_t r = p[0], g = p[1], b = p[2];
      const std::uint32_t a = hasAlpha ? p[3] : 0xFF;
      if (a == 0) {
        r = g = b = 0;
      } else if (a != 0xFF) {
        r = premultiply(a, r);
        g = premultiply(a, g);
        b = premultiply(a, b);
      }
      const std::uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;
      std::memcpy(p, &pixel, sizeof pixel);
    }
  }
}

// The outline of a PNG whose sizes are within the limits and whose image
// data can fill them; false for anything else.
bool acceptablePng(const unsigned char* data, std::size_t size, PngOutline& outline) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  if (!outlinePng(data, size, outline) || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  if (outline.width > std::uint32_t(kMaxImageSide) || outline.height > std::uint32_t(kMaxImageSide))
    return false;
  return std::uint64_t(outline.width) * outline.height <= std::uint64_t(kMaxImagePixels) &&
         imageDataSuffices(outline);
}

}  // namespace

bool pngSize(const unsigned char* data, std::size_t size, long& width, long& height) {
  PngOutline outline;
  if (!acceptablePng(data, size, outline)) return false;
  width = outline.width;
  height = outline.height;
  return true;
}

cairo_surface_t* decodePng(const unsigned char* data, std::size_t size) {
  PngOutline outline;
  if (!acceptablePng(data, size, outline)) return nullptr;

  // libpng's row buffers hold up to 8 bytes a pixel (16-bit RGBA) and there
  // are a few of them; chunk data never exceeds the file.
  MemoryBudget budget{kFixedBudgetBytes + 4 * 8 * std::size_t(outline.width) + size};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngFail,
                                             pngIgnoreWarning, &budget, budgetAlloc, budgetFree);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  cairo_surface_t* volatile surface = nullptr;
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(rows);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }

  MemoryReader reader{data, size, 0};
  png_set_read_fn(png, &reader, readFromMemory);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_cache_max(png, 32);
  png_set_chunk_malloc_max(png, size);
  // Only the chunks that make the pixels are read; text, profiles and the
  // rest are skipped without being held in memory.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  // The same conversions as cairo's reader: everything becomes 8-bit RGB
  // with an alpha or filler byte.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  if (depth != 8 || png_get_rowbytes(png, info) != std::size_t(width) * 4 ||
      (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA))
    png_error(png, "unexpected layout");
  const bool hasAlpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;

  surface = cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                       static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) png_error(png, "no surface");
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "no rows");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + std::size_t(y) * stride;
  png_read_image(png, rows);

  convertRows(pixels, stride, width, height, hasAlpha);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  cairo_surface_mark_dirty(surface);
  return surface;
}
