// Test helpers: run the Debian LV2 hosts and vsthost as a user would, with
// extra environment, and read audio files back.
#pragma once

#include <sys/types.h>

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
std::string readTextFile(const std::string& path);

// A fresh folder for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Audio {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved
};
void writeAudio(const std::string& path, const Audio& audio);
Audio readAudio(const std::string& path);
