// Numbers of the WAV format that both the writer and the reader use.
#pragma once

#include <cstdint>

namespace wav_format {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// The length a writer leaves when it cannot go back to fill it in (RF64's
// placeholder too).
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
// The length sox writes (and reads as "unknown") in that case.
constexpr std::uint32_t kSoxUnknownLength = 0x7FFFF000;

}  // namespace wav_format
