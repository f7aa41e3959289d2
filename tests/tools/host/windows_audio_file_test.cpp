// vsthost.exe's audio files and staged output, as the Windows build does
// them without libsndfile.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/host/audio_file.h"
#include "tools/host/host_error.h"
#include "tools/host/wav_header.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChannels = 2;
constexpr int kRate = 44100;

// A fresh temporary folder per instance: the process id and a per-process counter keep names
// apart, and the destructor removes the folder and all it holds, ignoring errors.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() / ("vsthost-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    // The names are sorted, so the tests can compare listings without depending on directory
    // order.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> signal() {
  std::vector<float> samples = {0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.25f, -0.7f, 1e-6f};
  for (int i = 0; samples.size() < 2000; ++i) samples.push_back(std::sin(0.01f * i) * 0.9f);
  return samples;
}

// Reads 100-frame blocks until read returns 0 frames. `got` counts frames, so only got * channels
// floats of each block are kept.
std::vector<float> readAll(AudioReader& reader) {
  std::vector<float> samples;
  std::vector<float> block(static_cast<std::size_t>(reader.channels()) * 100);
  while (const std::int64_t got = reader.read(block.data(), 100))
    samples.insert(samples.end(), block.begin(), block.begin() + got * reader.channels());
  return samples;
}

// With commit false, the writer is destroyed without a commit; the staged-output test relies on
// this to check that the target is left unchanged.
void render(const std::string& path, SampleFormat format, const std::vector<float>& samples,
            bool commit = true) {
  const auto frames = static_cast<std::int64_t>(samples.size() / kChannels);
  AudioWriter writer(path, kChannels, kRate, format, frames);
  writer.write(samples.data(), frames);
  if (commit) writer.commit();
}

// Returns the message of a HostError, or an empty string when the action throws nothing; other
// exceptions pass through.
std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HostError& error) {
    return error.what();
  }
  return "";
}

TEST(WindowsAudioFile, ReadsBackWhatItWritesInEachFormat) {
  Folder folder;
  const std::vector<float> samples = signal();
  const std::pair<SampleFormat, double> formats[] = {{SampleFormat::Float32, 0.0},
                                                     {SampleFormat::Pcm16, 1.0 / 32768},
                                                     {SampleFormat::Pcm24, 1.0 / 8388608}};
  for (const auto& [format, step] : formats) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string path = folder.file("out.wav");
    render(path, format, samples);
    AudioReader reader(path);
    EXPECT_EQ(reader.channels(), kChannels);
    EXPECT_EQ(reader.sampleRate(), kRate);
    EXPECT_EQ(reader.frames(), static_cast<std::int64_t>(samples.size() / kChannels));
    const std::vector<float> back = readAll(reader);
    ASSERT_EQ(back.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Integer formats saturate at full scale less one step, so for Pcm16 a sample of 1.5 is
      // expected back as 1 - 1/32768. It may differ from that by at most one step.
      const float expected =
          std::clamp(samples[i], -1.0f, step == 0.0 ? 1.5f : 1.0f - static_cast<float>(step));
      if (step == 0.0) {
        // Float32 must come back bit for bit, including the out-of-range ±1.5.
        EXPECT_EQ(std::memcmp(&back[i], &samples[i], sizeof(float)), 0) << i;
      } else {
        EXPECT_NEAR(back[i], expected, step) << i;
      }
    }
    // Played in a loop: read again from the start.
    reader.rewind();
    EXPECT_EQ(readAll(reader), back);
  }
}

// Chunks are padded to an even length: an odd count of 24-bit samples gets a pad byte.
TEST(WindowsAudioFile, PadsAnOddLengthOfSamples) {
  Folder folder;
  const std::string path = folder.file("odd.wav");
  const float samples[] = {0.5f, -0.5f, 0.25f};
  AudioWriter writer(path, 1, kRate, SampleFormat::Pcm24, 3);
  writer.write(samples, 3);
  writer.commit();
  // Three mono 24-bit samples take 9 bytes, plus 1 pad byte to make the chunk even.
  EXPECT_EQ(fs::file_size(path), pcmWavHeader(1, kRate, 3, 3).size() + 9 + 1);
  AudioReader reader(path);
  // 0.5, -0.5 and 0.25 are exact in 24 bits, so they must come back exactly.
  EXPECT_EQ(readAll(reader), (std::vector<float>{0.5f, -0.5f, 0.25f}));
}

TEST(WindowsAudioFile, ReadsEightAndThirtyTwoBitIntegers) {
  Folder folder;
  const std::string path = folder.file("in.wav");
  std::vector<unsigned char> bytes = pcmWavHeader(1, kRate, 1, 3);
  bytes.insert(bytes.end(), {0, 128, 255, 0});  // with the pad byte of an odd chunk
  writeBytes(path, bytes);
  AudioReader eight(path);
  // 8-bit WAV is unsigned around 128: 0 reads as -1, 128 as 0, and 255 as 127/128.
  EXPECT_EQ(readAll(eight), (std::vector<float>{-1.0f, 0.0f, 127.0f / 128}));

  bytes = pcmWavHeader(1, kRate, 4, 3);
  // Little-endian 32-bit samples: 0x80000000 reads as -1, and 0x7FFFFFFF, which is
  // 2147483647/2147483648, rounds to 1.0f.
  bytes.insert(bytes.end(), {0, 0, 0, 0x80, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  writeBytes(path, bytes);
  AudioReader thirtyTwo(path);
  EXPECT_EQ(readAll(thirtyTwo), (std::vector<float>{-1.0f, 0.0f, 1.0f}));
}

TEST(WindowsAudioFile, AShortFileEndsEarlyWithANote) {
  Folder folder;
  const std::string path = folder.file("short.wav");
  std::vector<unsigned char> bytes = pcmWavHeader(kChannels, kRate, 2, 1000);
  // The header promises 1000 frames, but only 600 stereo 16-bit frames follow, plus one stray byte
  // that does not count as a frame.
  bytes.resize(bytes.size() + 600 * kChannels * 2 + 1);  // and half a sample
  writeBytes(path, bytes);
  AudioReader reader(path);
  EXPECT_EQ(reader.frames(), 600);
  EXPECT_EQ(reader.promisedFrames(), 1000);
  EXPECT_EQ(readAll(reader).size(), 600u * kChannels);
  EXPECT_NE(reader.shortfallNote().find("600 frames read of the 1000"), std::string::npos)
      << reader.shortfallNote();
}

// Each case pairs an action with a substring its HostError message must contain.
TEST(WindowsAudioFile, RefusesWhatItCannotUseWithAReason) {
  Folder folder;
  const std::string text = folder.file("notes.wav");
  writeBytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'v', 'e', ' ', 'f', 'i', 'l', 'e'});
  const std::string cut = folder.file("cut.wav");
  const std::vector<unsigned char> header = pcmWavHeader(kChannels, kRate, 2, 10);
  writeBytes(cut, {header.begin(), header.begin() + 30});
  const std::vector<float> samples = signal();
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { AudioReader reader(folder.file("missing.wav")); }, "no such file: "},
      {[&] { AudioReader reader(folder.file("")); }, "is a folder, not an audio file"},
      {[&] { AudioReader reader(text); }, "not a WAV file"},
      {[&] { AudioReader reader(cut); }, "damaged"},
      {[&] { AudioReader reader("NUL"); }, "not a regular file"},
      {[&] { AudioReader reader("-", false); }, "standard input cannot be used here"},
      {[&] { render(folder.file("out.flac"), SampleFormat::Pcm24, samples); }, "WAV files only"},
      {[&] { render(folder.file("out.mp3"), SampleFormat::Float32, samples); }, "must end in .wav"},
      {[&] { render(folder.file("no/out.wav"), SampleFormat::Float32, samples); }, "no folder"},
      {[&] { render(folder.file(""), SampleFormat::Float32, samples); }, "must end in .wav"},
  };
  for (const auto& [action, expected] : cases) {
    const std::string failure = failureOf(action);
    EXPECT_NE(failure.find(expected), std::string::npos)
        << "'" << failure << "' lacks '" << expected << "'";
  }
}

// The target keeps its old content until commit, then has the new; nothing
// else is left in the folder either way, and a partial file a dead render
// left goes while one a running render holds open stays.
TEST(WindowsStagedOutput, ReplacesTheTargetOnlyWhenWholeAndLeavesNothingBehind) {
  Folder folder;
  const std::string target = folder.file("out.wav");
  writeBytes(target, {'o', 'l', 'd'});
  const std::vector<float> samples = signal();
  // An uncommitted render must leave the old three bytes in place and no staging file behind.
  render(target, SampleFormat::Float32, samples, false);
  EXPECT_EQ(readText(target), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});

  const std::string abandoned = folder.file(".out.wav.vsthost-partial-ABC123");
  const std::string running = folder.file(".out.wav.vsthost-partial-XYZ789");
  writeBytes(abandoned, {'x'});
  writeBytes(running, {'x'});
  // The handle shares read access only, with no delete sharing, so the file cannot be removed
  // while it is held; this stands in for a render that is still running.
  HANDLE held = CreateFileA(running.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The committed render must remove the unheld partial file and leave the held one alone.
  render(target, SampleFormat::Float32, samples);
  CloseHandle(held);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{".out.wav.vsthost-partial-XYZ789", "out.wav"}));
  AudioReader reader(target);
  // Float32 output read back must equal the input exactly.
  EXPECT_EQ(readAll(reader), samples);
}

// The output may not be the input under another name.
TEST(WindowsStagedOutput, KnowsTwoNamesOfOneFile) {
  Folder folder;
  const std::string path = folder.file("a.wav");
  writeBytes(path, {'x'});
  EXPECT_TRUE(identityOf(path).has_value());
  // Two spellings of one path must give the same identity, distinct files must give different
  // ones, and a missing file has none.
  EXPECT_EQ(identityOf(path), identityOf(folder.file("./a.wav")));
  writeBytes(folder.file("b.wav"), {'x'});
  EXPECT_NE(identityOf(path), identityOf(folder.file("b.wav")));
  EXPECT_FALSE(identityOf(folder.file("c.wav")).has_value());
}

}  // namespace
