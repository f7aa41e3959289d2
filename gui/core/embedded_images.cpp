#include "gui/core/embedded_images.h"

#include <map>

namespace {

// Built on first use: registrations run from static constructors of other
// translation units, in no particular order.
std::map<std::string, EmbeddedImage>& registry() {
  static std::map<std::string, EmbeddedImage> images;
  return images;
}

}  // namespace

void registerEmbeddedImage(const std::string& name, const unsigned char* data, std::size_t size) {
  registry()[name] = EmbeddedImage{data, size};
}

void unregisterEmbeddedImage(const std::string& name) { registry().erase(name); }

const EmbeddedImage* findEmbeddedImage(const std::string& name) {
  auto& images = registry();
  auto found = images.find(name);
  return found == images.end() ? nullptr : &found->second;
}
