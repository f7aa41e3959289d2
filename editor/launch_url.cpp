#include "launch_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace {

std::mutex gChildrenMutex;
std::vector<pid_t> gChildren;

constexpr long kNullAddress = 3;

}  // namespace

void reapLaunchedChildren() {
  std::lock_guard<std::mutex> lock(gChildrenMutex);
  std::erase_if(gChildren, [](pid_t child) {
    // Only our own children, and never a wait: the host's are not ours to collect.
    const pid_t result = waitpid(child, nullptr, WNOHANG);
    return result == child || result < 0;
  });
}

long launch_url(const char* url) {
  if (!url) return kNullAddress;
  reapLaunchedChildren();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // None of the host's files reach the browser; it talks to nobody's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(url), nullptr};
  pid_t child = 0;
  const int status = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) return status;
  std::lock_guard<std::mutex> lock(gChildrenMutex);
  gChildren.push_back(child);
  return 0;
}
