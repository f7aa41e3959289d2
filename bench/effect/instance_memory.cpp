// Resident memory per instance: loads the plug-in as a host does, makes 100
// instances at a sample rate, runs 10 s of audio through each in 512-frame
// blocks, and divides the growth of the process's resident set by the count.
// Each rate runs in its own process, so that memory one rate freed does not
// serve the next. The floor is what four seconds of stereo float delay take.
// Also the processing time per frame and instance (thread CPU time, page
// faults included) in the first four seconds, while the delay lines are
// first written, and in the last four.
//   instance_memory [PLUGIN.so [RATE...]]
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "parameter_mapping.h"
#include "vst_abi.h"

namespace {

constexpr int kInstances = 100;
constexpr double kSeconds = 10.0;
constexpr int kBlockFrames = 512;
constexpr double kStretchSeconds = 4.0;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

AEffect* openInstance(AEffect* (*entry)(audioMasterCallback), float rate) {
  AEffect* e = entry(host);
  if (!e) return nullptr;
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
  e->dispatcher(e, effSetBlockSize, 0, kBlockFrames, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  return e;
}

void closeInstance(AEffect* e) {
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

// Prints one table row; returns false when the plug-in could not be used.
bool measure(const char* plugin, float rate) {
  void* library = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
  }
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
  if (!entry) return false;

  std::vector<float> inLeft(kBlockFrames), inRight(kBlockFrames), outLeft(kBlockFrames),
      outRight(kBlockFrames);
  // One instance made, run and closed first, so that what every process
  // pays once (the library's first allocations) is not counted.
  if (AEffect* first = openInstance(entry, rate)) {
    float* ins[2] = {inLeft.data(), inRight.data()};
    float* outs[2] = {outLeft.data(), outRight.data()};
    first->processReplacing(first, ins, outs, kBlockFrames);
    closeInstance(first);
  }

  const long before = residentKiB();
  std::vector<AEffect*> instances;
  for (int i = 0; i < kInstances; ++i) {
    AEffect* e = openInstance(entry, rate);
    if (!e) return false;
    e->setParameter(e, 0, 0.5f);  // FeedBack
    instances.push_back(e);
  }
  const long created = residentKiB();
  const long blocks = std::lround(kSeconds * rate / kBlockFrames);
  const long stretch = std::lround(kStretchSeconds * rate / kBlockFrames);
  double firstSeconds = 0.0, lastSeconds = 0.0;
  for (long b = 0; b < blocks; ++b) {
    for (int i = 0; i < kBlockFrames; ++i) {
      const float t = static_cast<float>(b * kBlockFrames + i) / rate;
      inLeft[i] = 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * t);
      inRight[i] = 0.3f * std::sin(2.0f * 3.14159265f * 660.0f * t);
    }
    const double start = threadSeconds();
    for (AEffect* e : instances) {
      float* ins[2] = {inLeft.data(), inRight.data()};
      float* outs[2] = {outLeft.data(), outRight.data()};
      e->processReplacing(e, ins, outs, kBlockFrames);
    }
    const double spent = threadSeconds() - start;
    if (b < stretch) firstSeconds += spent;
    if (b >= blocks - stretch) lastSeconds += spent;
  }
  const double frames = static_cast<double>(stretch) * kBlockFrames * kInstances;
  const long after = residentKiB();
  for (AEffect* e : instances) closeInstance(e);

  const double floorKiB =
      static_cast<double>(vorn::kLongestMaxDelaySeconds) * rate * 2 * sizeof(float) / 1024.0;
  const double perInstance = static_cast<double>(after - before) / kInstances;
  std::printf("%9.0f Hz  %9.0f KiB  %9.0f KiB  %9.0f KiB  %5.2f x  %7.2f ns  %7.2f ns\n", rate,
              static_cast<double>(created - before) / kInstances, perInstance, floorKiB,
              perInstance / floorKiB, 1e9 * firstSeconds / frames, 1e9 * lastSeconds / frames);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* plugin = argc > 1 ? argv[1] : BRASSVELOUR_PLUGIN_PATH;
  std::vector<float> rates;
  for (int i = 2; i < argc; ++i) rates.push_back(std::strtof(argv[i], nullptr));
  if (rates.empty()) rates = {44100.0f, 48000.0f, 96000.0f, 192000.0f};

  std::printf("%d instances, %.0f s of audio each; resident memory per instance\n", kInstances,
              kSeconds);
  std::printf("%12s  %13s  %13s  %13s  %7s  %10s  %10s\n", "rate", "created", "after audio",
              "floor", "/floor", "first 4 s", "last 4 s");
  int status = 0;
  for (float rate : rates) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(measure(plugin, rate) ? 0 : 1);
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
  }
  return status;
}
