/*
 * Keeps the state both platforms' signal and crash handlers read, and the setters that fill it;
 * the guarded path sits in a fixed buffer that a handler can read without allocating.
 */
#include <cstring>

#include "interrupt.h"
#include "interrupt_state.h"

namespace interrupt {
namespace state {

char guardedPath[kPathCapacity];
std::atomic<bool> hasGuardedPath{false};
std::atomic<const char*> crashMessage{"vsthost: the plug-in crashed\n"};

}  // namespace state

namespace {

constexpr int kSignalExitBase = 128;

}  // namespace

void setCrashMessage(const char* line) { state::crashMessage.store(line); }

int exitStatusFor(int signalNumber) { return kSignalExitBase + signalNumber; }

void guardFile(const char* path) {
  // Cleared before the copy, so a handler never reads a half-copied path; paths over 4095 bytes
  // are cut.
  state::hasGuardedPath.store(false);
  std::strncpy(state::guardedPath, path, state::kPathCapacity - 1);
  state::guardedPath[state::kPathCapacity - 1] = '\0';
  state::hasGuardedPath.store(true);
}

void releaseFile() { state::hasGuardedPath.store(false); }

}  // namespace interrupt
