// Fonts through cairo's Win32 font backend: GDI matches the family by name
// and falls back to a face of its own choice when the family is missing.
#include <windows.h>
// cairo-win32.h needs the Windows types declared first.
#include <cairo-win32.h>

#include <map>
#include <tuple>

#include "gui/core/font_resolver.h"
#include "gui/core/wide_text_win32.h"

namespace {

using FontKey = std::tuple<std::string, bool, bool>;

// Never destroyed: the faces stay valid until the module is unloaded, also
// for drawing done from other static destructors.
std::map<FontKey, ResolvedFont>& fontCache() {
  static auto* cache = new std::map<FontKey, ResolvedFont>;
  return *cache;
}

}  // namespace

const ResolvedFont& resolveFont(const std::string& family, bool bold, bool italic) {
  auto& cache = fontCache();
  const FontKey key{family, bold, italic};
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  LOGFONTW logFont{};
  logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = italic ? TRUE : FALSE;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_TT_PRECIS;
  logFont.lfQuality = ANTIALIASED_QUALITY;
  // A face name has room for 31 characters; a longer or broken one leaves
  // the choice to GDI.
  const std::optional<std::wstring> name = wideFromUtf8(family);
  if (name && name->size() < LF_FACESIZE) name->copy(logFont.lfFaceName, name->size());

  ResolvedFont resolved;
  resolved.family = family;
  resolved.face = cairo_win32_font_face_create_for_logfontw(&logFont);
  return cache.emplace(key, std::move(resolved)).first->second;
}
