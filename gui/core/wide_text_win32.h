// Text between our UTF-8 strings and the UTF-16 the Windows API takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// None for text that is not valid UTF-8 (or UTF-16): never guessed at.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
std::optional<std::string> utf8FromWide(std::wstring_view text);
