/*
 * Maps a Windows error code to an errno value for reporting, and fetches the system's message text
 * for it, trimmed to one line.
 */
#include "win32_error.h"

#include <windows.h>

#include <cerrno>

int errnoFromWindowsError(unsigned long code) {
  // Only the listed codes map to a specific errno; any other code becomes EIO.
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

std::string windowsErrorText(unsigned long code) {
  char* text = nullptr;
  // With this flag FormatMessageA allocates the buffer itself, which is why it is freed with
  // LocalFree; language 0 lets the system choose. If the call fails, the text becomes "error"
  // followed by the number.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result =
      length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  // The system's texts end in ".\r\n"; messages here are one line without the stop.
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                             result.back() == '.' || result.back() == ' ')) {
    // Spaces, stops and line breaks are trimmed in any mix, so "Access is denied.\r\n" ends as
    // "Access is denied".
    result.pop_back();
  }
  return result;
}
