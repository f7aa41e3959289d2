// The type faces of the art, loaded from their font files through fontconfig
// and FreeType, so that the rendering does not depend on the user's font
// configuration (substitutions, hinting, sub-pixel settings).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

struct Fonts {
  cairo_font_face_t* sans = nullptr;      // legends
  cairo_font_face_t* sansBold = nullptr;  // labels and buttons
  cairo_font_face_t* logo = nullptr;      // the product name
};

// Loads the faces once; on failure returns false and says which font is
// missing in `error`.
bool loadFonts(Fonts& fonts, std::string& error);
void releaseFonts(Fonts& fonts);

// The same rasterisation everywhere: grey anti-aliasing, slight hinting.
void applyFontOptions(cairo_t* cr);

}  // namespace art
