#include "partial_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "partial_output_name.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = kPartialOutputMarker;
constexpr std::size_t kRandomChars = kPartialOutputRandomChars;
constexpr int kMaxNameAttempts = 100;

// A write lock on the whole file, held by the open file description: it goes
// when the last descriptor of it is closed, or the process dies.
flock wholeFileLock() {
  flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

// A new partial name beside `target` (nothing is created).
std::string partialOutputName(const std::string& target) {
  const fs::path path(target);
  std::string leaf(1, '.');
  leaf.append(path.filename().string()).append(kMarker).append(randomPartialOutputSuffix());
  return path.has_parent_path() ? (path.parent_path() / leaf).string() : leaf;
}

// Whether a folder entry is named as a partial file.
bool isPartialOutputName(const std::string& leaf) {
  const std::size_t marker = leaf.rfind(kMarker);
  if (leaf.size() < 2 || leaf[0] != '.' || marker == std::string::npos || marker < 2) return false;
  const std::size_t suffix = marker + std::char_traits<char>::length(kMarker);
  if (leaf.size() - suffix != kRandomChars) return false;
  for (std::size_t i = suffix; i < leaf.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(leaf[i])) == 0) return false;
  }
  return true;
}

// Tries new names beside `target` until `make` succeeds with one nobody has
// taken; fills `path` in. Returns 0, or the errno value of what failed.
template <typename Make>
int onFreePartialName(const std::string& target, std::string& path, Make make) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string name = partialOutputName(target);
    if (make(name)) {
      path = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The name /proc gives a descriptor of this process.
std::string selfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

int createPartialOutput(const std::string& target, std::string& path) {
  int fd = -1;
  const int error = onFreePartialName(target, path, [&](const std::string& name) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (error != 0) {
    errno = error;
    return -1;
  }
  lockPartialOutput(fd);
  return fd;
}

bool canLinkPartialOutput(int fd) {
  struct stat named {};
  struct stat opened {};
  return stat(selfPath(fd).c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// linkat cannot replace an existing file (rename can), so the name must be free.
int linkPartialOutput(int fd, const std::string& target, std::string& path) {
  const std::string self = selfPath(fd);
  return onFreePartialName(target, path, [&](const std::string& name) {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
}

void lockPartialOutput(int fd) {
  // Without locks (an old kernel, a network mount without a lock service)
  // nobody can take the lock either, so nothing is mistaken for abandoned.
  flock lock = wholeFileLock();
  fcntl(fd, F_OFD_SETLK, &lock);
}

void removeAbandonedPartialOutputs(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error),
       end;
       !error && entry != end; entry.increment(error)) {
    const std::string leaf = entry->path().filename().string();
    if (!isPartialOutputName(leaf)) continue;
    const std::string path = entry->path().string();
    // Not following a symbolic link, and not waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    flock lock = wholeFileLock();
    // Taking the lock proves its writer gone; the name must still be this file.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        fcntl(fd, F_OFD_SETLK, &lock) == 0 && lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlink(path.c_str());
    }
    ::close(fd);
  }
}
