// The float WAV headers vsthost writes, read back by libsndfile; the RF64 form
// is otherwise only reached by outputs beyond 4 GB.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

#include "test_signals.h"
#include "tools/host/wav_header.h"

namespace {

TEST(FloatWavHeader, EveryLayoutReadsBackWithItsLengthAndSamples) {
  ScratchFolder folder;
  const Audio audio = ramp(3, 44100, 0.05);
  const auto frames = static_cast<std::uint64_t>(audio.frames());
  const std::pair<FloatWavLayout, int> layouts[] = {
      {FloatWavLayout::kWav, SF_FORMAT_WAV},
      {FloatWavLayout::kWavWithRoom, SF_FORMAT_WAV},
      {FloatWavLayout::kRf64, SF_FORMAT_RF64},
  };
  for (const auto& [layout, type] : layouts) {
    SCOPED_TRACE(type);
    const std::string path = folder.file("header.wav");
    const std::vector<unsigned char> header = floatWavHeader(3, 44100, frames, layout);
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(header.data()),
                 static_cast<std::streamsize>(header.size()));
      file.write(reinterpret_cast<const char*>(audio.samples.data()),
                 static_cast<std::streamsize>(audio.samples.size() * sizeof(float)));
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, type | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, audio.frames());
    EXPECT_TRUE(readAudio(path).samples == audio.samples);
  }
  // Room left in a WAV header is exactly what RF64 needs.
  EXPECT_EQ(floatWavHeader(2, 48000, 0, FloatWavLayout::kWavWithRoom).size(),
            floatWavHeader(2, 48000, 0, FloatWavLayout::kRf64).size());
}

// Readers that trust the header over the file's size find the true lengths.
TEST(FloatWavHeader, Rf64SizesCountBeyondFourGigabytes) {
  const std::uint64_t frames = 600'000'000;  // 4.8 GB of stereo floats
  const std::vector<unsigned char> header = floatWavHeader(2, 48000, frames, FloatWavLayout::kRf64);
  const auto at64 = [&](std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | header[offset + i];
    return value;
  };
  ASSERT_EQ(std::string(header.begin() + 12, header.begin() + 16), "ds64");
  EXPECT_EQ(at64(20), header.size() - 8 + frames * 8);  // RIFF size
  EXPECT_EQ(at64(28), frames * 8);                      // data size
  EXPECT_EQ(at64(36), frames);                          // frames
}

}  // namespace
