// The frame's drawing surface and its way to the window. Where the X server
// shares memory with us (MIT-SHM, a local server) the surface lives in a
// shared segment and presenting an area only names it; elsewhere the area's
// pixels travel in PutImage requests.
#pragma once

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "gui/core/crect.h"

class X11BackBuffer {
 public:
  // `swapBytes`: the server's image byte order differs from ours. Shared
  // memory is tried only when `allowSharedMemory`.
  X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                std::uint8_t depth, bool swapBytes, bool allowSharedMemory = true);
  ~X11BackBuffer();
  X11BackBuffer(const X11BackBuffer&) = delete;
  X11BackBuffer& operator=(const X11BackBuffer&) = delete;

  // A new, cleared surface of this size; false when none could be made.
  bool resize(long width, long height);
  cairo_surface_t* surface() const { return image; }
  // Copies `area` (inside the surface) to the same place in the window.
  void present(const CRect& area);

  bool usesSharedMemory() const { return shared != nullptr; }
  // Pixels presented so far, and the image bytes that went through the socket.
  std::uint64_t presentedPixels() const { return pixels; }
  std::uint64_t socketImageBytes() const { return socketBytes; }

 private:
  bool sharedMemoryAvailable();
  bool createShared(long width, long height);
  void release();
  void putImage(const CRect& area);

  xcb_connection_t* connection;
  xcb_window_t window;
  xcb_gcontext_t gc;
  std::uint8_t depth;
  bool swapBytes;
  cairo_surface_t* image = nullptr;
  void* shared = nullptr;         // the attached segment, when shared
  std::uint32_t segment = 0;      // its id on the server
  int sharedState = 0;            // 0 not asked yet, 1 available, -1 not
  std::uint32_t maxRequestBytes;
  std::vector<std::uint32_t> scratch;
  std::uint64_t pixels = 0;
  std::uint64_t socketBytes = 0;
};
