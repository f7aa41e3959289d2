// The staged output on Windows: a partial name beside the target
// (.NAME.vsthost-partial-XXXXXX), opened so that no other process may delete
// or rename it while it is being written (so a partial file that can be
// deleted was left by a render that died), and moved over the target with
// MoveFileEx once whole.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>

#include "interrupt.h"
#include "partial_output_name.h"
#include "staged_file.h"
#include "win32_error.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = kPartialOutputMarker;
constexpr std::size_t kRandomChars = kPartialOutputRandomChars;
constexpr int kMaxNameAttempts = 100;

fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Removes what renders that died left in `folder`: a live writer's file
// cannot be deleted (it is open without FILE_SHARE_DELETE).
void removeAbandonedPartialOutputs(const fs::path& folder, const std::string& leafPrefix) {
  const std::string pattern = (folder / (leafPrefix + "*")).string();
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string leaf = found.cFileName;
    const bool regular =
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (regular && leaf.size() == leafPrefix.size() + kRandomChars) {
      DeleteFileA((folder / leaf).string().c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The names the file at `path` has, or 0 when there is none.
int linkCount(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known ? static_cast<int>(info.nNumberOfLinks) : 0;
}

}  // namespace

// Windows' symbolic links need rights most users lack; the output replaces
// the name it is given.
std::string followLinks(const std::string& path) { return path; }

StagedFile::StagedFile(const std::string& path) : target_(followLinks(path)) {}

StagedFile::~StagedFile() { discard(); }

int StagedFile::open() {
  const fs::path target(target_);
  const fs::path folder = folderOf(target);
  std::string leafPrefix(1, '.');
  leafPrefix.append(target.filename().string()).append(kMarker);
  removeAbandonedPartialOutputs(folder, leafPrefix);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string name = (folder / (leafPrefix + randomPartialOutputSuffix())).string();
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return errnoFromWindowsError(error);
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
      CloseHandle(file);
      DeleteFileA(name.c_str());
      return EMFILE;
    }
    partialPath_ = name;
    interrupt::guardFile(partialPath_.c_str());
    return 0;
  }
  return EEXIST;
}

int StagedFile::commit(int& otherNames) {
  const int names = linkCount(target_);
  otherNames = names > 1 ? names - 1 : 0;
  // Closed first: a file open here cannot be moved over another.
  const int closed = _close(fd_);
  fd_ = -1;
  if (closed != 0) return errno;
  if (!MoveFileExA(partialPath_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return errnoFromWindowsError(GetLastError());
  }
  interrupt::releaseFile();
  partialPath_.clear();
  return 0;
}

void StagedFile::discard() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  if (!partialPath_.empty()) {
    DeleteFileA(partialPath_.c_str());
    interrupt::releaseFile();
    partialPath_.clear();
  }
}
