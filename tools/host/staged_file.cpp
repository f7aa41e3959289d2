#include "staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "interrupt.h"
#include "partial_output.h"
#include "replaced_file.h"

namespace fs = std::filesystem;

namespace {

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string followLinks(const std::string& path) {
  fs::path current(path);
  std::error_code error;
  for (int hop = 0; hop < kMaxLinkHops && fs::is_symlink(current, error); ++hop) {
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

StagedFile::StagedFile(const std::string& path) : target_(followLinks(path)) {}

StagedFile::~StagedFile() { discard(); }

int StagedFile::open() {
  struct stat status {};
  if (stat(target_.c_str(), &status) != 0 && errno == ELOOP) return ELOOP;
  const fs::path target(target_);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Unnamed until commit(): a crash or SIGKILL cannot leave anything behind.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // Naming it later goes through /proc; without /proc (a bare chroot, some
  // containers) it could never be named, so it is not used.
  if (fd_ >= 0 && !canLinkPartialOutput(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
  unnamed_ = fd_ >= 0;
  if (unnamed_) {
    lockPartialOutput(fd_);
    return 0;
  }
  // A named partial file in the same folder, so the final rename stays on
  // one file system; what killed writers left there goes first.
  removeAbandonedPartialOutputs(folder.string());
  fd_ = createPartialOutput(target_, partialPath_);
  if (fd_ < 0) return errno;
  interrupt::guardFile(partialPath_.c_str());
  return 0;
}

int StagedFile::commit(int& otherNames) {
  otherNames = carryOverFromReplaced(fd_, target_);
  // Named first: the rename below is what replaces the old file in one step.
  if (unnamed_) {
    if (const int error = linkPartialOutput(fd_, target_, partialPath_); error != 0) return error;
    interrupt::guardFile(partialPath_.c_str());
  }
  if (std::rename(partialPath_.c_str(), target_.c_str()) != 0) return errno;
  interrupt::releaseFile();
  partialPath_.clear();
  ::close(fd_);
  fd_ = -1;
  return 0;
}

void StagedFile::discard() {
  if (!partialPath_.empty()) {
    std::remove(partialPath_.c_str());
    interrupt::releaseFile();
    partialPath_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}
