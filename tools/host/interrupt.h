// SIGINT/SIGTERM handling: a render stops at the next block and cleans up.
#pragma once

namespace interrupt {

// Installs the handlers. The first SIGINT/SIGTERM only raises a flag; a
// second one removes the guarded file at once and exits. A crash removes the
// guarded file before the process dies.
void install();

// The line printed when the process crashes (a string literal, kept by pointer).
void setCrashMessage(const char* line);

// The signal that arrived, or 0.
int pendingSignal();

// The exit status of a process ended by `signalNumber`, as shells report it.
int exitStatusFor(int signalNumber);

// Names the temporary file to remove if the user insists (second signal).
void guardFile(const char* path);
void releaseFile();

}  // namespace interrupt
