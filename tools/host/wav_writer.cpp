/*
 * WavWriter writes a header, then samples converted from interleaved floats, and for a file it
 * finally rewrites the header with the real lengths. Calls go begin, then any number of write,
 * then finish. frames_ counts what has been written so finish can size the header, and encoded_ is
 * reused across writes. For kStream the header states sox's unknown lengths and finish writes
 * nothing.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cerrno>

#include "wav_header.h"
#include "write_all.h"

namespace {

constexpr std::uint64_t kMaxRiffBytes = 0xFFFFFFFF;
constexpr std::int64_t kEncodeChunkFrames = 4096;

}  // namespace

WavWriter::WavWriter(int fd, int channels, int sampleRate, WavSampleType type, Target target)
    : fd_(fd), channels_(channels), sampleRate_(sampleRate), type_(type), target_(target) {}

int WavWriter::begin() {
  // For a file this writes a zero-length PCM header, whose size does not depend on the frame
  // count, so finish can overwrite it at offset 0 without moving the samples.
  const std::vector<unsigned char> header =
      target_ == Target::kStream ? streamingWavHeader(channels_, sampleRate_, type_)
                                 : pcmWavHeader(channels_, sampleRate_, type_.bytes, 0);
  return writeAll(fd_, header.data(), header.size());
}

int WavWriter::write(const float* interleaved, std::int64_t frames) {
  const auto frameBytes = static_cast<std::size_t>(channels_ * type_.bytes);
  // Converts in blocks of 4096 frames so encoded_ stays small: 10000 frames go as 4096, 4096 and
  // 1808.
  for (std::int64_t first = 0; first < frames; first += kEncodeChunkFrames) {
    const auto count = static_cast<std::size_t>(std::min(kEncodeChunkFrames, frames - first));
    encoded_.resize(count * frameBytes);
    encodeWavSamples(type_, interleaved + static_cast<std::size_t>(first) * channels_,
                     count * static_cast<std::size_t>(channels_), encoded_.data());
    if (const int error = writeAll(fd_, encoded_.data(), encoded_.size()); error != 0) return error;
    // Counted only once a block is fully written, so after an error frames_ covers only the
    // earlier blocks.
    frames_ += count;
  }
  return 0;
}

int WavWriter::finish() {
  if (target_ == Target::kStream) return 0;
  const std::vector<unsigned char> empty = pcmWavHeader(channels_, sampleRate_, type_.bytes, 0);
  const std::uint64_t dataBytes =
      frames_ * static_cast<std::uint64_t>(channels_) * static_cast<std::uint64_t>(type_.bytes);
  // Adds one for a possible pad byte and refuses before the pad or the final header is written, so
  // the file keeps its zero-length header.
  if (empty.size() - 8 + dataBytes + 1 > kMaxRiffBytes) return EFBIG;
  // Chunks are padded to an even length.
  if ((dataBytes & 1) != 0) {
    const unsigned char pad = 0;
    if (const int error = writeAll(fd_, &pad, 1); error != 0) return error;
  }
  const std::vector<unsigned char> header =
      pcmWavHeader(channels_, sampleRate_, type_.bytes, static_cast<std::uint32_t>(frames_));
  return writeAllAt(fd_, header.data(), header.size(), 0);
}
