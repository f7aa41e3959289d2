#include "interrupt.h"
#include "interrupt_state.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace interrupt {
namespace {

volatile std::sig_atomic_t gSignal = 0;

void onSignal(int signalNumber) {
  if (gSignal != 0) {
    // Only async-signal-safe calls here.
    if (state::hasGuardedPath.load()) unlink(state::guardedPath);
    _exit(exitStatusFor(signalNumber));
  }
  gSignal = signalNumber;
}

#ifndef __SANITIZE_ADDRESS__
// A plug-in that crashes takes the process with it; the temporary output
// goes first, then the signal does what it would have done.
void onCrash(int signalNumber) {
  if (state::hasGuardedPath.load()) unlink(state::guardedPath);
  const char* message = state::crashMessage.load();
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

int pendingSignal() { return gSignal; }

}  // namespace interrupt
