// The back buffer on displays of every depth we draw on: our 32-bit pixels
// converted to the window's layout, through shared memory and through
// PutImage alike; and the layouts we refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gui/platform/x11/x11_back_buffer.h"
#include "gui/platform/x11/x11_image_upload.h"
#include "gui/platform/x11/x11_pixel_format.h"
#include "x_test_server.h"

namespace {

std::uint32_t word32(const std::uint8_t* bytes) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, 4);
  return word;
}

std::uint16_t word16(const std::uint8_t* bytes) {
  std::uint16_t word = 0;
  std::memcpy(&word, bytes, 2);
  return word;
}

// What the Xvfb screens below cannot show: the server's byte order where it
// differs from ours, and alpha kept for 32-bit windows.
TEST(PixelFormat, SwapsBytesForTheServerAndKeepsAlphaForThirtyTwoBitWindows) {
  const std::uint32_t row[] = {0xffff8000, 0xff0080ff};
  std::uint8_t out[8] = {};
  const X11PixelFormat swapped565(16, 16, 0xf800, 0x07e0, 0x001f, true);
  swapped565.convertRow(row, out, 2);
  EXPECT_EQ(word16(out), 0x00fc);  // 255,128,0 as 31,32,0 (0xfc00), bytes swapped
  const X11PixelFormat swapped101010(30, 32, 0x3ff00000, 0xffc00, 0x3ff, true);
  swapped101010.convertRow(row, out, 2);
  EXPECT_EQ(word32(out + 4), __builtin_bswap32((514u << 10) | 1023u));
  const X11PixelFormat swapped888(24, 32, 0xff0000, 0xff00, 0xff, true);
  EXPECT_TRUE(swapped888.isCairoLayout());
  swapped888.convertRow(row, out, 2);
  EXPECT_EQ(word32(out + 4), 0xff8000ffu);

  const X11PixelFormat argb(32, 32, 0xff0000, 0xff00, 0xff, false);
  const std::uint32_t translucent = 0x80402010;
  argb.convertRow(&translucent, out, 1);
  EXPECT_EQ(word32(out), translucent);
  EXPECT_EQ(swapped565.rowBytes(3), 8u);  // rows padded to 32 bits
}

TEST(PixelFormat, RefusesLayoutsWeCannotWrite) {
  EXPECT_FALSE(X11PixelFormat(24, 24, 0xff0000, 0xff00, 0xff, false).valid());  // 3-byte pixels
  EXPECT_FALSE(X11PixelFormat(8, 8, 0xe0, 0x1c, 0x03, false).valid());
  EXPECT_FALSE(X11PixelFormat(16, 16, 0xf800, 0x0fe0, 0x001f, false).valid());   // overlapping
  EXPECT_FALSE(X11PixelFormat(16, 16, 0xf801, 0x07e0, 0x001e, false).valid());   // split mask
  EXPECT_FALSE(X11PixelFormat(16, 16, 0xf8000, 0x07e0, 0x001f, false).valid());  // beyond 16 bits
  EXPECT_FALSE(X11PixelFormat(16, 16, 0, 0x07e0, 0x001f, false).valid());
}

// The root window's layout on this server.
std::optional<X11PixelFormat> rootFormat(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return X11PixelFormat::of(setup, *v.data, d.data->depth);
  return std::nullopt;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

class BackBufferDepth : public ::testing::TestWithParam<int> {};

// Shared memory where the server offers it, PutImage requests elsewhere:
// either way the window shows what was drawn, at every depth.
TEST_P(BackBufferDepth, SharedMemoryAndPutImageShowTheDrawnColours) {
  const int depth = GetParam();
  XTestServer server(depth);
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  XTestClient user(server.displayName());
  const xcb_window_t window = user.createWindow(0, 0, 64, 40);
  xcb_connection_t* connection = user.connection();
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);
  const auto format = rootFormat(connection);
  ASSERT_TRUE(format.has_value()) << depth;
  EXPECT_EQ(format->depth(), depth);
  // What a channel may lose on the way: 5 bits keep steps of 8.
  const int tolerance = depth < 24 ? 8 : 1;
  for (bool shared : {true, false}) {
    X11BackBuffer buffer(connection, window, gc, *format, shared);
    ASSERT_TRUE(buffer.resize(64, 40));
    EXPECT_EQ(buffer.usesSharedMemory(), shared);
    cairo_t* cr = cairo_create(buffer.surface());
    cairo_set_source_rgb(cr, shared ? 1.0 : 0.0, 0.5, shared ? 0.0 : 1.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 20, 20, 4, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    buffer.present(CRect(8, 8, 40, 30));
    user.sync();
    const Rgb expected = shared ? Rgb{255, 128, 0} : Rgb{0, 128, 255};
    EXPECT_TRUE(near(user.pixel(window, 8, 8), expected, tolerance)) << depth << " " << shared;
    EXPECT_TRUE(near(user.pixel(window, 39, 29), expected, tolerance)) << depth << " " << shared;
    EXPECT_EQ(user.pixel(window, 21, 21), (Rgb{255, 255, 255})) << depth << " " << shared;
    EXPECT_FALSE(near(user.pixel(window, 40, 30), expected, tolerance));  // outside the area
    EXPECT_FALSE(near(user.pixel(window, 7, 7), expected, tolerance));
    EXPECT_EQ(buffer.socketImageBytes(), shared ? 0u : 22u * format->rowBytes(32));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BackBufferDepth, ::testing::Values(15, 16, 24, 30),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

// A small upload (a menu's image) converts through a scratch of its own
// rows, not one the size of the server's largest request (16 MB).
TEST(BackBufferDepth, PutImageConvertsThroughAScratchNoLargerThanTheArea) {
  XTestServer server;
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  XTestClient user(server.displayName());
  const xcb_window_t window = user.createWindow(0, 0, 64, 40);
  xcb_connection_t* connection = user.connection();
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);
  const auto format = rootFormat(connection);
  ASSERT_TRUE(format.has_value());
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 40);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0, 0.5, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<std::uint8_t> scratch;
  EXPECT_EQ(putImageArea(connection, window, gc, *format, image, CRect(4, 4, 36, 14), scratch),
            10u * format->rowBytes(32));
  EXPECT_LE(scratch.size(), 10u * format->rowBytes(32));
  user.sync();
  EXPECT_EQ(user.pixel(window, 35, 13), (Rgb{0, 128, 255}));
  cairo_surface_destroy(image);
}

TEST(BackBufferDepth, APaletteDisplayHasNoLayoutWeDrawOn) {
  XTestServer server(8);
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  XTestClient user(server.displayName());
  EXPECT_FALSE(rootFormat(user.connection()).has_value());
}

}  // namespace
