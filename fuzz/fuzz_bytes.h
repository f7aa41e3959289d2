// Reads a fuzzer's input as a stream of small decisions. Once the bytes run
// out every read answers zero, so a target never reads past its input and
// short inputs still make complete (if dull) call sequences.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - position_; }

  std::uint8_t u8() { return empty() ? 0 : data_[position_++]; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::uint32_t u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }
  std::uint64_t u64() { return u32() | (static_cast<std::uint64_t>(u32()) << 32); }
  bool flag() { return (u8() & 1) != 0; }
  // A value in [0, count).
  unsigned below(unsigned count) { return count == 0 ? 0 : u16() % count; }

  // Mostly small, sometimes any 32-bit value.
  std::int32_t smallOrAny(std::int32_t small) {
    const std::uint8_t kind = u8();
    if (kind < 224) return static_cast<std::int32_t>(kind % static_cast<unsigned>(small + 1)) - 1;
    return static_cast<std::int32_t>(u32());
  }

  // A float a hostile host might send: ordinary values in and near [0, 1],
  // the edges, and non-finite, subnormal and huge ones.
  float hostileFloat() {
    const std::uint8_t kind = u8();
    switch (kind % 16) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return std::numeric_limits<float>::infinity();
      case 2:
        return -std::numeric_limits<float>::infinity();
      case 3:
        return std::numeric_limits<float>::denorm_min();
      case 4:
        return -1.0f;
      case 5:
        return 2.0f;
      case 6:
        return std::numeric_limits<float>::max();
      case 7: {
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 8:
        return 0.0f;
      case 9:
        return 1.0f;
      default:
        return static_cast<float>(u16()) / 65535.0f;
    }
  }

  // A double a hostile host might put into its time information.
  double hostileDouble() {
    const std::uint8_t kind = u8();
    switch (kind % 12) {
      case 0:
        return std::numeric_limits<double>::quiet_NaN();
      case 1:
        return std::numeric_limits<double>::infinity();
      case 2:
        return -std::numeric_limits<double>::infinity();
      case 3:
        return std::numeric_limits<double>::denorm_min();
      case 4:
        return 0.0;
      case 5:
        return -static_cast<double>(u16());
      case 6:
        return std::numeric_limits<double>::max();
      case 7: {
        const std::uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      default:
        return static_cast<double>(u16()) / 64.0;  // 0 to 1024 in fine steps
    }
  }

  // Up to `maxLength` bytes of the input as text (no zero inside).
  std::string text(std::size_t maxLength) {
    const std::size_t length = below(static_cast<unsigned>(maxLength + 1));
    std::string result;
    for (std::size_t i = 0; i < length && !empty(); ++i) {
      const char c = static_cast<char>(u8());
      result.push_back(c == 0 ? ' ' : c);
    }
    return result;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
