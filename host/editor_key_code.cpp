#include "editor_key_code.h"

#include <cstdint>

namespace {
// Truncation toward zero, defined for every float: converting NaN or a value
// outside the int32 range would be undefined behaviour.
VstInt32 truncateToInt32(float value) {
  constexpr double kLowest = -2147483649.0;
  constexpr double kHighest = 2147483648.0;
  const double wide = value;
  if (!(wide > kLowest && wide < kHighest)) return 0;
  return static_cast<VstInt32>(wide);
}
}  // namespace

VstKeyCode keyCodeFromOpcodeArguments(VstInt32 index, VstIntPtr value, float opt) {
  VstKeyCode key{};
  key.character = index;
  key.virt = static_cast<unsigned char>(static_cast<std::uintptr_t>(value) & 0xff);
  key.modifier =
      static_cast<unsigned char>(static_cast<std::uint32_t>(truncateToInt32(opt)) & 0xff);
  return key;
}
