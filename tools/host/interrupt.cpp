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
std::atomic<const char*> gCrashMessage{"vsthost: the plug-in crashed\n"};

void onSignal(int signalNumber) {
  if (gSignal != 0) {
    // Only async-signal-safe calls here.
    if (gHasGuardedPath.load()) unlink(gGuardedPath);
    _exit(exitStatusFor(signalNumber));
  }
  gSignal = signalNumber;
}

#ifndef __SANITIZE_ADDRESS__
// A plug-in that crashes takes the process with it; the temporary output
// goes first, then the signal does what it would have done.
void onCrash(int signalNumber) {
  if (gHasGuardedPath.load()) unlink(gGuardedPath);
  const char* message = gCrashMessage.load();
  const ssize_t ignored = write(STDERR_FILENO, message, strlen(message));
  (void)ignored;
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}
#endif

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
#ifndef __SANITIZE_ADDRESS__
  // (AddressSanitizer reports crashes itself and must keep its own handlers.)
  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int crashSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    sigaction(crashSignal, &crash, nullptr);
  }
#endif
}

void setCrashMessage(const char* line) { gCrashMessage.store(line); }

int pendingSignal() { return gSignal; }

int exitStatusFor(int signalNumber) { return kSignalExitBase + signalNumber; }

void guardFile(const char* path) {
  gHasGuardedPath.store(false);
  std::strncpy(gGuardedPath, path, kPathCapacity - 1);
  gGuardedPath[kPathCapacity - 1] = '\0';
  gHasGuardedPath.store(true);
}

void releaseFile() { gHasGuardedPath.store(false); }

}  // namespace interrupt
