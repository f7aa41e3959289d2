/*
 * Checks how CBitmap names, loads, rejects, keys and draws images. Bitmaps come from a TestBundle
 * keyed by resource name, from images registered in memory, or from files written to a temporary
 * folder. The helpers build the test images: a fixed colour from solid or a per-pixel colour from
 * coordinateColour. Each result is drawn onto a Canvas, a white 100 x 100 surface with a context
 * that belongs to no frame, and compared pixel by pixel, with a per-channel tolerance where
 * blending or JPEG makes exact values unreliable. Every test makes its bitmaps with new and
 * releases them with forget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/embedded_images.h"
#include "host/bundle_ref.h"
#include "image_files.h"
#include "pixels.h"

namespace {

// Packed as alpha, red, green, blue from the top byte down, the same layout pixelAt returns, so
// solid(0x80FF0000u) is red at half alpha.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr std::uint32_t kOpaqueGreen = 0xFF00FF00u;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FFu;
constexpr std::uint32_t kOpaqueMagenta = 0xFFFF00FFu;

// The coordinates are ignored, so every pixel of the generated image gets the same colour.
PixelFunction solid(std::uint32_t colour) {
  return [colour](int, int) { return colour; };
}

// Pixel (x, y) of the coordinate image: red = 4x, green = 4y.
std::uint32_t coordinateColour(int x, int y) {
  // Each channel is four times its coordinate, so pixels stay distinct for coordinates up to 63:
  // (8, 4) gives 0xFF201000. At 64 a channel would overflow into the next byte, and the images
  // here are at most 64 wide.
  return 0xFF000000u | (std::uint32_t(4 * x) << 16) | (std::uint32_t(4 * y) << 8);
}

// A white 100 x 100 surface with a frameless context on it.
struct Canvas {
  // The surface is made in the initialiser list because the context is built on it. The destructor
  // releases the two in the reverse order.
  Canvas() : surface(filledSurface(100, 100, kWhiteCColor)) {
    context = new CDrawContext(nullptr, surface, nullptr);
  }
  ~Canvas() {
    context->forget();
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) const { return pixelAt(surface, x, y); }
  cairo_surface_t* surface;
  CDrawContext* context;
};

// Compares all four bytes, alpha included, by shifting 0, 8, 16 and 24. 0xFFFF7F7F against
// 0xFFFF8080 passes with tolerance 2 because no channel differs by more than 1.
bool sameColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) return false;
  }
  return true;
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters of this stack buffer in place, so the name is copied
    // into path before the buffer goes out of scope.
    char pattern[] = "/tmp/brassvelour-img-XXXXXX";
    path = mkdtemp(pattern);
  }
  // Deletes the folder and every file written into it when the test that owns it ends.
  ~TempFolder() { std::filesystem::remove_all(path); }
  // Returns the full path so that it can go straight to loadFromPath or into the list of damaged
  // paths.
  std::string file(const std::string& name, const Bytes& bytes) const {
    writeFile(path + "/" + name, bytes);
    return path + "/" + name;
  }
  std::string path;
};

}  // namespace

TEST(BitmapNames, FiveDigitsAtLeast) {
  // The number is zero-padded to at least five digits. Longer numbers such as 123456 keep all
  // their digits.
  EXPECT_EQ(bitmapResourceName(1), "bmp00001");
  EXPECT_EQ(bitmapResourceName(1004), "bmp01004");
  EXPECT_EQ(bitmapResourceName(123456), "bmp123456");
}

// Id 1 has both PNG and BMP, id 2 has BMP and JPEG, and id 3 has only JPEG. The colours drawn show
// which file won each time.
TEST(BitmapLoading, PngIsPreferredAndKeepsItsAlpha) {
  TestBundle bundle;
  bundle.add("bmp00001.png", makePng(4, 4, solid(0x80FF0000u)));  // half-transparent red
  bundle.add("bmp00001.bmp", makeBmp24(4, 4, solid(kOpaqueBlue)));
  bundle.add("bmp00002.bmp", makeBmp24(5, 3, solid(kOpaqueRed)));
  bundle.add("bmp00002.jpg", makeJpeg(5, 3, solid(kOpaqueGreen)));
  bundle.add("bmp00003.jpg", makeJpeg(16, 8, solid(kOpaqueGreen)));

  auto* png = new CBitmap(1);
  ASSERT_TRUE(png->isLoaded());
  EXPECT_TRUE(png->hasAlpha());
  EXPECT_EQ(png->getWidth(), 4);
  Canvas canvas;
  CRect rect(0, 0, 4, 4);
  png->draw(canvas.context, rect, CPoint(0, 0));
  // Red at half alpha over white leaves green and blue at about 0x7F. A tolerance of 2 absorbs the
  // rounding.
  EXPECT_TRUE(sameColour(canvas.at(1, 1), 0xFFFF7F7Fu, 2));  // red blended over white

  auto* bmp = new CBitmap(2);
  ASSERT_TRUE(bmp->isLoaded());
  EXPECT_FALSE(bmp->hasAlpha());
  EXPECT_EQ(bmp->getWidth(), 5);
  EXPECT_EQ(bmp->getHeight(), 3);
  CRect bmpRect(10, 10, 15, 13);
  bmp->draw(canvas.context, bmpRect, CPoint(0, 0));
  // The exact red proves the BMP was taken over the green JPEG for id 2.
  EXPECT_EQ(canvas.at(12, 11), kOpaqueRed);

  auto* jpg = new CBitmap(3);
  ASSERT_TRUE(jpg->isLoaded());
  CRect jpgRect(20, 20, 36, 28);
  jpg->draw(canvas.context, jpgRect, CPoint(0, 0));
  // JPEG is lossy, so only closeness to green is checked.
  EXPECT_TRUE(sameColour(canvas.at(25, 25), kOpaqueGreen, 3));

  png->forget();
  bmp->forget();
  jpg->forget();
}

TEST(BitmapLoading, FallsBackToCompiledInImages) {
  // Static, so the bytes stay valid for as long as the name stays registered.
  static const Bytes embedded = makePng(3, 2, solid(kOpaqueGreen));
  registerEmbeddedImage("bmp01000", embedded.data(), embedded.size());
  {
    // No bundle at all.
    auto* bitmap = new CBitmap(1000);
    EXPECT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 3);
    bitmap->forget();
  }
  {
    // A bundle without the file, or with a damaged one.
    TestBundle bundle;
    auto* missing = new CBitmap(1000);
    EXPECT_TRUE(missing->isLoaded());
    missing->forget();
    Bytes damaged = makePng(8, 8, solid(kOpaqueRed));
    // Halving the file keeps a readable start but cuts the data. The damaged 8-wide bundle file
    // must lose to the 3-wide embedded one, as the width check shows.
    damaged.resize(damaged.size() / 2);
    bundle.add("bmp01000.png", damaged);
    auto* fallback = new CBitmap(1000);
    EXPECT_TRUE(fallback->isLoaded());
    EXPECT_EQ(fallback->getWidth(), 3);
    fallback->forget();
  }
  unregisterEmbeddedImage("bmp01000");
  // With the registration gone and no bundle, id 1000 has no source, so the bitmap is empty.
  auto* nothing = new CBitmap(1000);
  EXPECT_FALSE(nothing->isLoaded());
  nothing->forget();
}

// A panel drawn at 2 device pixels per point decodes the 2x rendering only:
// here the 1x picture's pixels are damaged behind a good header, so the
// bitmap would be empty had they been decoded.
TEST(BitmapLoading, CompiledInPicturesAreDecodedOnlyAtTheScaleTheyAreDrawnAt) {
  // Not const, because one byte of its image data is changed below.
  static Bytes plain = makePng(4, 4, solid(kOpaqueRed));
  static const Bytes sharp = makePng(8, 8, solid(kOpaqueGreen));
  // The end iterator minus one drops the literal's terminating NUL, so only the four chunk-type
  // bytes are matched.
  const auto data =
      std::search(plain.begin(), plain.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(data, plain.end());
  // Six bytes past the chunk type is two bytes into the compressed data. The header, and so the 4
  // x 4 size, still reads correctly.
  data[6] ^= 0x5A;
  registerEmbeddedImage("bmp01000", plain.data(), plain.size());
  registerEmbeddedImage("bmp01000@2x", sharp.data(), sharp.size());
  auto* bitmap = new CBitmap(1000);
  EXPECT_TRUE(bitmap->isLoaded());
  // The width comes from the 1x header alone, without decoding the damaged pixels.
  EXPECT_EQ(bitmap->getWidth(), 4);

  cairo_surface_t* doubled = filledSurface(40, 40, kWhiteCColor);
  // At device scale 2 the 4 x 4 area covers 8 x 8 device pixels. Pixel (7, 7) is the last of them
  // and must come from the green 2x image.
  cairo_surface_set_device_scale(doubled, 2, 2);
  auto* context = new CDrawContext(nullptr, doubled, nullptr);
  CRect area(0, 0, 4, 4);
  bitmap->draw(context, area);
  context->forget();
  EXPECT_EQ(pixelAt(doubled, 7, 7), kOpaqueGreen);
  cairo_surface_destroy(doubled);
  EXPECT_TRUE(bitmap->isLoaded()) << "the 1x pixels were decoded";

  // At 1x the damage shows: nothing is drawn and the bitmap is empty after all.
  Canvas canvas;
  // At scale 1 the damaged 1x pixels are decoded at last, the decode fails, and the bitmap turns
  // empty.
  bitmap->draw(canvas.context, area);
  EXPECT_EQ(canvas.at(1, 1), kWhite);
  EXPECT_FALSE(bitmap->isLoaded());
  bitmap->forget();
  unregisterEmbeddedImage("bmp01000");
  unregisterEmbeddedImage("bmp01000@2x");
}

TEST(BitmapLoading, DamagedFilesLeaveAnEmptyBitmapThatDrawsNothing) {
  TempFolder folder;
  std::vector<std::string> damaged;
  const Bytes png = makePng(20, 20, solid(kOpaqueRed));
  const Bytes bmp = makeBmp24(20, 20, solid(kOpaqueRed));
  const Bytes jpg = makeJpeg(64, 64, coordinateColour);
  // Each PNG is cut at a different point: nothing left, part of the signature, half the data, and
  // all but the final 13 bytes.
  for (std::size_t length : {std::size_t(0), std::size_t(10), png.size() / 2, png.size() - 13}) {
    damaged.push_back(folder.file("cut" + std::to_string(length) + ".png",
                                  Bytes(png.begin(), png.begin() + length)));
  }
  Bytes badCrc = png;
  badCrc[40] ^= 0xFF;  // inside the image data: the checksum no longer matches
  damaged.push_back(folder.file("crc.png", badCrc));
  Bytes hugePng = png;
  hugePng[16] = 0x7F;  // width claims two billion pixels
  damaged.push_back(folder.file("huge.png", hugePng));

  for (std::size_t length : {std::size_t(2), std::size_t(30), std::size_t(60), bmp.size() - 1})
    damaged.push_back(folder.file("cut" + std::to_string(length) + ".bmp",
                                  Bytes(bmp.begin(), bmp.begin() + length)));
  Bytes hugeBmp = bmp;
  hugeBmp[18 + 3] = 0x40;  // width 1 << 30
  damaged.push_back(folder.file("huge.bmp", hugeBmp));
  Bytes rle = bmp;
  rle[30] = 1;  // run-length compression is not supported
  damaged.push_back(folder.file("rle.bmp", rle));
  Bytes paletteOverrun = makeBmp24(2, 2, solid(kOpaqueRed));
  paletteOverrun[28] = 8;  // 8 bits per pixel: a 1 KB palette past the end of the file
  damaged.push_back(folder.file("palette.bmp", paletteOverrun));

  for (std::size_t length : {std::size_t(1), std::size_t(100), jpg.size() / 2, jpg.size() - 2})
    damaged.push_back(folder.file("cut" + std::to_string(length) + ".jpg",
                                  Bytes(jpg.begin(), jpg.begin() + length)));
  Bytes notJpeg = jpg;
  notJpeg[2] = 0x00;  // no marker after the start of image
  notJpeg[3] = 0x00;
  damaged.push_back(folder.file("garbled.jpg", notJpeg));
  // The missing file, a PNG named .gif and a PNG named .PNG must all fail as well. Loading
  // therefore depends on the exact lower-case extension, not on the content.
  damaged.push_back(folder.path + "/missing.png");
  damaged.push_back(folder.file("wrong.gif", png));
  damaged.push_back(folder.file("upper.PNG", png));
  // A folder named like an image: some file systems report an enormous length for it.
  std::filesystem::create_directory(folder.path + "/folder.png");
  damaged.push_back(folder.path + "/folder.png");

  Canvas canvas;
  // For every damaged path, loading fails, the size is zero, and both draw calls leave the canvas
  // white. The check after the loop confirms that nothing was painted.
  for (const std::string& path : damaged) {
    SCOPED_TRACE(path);
    auto* bitmap = new CBitmap();
    EXPECT_FALSE(bitmap->loadFromPath(path));
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    CRect rect(0, 0, 50, 50);
    bitmap->draw(canvas.context, rect, CPoint(0, 0));
    bitmap->drawTransparent(canvas.context, rect, CPoint(0, 0));
    bitmap->forget();
  }
  EXPECT_TRUE(inkBounds(canvas.surface, kWhite).isEmpty());

  // The undamaged originals load.
  auto* good = new CBitmap();
  // One bitmap is reloaded three times, so each successful load replaces the previous image.
  EXPECT_TRUE(good->loadFromPath(folder.file("good.jpg", jpg)));
  EXPECT_TRUE(good->loadFromPath(folder.file("good.bmp", bmp)));
  EXPECT_TRUE(good->loadFromPath(folder.file("good.png", png)));
  good->forget();
}

TEST(BitmapColourKey, KeyedPixelsVanishWhateverTheirAlphaByte) {
  CFrame* frame = new CFrame(CRect(0, 0, 10, 10), "", nullptr);
  // A 2 x 1 bitmap with pixels of its own, which getHandle exposes for direct writing.
  auto* bitmap = new CBitmap(*frame, 2, 1);
  cairo_surface_t* pixels = bitmap->getHandle();
  ASSERT_NE(pixels, nullptr);
  // Cairo requires a flush before the image data is written directly and mark_dirty afterwards, so
  // that it does not work from stale pixels.
  cairo_surface_flush(pixels);
  auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(pixels));
  row[0] = 0x80FF00FFu;  // magenta with a different alpha byte
  row[1] = kOpaqueGreen;
  cairo_surface_mark_dirty(pixels);
  // The key is opaque magenta, yet it removes the pixel whose alpha byte is 0x80. Only the colour
  // channels are compared.
  bitmap->setTransparentColor(CColor{255, 0, 255, 255});

  Canvas canvas;
  CRect rect(0, 0, 2, 1);
  bitmap->drawTransparent(canvas.context, rect, CPoint(0, 0));
  EXPECT_EQ(canvas.at(0, 0), kWhite);
  EXPECT_EQ(canvas.at(1, 0), kOpaqueGreen);
  bitmap->forget();
  frame->forget();
}

// Whichever of draw or drawTransparent runs first builds the one cached image that the other then
// reuses.
TEST(BitmapColourKey, TheFirstBuildDecidesUntilTheKeyChanges) {
  TempFolder folder;
  const std::string path = folder.file(
      "key.bmp", makeBmp24(2, 1, [](int x, int) { return x ? kOpaqueBlue : kOpaqueMagenta; }));
  const CColor magentaKey{255, 0, 255, 0};  // the key's alpha is ignored too
  CRect rect(0, 0, 2, 1);

  auto* keyedFirst = new CBitmap();
  ASSERT_TRUE(keyedFirst->loadFromPath(path));
  keyedFirst->setTransparentColor(magentaKey);
  {
    Canvas transparent, plain;
    keyedFirst->drawTransparent(transparent.context, rect, CPoint(0, 0));
    keyedFirst->draw(plain.context, rect, CPoint(0, 0));
    EXPECT_EQ(transparent.at(0, 0), kWhite);
    // draw would normally show magenta. White here shows it reused the keyed image built by
    // drawTransparent.
    EXPECT_EQ(plain.at(0, 0), kWhite);  // the cache holds the keyed image
    EXPECT_EQ(plain.at(1, 0), kOpaqueBlue);
  }
  keyedFirst->forget();

  auto* opaqueFirst = new CBitmap();
  ASSERT_TRUE(opaqueFirst->loadFromPath(path));
  opaqueFirst->setTransparentColor(magentaKey);
  {
    Canvas plain, transparent;
    opaqueFirst->draw(plain.context, rect, CPoint(0, 0));
    opaqueFirst->drawTransparent(transparent.context, rect, CPoint(0, 0));
    EXPECT_EQ(plain.at(0, 0), kOpaqueMagenta);
    EXPECT_EQ(transparent.at(0, 0), kOpaqueMagenta);  // still the opaque cache
  }
  // Setting the same key again still discards the cache, so the next drawTransparent builds a
  // keyed image.
  opaqueFirst->setTransparentColor(magentaKey);  // drops the cache
  {
    Canvas transparent;
    opaqueFirst->drawTransparent(transparent.context, rect, CPoint(0, 0));
    EXPECT_EQ(transparent.at(0, 0), kWhite);
  }
  opaqueFirst->forget();
}

TEST(BitmapDrawing, FilmStripOffsetSelectsTheFrame) {
  TestBundle bundle;
  // Three 30 x 40 frames: red, green, blue.
  bundle.add("bmp00007.png", makePng(30, 120, [](int, int y) {
               return y < 40 ? kOpaqueRed : y < 80 ? kOpaqueGreen : kOpaqueBlue;
             }));
  auto* strip = new CBitmap(7);
  ASSERT_TRUE(strip->isLoaded());
  Canvas canvas;
  CRect rect(50, 50, 80, 90);
  // A source offset of 40 rows skips the red frame, so the 30 x 40 rectangle shows exactly the
  // green frame.
  strip->draw(canvas.context, rect, CPoint(0, 40));
  EXPECT_EQ(inkBounds(canvas.surface, kWhite), rect);
  EXPECT_EQ(countPixels(canvas.surface, rect, kOpaqueGreen), 30 * 40);
  strip->forget();
}

TEST(BitmapDrawing, ClipCutsOutTheMatchingSubImage) {
  TestBundle bundle;
  bundle.add("bmp00008.png", makePng(60, 60, coordinateColour));
  auto* bitmap = new CBitmap(8);
  ASSERT_TRUE(bitmap->isLoaded());

  Canvas canvas;
  canvas.context->offset = CPoint(5, 5);
  canvas.context->setClipRect(CRect(20, 25, 30, 32));  // view coordinates
  CRect rect(10, 10, 50, 50);
  const CPoint offset(8, 4);
  bitmap->draw(canvas.context, rect, offset);

  // The clip (20, 25, 30, 32) plus the context offset (5, 5) gives device pixels (25, 30, 35, 37).
  EXPECT_EQ(inkBounds(canvas.surface, kWhite), CRect(25, 30, 35, 37));
  // Each view pixel reads source (x - 10 + 8, y - 10 + 4). View (20, 25) reads source (18, 19),
  // colour 0xFF484C00.
  for (int y = 25; y < 32; ++y)
    for (int x = 20; x < 30; ++x)
      ASSERT_EQ(canvas.at(x + 5, y + 5),
                coordinateColour(x - rect.left + offset.h, y - rect.top + offset.v))
          << x << "," << y;

  // A rectangle wholly outside the clip draws nothing.
  CRect outside(60, 60, 80, 80);
  // (60, 60, 80, 80) misses the clip, so the ink stays exactly where it was.
  bitmap->draw(canvas.context, outside, CPoint(0, 0));
  EXPECT_EQ(inkBounds(canvas.surface, kWhite), CRect(25, 30, 35, 37));
  bitmap->forget();
}

TEST(BitmapDrawing, AlphaBlendOpacity) {
  TestBundle bundle;
  bundle.add("bmp00009.png", makePng(10, 10, solid(0xFF000000u)));
  auto* bitmap = new CBitmap(9);
  CRect rect(0, 0, 10, 10);
  Canvas none, half;
  // Opacity 0 leaves the canvas white. Opacity 128 blends black to about half grey, 0xFF7F7F7F
  // within 2.
  bitmap->drawAlphaBlend(none.context, rect, CPoint(0, 0), 0);
  EXPECT_TRUE(inkBounds(none.surface, kWhite).isEmpty());
  bitmap->drawAlphaBlend(half.context, rect, CPoint(0, 0), 128);
  EXPECT_TRUE(sameColour(half.at(5, 5), 0xFF7F7F7Fu, 2));
  bitmap->forget();
}
