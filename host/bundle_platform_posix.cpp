/*
 * Finds the file holding this code by asking dladdr which loaded object contains this function's
 * own address, made absolute with std::filesystem, and tests paths with stat.
 */
#include "bundle_platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

std::optional<std::string> ownBinaryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownBinaryPath), &info) == 0) return std::nullopt;
  if (!info.dli_fname || info.dli_fname[0] == 0) return std::nullopt;
  std::error_code error;
  const auto absolute = std::filesystem::absolute(info.dli_fname, error);
  if (error) return std::nullopt;
  return absolute.string();
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts as one.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
