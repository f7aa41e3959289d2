/*
 * Builds WAV headers as byte vectors through put16, put32, put64 and putTag, which append
 * little-endian fields to the caller's vector in order, so each header is simply its sequence of
 * calls. putFormatChunk writes the fmt chunk that all three builders share. floatWavHeader can add
 * a ds64 or JUNK chunk and always adds a fact chunk. pcmWavHeader writes the plain 44-byte integer
 * header, and streamingWavHeader writes sox's unknown-length values. Every call returns a new
 * vector and nothing is kept between calls.
 */
#include "wav_header.h"

#include "wav_format.h"

namespace {

using namespace wav_format;

// The float streaming header's size is 12 (RIFF, size, WAVE) + 26 (fmt head and 18-byte body) + 12
// (fact) + 8 (data head) = 58; an integer PCM stream header needs only 44, so this reserve covers
// both.
constexpr std::size_t kHeaderBytes = 58;
constexpr std::uint32_t kFloatBytes = 4;
// A format chunk of integer PCM; any other format adds a 16-bit extension size.
constexpr std::uint32_t kPcmFormatBytes = 16;
// The two extra bytes hold the extension size, which putFormatChunk writes as 0.
constexpr std::uint32_t kFloatFormatBytes = kPcmFormatBytes + 2;
constexpr std::uint32_t kFactBytes = 4;
// RF64's ds64 chunk: RIFF size, data size and frame count (64 bits each), table length.
constexpr std::uint32_t kDs64Bytes = 8 + 8 + 8 + 4;

// Low byte first, as RIFF stores every number; only the low 16 bits of value are used, and put32
// and put64 are built from this.
void put16(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void put64(std::vector<unsigned char>& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}

// Copies exactly four characters and writes no terminator, so tag must point at four or more.
void putTag(std::vector<unsigned char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// The byte rate is sampleRate times blockAlign: 48000 Hz stereo float gives blockAlign 8 and
// 384000 bytes a second; bits per sample is sampleBytes times 8.
void putFormatChunk(std::vector<unsigned char>& out, int channels, int sampleRate,
                    std::uint32_t sampleBytes, bool isFloat) {
  const auto blockAlign = static_cast<std::uint32_t>(channels) * sampleBytes;
  putTag(out, "fmt ");
  put32(out, isFloat ? kFloatFormatBytes : kPcmFormatBytes);
  put16(out, isFloat ? kFormatFloat : kFormatPcm);
  put16(out, static_cast<std::uint32_t>(channels));
  put32(out, static_cast<std::uint32_t>(sampleRate));
  put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, sampleBytes * 8);
  if (isFloat) put16(out, 0);  // no extension beyond its size field
}

}  // namespace

std::vector<unsigned char> floatWavHeader(int channels, int sampleRate, std::uint64_t frames,
                                          FloatWavLayout layout) {
  const auto blockAlign = static_cast<std::uint32_t>(channels) * kFloatBytes;
  const std::uint64_t dataBytes = frames * blockAlign;
  const bool rf64 = layout == FloatWavLayout::kRf64;
  // ds64, and the JUNK chunk in its place, take 36 bytes (an 8-byte head and a 28-byte body),
  // which is why kWavWithRoom and kRf64 headers have the same size.
  const std::uint32_t roomBytes = layout == FloatWavLayout::kWav ? 0 : 8 + kDs64Bytes;
  const std::uint32_t headerBytes = 12 + roomBytes + 8 + kFloatFormatBytes + 8 + kFactBytes + 8;
  // The RIFF size counts everything after its own 8 bytes: stereo with 1000 frames gives dataBytes
  // 8000 and, for kWav, 58 - 8 + 8000 = 8050. Float data is a multiple of 4 bytes, so it never
  // needs a pad byte.
  const std::uint64_t riffBytes = headerBytes - 8 + dataBytes;
  std::vector<unsigned char> out;
  out.reserve(headerBytes);
  putTag(out, rf64 ? "RF64" : "RIFF");
  // RF64 keeps its 32-bit size fields at kUnknownLength and puts the real sizes in ds64; the JUNK
  // chunk gets an all-zero body of the same length, so it can later be rewritten as ds64 in place.
  put32(out, rf64 ? kUnknownLength : static_cast<std::uint32_t>(riffBytes));
  putTag(out, "WAVE");
  if (layout != FloatWavLayout::kWav) {
    putTag(out, rf64 ? "ds64" : "JUNK");
    put32(out, kDs64Bytes);
    put64(out, rf64 ? riffBytes : 0);
    put64(out, rf64 ? dataBytes : 0);
    put64(out, rf64 ? frames : 0);
    put32(out, 0);  // no table of other chunk sizes
  }
  putFormatChunk(out, channels, sampleRate, kFloatBytes, true);
  putTag(out, "fact");
  put32(out, kFactBytes);
  put32(out, rf64 ? kUnknownLength : static_cast<std::uint32_t>(frames));
  putTag(out, "data");
  put32(out, rf64 ? kUnknownLength : static_cast<std::uint32_t>(dataBytes));
  return out;
}

std::vector<unsigned char> pcmWavHeader(int channels, int sampleRate, int sampleBytes,
                                        std::uint32_t frames) {
  const auto bytes = static_cast<std::uint32_t>(sampleBytes);
  // frames × channels × sampleBytes; the RIFF size below adds the 36 header bytes that follow the
  // RIFF size field, plus a pad byte when the data length is odd: 3 mono 24-bit frames give 9 data
  // bytes and a RIFF size of 36 + 9 + 1 = 46.
  const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * bytes;
  std::vector<unsigned char> out;
  putTag(out, "RIFF");
  put32(out, 4 + 8 + kPcmFormatBytes + 8 + dataBytes + (dataBytes & 1));  // with the pad byte
  putTag(out, "WAVE");
  putFormatChunk(out, channels, sampleRate, bytes, false);
  putTag(out, "data");
  put32(out, dataBytes);
  return out;
}

std::vector<unsigned char> streamingWavHeader(int channels, int sampleRate, WavSampleType type) {
  const bool isFloat = type.isFloat;
  const auto bytes = static_cast<std::uint32_t>(type.bytes);
  const auto blockAlign = static_cast<std::uint32_t>(channels) * bytes;
  // Laid out as sox lays out what it writes into a pipe, so sox reads it back
  // without complaint: float samples get the extended format chunk and a fact chunk.
  const std::uint32_t formatBytes = isFloat ? kFloatFormatBytes : kPcmFormatBytes;
  // The fact chunk's 8-byte head plus its 4-byte frame count, present only for float samples.
  const std::uint32_t factBytes = isFloat ? 8 + kFactBytes : 0;
  std::vector<unsigned char> out;
  out.reserve(kHeaderBytes);
  putTag(out, "RIFF");
  // sox's data length plus the header bytes that follow the RIFF size field: for float, 4 + 26 +
  // 12 + 8 = 50 more.
  put32(out, kSoxUnknownLength + 4 + 8 + formatBytes + factBytes + 8);
  putTag(out, "WAVE");
  putFormatChunk(out, channels, sampleRate, bytes, isFloat);
  if (isFloat) {
    putTag(out, "fact");
    put32(out, kFactBytes);
    // The frame count is sox's length divided by the frame size, using integer division.
    put32(out, kSoxUnknownLength / blockAlign);
  }
  putTag(out, "data");
  put32(out, kSoxUnknownLength);
  return out;
}
