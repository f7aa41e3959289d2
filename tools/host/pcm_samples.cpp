#include "pcm_samples.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Integer PCM is read as a fraction of full scale; these powers of two make
// every conversion exact but the rounding of 32-bit integers to float.
constexpr float kFrom8Bit = 1.0f / 0x80;
constexpr float kFrom16Bit = 1.0f / 0x8000;
constexpr float kFrom32Bit = 1.0f / 0x80000000u;
// Written, a sample is scaled to a 32-bit integer, rounded to nearest and
// clipped at full scale; 16- and 24-bit samples are its top bytes.
constexpr float kTo32Bit = 0x80000000u;
constexpr std::int32_t kUnsigned8BitZero = 128;

std::int32_t signed32(std::uint32_t bits) {
  std::int32_t value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t read32(const unsigned char* in) {
  return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

std::uint32_t to32Bit(float sample) {
  const float scaled = sample * kTo32Bit;
  if (scaled >= static_cast<float>(0x7FFFFFFF)) return 0x7FFFFFFFu;
  // NaN becomes the lowest value, as the processor's own conversion makes it.
  if (scaled <= -kTo32Bit || std::isnan(scaled)) return 0x80000000u;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llrint(scaled)));
}

}  // namespace

void decodeWavSamples(WavSampleType type, const unsigned char* in, std::size_t samples,
                      float* out) {
  if (type.isFloat) {
    for (std::size_t i = 0; i < samples; ++i) {
      const std::uint32_t bits = read32(in + 4 * i);
      std::memcpy(&out[i], &bits, sizeof(float));
    }
    return;
  }
  for (std::size_t i = 0; i < samples; ++i) {
    const unsigned char* s = in + static_cast<std::size_t>(type.bytes) * i;
    switch (type.bytes) {
      case 1:
        out[i] =
            static_cast<float>(static_cast<std::int32_t>(s[0]) - kUnsigned8BitZero) * kFrom8Bit;
        break;
      case 2:
        out[i] = static_cast<float>(static_cast<std::int16_t>(s[0] | (s[1] << 8))) * kFrom16Bit;
        break;
      case 3:
        out[i] = static_cast<float>(signed32((s[0] << 8) | (s[1] << 16) |
                                             (static_cast<std::uint32_t>(s[2]) << 24))) *
                 kFrom32Bit;
        break;
      default:
        out[i] = static_cast<float>(signed32(read32(s))) * kFrom32Bit;
        break;
    }
  }
}

void encodeWavSamples(WavSampleType type, const float* in, std::size_t samples,
                      unsigned char* out) {
  const auto bytes = static_cast<std::size_t>(type.bytes);
  for (std::size_t i = 0; i < samples; ++i) {
    std::uint32_t value;
    if (type.isFloat) {
      std::memcpy(&value, &in[i], sizeof value);
    } else {
      value = to32Bit(in[i]);
    }
    // Little-endian, the top `bytes` bytes.
    for (std::size_t b = 0; b < bytes; ++b) {
      out[bytes * i + b] = static_cast<unsigned char>((value >> (8 * (4 - bytes + b))) & 0xFF);
    }
  }
}
