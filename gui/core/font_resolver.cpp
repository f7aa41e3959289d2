/*
 * Resolves a family and style to a cairo font face once per key. fontconfig builds a pattern,
 * applies configured and default substitutions and picks the best installed match, which cairo
 * wraps as a face. Entries live in a map that is never destroyed, so returned references stay
 * valid after later insertions.
 */
#include "gui/core/font_resolver.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <tuple>

namespace {

using FontKey = std::tuple<std::string, bool, bool>;

// Never destroyed: the faces stay valid until the process ends, also for
// drawing done from other static destructors.
std::map<FontKey, ResolvedFont>& fontCache() {
  static auto* cache = new std::map<FontKey, ResolvedFont>;
  return *cache;
}

std::string patternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  // A missing or unreadable property becomes an empty string rather than a failure.
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

}  // namespace

const ResolvedFont& resolveFont(const std::string& family, bool bold, bool italic) {
  auto& cache = fontCache();
  const FontKey key{family, bold, italic};
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  ResolvedFont resolved;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitution steps must run before FcFontMatch: they add the configured aliases and the
  // defaults that matching compares against.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match) {
    resolved.family = patternString(match, FC_FAMILY);
    resolved.file = patternString(match, FC_FILE);
    resolved.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    // No fontconfig match at all: cairo's own fallback still draws something.
    resolved.face = cairo_toy_font_face_create(
        family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  // The key was absent, so emplace always inserts; map nodes never move, so the reference survives
  // later inserts.
  return cache.emplace(key, std::move(resolved)).first->second;
}
