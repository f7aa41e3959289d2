#include "settings_file.h"
#include "settings_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Creates a file nobody else has named, beside `path`; fills `name` in.
// mkostemp makes only new files (O_CREAT | O_EXCL): whatever was planted under
// a name it tries (a FIFO, a link) makes it try another instead of opening it.
int createTemporaryBeside(const std::string& path, std::string& name) {
  name = path + ".new-XXXXXX";
  return mkostemp(name.data(), O_CLOEXEC);
}

}  // namespace

std::optional<std::string> readSettingsFile(const std::string& path) {
  // Looked at before opening: opening a device or a FIFO can have effects of
  // its own, or wait.
  struct stat named {};
  if (path.empty() || ::stat(path.c_str(), &named) != 0) return std::nullopt;
  if (!S_ISREG(named.st_mode)) {
    reportSettingsFileOnce(path, "not a regular file; ignored");
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat opened {};
  std::optional<std::string> text;
  // Still the file looked at (it may have been swapped in between).
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
    text.emplace(kMaxSettingsFileBytes + 1, '\0');
    std::size_t length = 0;
    while (length < text->size()) {
      const ssize_t n = ::read(fd, text->data() + length, text->size() - length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      length += static_cast<std::size_t>(n);
    }
    if (length > kMaxSettingsFileBytes) {
      length = kMaxSettingsFileBytes;
      reportSettingsFileOnce(path, "longer than 64 KiB; only its beginning was read");
    }
    text->resize(length);
  }
  ::close(fd);
  return text;
}

bool replaceSettingsFile(const std::string& path, const std::string& text) {
  std::string temporary;
  const int fd = createTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}
