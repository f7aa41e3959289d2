// Waiting for the X server with a deadline: for the frame's event waits and
// the pop-up menus' input.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <limits>

using X11Deadline = std::chrono::steady_clock::time_point;

// The moment `milliseconds` from now.
X11Deadline deadlineIn(int milliseconds);

// Waits until the connection has something to read, until `deadline` at the
// latest and for no more than `maxWaitMs` at a time; false once the deadline
// has passed or the wait failed.
bool waitForX11Socket(xcb_connection_t* connection, X11Deadline deadline,
                      int maxWaitMs = std::numeric_limits<int>::max());
