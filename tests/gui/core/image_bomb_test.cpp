// Image files that claim far more than they hold: the decoders refuse them
// without first allocating what the headers claim.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>

#include "gui/core/image_decoder.h"
#include "image_files.h"

namespace {

long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::uint32_t crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void putBe32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

std::uint32_t grey(int x, int y) { return 0xFF000000u | (((x + y) & 0xFF) * 0x010101u); }

}  // namespace

TEST(ImageBombs, SmallFilesClaimingHugeContentsAreRefusedWithoutTheMemory) {
  const long peakBefore = peakResidentKb();

  // 215 bytes: signature, header, then a text chunk claiming 0x73000025 bytes.
  const Bytes png = makePng(16, 16, grey);
  Bytes textBomb(png.begin(), png.begin() + 33);
  const unsigned char textHeader[8] = {0x73, 0x00, 0x00, 0x25, 't', 'E', 'X', 't'};
  textBomb.insert(textBomb.end(), textHeader, textHeader + 8);
  textBomb.resize(215, 'a');
  EXPECT_EQ(decodePng(textBomb.data(), textBomb.size()), nullptr);

  // A valid header (checksum and all) claiming 32767 x 1024 pixels over a few
  // bytes of image data.
  Bytes tall = png;
  putBe32(&tall[16], 32767);
  putBe32(&tall[20], 1024);
  putBe32(&tall[29], crc32(&tall[12], 17));
  EXPECT_EQ(decodePng(tall.data(), tall.size()), nullptr);

  // A JPEG whose frame header claims 30000 x 1000 pixels.
  Bytes jpeg = makeJpeg(8, 8, grey);
  const unsigned char frameMarker[2] = {0xFF, 0xC0};
  auto frame = std::search(jpeg.begin(), jpeg.end(), frameMarker, frameMarker + 2);
  ASSERT_NE(frame, jpeg.end());
  const std::size_t at = static_cast<std::size_t>(frame - jpeg.begin());
  jpeg[at + 5] = 1000 >> 8;  // height
  jpeg[at + 6] = 1000 & 0xFF;
  jpeg[at + 7] = 30000 >> 8;  // width
  jpeg[at + 8] = 30000 & 0xFF;
  EXPECT_EQ(decodeJpeg(jpeg.data(), jpeg.size()), nullptr);

  // A BMP header claiming 30000 x 1000 pixels over a few bytes.
  Bytes bmp = makeBmp24(4, 4, grey);
  bmp[18] = 30000 & 0xFF;
  bmp[19] = 30000 >> 8;
  bmp[22] = 1000 & 0xFF;
  bmp[23] = 1000 >> 8;
  EXPECT_EQ(decodeBmp(bmp.data(), bmp.size()), nullptr);

  // Each claim is 100 MB or more of memory; none may have been taken.
  EXPECT_LT(peakResidentKb() - peakBefore, 32 * 1024);
}

TEST(ImageDecoding, PngPixelsMatchCairosOwnReader) {
  // Straight alpha from 0 to 255 exercises the premultiplication rounding.
  const Bytes png = makePng(40, 7, [](int x, int y) {
    return (std::uint32_t(x * 255 / 39) << 24) | std::uint32_t(y * 40 << 16) | 0x8040u;
  });
  struct Reader {
    const Bytes* bytes;
    std::size_t position = 0;
  } reader{&png};
  cairo_surface_t* expected = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->bytes->size() - r->position < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->bytes->data() + r->position, length);
        r->position += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  cairo_surface_t* decoded = decodePng(png.data(), png.size());
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(cairo_image_surface_get_format(decoded), cairo_image_surface_get_format(expected));
  const int stride = cairo_image_surface_get_stride(decoded);
  ASSERT_EQ(stride, cairo_image_surface_get_stride(expected));
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(decoded),
                        cairo_image_surface_get_data(expected), std::size_t(stride) * 7),
            0);
  cairo_surface_destroy(decoded);
  cairo_surface_destroy(expected);
}
