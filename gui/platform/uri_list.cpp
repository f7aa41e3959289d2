/*
 * Turns a text/uri-list into file drag items: parseUriList splits the lines, localPath checks each
 * URI's scheme and host, and percentDecode yields the path; a refusal drops only that line.
 */
#include "gui/platform/uri_list.h"

#include <optional>

namespace {

// Gives the value of one hex digit of either case, or -1, which the caller treats as a broken
// escape.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes `text`; nothing for a broken escape or an encoded NUL.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // An escape needs two characters after the percent sign, so "%4" at the end of the text is
    // refused while "%41" there passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%2F" gives 2 * 16 + 15 = 47, a slash.
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') return std::nullopt;
    decoded += c;
    i += 2;
  }
  return decoded;
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The local path of a file URI, or nothing.
std::optional<std::string> localPath(std::string_view uri, std::string_view localHostName) {
  constexpr std::string_view kScheme = "file:";
  if (!startsWithNoCase(uri, kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost" && host != localHostName) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // A query or fragment has no meaning for a file.
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  // Decoding comes after the query check, so "%3F" stays in the path as a question mark; the limit
  // counts decoded bytes.
  auto path = percentDecode(rest);
  if (!path || path->size() > kMaxDropPathBytes) return std::nullopt;
  return path;
}

}  // namespace

DragItemList parseUriList(std::string_view text, std::string_view localHostName) {
  DragItemList items;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = localPath(line, localHostName))
      items.push_back(DragItem{kDragItemFile, std::move(*path)});
  }
  return items;
}
