/*
 * Starts programs with posix_spawnp, with standard input from /dev/null, output and error written
 * to files, and the test's own environment with the given names replaced. runProcess spawns into a
 * scratch folder, waits through waitOrKill until the deadline, then reads both files back.
 * BackgroundProcess keeps the pid, polls it without blocking in running(), and stop() sends
 * SIGTERM, waits up to 5 s, then SIGKILL. Once a child has been reaped, pid_ becomes -1 and the
 * stored status_ is returned from then on.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "scratch_files.h"

extern char** environ;

namespace {

// An inherited variable whose name appears in `extra` is dropped, and the new value is appended at
// the end, so PATH in `extra` replaces PATH rather than adding a second entry.
std::vector<std::string> environmentWith(const Environment& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : extra) replaced = replaced || key == name;
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [key, value] : extra) entries.push_back(key + "=" + value);
  return entries;
}

// The pointers point into `texts`, so it must outlive the result and not grow; the trailing null
// ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

pid_t startProcess(const std::vector<std::string>& argv, const Environment& env,
                   const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = argv;
  std::vector<std::string> envText = environmentWith(env);
  auto argPointers = pointers(args);
  auto envPointers = pointers(envText);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // pid is reported only when posix_spawnp returned zero.
  return failed ? -1 : pid;
}

std::chrono::steady_clock::time_point deadlineIn(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

int exitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // For example, a child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

int waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return exitStatus(status);
    // A waitpid error, such as a pid already reaped, also gives -1, the same as still running. A
    // deadline already past still polls once.
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int waitOrKill(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  const int status = waitUntil(pid, deadline);
  if (status >= 0) return status;
  kill(pid, SIGKILL);
  int waitStatus = 0;
  // This blocking wait reaps the killed child so it does not stay a zombie.
  waitpid(pid, &waitStatus, 0);
  return exitStatus(waitStatus);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const Environment& env,
                         double timeoutSeconds) {
  ScratchFolder scratch;
  ProcessResult result;
  const pid_t pid = startProcess(argv, env, scratch.file("out"), scratch.file("err"));
  // On a failed start, exitCode stays -1 and both texts stay empty.
  if (pid < 0) return result;
  result.exitCode = waitOrKill(pid, deadlineIn(timeoutSeconds));
  result.out = readTextFile(scratch.file("out"));
  result.err = readTextFile(scratch.file("err"));
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const Environment& env,
                                     const std::string& outPath)
    : pid_(startProcess(argv, env, outPath, outPath + ".err")) {}

BackgroundProcess::~BackgroundProcess() { stop(); }

bool BackgroundProcess::running() {
  if (pid_ < 0) return false;
  // A deadline of now makes this one non-blocking poll.
  const int status = waitUntil(pid_, std::chrono::steady_clock::now());
  if (status < 0) return true;
  status_ = status;
  pid_ = -1;
  return false;
}

int BackgroundProcess::stop() {
  if (pid_ < 0) return status_;
  kill(pid_, SIGTERM);
  status_ = waitOrKill(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  pid_ = -1;
  return status_;
}

bool programInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}
