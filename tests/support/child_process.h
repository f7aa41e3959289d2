// Test helpers: run programs as a user would, with extra environment and a
// deadline, or leave one running beside the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up on PATH), waits at most `timeoutSeconds`.
ProcessResult runProcess(const std::vector<std::string>& argv, const Environment& env = {},
                         double timeoutSeconds = 120.0);

// Starts `argv` (argv[0] looked up on PATH) with its standard output and
// error in the given files; its pid, or -1 when it cannot start.
pid_t startProcess(const std::vector<std::string>& argv, const Environment& env,
                   const std::string& outPath, const std::string& errPath);

// A program left running while the test works beside it; its output goes to
// `outPath`. Ended (SIGTERM, then SIGKILL) when the object goes.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const Environment& env,
                    const std::string& outPath);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool running();
  // Ends it and returns its exit status as runProcess does.
  int stop();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

bool programInstalled(const std::string& name);

// The moment `seconds` from now, to the millisecond.
std::chrono::steady_clock::time_point deadlineIn(double seconds);
// The exit code in a wait status, or 128 + signal when the process was killed.
int exitStatus(int waitStatus);
// Waits for `pid` until the deadline; its exit status, or -1 while it still runs.
int waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline);
// Waits until the deadline, then kills it; its exit status either way.
int waitOrKill(pid_t pid, std::chrono::steady_clock::time_point deadline);
