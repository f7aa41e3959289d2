// A new file written beside the one it replaces and put in its place only
// once it is whole, so a reader sees the old file or the new one, never part
// of one. It is written unnamed where the file system can do that (O_TMPFILE)
// and otherwise under a hidden partial name (see partial_output.h); a crash or
// SIGKILL leaves nothing that could be taken for the finished file.
#pragma once

#include <string>

// The file a path names once symbolic links are followed (the path itself
// when it is not a link; a link whose target does not exist yet leads to
// that target, which is then created).
std::string followLinks(const std::string& path);

class StagedFile {
 public:
  // Replaces the file `path` names: a symbolic link is written through.
  explicit StagedFile(const std::string& path);
  // Removes what was not committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // The file that is replaced.
  const std::string& target() const { return target_; }

  // Creates the new file (refusing a link that never ends, as the system
  // would refuse to open it). Returns 0 or the errno value of what failed.
  int open();
  int fd() const { return fd_; }
  // For a descriptor someone else has closed (libsndfile, on a failed open).
  void forgetDescriptor() { fd_ = -1; }

  // Gives the new file the replaced one's permissions and owners (see
  // replaced_file.h) and renames it into place. Returns 0 or the errno value
  // of what failed; `otherNames` gets the replaced file's other hard links.
  int commit(int& otherNames);

 private:
  void discard();

  std::string target_;
  std::string partialPath_;
  int fd_ = -1;
  bool unnamed_ = false;
};
