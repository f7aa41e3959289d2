/*
 * Converts between UTF-8 and UTF-16 with two Windows calls each way: the first sizes the result
 * and the second fills it.
 */
#include "gui/core/wide_text_win32.h"

#include <windows.h>

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
  // Empty input is answered here, because a zero-length conversion returns 0, which would read as
  // failure.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int chars =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // With the invalid-character flag, any bad sequence makes the sizing call return 0, so the text
  // is rejected rather than replaced.
  if (chars <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), chars);
  return wide;
}

std::optional<std::string> utf8FromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr,
                                        0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, utf8.data(), bytes, nullptr,
                      nullptr);
  return utf8;
}
