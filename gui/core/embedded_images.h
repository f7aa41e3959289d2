// Bitmaps compiled into the binary, so that a plug-in copied out of its
// bundle still shows its editor. The build's art generator registers its PNG
// files here under their resource base names ("bmp01000"); bitmap loading
// falls back to them when the bundle has no file.
#pragma once

#include <cstddef>
#include <string>

struct EmbeddedImage {
  const unsigned char* data = nullptr;  // encoded PNG, not copied: must outlive the process
  std::size_t size = 0;
};

// Registers (or replaces) the image for `name`.
void registerEmbeddedImage(const std::string& name, const unsigned char* data, std::size_t size);
void unregisterEmbeddedImage(const std::string& name);
// Null when no image is registered under `name`.
const EmbeddedImage* findEmbeddedImage(const std::string& name);
