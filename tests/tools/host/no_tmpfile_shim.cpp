// Preloaded into vsthost (LD_PRELOAD) to make every folder look like one on a
// file system without unnamed files (vfat, exFAT, NFS, CIFS): open() with
// O_TMPFILE fails as it does there.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

int forward(OpenFunction next, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
  const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return hasMode ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  static const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  return forward(next, path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  static const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
  return forward(next, path, flags, mode);
}
