/*
 * Turns numbers into short display texts: each writer first maps a null buffer, negative length,
 * NaN or out-of-range value to nothing or a fixed word, then builds digits lowest first into small
 * local arrays, puts them in order with sign and point, and copies the result through
 * appendBounded, so no more than maxLen characters plus a zero reach the caller's buffer.
 */
#include "value_text.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr char kHugeText[] = "Huge!";
constexpr char kNotANumberText[] = "NaN";
// Characters of a float text, counting the minus sign and the point.
constexpr int kFloatTextBudget = 8;
// Only a first cut that keeps the uint32_t cast in range; the digit loop still turns 99999999 into
// "Huge!", since eight digits leave no room for the point.
constexpr double kPositiveLimit = 99999999.0;
// A negative value has one character less, so it shows at most six integer digits: -1234567 passes
// this limit but reaches "Huge!" in the digit loop.
constexpr double kNegativeLimit = 9999999.0;
constexpr VstInt32 kIntHugeFrom = 100000000;
constexpr std::int64_t kIntLargestMagnitude = 999999999;
constexpr double kPowersOfTen[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// Appends `source` to text[length...] without passing maxLen characters.
void appendBounded(const char* source, int sourceLength, char* text, int& length, int maxLen) {
  for (int i = 0; i < sourceLength && length < maxLen; ++i) text[length++] = source[i];
}
}  // namespace

void writeBoundedText(const char* source, char* text, VstInt32 maxLen) {
  if (!text || maxLen < 0) return;
  int length = 0;
  while (source && source[length] != 0 && length < maxLen) {
    text[length] = source[length];
    ++length;
  }
  text[length] = 0;
}

void writeFloatText(float value, char* text, VstInt32 maxLen) {
  if (!text || maxLen < 0) return;
  double magnitude = value;
  // Infinity is not NaN and exceeds the limits below, so it becomes "Huge!".
  if (std::isnan(magnitude)) return writeBoundedText(kNotANumberText, text, maxLen);
  const bool negative = magnitude < 0.0;
  if (negative) magnitude = -magnitude;
  if (magnitude > (negative ? kNegativeLimit : kPositiveLimit)) {
    return writeBoundedText(kHugeText, text, maxLen);
  }

  // Integer digits from the lowest up, while the budget leaves room for the point.
  int budget = kFloatTextBudget - (negative ? 1 : 0);
  const double integerPart = std::floor(magnitude);
  auto integer = static_cast<std::uint32_t>(integerPart);
  char integerDigits[kFloatTextBudget];
  int integerCount = 0;
  do {
    // A do-while, so a zero integer part still writes "0": 0.25 gives "0.250000".
    integerDigits[integerCount++] = static_cast<char>('0' + integer % 10);
    integer /= 10;
    --budget;
  } while (integer > 0 && budget > 1);
  // Digits that do not fit would show a different number.
  if (integer > 0) return writeBoundedText(kHugeText, text, maxLen);

  // The point, then the fraction truncated to the remaining budget.
  const int fractionCount = budget - 1;
  // fractionCount lies between 0 and 6, inside kPowersOfTen; traced for 123.25: three digits leave
  // a budget of 5, so four fraction digits, 0.25 * 1e4 = 2500, giving "123.2500".
  auto fraction =
      static_cast<std::uint32_t>((magnitude - integerPart) * kPowersOfTen[fractionCount]);
  char fractionDigits[kFloatTextBudget];
  for (int i = fractionCount - 1; i >= 0; --i) {
    fractionDigits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }

  char head[kFloatTextBudget + 1];
  int headLength = 0;
  if (negative) head[headLength++] = '-';
  while (integerCount > 0) head[headLength++] = integerDigits[--integerCount];
  head[headLength++] = '.';

  int length = 0;
  appendBounded(head, headLength, text, length, maxLen);
  appendBounded(fractionDigits, fractionCount, text, length, maxLen);
  text[length] = 0;
}

void writeIntText(VstInt32 value, char* text, VstInt32 maxLen) {
  if (!text || maxLen < 0) return;
  // Widened to 64 bits so negating -2147483648 does not overflow; that value then fails the
  // magnitude test.
  std::int64_t magnitude = value;
  const bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;
  // The first test catches positives from nine digits up, while negatives pass down to -999999999,
  // ten characters with the sign, which the 11-byte digits array holds.
  if (value >= kIntHugeFrom || magnitude > kIntLargestMagnitude) {
    return writeBoundedText(kHugeText, text, maxLen);
  }

  char reversed[10];
  int digitCount = 0;
  do {
    reversed[digitCount++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);

  char digits[11];
  int digitsLength = 0;
  if (negative) digits[digitsLength++] = '-';
  while (digitCount > 0) digits[digitsLength++] = reversed[--digitCount];

  int length = 0;
  appendBounded(digits, digitsLength, text, length, maxLen);
  text[length] = 0;
}
