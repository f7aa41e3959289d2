// The settings file on Windows: read only when it is a plain file, replaced
// through a new file of its own name moved over the old one.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "gui/core/wide_text_win32.h"
#include "settings_file.h"

namespace {

void reportOnce(const std::string& path, const char* what) {
  static std::atomic<bool> reported{false};
  // Read only: the environment is the host's.
  const char* debug = std::getenv("BRASSVELOUR_EDITOR_DEBUG");
  if (!debug || !*debug || reported.exchange(true)) return;
  std::fprintf(stderr, "brassvelour: %s: %s\n", path.c_str(), what);
}

bool isPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeAll(HANDLE file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

}  // namespace

std::optional<std::string> readSettingsFile(const std::string& path) {
  const std::optional<std::wstring> wide = wideFromUtf8(path);
  if (path.empty() || !wide) return std::nullopt;
  // Devices and pipes are refused by their type after opening, which for
  // them has no effect of its own; nothing here waits on one.
  HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> text;
  if (!isPlainFile(file)) {
    reportOnce(path, "not a regular file; ignored");
  } else {
    text.emplace(kMaxSettingsFileBytes + 1, '\0');
    std::size_t length = 0;
    while (length < text->size()) {
      DWORD read = 0;
      if (!ReadFile(file, text->data() + length, static_cast<DWORD>(text->size() - length), &read,
                    nullptr) ||
          read == 0)
        break;
      length += read;
    }
    if (length > kMaxSettingsFileBytes) {
      length = kMaxSettingsFileBytes;
      reportOnce(path, "longer than 64 KiB; only its beginning was read");
    }
    text->resize(length);
  }
  CloseHandle(file);
  return text;
}

bool replaceSettingsFile(const std::string& path, const std::string& text) {
  const std::optional<std::wstring> target = wideFromUtf8(path);
  if (path.empty() || !target) return false;
  // CREATE_NEW makes only a file nobody else has named: a name taken (by
  // another writer, or anything planted) makes us try the next one.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[40];
    std::swprintf(suffix, 40, L".new-%lu-%u", GetCurrentProcessId(), attempt);
    const std::wstring temporary = *target + suffix;
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    const bool written = writeAll(file, text) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (written && closed &&
        MoveFileExW(temporary.c_str(), target->c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DeleteFileW(temporary.c_str());
    return false;
  }
  return false;
}
