#include "wav_header.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
// The length sox writes (and reads as "unknown") when it cannot go back to
// fill the real one in.
constexpr std::uint32_t kSoxUnknownLength = 0x7FFFF000;
constexpr int kMaxChunks = 64;
constexpr std::size_t kHeaderBytes = 58;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void put16(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putTag(std::vector<unsigned char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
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
      blockAlign = format[12] | (format[13] << 8);
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (blockAlign == 0 || size == 0 || size == kUnknownLength || size == kSoxUnknownLength) {
        return -1;
      }
      return size / blockAlign;
    }
    offset += 8 + std::int64_t{size} + (size & 1);  // chunks are padded to even length
  }
  return -1;
}

std::vector<unsigned char> streamingWavHeader(int channels, int sampleRate, int sfSubtype) {
  const bool isFloat = sfSubtype == SF_FORMAT_FLOAT;
  const std::uint32_t bytes = sfSubtype == SF_FORMAT_PCM_16   ? 2
                              : sfSubtype == SF_FORMAT_PCM_24 ? 3
                                                              : 4;
  const auto blockAlign = static_cast<std::uint32_t>(channels) * bytes;
  // Laid out as sox lays out what it writes into a pipe, so sox reads it back
  // without complaint: float samples get the extended format chunk and a fact chunk.
  const std::uint32_t formatBytes = isFloat ? 18 : 16;
  const std::uint32_t factBytes = isFloat ? 12 : 0;
  std::vector<unsigned char> out;
  out.reserve(kHeaderBytes);
  putTag(out, "RIFF");
  put32(out, kSoxUnknownLength + 4 + 8 + formatBytes + factBytes + 8);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, formatBytes);
  put16(out, isFloat ? kFormatFloat : kFormatPcm);
  put16(out, static_cast<std::uint32_t>(channels));
  put32(out, static_cast<std::uint32_t>(sampleRate));
  put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, bytes * 8);
  if (isFloat) {
    put16(out, 0);  // no extension
    putTag(out, "fact");
    put32(out, 4);
    put32(out, kSoxUnknownLength / blockAlign);
  }
  putTag(out, "data");
  put32(out, kSoxUnknownLength);
  return out;
}
