// Audio files on Windows, without libsndfile: WAV in (see wav_reader.h) and
// WAV out, 32-bit float or 16- or 24-bit integer PCM, with the samples
// libsndfile gives on Linux.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "audio_file.h"
#include "audio_file_common.h"
#include "float_wav_writer.h"
#include "host_error.h"
#include "staged_file.h"
#include "wav_writer.h"

namespace fs = std::filesystem;

namespace {

// Above this many bytes of data a WAV header overflows; float output
// becomes RF64, integer output is refused.
constexpr std::int64_t kWavMaxDataBytes = 0xFFFFFFFFLL - 1024;
// Longer than this (ten years at 768 kHz) a stated length is a placeholder.
constexpr std::int64_t kMaxPlausibleFrames = std::int64_t{1} << 48;
// _read takes an unsigned count but returns an int, so one call is capped at INT_MAX bytes and
// readBytes loops for larger requests.
constexpr std::size_t kMaxReadBytes = INT_MAX;

// Lowercasing lets .WAV and .Wav be accepted like .wav.
std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Gives bytes per sample and whether the sample is float: 16-bit and 24-bit are integer PCM, and
// every other format is written as 4-byte float.
WavSampleType sampleTypeOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16:
      return {2, false};
    case SampleFormat::Pcm24:
      return {3, false};
    default:
      return {4, true};
  }
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Only a disk file that is not a directory gets an identity, because pipes, consoles and devices
// report a type other than FILE_TYPE_DISK. The two index halves are joined into one 64-bit number.
std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Refuses a render that would fill the disk.
void requireRoom(const std::string& path, const std::string& folder, double bytes) {
  ULARGE_INTEGER available{};
  // When free space cannot be queried the limit stays infinite, so the render goes ahead instead
  // of being refused.
  double availableBytes = std::numeric_limits<double>::infinity();
  if (GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) {
    availableBytes = static_cast<double>(available.QuadPart);
  }
  requireBytes(path, bytes, availableBytes);
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
  // Access 0 asks for metadata only, and backup semantics lets a folder open as well;
  // identityOfHandle then turns a folder down.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity = identityOfHandle(file);
  CloseHandle(file);
  return identity;
}

std::optional<FileIdentity> identityOfOpenFile(int fd) { return identityOfHandle(handleOf(fd)); }

int bytesPerSample(const std::string&, SampleFormat format) { return sampleTypeOf(format).bytes; }

AudioReader::AudioReader(const std::string& path, bool allowStandardInput)
    : name_(path == kStandardStream ? "standard input" : path) {
  if (path == kStandardStream) {
    if (!allowStandardInput) throw HostError("standard input cannot be used here: name a file");
    // A duplicate descriptor is read, so closing the reader leaves the program's own standard
    // input open; binary mode keeps CR-LF translation from altering samples.
    const int fd = _dup(_fileno(stdin));
    if (fd < 0) throw HostError("cannot read standard input: " + std::string(std::strerror(errno)));
    _setmode(fd, _O_BINARY);
    open(fd);
    return;
  }
  std::error_code error;
  if (fs::is_directory(path, error)) throw HostError(path + " is a folder, not an audio file");
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    if (errno == ENOENT) throw HostError("no such file: " + path);
    throw HostError("cannot read " + path + ": " + std::strerror(errno));
  }
  // Names such as CON or NUL open devices.
  if (GetFileType(handleOf(fd)) != FILE_TYPE_DISK) {
    _close(fd);
    throw HostError("cannot read audio from " + path +
                    ": it is not a regular file (a pipe or a device); use - for standard input");
  }
  open(fd);
}

AudioReader::AudioReader(int fd, const std::string& name) : name_(name) { open(fd); }

void AudioReader::open(int fd) {
  fd_ = fd;
  identity_ = identityOfOpenFile(fd);
  // The header is read through readBytes, so a read error also sets stopReason_; an empty reason
  // means the header parsed.
  const std::string reason = readWavHeader(
      [this](unsigned char* into, std::size_t bytes) { return readBytes(into, bytes); }, format_);
  if (!reason.empty()) {
    _close(fd_);
    fd_ = -1;
    throw HostError("cannot read audio from " + name_ + ": " + reason);
  }
  channels_ = format_.channels;
  sampleRate_ = format_.sampleRate;
  auto fail = [this](const std::string& why) {
    _close(fd_);
    fd_ = -1;
    throw HostError("cannot read audio from " + name_ + ": " + why);
  };
  if (sampleRate_ < 1) fail("no channels or no sample rate");
  if (sampleRate_ > kMaxSampleRateHz) {
    fail("its sample rate of " + std::to_string(sampleRate_) +
         " Hz is beyond the 768000 Hz vsthost handles");
  }
  const std::int64_t frameBytes = format_.frameBytes();
  // These are the frames the header states, where kToTheEnd means unknown, and a partial trailing
  // frame is dropped: 1,000,003 data bytes at 4 bytes a frame give 250,000 frames.
  const std::int64_t stated = format_.dataBytes == WavFormat::kToTheEnd
                                  ? kUnknownLength
                                  : std::min(format_.dataBytes / frameBytes, kMaxPlausibleFrames);
  // A value of -1 lets read() go on until the stream itself ends.
  dataLeft_ = stated == kUnknownLength ? -1 : stated * frameBytes;
  // A header stating 1000 frames in a file whose size past dataOffset holds only 600 gives frames_
  // 600, while promisedFrames_ stays 1000, so shortfallNote reports the gap.
  if (identity_) {
    // A regular file holds what its size allows, whatever its header says.
    const long long size = _filelengthi64(fd_);
    const std::int64_t held = std::max<std::int64_t>(size - format_.dataOffset, 0) / frameBytes;
    frames_ = stated == kUnknownLength ? held : std::min(stated, held);
    dataLeft_ = frames_ * frameBytes;
  }
  promisedFrames_ = std::max(frames_, stated);
}

std::size_t AudioReader::readBytes(unsigned char* into, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const auto chunk = static_cast<unsigned>(std::min(bytes - done, kMaxReadBytes));
    const int got = _read(fd_, into + done, chunk);
    if (got < 0) {
      stopReason_ = std::strerror(errno);
      break;
    }
    // A return of 0 is end of file. A short read is retried until the requested byte count is
    // reached.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

AudioReader::~AudioReader() {
  if (fd_ >= 0) _close(fd_);
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
  // Once a read error has set stopReason_, every later call returns 0 until rewind() clears it.
  if (!stopReason_.empty() || frames <= 0) return 0;
  const std::int64_t frameBytes = format_.frameBytes();
  std::int64_t wanted = frames * frameBytes;
  // With a known length, the request is cut to the whole frames left, so bytes after the data
  // chunk are never decoded as audio.
  if (dataLeft_ >= 0) wanted = std::min(wanted, dataLeft_ - dataLeft_ % frameBytes);
  raw_.resize(static_cast<std::size_t>(wanted));
  const std::int64_t got =
      static_cast<std::int64_t>(readBytes(raw_.data(), raw_.size())) / frameBytes;
  decodeWavSamples(format_.sample, raw_.data(), static_cast<std::size_t>(got * channels_),
                   interleaved);
  if (dataLeft_ >= 0) dataLeft_ -= got * frameBytes;
  framesRead_ += got;
  return got;
}

void AudioReader::rewind() {
  // Seeks back to the first sample and rebuilds the byte budget from frames_, so reading starts
  // over as if freshly opened.
  _lseeki64(fd_, format_.dataOffset, SEEK_SET);
  dataLeft_ = frames_ == kUnknownLength ? -1 : frames_ * format_.frameBytes();
  framesRead_ = 0;
  stopReason_.clear();
}

AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
                         std::int64_t expectedFrames)
    : path_(path), channels_(channels) {
  const WavSampleType type = sampleTypeOf(format);
  clips_ = !type.isFloat;
  if (path == kStandardStream) {
    // Output the program has already buffered is flushed first, so it lands before the redirect
    // and not inside the audio.
    std::fflush(stdout);
    // The audio gets standard output to itself: whatever else the program or
    // a plug-in prints from now on goes to stderr instead. It is written as
    // a stream, its lengths left open, whether it is a pipe or a file.
    fd_ = _dup(_fileno(stdout));
    if (fd_ < 0)
      throw HostError("cannot write standard output: " + std::string(std::strerror(errno)));
    _setmode(fd_, _O_BINARY);
    _dup2(_fileno(stderr), _fileno(stdout));
    wav_ = std::make_unique<WavWriter>(fd_, channels, sampleRate, type, WavWriter::Target::kStream);
    if (const int error = wav_->begin(); error != 0) {
      discard();
      throw HostError("cannot write standard output: " + std::string(std::strerror(error)));
    }
    return;
  }
  const std::string ext = lowerExtension(path);
  if (ext == ".flac") {
    throw HostError("cannot write '" + path + "': vsthost.exe writes WAV files only (.wav)");
  }
  if (ext != ".wav") {
    throw HostError("cannot write '" + path + "': the output must end in .wav");
  }
  const std::int64_t frameBytes = std::int64_t{channels} * type.bytes;
  // The output is large when its length is unknown or its data would pass kWavMaxDataBytes. For
  // stereo 16-bit (4 bytes a frame), that means more than 1,073,741,567 frames.
  const bool large = expectedFrames < 0 || expectedFrames > kWavMaxDataBytes / frameBytes;
  // An unknown length passes this check even for integer output; only a known length that is too
  // large is refused.
  if (large && !type.isFloat && expectedFrames >= 0) {
    throw HostError("cannot write " + path +
                    ": an integer WAV file holds up to 4 GB (32-bit float output has no limit)");
  }
  staged_ = std::make_unique<StagedFile>(path);
  const std::string folder = checkedOutputFolder(path, *staged_);
  // Room is checked only for a known, positive length.
  if (expectedFrames > 0) {
    requireRoom(path, folder, static_cast<double>(expectedFrames * frameBytes));
  }
  if (const int failure = staged_->open(); failure != 0) {
    throw HostError("cannot write " + path_ + ": " + std::strerror(failure));
  }
  fd_ = staged_->fd();
  int failure = 0;
  if (type.isFloat) {
    floatWav_ = std::make_unique<FloatWavWriter>(fd_, channels, sampleRate, large);
    failure = floatWav_->begin();
  } else {
    wav_ = std::make_unique<WavWriter>(fd_, channels, sampleRate, type, WavWriter::Target::kFile);
    failure = wav_->begin();
  }
  if (failure != 0) {
    discard();
    throw HostError("cannot write " + path_ + ": " + std::strerror(failure));
  }
}

AudioWriter::~AudioWriter() { discard(); }

// Frames go to whichever writer the constructor made, and framesWritten_ counts only the frames
// written without error.
void AudioWriter::write(const float* interleaved, std::int64_t frames) {
  if (frames == 0) return;
  const int error =
      floatWav_ ? floatWav_->write(interleaved, frames) : wav_->write(interleaved, frames);
  if (error != 0) throw HostError("error writing " + path_ + ": " + std::strerror(error));
  framesWritten_ += frames;
}

void AudioWriter::commit() {
  // finish() completes the header. Both writers are dropped before the result is checked, so
  // neither discard() nor the destructor touches them again.
  const int finished = floatWav_ ? floatWav_->finish() : wav_->finish();
  floatWav_.reset();
  wav_.reset();
  if (finished != 0) {
    discard();
    throw HostError("error writing " + path_ + ": " + std::strerror(finished));
  }
  // Standard output is a stream with nothing to move into place, so closing the duplicate
  // descriptor ends it.
  if (!staged_) {  // standard output
    _close(fd_);
    fd_ = -1;
    return;
  }
  putInPlace();
}

// Leaves both writers empty and fd_ at -1, so a later call, such as the destructor's after
// commit(), does nothing.
void AudioWriter::discard() {
  floatWav_.reset();
  wav_.reset();
  if (staged_) {
    staged_.reset();  // removes the new file
  } else if (fd_ >= 0) {
    _close(fd_);
  }
  fd_ = -1;
}
