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

}  // namespace
