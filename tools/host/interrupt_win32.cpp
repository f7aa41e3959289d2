#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "interrupt.h"

namespace interrupt {
namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr int kSignalExitBase = 128;

std::atomic<int> gSignal{0};
char gGuardedPath[kPathCapacity];
std::atomic<bool> gHasGuardedPath{false};
std::atomic<const char*> gCrashMessage{"vsthost: the plug-in crashed\n"};

// The console's events in the terms of the signals they stand for, so the
// exit statuses are those of vsthost on Linux: Ctrl+C and Ctrl+Break as an
// interrupt, closing the console, logging off and shutting down as a request
// to terminate.
int signalFor(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  const int signalNumber = signalFor(event);
  int expected = 0;
  if (!gSignal.compare_exchange_strong(expected, signalNumber)) {
    if (gHasGuardedPath.load()) DeleteFileA(gGuardedPath);
    ExitProcess(static_cast<UINT>(exitStatusFor(signalNumber)));
  }
  // After a close, log-off or shutdown event the system ends the process
  // once this returns; the render stops and cleans up in the meantime.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

// A plug-in that crashes takes the process with it; the temporary output
// goes first, then the system reports the crash as it would have.
LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  if (gHasGuardedPath.load()) DeleteFileA(gGuardedPath);
  const char* message = gCrashMessage.load();
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)),
            &written, nullptr);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void install() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  SetUnhandledExceptionFilter(onCrash);
}

void setCrashMessage(const char* line) { gCrashMessage.store(line); }

int pendingSignal() { return gSignal.load(); }

int exitStatusFor(int signalNumber) { return kSignalExitBase + signalNumber; }

void guardFile(const char* path) {
  gHasGuardedPath.store(false);
  std::strncpy(gGuardedPath, path, kPathCapacity - 1);
  gGuardedPath[kPathCapacity - 1] = '\0';
  gHasGuardedPath.store(true);
}

void releaseFile() { gHasGuardedPath.store(false); }

}  // namespace interrupt
