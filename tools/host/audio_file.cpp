/*
 * Opens audio for reading and writing through libsndfile on POSIX descriptors. AudioReader takes
 * standard input or a regular file, records the file's identity and a frame count only where it
 * can be trusted, and reads interleaved floats until the end or an error, which it remembers.
 * AudioWriter picks WAV, RF64 or FLAC from the extension, checks for room, writes into a
 * StagedFile and puts it in place on commit. Standard output gets either a seekable RF64 encoder,
 * or a streaming header followed by raw samples through AppendOnlyOutput. Float WAV and RF64 go
 * through FloatWavWriter, and a failed write path ends in discard, which the destructor also
 * calls.
 */
#include "audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "append_only_output.h"
#include "audio_file_common.h"
#include "declared_wav_frames.h"
#include "float_wav_writer.h"
#include "host_error.h"
#include "staged_file.h"
#include "wav_header.h"
#include "write_all.h"

namespace fs = std::filesystem;

namespace {

// Above this many bytes of data a WAV header overflows; RF64 takes over.
constexpr std::int64_t kWavMaxDataBytes = 0xFFFFFFFFLL - 1024;
// Longer than this (ten years at 768 kHz) a stated length is a placeholder;
// below it, sums of lengths cannot overflow.
constexpr std::int64_t kMaxPlausibleFrames = std::int64_t{1} << 48;

// Lowercasing lets .WAV and .Flac count as .wav and .flac. A path with no extension gives an empty
// string, which formatFor rejects.
std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string displayName(const std::string& path) {
  return path == kStandardStream ? "standard input" : path;
}

// Returns 2 or 3 bytes for 16- and 24-bit PCM, and 4 bytes flagged as float for any other subtype.
WavSampleType wavSampleTypeOf(int sfSubtype) {
  if (sfSubtype == SF_FORMAT_PCM_16) return {2, false};
  if (sfSubtype == SF_FORMAT_PCM_24) return {3, false};
  return {4, true};
}

// Any format other than Pcm16 and Pcm24 maps to float, which turns clipping off later.
int pcmSubtype(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16:
      return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24:
      return SF_FORMAT_PCM_24;
    default:
      return SF_FORMAT_FLOAT;
  }
}

// FLAC holds only integers, so Float32 is refused and every other format except Pcm16 becomes
// 24-bit. WAV switches to RF64 when the length is unknown (negative) or the data could pass the
// limit. Comparing frames against limit / frameBytes avoids a multiplication that could overflow.
// For stereo float, frameBytes is 8 and the cut-off is 4294966271 / 8 = 536870783 frames, about
// 3.1 hours at 48 kHz. A length of 0 stays plain WAV.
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
    // Checked against the limit in a way that cannot overflow.
    const std::int64_t frameBytes = std::int64_t{channels} * bytesPerSample(path, sampleFormat);
    const bool large = expectedFrames < 0 || expectedFrames > kWavMaxDataBytes / frameBytes;
    // RF64 for what may outgrow WAV; it is written as plain WAV when it stays small.
    return (large ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | pcmSubtype(sampleFormat);
  }
  throw HostError("cannot write '" + path + "': the output must end in .wav or .flac");
}

// Refuses a render that would fill the file system (or pass the process's file size limit).
void requireRoom(const std::string& path, const std::string& folder, double bytes) {
  // Room starts unlimited. It is lowered to the space free to unprivileged users when statvfs
  // succeeds, then to the soft file size limit when one is set. A failing call simply leaves its
  // check out, and doubles keep the products from overflowing.
  struct statvfs fs {};
  double availableBytes = std::numeric_limits<double>::infinity();
  if (statvfs(folder.c_str(), &fs) == 0) {
    availableBytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  }
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    availableBytes = std::min(availableBytes, static_cast<double>(limit.rlim_cur));
  }
  requireBytes(path, bytes, availableBytes);
}

}  // namespace

// Identity is the device and inode pair, so two paths naming the same file compare equal. It is
// nullopt when stat fails.
std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// Only a regular file gets an identity here; a pipe or device gives nullopt.
std::optional<FileIdentity> identityOfOpenFile(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// Must agree with formatFor. FLAC uses 2 bytes for Pcm16 and 3 for anything else, and WAV uses 2,
// 3 or 4.
int bytesPerSample(const std::string& path, SampleFormat format) {
  if (lowerExtension(path) == ".flac") return format == SampleFormat::Pcm16 ? 2 : 3;
  switch (format) {
    case SampleFormat::Pcm16:
      return 2;
    case SampleFormat::Pcm24:
      return 3;
    default:
      return 4;
  }
}

AudioReader::AudioReader(const std::string& path, bool allowStandardInput)
    : name_(displayName(path)) {
  // Standard input is duplicated because libsndfile closes the descriptor it is given. Closing the
  // copy leaves descriptor 0 open.
  if (path == kStandardStream) {
    if (!allowStandardInput) throw HostError("standard input cannot be used here: name a file");
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw HostError("cannot read standard input: " + std::string(std::strerror(errno)));
    open(fd);
    return;
  }
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw HostError("no such file: " + path);
    throw HostError("cannot read " + path + ": " + std::strerror(errno));
  }
  struct stat status {};
  // If fstat fails, status stays zeroed and is not taken for a folder, so the generic message is
  // given.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool folder = S_ISDIR(status.st_mode);
    ::close(fd);
    if (folder) throw HostError(path + " is a folder, not an audio file");
    throw HostError("cannot read audio from " + path +
                    ": it is not a regular file (a pipe or a device); use - for standard input");
  }
  // Once the file is known to be regular, non-blocking mode is cleared so later reads behave as
  // usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  open(fd);
}

AudioReader::AudioReader(int fd, const std::string& name) : name_(name) { open(fd); }

// Shared by both constructors, it takes ownership of fd. The declared WAV count is read only from
// a regular file, before libsndfile is handed the descriptor. The promise is the larger of that
// count and the trusted length.
void AudioReader::open(int fd) {
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (regular) identity_ = FileIdentity{status.st_dev, status.st_ino};
  const std::int64_t wavPromise = regular ? declaredWavFrames(fd) : kUnknownLength;
  SF_INFO info{};
  // libsndfile closes the descriptor itself when it cannot open the file.
  file_ = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (file_ == nullptr) {
    throw HostError("cannot read audio from " + name_ + ": " + sf_strerror(nullptr));
  }
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
  // The handle is closed and nulled before each throw, because a constructor that throws never
  // runs the destructor.
  if (channels_ < 1 || sampleRate_ < 1) {
    sf_close(file_);
    file_ = nullptr;
    throw HostError("cannot read audio from " + name_ + ": no channels or no sample rate");
  }
  if (sampleRate_ > kMaxSampleRateHz) {
    sf_close(file_);
    file_ = nullptr;
    throw HostError("cannot read audio from " + name_ + ": its sample rate of " +
                    std::to_string(sampleRate_) + " Hz is beyond the 768000 Hz vsthost handles");
  }
  // libsndfile says SF_COUNT_MAX for a length not stated (a FLAC stream), and
  // believes a header's length as given when it cannot see the file's size.
  if (regular && info.frames >= 0 && info.frames <= kMaxPlausibleFrames) frames_ = info.frames;
  promisedFrames_ = std::max(frames_, wavPromise);
}

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

// Returns the frames read, or 0 at the end or on error. An error is kept in stopReason_ and blocks
// further reads until rewind. A clean end leaves stopReason_ empty, so callers can tell the two
// cases apart.
std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
  if (!stopReason_.empty()) return 0;
  const sf_count_t got = sf_readf_float(file_, interleaved, frames);
  if (got <= 0) {
    if (sf_error(file_) != SF_ERR_NO_ERROR) stopReason_ = sf_strerror(file_);
    return 0;
  }
  framesRead_ += got;
  return got;
}

// Returns to the first frame and clears any remembered error, so read works again.
void AudioReader::rewind() {
  sf_seek(file_, 0, SEEK_SET);
  framesRead_ = 0;
  stopReason_.clear();
}

// Standard output skips the extension, room and staging steps. Clipping is on for integer formats,
// so samples beyond full scale saturate instead of wrapping. The room check needs a positive
// length: 48000 stereo frames at 24 bits need 48000 * 2 * 3 = 288000 bytes.
AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
                         std::int64_t expectedFrames)
    : path_(path), channels_(channels) {
  if (path == kStandardStream) {
    const int subtype = pcmSubtype(format);
    clips_ = subtype != SF_FORMAT_FLOAT;
    openStream(subtype, sampleRate);
    return;
  }
  const int sfFormat = formatFor(path, format, channels, expectedFrames);
  clips_ = (sfFormat & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT;
  staged_ = std::make_unique<StagedFile>(path);
  const std::string folder = checkedOutputFolder(path, *staged_);
  if (expectedFrames > 0) {
    requireRoom(path, folder,
                static_cast<double>(expectedFrames) * channels * bytesPerSample(path, format));
  }
  if (const int failure = staged_->open(); failure != 0) {
    throw HostError("cannot write " + path_ + ": " + std::strerror(failure));
  }
  fd_ = staged_->fd();
  openEncoder(sfFormat, sampleRate, path_);
}

void AudioWriter::openStream(int subtype, int sampleRate) {
  // The flush comes before the swap, so text already buffered for standard output does not end up
  // in the audio.
  std::fflush(stdout);
  // The audio gets standard output to itself: whatever else the program or a
  // plug-in prints from now on goes to stderr instead.
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0)
    throw HostError("cannot write standard output: " + std::string(std::strerror(errno)));
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // Redirected into a file, standard output is written like any WAV file;
  // appended to one (>>), it cannot go back to fill the lengths in.
  const bool seekable = lseek(fd_, 0, SEEK_CUR) == 0 && (fcntl(fd_, F_GETFL) & O_APPEND) == 0;
  if (seekable) {
    openEncoder(SF_FORMAT_RF64 | subtype, sampleRate, "standard output");
    return;
  }
  // libsndfile cannot write a WAV header into a pipe; the header goes first
  // with its lengths unknown, as streaming tools write it, then raw samples.
  const std::vector<unsigned char> header =
      streamingWavHeader(channels_, sampleRate, wavSampleTypeOf(subtype));
  if (const int error = writeAll(fd_, header.data(), header.size()); error != 0) {
    throw HostError("cannot write standard output: " + std::string(std::strerror(error)));
  }
  // The record lives on the heap, so the address libsndfile keeps as userData stays fixed for the
  // handle's life.
  appendOnly_ = std::make_unique<AppendOnlyOutput>();
  appendOnly_->fd = fd_;
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
  file_ = openAppendOnly(*appendOnly_, info);
  if (file_ == nullptr) {
    throw HostError("cannot write standard output: " + std::string(sf_strerror(nullptr)));
  }
  sf_command(file_, SFC_SET_CLIPPING, nullptr, clips_ ? SF_TRUE : SF_FALSE);
}

// Every other format goes to libsndfile, which is told not to close fd_, leaving discard and the
// staged file in charge of it. RF64 may fall back to a plain WAV header while the data stays
// small.
void AudioWriter::openEncoder(int sfFormat, int sampleRate, const std::string& what) {
  const int type = sfFormat & SF_FORMAT_TYPEMASK;
  if ((sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT &&
      (type == SF_FORMAT_WAV || type == SF_FORMAT_RF64)) {
    floatWav_ =
        std::make_unique<FloatWavWriter>(fd_, channels_, sampleRate, type == SF_FORMAT_RF64);
    if (const int error = floatWav_->begin(); error != 0) {
      discard();
      throw HostError("cannot write " + what + ": " + std::strerror(error));
    }
    return;
  }
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate;
  info.format = sfFormat;
  file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    // The reason is read before forgetDescriptor and discard run.
    const std::string reason = sf_strerror(nullptr);
    forgetDescriptor();  // closed by libsndfile on failure
    discard();
    throw HostError("cannot write " + what + ": " + reason);
  }
  if (type == SF_FORMAT_RF64) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  sf_command(file_, SFC_SET_CLIPPING, nullptr, clips_ ? SF_TRUE : SF_FALSE);
}

AudioWriter::~AudioWriter() { discard(); }

// framesWritten_ grows only after a complete write. On a short append-only write, the errno kept
// by the write callback is reported, because libsndfile sees only a count of zero.
void AudioWriter::write(const float* interleaved, std::int64_t frames) {
  if (frames == 0) return;
  if (floatWav_) {
    if (const int error = floatWav_->write(interleaved, frames); error != 0) {
      throw HostError("error writing " + path_ + ": " + std::strerror(error));
    }
  } else if (sf_writef_float(file_, interleaved, frames) != frames) {
    const bool systemError = appendOnly_ && appendOnly_->error != 0;
    throw HostError("error writing " + path_ + ": " +
                    (systemError ? std::strerror(appendOnly_->error) : sf_strerror(file_)));
  }
  framesWritten_ += frames;
}

// A failure while finishing the encoder discards the staged file before throwing. For standard
// output only the duplicate descriptor is closed; a file goes through putInPlace.
void AudioWriter::commit() {
  std::string failure;
  if (floatWav_) {
    if (const int error = floatWav_->finish(); error != 0) failure = std::strerror(error);
    floatWav_.reset();
  } else {
    if (const int error = sf_close(file_); error != 0) failure = sf_error_number(error);
    file_ = nullptr;
  }
  if (!failure.empty()) {
    discard();
    throw HostError("error writing " + path_ + ": " + failure);
  }
  if (!staged_) {  // standard output
    ::close(fd_);
    fd_ = -1;
    return;
  }
  putInPlace();
}

// Called after libsndfile has already closed the descriptor, so neither the staged file nor
// discard closes it a second time.
void AudioWriter::forgetDescriptor() {
  if (staged_) staged_->forgetDescriptor();
  fd_ = -1;
}

// Can run more than once: every member is released or reset and fd_ ends at -1. The encoders are
// released before the descriptor they write to.
void AudioWriter::discard() {
  floatWav_.reset();
  if (file_ != nullptr) {
    sf_close(file_);
    file_ = nullptr;
  }
  if (staged_) {
    staged_.reset();  // removes the new file
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
}
