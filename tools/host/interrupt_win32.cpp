#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "interrupt.h"
#include "interrupt_state.h"

namespace interrupt {
namespace {

std::atomic<int> gSignal{0};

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
    if (state::hasGuardedPath.load()) DeleteFileA(state::guardedPath);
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
  if (state::hasGuardedPath.load()) DeleteFileA(state::guardedPath);
  const char* message = state::crashMessage.load();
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

int pendingSignal() { return gSignal.load(); }

}  // namespace interrupt
