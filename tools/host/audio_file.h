// Reading and writing audio files with libsndfile.
#pragma once

#include <cstdint>
#include <string>

#include "options.h"

struct sf_private_tag;

// Streams any file libsndfile reads, as interleaved floats.
class AudioReader {
 public:
  explicit AudioReader(const std::string& path);  // throws HostError
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }
  // Reads up to `frames` frames; returns how many were read (0 at the end).
  std::int64_t read(float* interleaved, std::int64_t frames);
  void rewind();

 private:
  std::string path_;
  sf_private_tag* file_ = nullptr;
  int channels_ = 0;
  int sampleRate_ = 0;
  std::int64_t frames_ = 0;
};

// Writes a WAV or FLAC file (chosen by extension) through a temporary file in
// the same folder, renamed over the destination by commit(). Destroyed without
// commit(), it removes the temporary file, so no truncated output is left.
class AudioWriter {
 public:
  AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
              std::int64_t expectedFrames);  // throws HostError
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void write(const float* interleaved, std::int64_t frames);
  void commit();
  std::int64_t framesWritten() const { return framesWritten_; }
  // Integer formats clip what lies beyond full scale; float keeps it.
  bool clipsAtFullScale() const { return clips_; }

 private:
  void discard();

  std::string path_;
  std::string tempPath_;
  sf_private_tag* file_ = nullptr;
  int channels_;
  bool clips_ = false;
  std::int64_t framesWritten_ = 0;
};
