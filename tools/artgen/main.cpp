// brassvelour_artgen RESOURCES_DIR SOURCE_FILE
//
// Renders the editor's bitmaps into RESOURCES_DIR/bmpNNNNN.png (and at the
// larger scales bmpNNNNN@1.5x.png, bmpNNNNN@2x.png) and writes
// SOURCE_FILE, a C++ source that compiles the same PNG bytes in. Needs no
// display; the output depends only on this program, cairo and the fonts.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/artgen/pictures.h"
#include "tools/artgen/png_output.h"

namespace {

// The colour key the editor gives the small-knob strip.
constexpr unsigned kWhite = 0xFFFFFF;

struct Job {
  int resource;
  std::function<art::Picture(const art::Fonts&)> draw;
  bool keyedWhite = false;
};

// The editor's scales besides 1x, with the suffix their pictures carry.
struct Scale {
  double factor;
  const char* suffix;
};
constexpr Scale kScales[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}};

std::string resourceName(int resource, const char* suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "bmp%05d%s", resource, suffix);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR SOURCE_FILE\n", argv[0]);
    return 2;
  }
  const std::string resources = argv[1];
  art::Fonts fonts;
  std::string error;
  if (!art::loadFonts(fonts, error)) {
    std::fprintf(stderr, "brassvelour_artgen: %s\n", error.c_str());
    return 1;
  }
  using art::Fonts;
  const std::vector<Job> jobs = {
      {1000, [](const Fonts& f) { return art::drawBackground(f); }},
      {1004, [](const Fonts&) { return art::drawSliderTrack(); }},
      {1005, [](const Fonts&) { return art::drawSliderHandle(); }},
      {1006, [](const Fonts&) { return art::drawMeter(true); }},
      {1007, [](const Fonts&) { return art::drawMeter(false); }},
      {1008, [](const Fonts&) { return art::drawSmallKnobStrip(); }, true},
      {1009, [](const Fonts& f) { return art::drawSyncButton(f); }},
      {1010, [](const Fonts&) { return art::drawDelayKnobStrip(); }},
      {1011, [](const Fonts& f) { return art::drawModeButton(f); }},
      {1012, [](const Fonts& f) { return art::drawSplash(f); }},
  };
  std::vector<art::EncodedPicture> encoded;
  for (const Scale& scale : kScales) {
    art::setRenderScale(scale.factor);
    for (const Job& job : jobs) {
      art::Picture picture = job.draw(fonts);
      if (job.keyedWhite) art::avoidKeyColour(picture->surface(), kWhite);
      art::EncodedPicture out{resourceName(job.resource, scale.suffix),
                              art::encodePng(picture->surface())};
      const std::string path = resources + "/" + out.name + ".png";
      if (out.png.empty() || !art::writeFile(path, out.png)) {
        std::fprintf(stderr, "brassvelour_artgen: cannot write %s\n", path.c_str());
        return 1;
      }
      encoded.push_back(std::move(out));
    }
  }
  art::releaseFonts(fonts);
  if (!art::writeEmbeddingSource(argv[2], encoded)) {
    std::fprintf(stderr, "brassvelour_artgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
