#include "audio_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host_error.h"
#include "interrupt.h"

namespace fs = std::filesystem;

namespace {

// Above this many bytes of data a WAV header overflows; RF64 takes over.
constexpr std::int64_t kWavMaxDataBytes = 0xFFFFFFFFLL - 1024;

std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

int formatFor(const std::string& path, SampleFormat sampleFormat, int channels,
              std::int64_t expectedFrames) {
  const std::string ext = lowerExtension(path);
  if (ext == ".flac") {
    switch (sampleFormat) {
      case SampleFormat::Pcm16:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      case SampleFormat::Float32:
        throw HostError("FLAC cannot hold 32-bit float samples: use --format s16 or s24");
      default:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    }
  }
  if (ext == ".wav") {
    int subtype = SF_FORMAT_FLOAT;
    int bytesPerSample = 4;
    if (sampleFormat == SampleFormat::Pcm16) {
      subtype = SF_FORMAT_PCM_16;
      bytesPerSample = 2;
    } else if (sampleFormat == SampleFormat::Pcm24) {
      subtype = SF_FORMAT_PCM_24;
      bytesPerSample = 3;
    }
    const bool large = expectedFrames * channels * bytesPerSample > kWavMaxDataBytes;
    return (large ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;
  }
  throw HostError("cannot write '" + path + "': the output must end in .wav or .flac");
}

}  // namespace

AudioReader::AudioReader(const std::string& path) : path_(path) {
  std::error_code error;
  if (!fs::exists(path, error)) throw HostError("no such file: " + path);
  if (fs::is_directory(path, error)) throw HostError(path + " is a folder, not an audio file");
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    throw HostError("cannot read audio from " + path + ": " + sf_strerror(nullptr));
  }
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
  frames_ = info.frames;
  if (channels_ < 1 || sampleRate_ < 1) {
    sf_close(file_);
    file_ = nullptr;
    throw HostError("cannot read audio from " + path + ": no channels or no sample rate");
  }
}

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
  const sf_count_t got = sf_readf_float(file_, interleaved, frames);
  if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
    throw HostError("error reading " + path_ + ": " + sf_strerror(file_));
  }
  return got;
}

void AudioReader::rewind() { sf_seek(file_, 0, SEEK_SET); }

AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
                         std::int64_t expectedFrames)
    : path_(path), channels_(channels) {
  const int sfFormat = formatFor(path, format, channels, expectedFrames);
  const fs::path target(path);
  std::error_code error;
  if (fs::is_directory(target, error)) throw HostError("cannot write " + path + ": it is a folder");
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error)) {
    throw HostError("cannot write " + path + ": no folder " + folder.string());
  }
  // Hidden, in the same folder, so the final rename stays on one file system.
  std::string leaf = target.filename().string();
  leaf.insert(0, 1, '.');
  leaf.append(".XXXXXX");
  const std::string pattern = (folder / leaf).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) throw HostError("cannot write " + path + ": " + std::strerror(errno));
  tempPath_ = name.data();
  interrupt::guardFile(tempPath_.c_str());

  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = sfFormat;
  // mkstemp only reserves the name; libsndfile opens it by name (FLAC needs that).
  close(fd);
  file_ = sf_open(tempPath_.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    const std::string reason = sf_strerror(nullptr);
    discard();
    throw HostError("cannot write " + path + ": " + reason);
  }
  // Integer formats clip at full scale instead of wrapping; float keeps every value.
  const bool isFloat = (sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  clips_ = !isFloat;
  sf_command(file_, SFC_SET_CLIPPING, nullptr, clips_ ? SF_TRUE : SF_FALSE);
}

AudioWriter::~AudioWriter() { discard(); }

void AudioWriter::write(const float* interleaved, std::int64_t frames) {
  if (frames == 0) return;
  if (sf_writef_float(file_, interleaved, frames) != frames) {
    throw HostError("error writing " + path_ + ": " + sf_strerror(file_));
  }
  framesWritten_ += frames;
}

void AudioWriter::commit() {
  const int closeError = sf_close(file_);
  file_ = nullptr;
  if (closeError != 0) {
    discard();
    throw HostError("error writing " + path_ + ": " + sf_error_number(closeError));
  }
  // mkstemp creates the file for its owner only; give it the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fs::permissions(tempPath_, static_cast<fs::perms>(0666 & ~mask));
  std::error_code error;
  fs::rename(tempPath_, path_, error);
  if (error) {
    discard();
    throw HostError("cannot write " + path_ + ": " + error.message());
  }
  interrupt::releaseFile();
  tempPath_.clear();
}

void AudioWriter::discard() {
  if (file_ != nullptr) {
    sf_close(file_);
    file_ = nullptr;
  }
  if (!tempPath_.empty()) {
    std::remove(tempPath_.c_str());
    interrupt::releaseFile();
    tempPath_.clear();
  }
}
