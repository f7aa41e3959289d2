// Finds fonts by family name and style through fontconfig and keeps the
// resulting cairo font faces for the life of the process (matching is slow
// and the set of faces the toolkit uses is small).
#pragma once

#include <cairo.h>

#include <string>

struct ResolvedFont {
  cairo_font_face_t* face = nullptr;  // owned by the cache; never null for a valid family
  std::string family;                 // the family fontconfig chose
  std::string file;                   // the font file behind it
};

// The face for `family`, bold and/or italic; resolved once, then cached.
const ResolvedFont& resolveFont(const std::string& family, bool bold, bool italic);
