/*
 * Checks the editor's bitmaps: they load with alpha and fit the panel layout, the compiled-in
 * copies match the PNG files byte for byte and load without a bundle, the built plug-in embeds
 * them and no bundle ships PNGs, and rerunning the generator reproduces the files exactly. Tests
 * that call useBundle make CBitmap load from the build's bundle through the global gBundleRef, and
 * the fixture gives that reference back after each test. Pixel checks read cairo surfaces from
 * createCGImage and undo premultiplied alpha through straightAt. A panel preview is also written
 * for people to inspect.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/panel_geometry.h"
#include "gui/core/cbitmap.h"
#include "gui/core/embedded_images.h"
#include "host/bundle_ref.h"
#include "preview.h"

namespace {

// The ten resource numbers that the embedding, bundle and generator tests walk through.
constexpr long kResources[] = {1000, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012};
// The bundle folder: three levels above Contents/Resources.
const std::string kBundle =
    std::filesystem::path(ART_RESOURCES_DIR).parent_path().parent_path().string();

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string filePath(const std::string& folder, long resource) {
  // bitmapResourceName supplies the file stem, and every picture is a PNG of that name.
  return folder + "/" + bitmapResourceName(resource) + ".png";
}

// Bitmaps load from the build's bundle while this lives, else from the
// compiled-in copies.
class ArtTest : public ::testing::Test {
 protected:
  void useBundle() { gBundleRef = new BundleRef(kBundle); }
  void TearDown() override {
    // Gives back the reference useBundle took, when there is one.
    if (gBundleRef) gBundleRef->release();
  }
};

struct Size {
  long width;
  long height;
};

// Records a failure but still returns the size, so one bad bitmap does not stop the remaining
// checks; the resource number tags the message.
Size loadedSize(long resource) {
  CBitmap bitmap(resource);
  EXPECT_TRUE(bitmap.isLoaded()) << resource;
  EXPECT_TRUE(bitmap.hasAlpha()) << resource;
  return {bitmap.getWidth(), bitmap.getHeight()};
}

CRect placed(art::Point at, Size size) {
  // CRect takes left, top, right and bottom, so the far edges are the origin plus the size.
  return CRect(at.x, at.y, at.x + size.width, at.y + size.height);
}

CRect placed(const art::Box& box) { return CRect(box.x, box.y, box.right(), box.bottom()); }

// Straight colour of a premultiplied pixel.
struct Straight {
  unsigned red, green, blue, alpha;
};
// Reads a cairo ARGB32 pixel (alpha in the top byte) and divides each channel back out of the
// alpha, rounding to nearest: channel 64 at alpha 128 gives (64·255 + 64) / 128 = 128. A fully
// transparent pixel reports 0 for every colour.
Straight straightAt(cairo_surface_t* image, int x, int y) {
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
  const std::uint32_t pixel = row[x];
  const unsigned alpha = pixel >> 24;
  auto channel = [&](int shift) {
    return alpha ? (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha : 0u;
  };
  return {channel(16), channel(8), channel(0), alpha};
}

// Whether the knob frame shows its lit value arc at `value`'s angle: some
// amber pixel between 80 % and 100 % of the knob's radius on that ray.
bool arcLitAt(cairo_surface_t* strip, int size, int frame, double value) {
  // Value 0 points to 5π/4 (lower left), 0.5 straight up and 1 to −π/4 (lower right), a 270°
  // sweep.
  const double angle = 5 * M_PI / 4 - value * 3 * M_PI / 2;
  const double centre = size / 2.0;
  for (double r = 0.8 * centre; r < centre; r += 0.5) {
    const int x = int(centre + std::cos(angle) * r);
    // Image rows grow downward, hence the minus on the sine.
    const int y = int(centre - std::sin(angle) * r);
    // Frames stack vertically and are taken as square, so frame n starts at row n × size.
    const Straight p = straightAt(strip, x, frame * size + y);
    // Amber here means mostly opaque, strong red, middling green and little blue.
    if (p.alpha > 128 && p.red > 200 && p.green > 120 && p.blue < 150) return true;
  }
  return false;
}

TEST_F(ArtTest, BitmapsHaveSizesTheLayoutCanUse) {
  useBundle();
  const Size background = loadedSize(1000);
  EXPECT_EQ(background.width, 500);
  EXPECT_EQ(background.height, 375);
  const Size smallKnob = loadedSize(1008);
  const Size delayKnob = loadedSize(1010);
  // Each knob strip's height must split evenly into the frame counts the layout below divides by.
  EXPECT_EQ(smallKnob.height % 101, 0);
  EXPECT_EQ(delayKnob.height % 55, 0);
  const Size sync = loadedSize(1009);
  const Size mode = loadedSize(1011);
  // Two-state buttons stack both states, so their height must split in half.
  EXPECT_EQ(sync.height % 2, 0);
  EXPECT_EQ(mode.height % 2, 0);
  const Size meterOn = loadedSize(1006);
  const Size meterOff = loadedSize(1007);
  EXPECT_EQ(meterOn.width, meterOff.width);
  EXPECT_EQ(meterOn.height, meterOff.height);
  EXPECT_LE(meterOn.width, 20);  // the two meters stand 20 pixels apart
  const Size track = loadedSize(1004);
  const Size handle = loadedSize(1005);
  EXPECT_LT(handle.width, track.width);
  EXPECT_LE(handle.height, track.height);
  const Size splash = loadedSize(1012);
  EXPECT_GE(splash.width, 383);  // room for both click strips
  EXPECT_GE(splash.height, 58);

  // Every control where the editor puts it: inside the panel, none on another.
  const Size smallFrame{smallKnob.width, smallKnob.height / 101};
  const std::vector<CRect> controls = {
      placed(art::kDelayKnob, {delayKnob.width, delayKnob.height / 55}),
      placed(art::kMaxKnob, smallFrame),
      placed(art::kFeedbackKnob, smallFrame),
      placed(art::kITimeKnob, smallFrame),
      placed(art::kCutoffKnob, smallFrame),
      placed(art::kResonanceKnob, smallFrame),
      placed(art::kSaturationKnob, smallFrame),
      placed(art::kSlider, track),
      placed(art::kInMeter, meterOn),
      placed(art::kOutMeter, meterOn),
      placed(art::kSyncButton, {sync.width, sync.height / 2}),
      placed(art::kModeButton, {mode.width, mode.height / 2}),
      placed(art::kResolutionMenu),
      placed(art::kDelayReadout),
      placed(art::kMaxReadout)};
  const CRect panel(0, 0, background.width, background.height);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    CRect inside = controls[i];
    // bound clips the copy to the panel, so any change means part of the control lay outside it.
    EXPECT_TRUE(inside.bound(panel) == controls[i]) << "control " << i << " leaves the panel";
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      CRect overlap = controls[i];
      overlap.bound(controls[j]);
      // A non-positive width or height means the two rectangles do not intersect, so controls may
      // touch edge to edge.
      EXPECT_TRUE(overlap.width() <= 0 || overlap.height() <= 0)
          << "controls " << i << " and " << j << " overlap";
    }
  }
}

TEST_F(ArtTest, CompiledInCopiesEqualTheBundleFilesAndLoadWithoutTheBundle) {
  for (long resource : kResources) {
    // Both the checked-in PNG and the copy embedded under the same name must exist and match byte
    // for byte.
    const std::vector<unsigned char> file = readFile(filePath(ART_RESOURCES_DIR, resource));
    const EmbeddedImage* embedded = findEmbeddedImage(bitmapResourceName(resource));
    ASSERT_NE(embedded, nullptr) << resource;
    ASSERT_FALSE(file.empty()) << resource;
    EXPECT_TRUE(std::vector<unsigned char>(embedded->data, embedded->data + embedded->size) == file)
        << resource;
    // This test never calls useBundle, so the bitmap below can only come from the embedded copy.
    ASSERT_EQ(gBundleRef, nullptr);
    CBitmap fallback(resource);
    EXPECT_TRUE(fallback.isLoaded()) << resource;
  }
}

// A plug-in copied out of its bundle still holds every picture.
TEST_F(ArtTest, PluginBinaryContainsEveryBitmap) {
#ifdef PLUGIN_BINARY
  const std::vector<unsigned char> plugin = readFile(PLUGIN_BINARY);
  ASSERT_FALSE(plugin.empty());
  for (long resource : kResources) {
    const std::vector<unsigned char> png = readFile(filePath(ART_RESOURCES_DIR, resource));
    // Each PNG's bytes must appear verbatim somewhere in the binary.
    EXPECT_NE(std::search(plugin.begin(), plugin.end(), png.begin(), png.end()), plugin.end())
        << resource;
  }
#else
  GTEST_SKIP() << "the plug-in is built without an editor";
#endif
}

// One copy of the art on disk: in the binaries, not beside them as files.
TEST_F(ArtTest, TheBundlesHoldNoPictureFiles) {
  std::vector<std::filesystem::path> bundles;
#ifdef PLUGIN_BINARY
  // Three levels up from the binary is the bundle folder.
  bundles.push_back(std::filesystem::path(PLUGIN_BINARY).parent_path().parent_path().parent_path());
#endif
#ifdef LV2_BUNDLE_DIR
  bundles.push_back(LV2_BUNDLE_DIR);
#endif
  if (bundles.empty()) GTEST_SKIP() << "no bundle is built";
  for (const auto& bundle : bundles) {
    ASSERT_TRUE(std::filesystem::is_directory(bundle)) << bundle;
    // The walk is recursive, so a PNG in any subfolder fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
      EXPECT_NE(entry.path().extension(), ".png") << entry.path();
  }
}

TEST_F(ArtTest, RenderingIsDeterministic) {
  // The process id keeps concurrent test runs from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("artgen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Each argument is single-quoted for the shell, so paths with spaces pass intact.
  const std::string command = std::string("'") + ARTGEN_PROGRAM + "' '" + folder.string() + "' '" +
                              (folder / "art.cpp").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Freshly generated files must equal the checked-in ones byte for byte.
  for (long resource : kResources)
    EXPECT_TRUE(readFile(filePath(folder.string(), resource)) ==
                readFile(filePath(ART_RESOURCES_DIR, resource)))
        << resource;
  std::filesystem::remove_all(folder);
}

TEST_F(ArtTest, KnobFramesLightTheArcUpToTheirValue) {
  useBundle();
  for (auto [resource, frames] : {std::pair{1008L, 101}, std::pair{1010L, 55}}) {
    CBitmap strip(resource);
    cairo_surface_t* image = strip.createCGImage(false);
    ASSERT_NE(image, nullptr);
    // cairo needs a flush before the surface's memory is read directly, as straightAt does.
    cairo_surface_flush(image);
    const int size = int(strip.getWidth());
    // First, quarter, middle, second-last and last frames: for 101 frames that is 0, 25, 50, 99
    // and 100.
    for (int frame : {0, frames / 4, frames / 2, frames - 2, frames - 1}) {
      const double value = double(frame) / (frames - 1);
      // Just below a frame's value the arc must be lit and just above it dark; frame 0 has nothing
      // below and the last frame nothing above, so those checks are skipped.
      if (frame > 0) {
        EXPECT_TRUE(arcLitAt(image, size, frame, value - 0.03)) << resource << " " << frame;
      }
      if (frame < frames - 1) {
        EXPECT_FALSE(arcLitAt(image, size, frame, value + 0.03)) << resource << " " << frame;
      }
    }
    cairo_surface_destroy(image);
  }
}

// The editor gives the small-knob strip white as its colour key.
TEST_F(ArtTest, SmallKnobStripHasNoPixelOfItsKeyColour) {
  useBundle();
  CBitmap strip(1008);
  cairo_surface_t* image = strip.createCGImage(false);
  ASSERT_NE(image, nullptr);
  cairo_surface_flush(image);
  int white = 0;
  // Scans the whole strip, every frame included.
  for (int y = 0; y < strip.getHeight(); ++y)
    for (int x = 0; x < strip.getWidth(); ++x) {
      const Straight p = straightAt(image, x, y);
      // Counts any pixel that is not fully transparent and comes out pure white after
      // un-premultiplying.
      white += p.alpha > 0 && p.red == 255 && p.green == 255 && p.blue == 255;
    }
  EXPECT_EQ(white, 0);
  cairo_surface_destroy(image);
}

TEST_F(ArtTest, WritesThePanelPreview) {
  useBundle();
  // Fails when a bitmap is missing or a PNG cannot be written into ART_PREVIEW_DIR.
  EXPECT_TRUE(writePanelPreviews(ART_PREVIEW_DIR));
}

}  // namespace
