/*
 * Gives tests a private temporary folder that deletes itself, plus helpers that read and poll text
 * files and read and write interleaved float audio through libsndfile. A ScratchFolder creates its
 * folder on construction and removes it with all its contents on destruction, so paths from file()
 * stay valid only while the object lives. hitsAndTone builds a fixed stereo signal in memory for
 * renders to compare.
 */
#include "scratch_files.h"

#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "brassvelour-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so afterwards pattern names the folder it
  // created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  // Yields bare file names, in whatever order the filesystem lists them.
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string readTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool waitForText(const std::string& path, const std::string& text, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // A missing or still-empty file reads as empty text, so polling goes on every 20 ms until the
  // text shows up or the deadline passes.
  while (std::chrono::steady_clock::now() < deadline) {
    if (readTextFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool fileExists(const std::string& path) { return fs::exists(path); }

void writeAudio(const std::string& path, const Audio& audio) {
  SF_INFO info{};
  info.channels = audio.channels;
  info.samplerate = audio.sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  sf_writef_float(file, audio.samples.data(), audio.frames());
  sf_close(file);
}

Audio readAudio(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  Audio audio;
  audio.channels = info.channels;
  audio.sampleRate = info.samplerate;
  // info.frames counts frames, so the buffer holds frames times channels interleaved samples.
  audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

Audio hitsAndTone() {
  constexpr int kRate = 44100;
  // 44100 × 3 / 2 = 66150 frames, 1.5 s.
  constexpr int kFrames = kRate * 3 / 2;
  Audio audio{2, kRate, std::vector<float>(2 * kFrames)};
  for (int i = 0; i < kFrames; ++i) {
    // t restarts every 11025 frames, so a decaying 180 Hz hit begins each quarter second.
    const double t = static_cast<double>(i % (kRate / 4)) / kRate;
    const double hit = std::exp(-t * 30.0) * std::sin(2.0 * M_PI * 180.0 * t);
    const double tone = 0.3 * std::sin(2.0 * M_PI * 440.0 * i / kRate);
    audio.samples[2 * i] = static_cast<float>(0.8 * hit);
    // The right channel carries a half-level hit for the first 22050 frames (0.5 s), then the 440
    // Hz tone, whose phase runs from frame 0.
    audio.samples[2 * i + 1] = static_cast<float>(i > kRate / 2 ? tone : 0.5 * hit);
  }
  return audio;
}
