// Test helpers: a fresh folder for each test, and the text and audio files in it.
#pragma once

#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readTextFile(const std::string& path);
// Waits until the file at `path` holds `text`, for at most `seconds`.
bool waitForText(const std::string& path, const std::string& text, double seconds);
bool fileExists(const std::string& path);

struct Audio {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved
  long long frames() const {
    return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
  }
  float at(long long frame, int channel) const { return samples[frame * channels + channel]; }
};

// A 32-bit float WAV file.
void writeAudio(const std::string& path, const Audio& audio);
// Any file libsndfile reads; throws when it cannot.
Audio readAudio(const std::string& path);

// 1.5 s of stereo at 44.1 kHz for renders to compare: drum-like hits,
// different on the two channels, and a sustained tone.
Audio hitsAndTone();
