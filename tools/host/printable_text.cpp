#include "printable_text.h"

#include <cstdio>

namespace {

constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char32_t kLastC1Control = 0x9f;

void appendEscaped(std::string& out, unsigned char byte) {
  char code[5];
  std::snprintf(code, sizeof code, "\\x%02x", byte);
  out += code;
}

// The length of the well-formed UTF-8 sequence at the start of `text` and
// the character it encodes, or 0 when it is not one.
std::size_t utf8Sequence(std::string_view text, char32_t& character) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    lowest = 0x80;
    character = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    lowest = 0x800;
    character = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    lowest = 0x10000;
    character = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0u) != 0x80u) return 0;
    character = (character << 6) | (next & 0x3fu);
  }
  // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
  if (character < lowest || (character >= 0xd800 && character <= 0xdfff) || character > 0x10ffff) {
    return 0;
  }
  return length;
}

}  // namespace

std::string printable(std::string_view text, NonUtf8 otherBytes) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < kDelete) {
      if (byte < kFirstPrintable) {
        appendEscaped(out, byte);
      } else {
        out += static_cast<char>(byte);
      }
      text.remove_prefix(1);
      continue;
    }
    char32_t character = 0;
    const std::size_t length = byte == kDelete ? 0 : utf8Sequence(text, character);
    if (length == 0 && otherBytes == NonUtf8::kLatin1 && byte > kLastC1Control) {
      // U+00A0 to U+00FF in UTF-8.
      out += static_cast<char>(0xc0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3f));
      text.remove_prefix(1);
      continue;
    }
    if (length == 0 || character <= kLastC1Control) {
      // One byte at a time: what follows a broken sequence may be fine.
      appendEscaped(out, byte);
      text.remove_prefix(1);
      continue;
    }
    out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}
