// Image files made by the tests themselves: PNG written with cairo, BMP
// written by hand, JPEG written with libjpeg; plus a throw-away bundle folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;
// Colour of pixel (x, y) as 0xAARRGGBB, straight alpha.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;

Bytes makePng(int width, int height, const PixelFunction& pixel);
Bytes makeBmp24(int width, int height, const PixelFunction& pixel);
Bytes makeJpeg(int width, int height, const PixelFunction& pixel);
void writeFile(const std::string& path, const Bytes& bytes);

// A bundle folder <tmp>/X.vst with Contents/Resources, removed on destruction;
// while it lives, gBundleRef points at it.
class TestBundle {
 public:
  TestBundle();
  ~TestBundle();
  // Writes Contents/Resources/<name>.
  void add(const std::string& name, const Bytes& bytes) const;
  std::string resources() const { return root + "/Contents/Resources"; }

 private:
  std::string root;
};
