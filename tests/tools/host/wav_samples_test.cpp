// The WAV reading and writing vsthost.exe does without libsndfile, held to
// what libsndfile reads and writes on Linux: the same samples, bit for bit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "scratch_files.h"
#include "tools/host/pcm_samples.h"
#include "tools/host/wav_header.h"
#include "tools/host/wav_reader.h"

namespace {

// Every libsndfile file is written and read with two channels at this rate, so the header fields
// can be checked against these values.
constexpr int kChannels = 2;
constexpr int kRate = 48000;

// Full scale and beyond, the values that round either way at 16 and 24 bits,
// the smallest steps, and noise.
std::vector<float> hardSamples() {
  // These 21 fixed values include both signed zeros, NaN and infinity; they can only be compared
  // through sameBits, because == would treat -0.0 as equal to 0.0 and NaN as unequal to itself.
  std::vector<float> samples = {0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                1.5f,
                                -1.5f,
                                0.99999f,
                                -0.99999f,
                                4.0f,
                                -4.0f,
                                1e-9f,
                                -1e-9f,
                                0.5f / 32767,
                                -0.5f / 32767,
                                1.5f / 32767,
                                0.5f / 8388608,
                                -0.5f / 8388608,
                                1.0f / 8388608,
                                std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
  // Every rounding case of the two integer widths near zero.
  for (int k = -8; k <= 8; ++k) {
    // The divisors are 2^15, 2^23 and 2^31. Each k from -8 to 8 is tried at quarter steps of
    // 1/scale, so 17 * 3 * 4 = 204 values are added; for example, k = -1 with part 0.5 gives -0.5
    // / 32768.
    for (double scale : {32768.0, 8388608.0, 2147483648.0}) {
      for (double part : {0.0, 0.25, 0.5, 0.75})
        samples.push_back(static_cast<float>((k + part) / scale));
    }
  }
  // The fixed seed gives the same noise on every run. The range reaches past ±1 to exercise
  // clipping, and the noise pads the list to exactly 4000 samples, or 2000 stereo frames.
  std::mt19937 random(29);
  std::uniform_real_distribution<float> noise(-1.1f, 1.1f);
  while (samples.size() < 4000) samples.push_back(noise(random));
  return samples;
}

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `samples` with libsndfile as Linux vsthost writes WAV files.
void writeWithLibsndfile(const std::string& path, int format, const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = kChannels;
  info.samplerate = kRate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Clipping is switched on so that out-of-range floats saturate instead of wrapping; the encoder
  // is held to that behaviour in WritesIntegersAsLibsndfileWritesThem.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / kChannels));
  sf_close(file);
}

std::vector<float> readWithLibsndfile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  // info.frames counts frames, so the buffer holds frames * channels interleaved floats.
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// Feeds readWavHeader from memory. Each call copies at most what is left after `at`, so a short
// count marks the end of the bytes, and `at` never passes bytes.size(). An empty result means the
// header parsed.
std::string parse(const std::vector<unsigned char>& bytes, WavFormat& format) {
  std::size_t at = 0;
  return readWavHeader(
      [&](unsigned char* into, std::size_t wanted) {
        const std::size_t count = std::min(wanted, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, count);
        at += count;
        return count;
      },
      format);
}

// Compares the bytes of the floats, so it can tell signed zeros apart and can match NaNs.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct Case {
  int sfFormat;
  WavSampleType type;
};

// Each libsndfile format is paired with the sample type readWavHeader should report: bytes per
// sample and whether the samples are floats.
const Case kCases[] = {
    {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, {1, false}},
    {SF_FORMAT_WAV | SF_FORMAT_PCM_16, {2, false}},
    {SF_FORMAT_WAV | SF_FORMAT_PCM_24, {3, false}},
    {SF_FORMAT_WAV | SF_FORMAT_PCM_32, {4, false}},
    {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {4, true}},
    {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, {3, false}},
    {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, {4, true}},
    {SF_FORMAT_RF64 | SF_FORMAT_PCM_16, {2, false}},
};

TEST(WavSamples, ReadsEveryFormatAsLibsndfileReadsIt) {
  ScratchFolder folder;
  const std::vector<float> written = hardSamples();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sfFormat);
    const std::string path = folder.file("in.wav");
    writeWithLibsndfile(path, c.sfFormat, written);
    const std::vector<unsigned char> bytes = fileBytes(path);
    WavFormat format;
    ASSERT_EQ(parse(bytes, format), "");
    EXPECT_EQ(format.channels, kChannels);
    EXPECT_EQ(format.sampleRate, kRate);
    EXPECT_TRUE(format.sample == c.type);
    // 4000 samples at 2 bytes each, for example, must give 8000 data bytes.
    ASSERT_EQ(format.dataBytes, static_cast<std::int64_t>(written.size()) * c.type.bytes);
    std::vector<float> decoded(written.size());
    decodeWavSamples(format.sample, bytes.data() + format.dataOffset, decoded.size(),
                     decoded.data());
    EXPECT_TRUE(sameBits(decoded, readWithLibsndfile(path)));
  }
}

// Integer output rounds and clips as libsndfile does with clipping on.
TEST(WavSamples, WritesIntegersAsLibsndfileWritesThem) {
  ScratchFolder folder;
  const std::vector<float> samples = hardSamples();
  // Only the 16-bit and 24-bit WAV cases are checked here.
  for (const Case& c : {kCases[1], kCases[2]}) {
    SCOPED_TRACE(c.sfFormat);
    const std::string path = folder.file("out.wav");
    writeWithLibsndfile(path, c.sfFormat, samples);
    const std::vector<unsigned char> bytes = fileBytes(path);
    WavFormat format;
    ASSERT_EQ(parse(bytes, format), "");
    std::vector<unsigned char> encoded(samples.size() * c.type.bytes);
    encodeWavSamples(c.type, samples.data(), samples.size(), encoded.data());
    const auto data = bytes.begin() + format.dataOffset;
    // The encoder's bytes must equal the data section that libsndfile wrote from the same floats.
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), data));
    // And the header vsthost.exe writes for them reads back the same.
    const std::vector<unsigned char> header =
        pcmWavHeader(kChannels, kRate, c.type.bytes, samples.size() / kChannels);
    // The file is replaced by vsthost's own header followed by the encoded samples, and libsndfile
    // must then decode it exactly as decodeWavSamples does.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()))
        .write(reinterpret_cast<const char*>(encoded.data()),
               static_cast<std::streamsize>(encoded.size()));
    std::vector<float> decoded(samples.size());
    decodeWavSamples(c.type, encoded.data(), samples.size(), decoded.data());
    EXPECT_TRUE(sameBits(readWithLibsndfile(path), decoded));
  }
}

TEST(WavReader, LeavesOpenLengthsOpenAndRefusesWhatItCannotRead) {
  WavFormat format;
  // A stream's header, and RF64's lengths in its ds64 chunk.
  ASSERT_EQ(parse(streamingWavHeader(2, kRate, {3, false}), format), "");
  // A streaming header carries no data length, so the length is left open as kToTheEnd.
  EXPECT_EQ(format.dataBytes, WavFormat::kToTheEnd);
  EXPECT_TRUE(format.sample == (WavSampleType{3, false}));
  // The length comes from the ds64 chunk: 1000 frames * 2 channels * 4 bytes gives 8000.
  ASSERT_EQ(parse(floatWavHeader(2, kRate, 1000, FloatWavLayout::kRf64), format), "");
  EXPECT_EQ(format.dataBytes, 8000);

  // pcmWavHeader returns the header only, with no samples after it. Each case below changes a copy
  // of it through `with`, which overwrites bytes starting at the given offset.
  const std::vector<unsigned char> good = pcmWavHeader(2, kRate, 2, 10);
  auto with = [&](std::size_t at, std::vector<unsigned char> replacement) {
    std::vector<unsigned char> bytes = good;
    std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
  };
  const std::vector<unsigned char> notWav = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'v', 'o', 'r', 'b'};
  EXPECT_NE(parse(notWav, format).find("not a WAV file"), std::string::npos);
  EXPECT_NE(parse({good.begin(), good.begin() + 30}, format).find("damaged"), std::string::npos);
  EXPECT_NE(parse(with(20, {2, 0}), format).find("does not read"), std::string::npos);  // ADPCM
  // Offset 34 holds bits per sample in the usual 44-byte layout; 12 bits is refused.
  EXPECT_NE(parse(with(34, {12, 0}), format).find("does not read"), std::string::npos);
  EXPECT_NE(parse(with(22, {0, 0}), format).find("does not read"),
            std::string::npos);  // no channels
  EXPECT_NE(parse(with(32, {3, 0}), format).find("does not read"),
            std::string::npos);  // bad alignment
  // Samples before any format, and a file that ends after its format.
  EXPECT_NE(parse(with(12, {'d', 'a', 't', 'a'}), format).find("damaged"), std::string::npos);
  // Dropping the last 8 bytes removes the data chunk's id and length, so the file ends right after
  // its format.
  EXPECT_NE(parse({good.begin(), good.end() - 8}, format).find("no audio"), std::string::npos);
}

}  // namespace
