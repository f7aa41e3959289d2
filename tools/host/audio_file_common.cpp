/*
 * Holds the checks and messages that the platform audio writers share: whether a staged output has
 * a folder to go in, whether the disk has room for it, and the warning shown when a replaced file
 * still has other names. It also holds the reader's note about input that ended early, and the
 * writer's last step, which hands the staged file to its target or discards everything on failure.
 */
#include "audio_file_common.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "audio_file.h"
#include "host_error.h"
#include "printable_text.h"
#include "staged_file.h"

namespace {

constexpr double kBytesPerMegabyte = 1e6;

// Formats bytes as decimal megabytes with one decimal place, so 2,500,000 bytes gives "2.5 MB".
std::string megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / kBytesPerMegabyte);
  return text;
}

}  // namespace

std::string checkedOutputFolder(const std::string& path, const StagedFile& staged) {
  namespace fs = std::filesystem;
  const fs::path target(staged.target());
  std::error_code error;
  if (fs::is_directory(target, error)) throw HostError("cannot write " + path + ": it is a folder");
  // A bare name such as out.wav has no parent path, so the current folder is the one checked.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error)) {
    throw HostError("cannot write " + path + ": no folder " + folder.string());
  }
  return folder.string();
}

void requireBytes(const std::string& path, double bytes, double availableBytes) {
  if (bytes > availableBytes) {
    throw HostError("not enough room to write " + path + ": it needs about " + megabytes(bytes) +
                    " and only " + megabytes(availableBytes) + " are free");
  }
}

void warnAboutOtherNames(const std::string& path, int otherNames) {
  if (otherNames > 0) {
    std::fprintf(stderr,
                 "vsthost: warning: %s had %d other name%s (hard link%s), which still name%s the "
                 "old content\n",
                 printable(path).c_str(), otherNames, otherNames == 1 ? "" : "s",
                 otherNames == 1 ? "" : "s", otherNames == 1 ? "s" : "");
  }
}

std::string AudioReader::shortfallNote() const {
  // There is nothing to report when the header gave no length or the read reached it; 900 frames
  // read of 1000 promised produces a note.
  if (promisedFrames_ == kUnknownLength || framesRead_ >= promisedFrames_) return "";
  std::string note = name_ + " ends early: " + std::to_string(framesRead_) +
                     " frames read of the " + std::to_string(promisedFrames_) +
                     " its header promises";
  if (!stopReason_.empty()) note += " (" + stopReason_ + ")";
  return note;
}

void AudioWriter::putInPlace() {
  int otherNames = 0;
  // On failure, discard() removes the staged file before the error is thrown, so nothing partial
  // is left.
  if (const int error = staged_->commit(otherNames); error != 0) {
    discard();
    throw HostError("cannot write " + path_ + ": " + std::strerror(error));
  }
  staged_.reset();
  fd_ = -1;
  warnAboutOtherNames(path_, otherNames);
}
