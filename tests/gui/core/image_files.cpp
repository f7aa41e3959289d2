/*
 * Builds small image files in memory for the decoder tests: a PNG through cairo, a 24-bit BMP by
 * hand and a JPEG through libjpeg, each filled from a callback returning alpha, red, green and
 * blue from the high byte down. TestBundle creates a temporary bundle directory, installs it as
 * gBundleRef for its lifetime and deletes it afterwards; add writes files into its resources.
 */
#include "image_files.h"

#include <cairo.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/bundle_ref.h"

namespace {

// cairo's write callback: appends each chunk to the Bytes passed as closure and always reports
// success.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Lowest byte first, as BMP headers need: 54 in 4 bytes gives 0x36, 0, 0, 0.
void putLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

Bytes makePng(int width, int height, const PixelFunction& pixel) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Flushed before the data is written directly and marked dirty after, as cairo needs for direct
  // access.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      const std::uint32_t a = p >> 24;
      // ARGB32 holds premultiplied colour, so each channel is scaled by alpha and rounded: 255 at
      // alpha 128 gives (32640 + 127) / 255 = 128.
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      *reinterpret_cast<std::uint32_t*>(data + y * stride + 4 * x) =
          (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) | pm(p & 0xFF);
    }
  cairo_surface_mark_dirty(surface);
  Bytes bytes;
  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

Bytes makeBmp24(int width, int height, const PixelFunction& pixel) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 rounded up to 16.
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = stride * height;
  Bytes out{'B', 'M'};
  // A 14-byte file header and a 40-byte info header come first, so pixel data starts at 54.
  putLe(out, 14 + 40 + imageSize, 4);
  putLe(out, 0, 4);
  putLe(out, 14 + 40, 4);
  putLe(out, 40, 4);
  putLe(out, width, 4);
  putLe(out, height, 4);  // bottom-up
  putLe(out, 1, 2);
  putLe(out, 24, 2);
  putLe(out, 0, 4);
  putLe(out, imageSize, 4);
  putLe(out, 2835, 4);
  putLe(out, 2835, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  // Rows go out last row first, each pixel as blue, green, red, then the zero padding.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      out.push_back(p & 0xFF);
      out.push_back((p >> 8) & 0xFF);
      out.push_back((p >> 16) & 0xFF);
    }
    for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

Bytes makeJpeg(int width, int height, const PixelFunction& pixel) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer; its bytes are copied into the result before free releases
  // it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(width * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      row[3 * x] = (p >> 16) & 0xFF;
      row[3 * x + 1] = (p >> 8) & 0xFF;
      row[3 * x + 2] = p & 0xFF;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TestBundle::TestBundle() {
  char pattern[] = "/tmp/brassvelour-gui-XXXXXX";
  // mkdtemp replaces the X's with a unique name; the bundle is a Test.vst directory inside it.
  root = std::string(mkdtemp(pattern)) + "/Test.vst";
  std::filesystem::create_directories(resources());
  gBundleRef = new BundleRef(root);
}

TestBundle::~TestBundle() {
  if (gBundleRef) gBundleRef->release();
  // Removes the whole temporary directory, not just the bundle.
  std::filesystem::remove_all(std::filesystem::path(root).parent_path());
}

void TestBundle::add(const std::string& name, const Bytes& bytes) const {
  writeFile(resources() + "/" + name, bytes);
}
