/*
 * Writes JSON straight to a stream as calls arrive. Every value, key and opening bracket first
 * calls separate(), which decides whether a comma is due from a stack of has-a-value flags, one
 * per open container, and a flag set just after a key. Strings go through jsonEscape, which copies
 * valid UTF-8 and escapes everything else.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
std::size_t utf8Length(const std::string& text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  // Bytes 0x80 to 0xC1 and those above 0xF4 never start a valid sequence (continuation bytes,
  // overlong two-byte leads, code points past U+10FFFF), so they return 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string jsonEscape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char hex[8];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else if (std::size_t length = utf8Length(text, i); length > 0) {
          out.append(text, i, length);
          i += length - 1;
        } else {
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        }
    }
  }
  return out;
}

void JsonWriter::separate() {
  // A value right after its key takes no comma, since key() already wrote any comma before the
  // key.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // Values outside any container get no separator.
  if (!hasValue_.empty()) {
    if (hasValue_.back()) out_ << ',';
    hasValue_.back() = true;
  }
}

void JsonWriter::open(char bracket) {
  separate();
  out_ << bracket;
  hasValue_.push_back(false);
}

void JsonWriter::close(char bracket) {
  hasValue_.pop_back();
  out_ << bracket;
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

JsonWriter& JsonWriter::key(const std::string& name) {
  separate();
  out_ << '"' << jsonEscape(name) << "\":";
  afterKey_ = true;
  return *this;
}

void JsonWriter::value(const std::string& text) {
  separate();
  out_ << '"' << jsonEscape(text) << '"';
}

void JsonWriter::value(long long number) {
  separate();
  out_ << number;
}

void JsonWriter::value(double number) {
  separate();
  if (!std::isfinite(number)) {
    out_ << "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", number);
  out_ << text;
}

void JsonWriter::value(bool flag) {
  separate();
  out_ << (flag ? "true" : "false");
}
