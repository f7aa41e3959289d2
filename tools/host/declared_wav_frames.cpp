/*
 * Walks the RIFF chunks of a WAV file with positioned reads, which leave the descriptor's file
 * offset where it was. It returns the data chunk's byte length divided by the block alignment
 * taken from an earlier fmt chunk.
 */
#include "declared_wav_frames.h"

#include <unistd.h>

#include <cstring>

namespace {

constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
// The length sox writes (and reads as "unknown") when it cannot go back to
// fill the real one in.
constexpr std::uint32_t kSoxUnknownLength = 0x7FFFF000;
// Bounds the walk, so a file of many or bogus chunks ends in -1 rather than a long scan.
constexpr int kMaxChunks = 64;

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

std::int64_t declaredWavFrames(int fd) {
  unsigned char riff[12];
  if (pread(fd, riff, sizeof riff, 0) != static_cast<ssize_t>(sizeof riff) ||
      std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return -1;
  }
  std::int64_t offset = sizeof riff;
  std::uint32_t blockAlign = 0;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    unsigned char head[8];
    if (pread(fd, head, sizeof head, offset) != static_cast<ssize_t>(sizeof head)) return -1;
    const std::uint32_t size = littleEndian32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char format[14];
      if (size < sizeof format ||
          pread(fd, format, sizeof format, offset + 8) != static_cast<ssize_t>(sizeof format)) {
        return -1;
      }
      // Block align is bytes 12 and 13 of the fmt body, the bytes in one frame across all
      // channels.
      blockAlign = format[12] | (format[13] << 8);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // A data chunk met before any fmt chunk leaves blockAlign at 0, so it gives -1 like the
      // placeholder lengths do.
      if (blockAlign == 0 || size == 0 || size == kUnknownLength || size == kSoxUnknownLength) {
        return -1;
      }
      // For example, 4002 bytes of 16-bit stereo (block align 4) give 1000 frames, and the
      // trailing partial frame is dropped.
      return size / blockAlign;
    }
    offset += 8 + std::int64_t{size} + (size & 1);  // chunks are padded to even length
  }
  return -1;
}
