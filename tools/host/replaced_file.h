// What a new output keeps of the file it replaces.
#pragma once

#include <string>

// Gives the new file open at `fd` the permissions, owner and group of the file
// at `target` that it is about to replace (owner and group where this user
// may set them). Returns how many other names (hard links) the replaced file
// has: those go on naming the old content. Does nothing when there is no file.
int carryOverFromReplaced(int fd, const std::string& target);
