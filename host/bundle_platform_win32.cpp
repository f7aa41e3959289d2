#include "bundle_platform.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace {
// Windows paths are UTF-16; ours are UTF-8 with '/' between folders.
std::optional<std::string> utf8Path(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string path(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, path.data(), bytes, nullptr, nullptr);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::optional<std::wstring> widePath(const std::string& path) {
  if (path.empty()) return std::wstring();
  const int size = static_cast<int>(path.size());
  const int chars =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (chars <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), chars);
  return wide;
}

// A module loaded through an extended-length path is named by one
// ("\\?\C:\...", "\\?\UNC\server\..."), which takes no '/': name it plainly.
std::wstring_view withoutLongPathPrefix(std::wstring_view path) {
  constexpr std::wstring_view kLong = L"\\\\?\\";
  constexpr std::wstring_view kLongUnc = L"\\\\?\\UNC\\";
  if (path.substr(0, kLongUnc.size()) == kLongUnc) {
    path.remove_prefix(kLongUnc.size() - 2);  // keeps "\\" before the server
    return path;
  }
  if (path.substr(0, kLong.size()) == kLong) path.remove_prefix(kLong.size());
  return path;
}
}  // namespace

std::optional<std::string> ownBinaryPath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ownBinaryPath), &module)) {
    return std::nullopt;
  }
  // Windows paths may be up to 32767 characters long; a name that fills the
  // buffer may have been cut short.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() > 32767) return std::nullopt;
    path.resize(path.size() * 2);
  }
  return utf8Path(withoutLongPathPrefix(path));
}

bool isRegularFile(const std::string& path) {
  const std::optional<std::wstring> wide = widePath(path);
  if (!wide || wide->empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}
