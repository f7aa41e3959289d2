/*
 * Loads the art's three faces through fontconfig matching and FreeType, wraps each in a cairo font
 * face, and fixes the rasterisation options every canvas uses. One FreeType library handle is
 * created on the first successful loadFonts call and kept for the process. Each FreeType face is
 * attached to its cairo face with a destroy callback, so destroying the cairo face in releaseFonts
 * also frees the FreeType face.
 */
#include "tools/artgen/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace art {
namespace {

FT_Library gLibrary = nullptr;
// Only its address matters: it is the key under which each cairo face holds its FreeType face.
const cairo_user_data_key_t kFaceKey{};

// The font file fontconfig matches for family and style, refusing a
// substitute from another family (it would change every picture).
bool findFontFile(const char* family, const char* style, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  // fontconfig expects config and default substitution on a pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  bool found = false;
  FcChar8* matchedFamily = nullptr;
  FcChar8* path = nullptr;
  // FcFontMatch returns its closest match even from another family, so the matched family is
  // compared exactly with the request and anything else counts as not found.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
      std::strcmp(reinterpret_cast<const char*>(matchedFamily), family) == 0 &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
    // A font file may hold several faces; FC_INDEX picks one, and 0, the first, is used when the
    // match gives none.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = true;
  }
  // file holds its own copy of the path, so the match that owns path can be destroyed here.
  if (match) FcPatternDestroy(match);
  return found;
}

cairo_font_face_t* loadFace(const char* family, const char* style, std::string& error) {
  std::string file;
  int index = 0;
  if (!findFontFile(family, style, file, index)) {
    error = std::string("font \"") + family + " " + style +
            "\" not found (install fonts-urw-base35: scripts/install-deps.sh)";
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(gLibrary, file.c_str(), index, &face) != 0) {
    error = "cannot read font file " + file;
    return nullptr;
  }
  // The cairo face uses the FreeType face without owning it; the user data below ties the face's
  // release to the cairo face's destruction.
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face lives as long as the cairo face.
  cairo_font_face_set_user_data(cairoFace, &kFaceKey, face,
                                [](void* data) { FT_Done_Face(static_cast<FT_Face>(data)); });
  return cairoFace;
}

}  // namespace

bool loadFonts(Fonts& fonts, std::string& error) {
  // FreeType starts only once; later calls reuse gLibrary.
  if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  // All three loads run even when one fails, and error keeps the last failure's message; faces
  // that did load stay in fonts for releaseFonts to free.
  fonts.sans = loadFace("Nimbus Sans", "Regular", error);
  fonts.sansBold = loadFace("Nimbus Sans", "Bold", error);
  fonts.logo = loadFace("URW Gothic", "Demi", error);
  return fonts.sans && fonts.sansBold && fonts.logo;
}

void releaseFonts(Fonts& fonts) {
  for (cairo_font_face_t* face : {fonts.sans, fonts.sansBold, fonts.logo})
    if (face) cairo_font_face_destroy(face);
  // Resetting every pointer to null makes a second release do nothing.
  fonts = Fonts{};
}

void applyFontOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // With metric hinting off, glyph advances are not rounded to whole pixels, so textWidth and
  // centring keep fractional widths.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  // cairo_set_font_options copies the options, so they can be destroyed at once.
  cairo_font_options_destroy(options);
}

}  // namespace art
