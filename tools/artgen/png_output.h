// Writing the pictures out: PNG files for the bundle and a C++ source that
// compiles the same bytes into the plug-in.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace art {

using Bytes = std::vector<unsigned char>;

struct EncodedPicture {
  std::string name;  // resource base name, "bmp01000"
  Bytes png;
};

Bytes encodePng(cairo_surface_t* surface);
// Rewrites pixels that a straight-alpha reader would see as exactly `rgb`
// (0xRRGGBB) so that a colour key of that colour never hides them.
void avoidKeyColour(cairo_surface_t* surface, unsigned rgb);

bool writeFile(const std::string& path, const Bytes& bytes);
// The source registers every picture under its name at static
// initialisation, through registerEmbeddedImage.
bool writeEmbeddingSource(const std::string& path, const std::vector<EncodedPicture>& pictures);

}  // namespace art
