// The hidden names of output files still being written:
//   .NAME.vsthost-partial-XXXXXX   (XXXXXX random letters and digits)
#pragma once

#include <cstddef>
#include <string>

inline constexpr const char* kPartialOutputMarker = ".vsthost-partial-";
inline constexpr std::size_t kPartialOutputRandomChars = 6;

// A new random XXXXXX.
std::string randomPartialOutputSuffix();
