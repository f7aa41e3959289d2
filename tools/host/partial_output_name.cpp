/*
 * Draws each suffix character at random from the letters and digits, using one shared
 * random_device.
 */
#include "partial_output_name.h"

#include <random>

namespace {

constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string randomPartialOutputSuffix() {
  static std::random_device source;
  // sizeof includes the closing null, so the top index is that of the last digit.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix;
  for (std::size_t i = 0; i < kPartialOutputRandomChars; ++i)
    suffix.push_back(kAlphabet[pick(source)]);
  return suffix;
}
