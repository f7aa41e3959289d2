// Why the window system could not open what the frame asked for: its
// window in the host's, or the windows of a pop-up menu.
#pragma once

enum class PlatformStatus {
  kOk,
  // No window system is installed (a build or a tool without one).
  kNoWindowSystem,
  // The host gave no window to open in.
  kNoParentWindow,
  // The host's window is not a window on the X server.
  kBadParentWindow,
  // No X server could be reached.
  kNoServer,
  // The X server has no screen of the number the display names.
  kNoScreen,
  // Neither the host window's visual nor the screen's can be drawn on.
  kNoUsableVisual,
  // The X server refused to create the window.
  kWindowRefused,
  // The X server did not answer when asked for the atoms the window needs.
  kAtoms,
  // No drawing surface of the window's size could be made.
  kBackBuffer,
  // Windows: the host's window handle names no window.
  kNotAWindow,
  // Windows: the editor's window class could not be registered.
  kWindowClass,
  // Windows refused to create the editor's window.
  kWindowCreation,
};

// A short English sentence saying what went wrong, for logs and users.
const char* platformStatusText(PlatformStatus status);
