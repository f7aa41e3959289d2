// Settings kept as text, one per line, each line a name and its value
// ("scale=1.5" in our settings file, "Xft.dpi: 144" among the X server's
// resources).
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

// The rest of the first line of `text` that starts with `name` (which
// includes its separator); none when no line does.
inline std::optional<std::string_view> firstSettingValue(std::string_view text,
                                                         std::string_view name) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // A line may end in CR LF, as editors on other systems write it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, name.size()) == name) return line.substr(name.size());
  }
  return std::nullopt;
}
