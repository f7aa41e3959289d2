#include "interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace interrupt {
namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr int kSignalExitBase = 128;

volatile std::sig_atomic_t gSignal = 0;
char gGuardedPath[kPathCapacity];
std::atomic<bool> gHasGuardedPath{false};

void onSignal(int signalNumber) {
  if (gSignal != 0) {
    // Only async-signal-safe calls here.
    if (gHasGuardedPath.load()) unlink(gGuardedPath);
    _exit(kSignalExitBase + signalNumber);
  }
  gSignal = signalNumber;
}

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int pendingSignal() { return gSignal; }

void guardFile(const char* path) {
  gHasGuardedPath.store(false);
  std::strncpy(gGuardedPath, path, kPathCapacity - 1);
  gGuardedPath[kPathCapacity - 1] = '\0';
  gHasGuardedPath.store(true);
}

void releaseFile() { gHasGuardedPath.store(false); }

}  // namespace interrupt
