// Baseline and progressive JPEG through libjpeg, within a memory budget.
#include "gui/core/image_decoder.h"

// jpeglib.h takes size_t and FILE from the headers before it.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "gui/core/image_pixels.h"

namespace {

using namespace image_pixels;

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
  bool damaged;
};

void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1);
}

// Each scan of a progressive file passes over the whole image again: a small
// file of many scans would take minutes. Real encoders write about ten.
constexpr int kMaxJpegScans = 100;

void jpegProgress(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) jpegFail(info);
}

// Huffman coding spends at least one bit on every 8 x 8 block of the first
// component (its DC value), so no genuine file has more than this many pixels
// per byte; a header that claims more belongs to a damaged file.
constexpr std::uint64_t kMaxJpegPixelsPerByte = 64 * 8;
// libjpeg's working memory beyond the output: at most this many bytes per
// pixel (a progressive file keeps the coefficients of the whole image, 2 bytes
// per pixel and component) plus a fixed part for tables and buffers.
constexpr long kJpegBytesPerPixel = 8;
constexpr long kJpegFixedBytes = 4L << 20;

// libjpeg only warns about truncated or corrupt data and fills the rest in;
// any warning counts as damage here. Nothing is printed.
void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<JpegErrorManager*>(info->err)->damaged = true;
}

}  // namespace

cairo_surface_t* decodeJpeg(const unsigned char* data, std::size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  // Touched after setjmp returns a second time, hence volatile.
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile row = nullptr;

  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegFail;
  errors.base.emit_message = jpegMessage;
  errors.damaged = false;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    std::free(row);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpegProgress;
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const bool colourOk = info.jpeg_color_space == JCS_GRAYSCALE ||
                        info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
  const std::uint64_t pixelCount = std::uint64_t(info.image_width) * info.image_height;
  // Arithmetic coding has no such floor on the bits per block, so a tiny file
  // could claim any size: only Huffman-coded files are read.
  if (!colourOk || !sizeIsSane(info.image_width, info.image_height) || info.arith_code ||
      pixelCount > kMaxJpegPixelsPerByte * size) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.mem->max_memory_to_use =
      kJpegFixedBytes + kJpegBytesPerPixel * static_cast<long>(pixelCount);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  surface = newOpaqueSurface(info.output_width, info.output_height);
  row = static_cast<unsigned char*>(std::malloc(std::size_t(info.output_width) * 3));
  if (!surface || !row || info.output_components != 3)
    jpegFail(reinterpret_cast<j_common_ptr>(&info));
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int pitch = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    const unsigned y = info.output_scanline;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) jpegFail(reinterpret_cast<j_common_ptr>(&info));
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
    for (unsigned x = 0; x < info.output_width; ++x)
      out[x] = opaquePixel(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(row);
  if (errors.damaged) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}
