#include "replaced_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAllModeBits = 07777;

}  // namespace

int carryOverFromReplaced(int fd, const std::string& target) {
  struct stat old {};
  struct stat now {};
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || fstat(fd, &now) != 0) return 0;
  // Only root may give a file away; the group may be set to any this user is in.
  bool sameOwners = old.st_uid == now.st_uid && old.st_gid == now.st_gid;
  if (!sameOwners) {
    if (fchown(fd, old.st_uid, old.st_gid) == 0) {
      sameOwners = true;
    } else if (old.st_gid != now.st_gid) {
      const bool groupKept = fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
      (void)groupKept;  // not permitted: the file keeps this user's group
    }
  }
  // Set after the owner (which clears set-user-ID bits); those bits are kept
  // only on a file that kept its owners.
  fchmod(fd, old.st_mode & (sameOwners ? kAllModeBits : kPermissionBits));
  return static_cast<int>(old.st_nlink) - 1;
}
