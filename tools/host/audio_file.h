// Reading and writing audio files: with libsndfile, or on Windows WAV files
// alone, read and written here (audio_file_win32.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "wav_reader.h"

struct sf_private_tag;
class FloatWavWriter;
class WavWriter;
class StagedFile;
struct AppendOnlyOutput;

// The name that stands for standard input or standard output.
inline constexpr const char* kStandardStream = "-";

// Where a file lives on disk: two names for the same file have the same identity.
struct FileIdentity {
#ifdef _WIN32
  std::uint64_t device = 0;  // the volume's serial number
  std::uint64_t inode = 0;   // the file's index on it
#else
  dev_t device = 0;
  ino_t inode = 0;
#endif
  bool operator==(const FileIdentity&) const = default;
};

// Streams any file libsndfile reads (WAV files on Windows), as interleaved floats. Only regular
// files are opened (a FIFO or a device named like a sound file would block or never end), and "-"
// reads standard input where that is allowed.
class AudioReader {
 public:
  static constexpr std::int64_t kUnknownLength = -1;

  explicit AudioReader(const std::string& path,
                       bool allowStandardInput = true);  // throws HostError
  // Reads from an open descriptor, which the reader then owns; `name` is for messages.
  AudioReader(int fd, const std::string& name);  // throws HostError
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // The length, or kUnknownLength for a stream (a pipe, a FLAC file written
  // without its length): such input is read to its real end.
  std::int64_t frames() const { return frames_; }
  // The length the file's header states, or kUnknownLength.
  std::int64_t promisedFrames() const { return promisedFrames_; }
  std::int64_t framesRead() const { return framesRead_; }
  // Reads up to `frames` frames; returns how many were read (0 at the end).
  // A decoding error ends the input like its end; stopReason() tells why.
  std::int64_t read(float* interleaved, std::int64_t frames);
  const std::string& stopReason() const { return stopReason_; }
  // One line for the user when the input ended before its header said, else empty.
  std::string shortfallNote() const;
  void rewind();
  std::optional<FileIdentity> identity() const { return identity_; }

 private:
  void open(int fd);

  std::string name_;
#ifdef _WIN32
  std::size_t readBytes(unsigned char* into, std::size_t bytes);
  int fd_ = -1;
  WavFormat format_;
  std::int64_t dataLeft_ = 0;  // bytes of samples not read yet; negative: to the end
  std::vector<unsigned char> raw_;
#else
  sf_private_tag* file_ = nullptr;
#endif
  int channels_ = 0;
  int sampleRate_ = 0;
  std::int64_t frames_ = kUnknownLength;
  std::int64_t promisedFrames_ = kUnknownLength;
  std::int64_t framesRead_ = 0;
  std::string stopReason_;
  std::optional<FileIdentity> identity_;
};

// The identity of the file a path names, following symbolic links; empty when there is none.
std::optional<FileIdentity> identityOf(const std::string& path);
// The identity of the regular file open at `fd`; empty for a pipe, a terminal or a device.
std::optional<FileIdentity> identityOfOpenFile(int fd);

// Bytes one sample takes in OUT's format (an upper bound for FLAC).
int bytesPerSample(const std::string& path, SampleFormat format);

// Writes a WAV or FLAC file (chosen by extension), or a WAV stream to standard
// output for "-". A file is staged beside its final place (see staged_file.h),
// which commit() takes over. Destroyed without commit(), the writer leaves
// nothing behind, so no truncated output is ever seen. A symbolic link as OUT
// is written through: its target is replaced, and the new file keeps the
// replaced one's permissions and owners.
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
#ifndef _WIN32
  void openStream(int sfFormat, int sampleRate);
  void openEncoder(int sfFormat, int sampleRate, const std::string& what);
  void forgetDescriptor();
#endif
  // The end of commit(): the staged file takes its target's place.
  void putInPlace();
  void discard();

  std::string path_;                          // as the user gave it
  std::unique_ptr<StagedFile> staged_;        // a file until commit(); none for standard output
  int fd_ = -1;                               // the staged file's or standard output's
  std::unique_ptr<FloatWavWriter> floatWav_;  // float WAV
#ifdef _WIN32
  std::unique_ptr<WavWriter> wav_;  // integer PCM WAV, and any WAV stream
#else
  sf_private_tag* file_ = nullptr;                // every format but float WAV
  std::unique_ptr<AppendOnlyOutput> appendOnly_;  // where file_ writes a stream
#endif
  int channels_;
  bool clips_ = false;
  std::int64_t framesWritten_ = 0;
};
