// Parameter display texts: typical values in each format, and that no value can
// make a conversion write past the host's buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "bare_effect.h"

namespace {
// Tests BareEffect's float, int, dB, Hz and ms text conversions for exact texts, cuts at maxLen
// and the "Huge!", "NaN" and "-oo" fallbacks, and sweeps maxLen from -1 to 12 to show no value
// overruns the buffer. convertGuarded places the text between two 16-byte guard runs with exactly
// maxLen + 1 bytes between them, then checks the guards and the terminator. The ValueText fixture
// wraps each conversion in that check with a default maxLen.
constexpr char kGuard = '\x5a';
constexpr int kGuardBytes = 16;
using Conversion = std::function<void(char* text, VstInt32 maxLen)>;

// Runs `convert` on a buffer of maxLen + 1 bytes fenced by guard bytes and
// returns the text; fails the test if a guard byte changed.
std::string convertGuarded(const Conversion& convert, VstInt32 maxLen) {
  // A negative maxLen leaves no room, so the guard runs touch and any write fails. For example,
  // maxLen -1 gives 0 bytes, and maxLen 8 gives 9.
  const int inside = maxLen + 1 > 0 ? maxLen + 1 : 0;
  std::string buffer(kGuardBytes + inside + kGuardBytes, kGuard);
  char* text = buffer.data() + kGuardBytes;
  convert(text, maxLen);
  for (int i = 0; i < kGuardBytes; ++i) {
    EXPECT_EQ(buffer[i], kGuard) << "wrote before the text";
    EXPECT_EQ(buffer[kGuardBytes + inside + i], kGuard) << "wrote past maxLen + 1 bytes";
  }
  // With zero bytes there is no room for a terminator, so the text is never read.
  if (inside == 0) return {};
  EXPECT_NE(std::memchr(text, 0, inside), nullptr) << "text not terminated";
  // Stops at the first NUL, which the memchr check has shown lies inside the buffer.
  return std::string(text);
}

class ValueText : public ::testing::Test {
 protected:
  // The default 8 matches the eight-character float texts expected below.
  std::string floatText(float value, VstInt32 maxLen = 8) {
    return convertGuarded([&](char* t, VstInt32 n) { effect.float2string(value, t, n); }, maxLen);
  }
  std::string intText(VstInt32 value, VstInt32 maxLen = 10) {
    return convertGuarded([&](char* t, VstInt32 n) { effect.int2string(value, t, n); }, maxLen);
  }
  std::string dBText(float gain) {
    return convertGuarded([&](char* t, VstInt32 n) { effect.dB2string(gain, t, n); }, 8);
  }
  std::string hzText(float samples) {
    return convertGuarded([&](char* t, VstInt32 n) { effect.Hz2string(samples, t, n); }, 8);
  }
  std::string msText(float samples) {
    return convertGuarded([&](char* t, VstInt32 n) { effect.ms2string(samples, t, n); }, 8);
  }

  // The effect is built with a null host callback.
  BareEffect effect{nullptr};
};
}  // namespace

TEST_F(ValueText, FloatTextsUseEightCharactersAndTruncateTheFraction) {
  EXPECT_EQ(floatText(0.0f), "0.000000");
  EXPECT_EQ(floatText(1.5f), "1.500000");
  // The sign uses one of the eight characters, so one fewer fraction digit remains.
  EXPECT_EQ(floatText(-1.5f), "-1.50000");
  EXPECT_EQ(floatText(-0.25f), "-0.25000");
  EXPECT_EQ(floatText(440.0f), "440.0000");
  // The fraction is cut, not rounded: 0.7f is stored slightly below 0.7.
  EXPECT_EQ(floatText(0.7f), "0.699999");
  EXPECT_EQ(floatText(1234567.0f), "1234567.");
  EXPECT_EQ(floatText(-6.0206f), "-6.02059");
  EXPECT_EQ(floatText(-123456.0f), "-123456.");
  // Negative zero shows no sign, while a negative denormal keeps one (see the last check of the
  // next test).
  EXPECT_EQ(floatText(-0.0f), "0.000000");
}

TEST_F(ValueText, FloatTextIsCutAtMaxLen) {
  // "12.500000" is cut to four characters; with maxLen 0 the text is empty.
  EXPECT_EQ(floatText(12.5f, 4), "12.5");
  EXPECT_EQ(floatText(-6.0206f, 3), "-6.");
  EXPECT_EQ(floatText(1.5f, 0), "");
}

TEST_F(ValueText, FloatTextsThatCannotBeShownSayHugeOrNaN) {
  EXPECT_EQ(floatText(1e8f), "Huge!");
  EXPECT_EQ(floatText(-1e7f), "Huge!");
  EXPECT_EQ(floatText(INFINITY), "Huge!");
  EXPECT_EQ(floatText(-INFINITY), "Huge!");
  EXPECT_EQ(floatText(FLT_MAX), "Huge!");
  // Integer digits beyond the budget would show another number.
  EXPECT_EQ(floatText(12345678.0f), "Huge!");
  // "1234567." fits in eight characters, but its negative would need nine.
  EXPECT_EQ(floatText(-1234567.0f), "Huge!");
  EXPECT_EQ(floatText(NAN), "NaN");
  EXPECT_EQ(floatText(1e-30f), "0.000000");
  EXPECT_EQ(floatText(-std::numeric_limits<float>::denorm_min()), "-0.00000");
}

TEST_F(ValueText, IntTexts) {
  EXPECT_EQ(intText(-42), "-42");
  EXPECT_EQ(intText(0), "0");
  EXPECT_EQ(intText(99999999), "99999999");
  // At the default width, 123456789 gives "Huge!" while -999999999 is still shown.
  EXPECT_EQ(intText(123456789), "Huge!");
  EXPECT_EQ(intText(-999999999), "-999999999");
  EXPECT_EQ(intText(-1000000000), "Huge!");
  EXPECT_EQ(intText(std::numeric_limits<VstInt32>::min()), "Huge!");
  // A maxLen of 2 cuts "-42" to "-4".
  EXPECT_EQ(intText(-42, 2), "-4");
}

TEST_F(ValueText, DecibelHertzAndMillisecondTexts) {
  // 20 * log10(0.5) is about -6.0206, the same text as floatText(-6.0206f).
  EXPECT_EQ(dBText(0.5f), "-6.02059");
  EXPECT_EQ(dBText(1.0f), "0.000000");
  EXPECT_EQ(dBText(0.0f), "-oo");
  EXPECT_EQ(dBText(-1.0f), "-oo");
  // With the effect's default rate, 100 samples give 441 Hz and 44100 samples give 1000 ms.
  EXPECT_EQ(hzText(100.0f), "441.0000");
  EXPECT_EQ(hzText(0.0f), "0.000000");
  EXPECT_EQ(msText(44100.0f), "1000.000");
  EXPECT_EQ(msText(441.0f), "10.00000");
  // At sample rate 0, the millisecond text cannot be computed and gives "Huge!".
  effect.setSampleRate(0.0f);
  EXPECT_EQ(msText(1.0f), "Huge!");
}

TEST_F(ValueText, NoValueWritesPastMaxLenPlusOneBytes) {
  const float values[] = {NAN,        INFINITY,   -INFINITY, FLT_MAX,    -FLT_MAX,
                          1e-38f,     -1e-45f,    0.7f,      -6.0206f,   12345678.f,
                          -1234567.f, 99999999.f, 1e8f,      -9999999.f, 0.0f};
  for (VstInt32 maxLen = -1; maxLen <= 12; ++maxLen) {
    for (float value : values) {
      // No text may be longer than maxLen; for a maxLen of 0 or less, the text must be empty.
      const std::size_t most = maxLen > 0 ? static_cast<std::size_t>(maxLen) : 0;
      EXPECT_LE(floatText(value, maxLen).size(), most);
      EXPECT_LE(convertGuarded([&](char* t, VstInt32 n) { effect.dB2string(value, t, n); }, maxLen)
                    .size(),
                most);
      EXPECT_LE(convertGuarded([&](char* t, VstInt32 n) { effect.Hz2string(value, t, n); }, maxLen)
                    .size(),
                most);
      EXPECT_LE(convertGuarded([&](char* t, VstInt32 n) { effect.ms2string(value, t, n); }, maxLen)
                    .size(),
                most);
    }
    for (VstInt32 value : {0, -1, 123456789, -999999999, std::numeric_limits<VstInt32>::min(),
                           std::numeric_limits<VstInt32>::max()}) {
      // The same bound applies to integer texts, including the VstInt32 extremes.
      EXPECT_LE(intText(value, maxLen).size(), static_cast<std::size_t>(maxLen > 0 ? maxLen : 0));
    }
  }
}
