/*
 * Parses a WAV or RF64 header from a forward-only ByteSource into a WavFormat holding channels,
 * rate, sample type, where the samples start and how many bytes they take. HeaderInput wraps the
 * source, counting every byte consumed so the data offset is known without seeking, and skips
 * unwanted chunks by reading through them. readWavHeader walks the chunks in file order, passes
 * fmt bodies to readFormat, remembers ds64's data size and stops at the data chunk. A failure
 * comes back as one of the reason strings, and success as an empty string.
 */
#include "wav_reader.h"

#include <cstring>
#include <vector>

#include "wav_format.h"

namespace {

using namespace wav_format;

constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMinFormatBytes = 16;
// The extensible chunk's sub-format GUID begins 24 bytes in.
constexpr std::uint32_t kExtensibleFormatBytes = 40;
constexpr std::size_t kSubFormatOffset = 24;
constexpr std::uint32_t kDs64Bytes = 24;
// At most this many chunks may come before data; a header with more is reported as damaged.
constexpr int kMaxChunks = 64;
constexpr int kMaxChannels = 1024;
// The size of the stack buffer that skip reads through, and also the largest fmt or ds64 body
// readWavHeader accepts.
constexpr std::size_t kSkipBlock = 4096;

const char* const kNotWav = "it is not a WAV file (vsthost.exe reads WAV files only)";
const char* const kDamaged = "its WAV header is damaged or cut short";
const char* const kUnsupported =
    "its samples are in a format vsthost.exe does not read (it reads 8-, 16-, 24- and 32-bit "
    "integer and 32-bit float WAV)";

std::uint32_t get16(const unsigned char* bytes) { return bytes[0] | (bytes[1] << 8); }

std::uint32_t get32(const unsigned char* bytes) { return get16(bytes) | (get16(bytes + 2) << 16); }

std::uint64_t get64(const unsigned char* bytes) {
  return get32(bytes) | (std::uint64_t{get32(bytes + 4)} << 32);
}

class HeaderInput {
 public:
  explicit HeaderInput(const ByteSource& source) : source_(source) {}

  bool read(unsigned char* into, std::size_t bytes) {
    const std::size_t got = source_(into, bytes);
    // The offset grows by what actually arrived, even on a short read, so it always matches the
    // bytes consumed.
    offset_ += static_cast<std::int64_t>(got);
    return got == bytes;
  }
  bool skip(std::uint64_t bytes) {
    // Discards by reading because a pipe cannot seek: a 10000-byte chunk goes in steps of 4096,
    // 4096 and 1808.
    unsigned char block[kSkipBlock];
    while (bytes > 0) {
      const std::size_t step = bytes < kSkipBlock ? static_cast<std::size_t>(bytes) : kSkipBlock;
      if (!read(block, step)) return false;
      bytes -= step;
    }
    return true;
  }
  std::int64_t offset() const { return offset_; }

 private:
  const ByteSource& source_;
  std::int64_t offset_ = 0;
};

// Fills the sample type in from a format chunk's bytes; false for what is not read.
bool readFormat(const std::vector<unsigned char>& chunk, WavFormat& format) {
  std::uint32_t tag = get16(chunk.data());
  // In the extensible layout the real tag is the first two bytes of the sub-format GUID, so the
  // full 40-byte chunk is required.
  if (tag == kFormatExtensible) {
    if (chunk.size() < kExtensibleFormatBytes) return false;
    tag = get16(chunk.data() + kSubFormatOffset);
  }
  format.channels = static_cast<int>(get16(chunk.data() + 2));
  // The top bit is cleared so the cast to int never yields a negative rate.
  format.sampleRate = static_cast<int>(get32(chunk.data() + 4) & 0x7FFFFFFF);
  const std::uint32_t blockAlign = get16(chunk.data() + 12);
  const std::uint32_t bits = get16(chunk.data() + 14);
  const bool integer = tag == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool isFloat = tag == kFormatFloat && bits == 32;
  if (!integer && !isFloat) return false;
  // bits / 8 gives 1 to 4 bytes, and the chunk's block align must equal channels times that (2 × 3
  // = 6 for stereo 24-bit) or the format is refused.
  format.sample = WavSampleType{static_cast<int>(bits / 8), isFloat};
  return format.channels >= 1 && format.channels <= kMaxChannels &&
         blockAlign == static_cast<std::uint32_t>(format.frameBytes());
}

}  // namespace

std::string readWavHeader(const ByteSource& source, WavFormat& format) {
  HeaderInput in(source);
  unsigned char riff[12];
  if (!in.read(riff, sizeof riff)) return kNotWav;
  const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
  if ((!rf64 && std::memcmp(riff, "RIFF", 4) != 0) || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return kNotWav;
  }
  bool haveFormat = false;
  std::uint64_t ds64DataBytes = 0;
  // Each pass reads an 8-byte chunk head (tag, then 32-bit size); fmt and ds64 bodies are read
  // whole with their pad byte, and any other chunk is skipped.
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    unsigned char head[8];
    // Input that ends after a format chunk but before data is reported as holding no audio.
    if (!in.read(head, sizeof head)) return haveFormat ? "it holds no audio data" : kDamaged;
    const std::uint32_t size = get32(head + 4);
    const std::uint32_t padded = size + (size & 1);  // chunks are padded to even length
    if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return kDamaged;
      // The offset now stands just past the data chunk's head, which is where the samples begin.
      format.dataOffset = in.offset();
      // An RF64 file gives the data size in ds64; in other cases zero or either unknown marker
      // means the samples run to the end of the input.
      if (rf64 && size == kUnknownLength) {
        format.dataBytes = static_cast<std::int64_t>(ds64DataBytes);
      } else if (size == 0 || size == kUnknownLength || size == kSoxUnknownLength) {
        format.dataBytes = WavFormat::kToTheEnd;
      } else {
        format.dataBytes = size;
      }
      return "";
    }
    if (std::memcmp(head, "fmt ", 4) == 0 || std::memcmp(head, "ds64", 4) == 0) {
      // 'fmt ' and 'ds64' differ in their first byte, so that byte alone tells them apart.
      const bool isFormat = head[0] == 'f';
      if (size < (isFormat ? kMinFormatBytes : kDs64Bytes) || size > kSkipBlock) return kDamaged;
      std::vector<unsigned char> bytes(padded);
      if (!in.read(bytes.data(), bytes.size())) return kDamaged;
      if (!isFormat) {
        // ds64 holds the RIFF size first and the data size 8 bytes in.
        ds64DataBytes = get64(bytes.data() + 8);
      } else if (!readFormat(bytes, format)) {
        return kUnsupported;
      } else {
        haveFormat = true;
      }
    } else if (!in.skip(padded)) {
      return kDamaged;
    }
  }
  return kDamaged;
}
