// Test helpers: run vsthost as a user would, and read and write audio files.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  int termSignal = 0;
  std::string out;
  std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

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
// Waits for a started process; returns the exit code, or 128 + signal.
int waitFor(pid_t pid, double timeoutSeconds);

struct Audio {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved
  long long frames() const {
    return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
  }
  float at(long long frame, int channel) const { return samples[frame * channels + channel]; }
};

void writeAudio(const std::string& path, const Audio& audio);
Audio readAudio(const std::string& path);

// A fresh folder for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readTextFile(const std::string& path);
// Whether Python's JSON parser accepts `text`; true when python3 is not installed.
bool parsesAsJson(const std::string& text);
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);
bool fileExists(const std::string& path);
