/*
 * Streams interleaved float samples after a header that begin writes with zero frames, counting
 * frames as they go; finish then rewrites the header at offset 0 with the real lengths. Calls go
 * begin, any number of writes, then finish. When the total passes what a 32-bit RIFF size can
 * count, finish either returns EFBIG or, for a writer made with room, writes an RF64 header
 * instead.
 */
#include "float_wav_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "write_all.h"

namespace {

constexpr std::uint64_t kMaxRiffBytes = 0xFFFFFFFF;
constexpr std::size_t kSwapChunkSamples = 4096;

}  // namespace

FloatWavWriter::FloatWavWriter(int fd, int channels, int sampleRate, bool mayOutgrowWav)
    : fd_(fd),
      channels_(channels),
      sampleRate_(sampleRate),
      layout_(mayOutgrowWav ? FloatWavLayout::kWavWithRoom : FloatWavLayout::kWav) {}

std::vector<unsigned char> FloatWavWriter::header(std::uint64_t frames) const {
  return floatWavHeader(channels_, sampleRate_, frames, layout_);
}

int FloatWavWriter::begin() {
  const std::vector<unsigned char> bytes = header(0);
  return writeAll(fd_, bytes.data(), bytes.size());
}

int FloatWavWriter::write(const float* interleaved, std::int64_t frames) {
  const auto samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
  frames_ += static_cast<std::uint64_t>(frames);
  if constexpr (std::endian::native == std::endian::little) {
    return writeAll(fd_, interleaved, samples * sizeof(float));
  } else {
    // WAV samples are little-endian.
    std::uint32_t swapped[kSwapChunkSamples];
    // On big-endian hosts each sample is swapped through a fixed 4096-sample buffer, so memory
    // does not grow with the block, and the first failed write ends the loop.
    for (std::size_t first = 0; first < samples; first += kSwapChunkSamples) {
      const std::size_t count = std::min(kSwapChunkSamples, samples - first);
      std::memcpy(swapped, interleaved + first, count * sizeof(float));
      for (std::size_t i = 0; i < count; ++i) swapped[i] = __builtin_bswap32(swapped[i]);
      if (const int error = writeAll(fd_, swapped, count * sizeof(float)); error != 0) return error;
    }
    return 0;
  }
}

int FloatWavWriter::finish() {
  std::vector<unsigned char> bytes = header(frames_);
  const std::uint64_t dataBytes = frames_ * static_cast<std::uint64_t>(channels_) * sizeof(float);
  // The RIFF size field counts every byte after the first 8 of the file.
  if (bytes.size() - 8 + dataBytes > kMaxRiffBytes) {
    if (layout_ == FloatWavLayout::kWav) return EFBIG;
    bytes = floatWavHeader(channels_, sampleRate_, frames_, FloatWavLayout::kRf64);
  }
  return writeAllAt(fd_, bytes.data(), bytes.size(), 0);
}
