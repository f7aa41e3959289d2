// The names and locks of an output file that is still being written.
//
// An output is written unnamed where the file system can do that (O_TMPFILE),
// and otherwise under a hidden name beside its final place:
//   .NAME.vsthost-partial-XXXXXX   (XXXXXX random)
// The file is locked for as long as its writer holds it open, so a later render
// tells what a killed one left behind (nobody holds its lock) from a render
// still running, even one on another machine sharing the folder.
#pragma once

#include <string>

// Creates a new partial file beside `target`, locked; returns its descriptor
// and fills `path` in, or returns -1 with errno set.
int createPartialOutput(const std::string& target, std::string& path);

// Whether linkPartialOutput() can name the unnamed file open at `fd` (it
// needs /proc).
bool canLinkPartialOutput(int fd);

// Gives the unnamed file open at `fd` a new partial name beside `target`,
// filling `path` in. Returns 0, or the errno value of what failed.
int linkPartialOutput(int fd, const std::string& target, std::string& path);

// Marks an open output file as being written for as long as it stays open.
void lockPartialOutput(int fd);

// Removes from `folder` the partial files of renders that died: only regular
// files named as above, owned by this user, whose lock nobody holds.
void removeAbandonedPartialOutputs(const std::string& folder);
