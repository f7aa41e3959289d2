/*
 * Waits on the XCB connection's socket with poll, splitting a steady-clock deadline into waits no
 * longer than the caller's cap.
 */
#include "gui/platform/x11/x11_socket_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

X11Deadline deadlineIn(int milliseconds) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

bool waitForX11Socket(xcb_connection_t* connection, X11Deadline deadline, int maxWaitMs) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  if (left <= 0) return false;
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  const int waitMs = static_cast<int>(std::min<long long>(left, maxWaitMs));
  // A timeout or EINTR still returns true, so the caller reads what is there and calls again until
  // the deadline ends the loop.
  return poll(&descriptor, 1, waitMs) >= 0 || errno == EINTR;
}
