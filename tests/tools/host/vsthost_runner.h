// Test helpers: run vsthost as a user would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_files.h"

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  int termSignal = 0;
  std::string out;
  std::string err;
};

// Runs vsthost with `args` and extra environment, waits (killing it after
// `timeoutSeconds`) and returns what it printed.
RunResult runVsthost(const std::vector<std::string>& args, const Environment& env = {},
                     double timeoutSeconds = 120.0);

// Runs vsthost with its stderr on a pseudo-terminal, as a user at a terminal
// sees it; returns what appeared there in `err` (stdout is dropped).
RunResult runVsthostOnTerminal(const std::vector<std::string>& args, const Environment& env = {});

// Runs a shell command line with VSTHOST standing for the vsthost binary; returns its exit code.
int runShell(const std::string& commandLine);

// Starts vsthost without waiting; its stdout and stderr go to the given files.
pid_t startVsthost(const std::vector<std::string>& args, const Environment& env,
                   const std::string& outPath, const std::string& errPath);
// Waits for a started process; returns the exit code, or 128 + signal (it is
// killed when it outlasts the timeout).
int waitFor(pid_t pid, double timeoutSeconds);

// Whether Python's JSON parser accepts `text`; true when python3 is not installed.
bool parsesAsJson(const std::string& text);
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);
