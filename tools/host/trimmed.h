// Plug-ins pad their names, labels and displays with spaces.
#pragma once

#include <string>

// `text` without the spaces at either end.
inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
