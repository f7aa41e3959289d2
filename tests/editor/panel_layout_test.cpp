// The panel's layout table against the art it is drawn with: every control's
// rectangle and every image edge inside a strip lands on a whole device pixel
// at each scale, so no control blends a half pixel into its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/core/cbitmap.h"
#include "gui/core/device_pixels.h"
#include "panel_geometry.h"
#include "panel_layout.h"

namespace {

struct Edge {
  std::string what;
  long points;
};

void collect(std::vector<Edge>& edges, const std::string& what, long left, long top, long width,
             long height) {
  edges.push_back({what + " left", left});
  edges.push_back({what + " top", top});
  edges.push_back({what + " right", left + width});
  edges.push_back({what + " bottom", top + height});
}

TEST(PanelLayout, EveryEdgeFallsOnAWholeDevicePixelAtEveryScale) {
  std::vector<Edge> edges;
  long sizes[panel::kArtCount][2] = {};
  for (int name = 0; name < panel::kArtCount; ++name) {
    CBitmap picture(panel::kArtFiles[name].resource);
    ASSERT_TRUE(picture.isLoaded()) << panel::kArtFiles[name].resource;
    const long images = panel::kArtFiles[name].images;
    sizes[name][0] = picture.getWidth();
    sizes[name][1] = picture.getHeight() / images;
    EXPECT_EQ(picture.getHeight() % images, 0) << panel::kArtFiles[name].resource;
    // Each image of a strip starts where the one above it ends. The panel's
    // height (the background's) is the one odd size: nothing sits on it.
    for (long image = 0; image <= images && name != panel::kBackground; ++image)
      edges.push_back({"image edge of " + std::to_string(panel::kArtFiles[name].resource),
                       image * sizes[name][1]});
    edges.push_back(
        {"width of " + std::to_string(panel::kArtFiles[name].resource), picture.getWidth()});
  }
  int index = 0;
  for (const panel::Place& place : panel::kControls) {
    const bool pictured = place.art != panel::kNoArt;
    collect(edges, "control " + std::to_string(index++), place.left, place.top,
            pictured ? sizes[place.art][0] : place.width,
            pictured ? sizes[place.art][1] : place.height);
  }
  const art::Box splash = art::splashBox();
  collect(edges, "splash", splash.x, splash.y, splash.width, splash.height);
  for (const art::Box& strip : {art::kDonateStrip, art::kCloseStrip})
    collect(edges, "splash strip", strip.x, strip.y, strip.width, strip.height);
  edges.push_back({"panel width", art::kPanelWidth});

  for (double scale : kDeviceScales)
    for (const Edge& edge : edges) {
      const double pixels = edge.points * scale;
      EXPECT_EQ(pixels, std::floor(pixels)) << edge.what << " at " << scale;
    }
}

}  // namespace
