// The frame's drawing surface and its way to the window. Where the X server
// shares memory with us (MIT-SHM, a local server) presenting an area only
// names it in a shared segment; elsewhere the area's pixels travel in
// PutImage requests. A window whose pixels are laid out otherwise than our
// drawing (16 or 30 bits, the other byte order) gets each presented area
// converted: into the shared segment, or into the requests.
#pragma once

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "gui/core/crect.h"
#include "gui/platform/x11/x11_pixel_format.h"

class X11BackBuffer {
 public:
  // Shared memory is tried only when `allowSharedMemory`.
  X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                const X11PixelFormat& format, bool allowSharedMemory = true);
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

  xcb_connection_t* connection;
  xcb_window_t window;
  xcb_gcontext_t gc;
  X11PixelFormat format;
  cairo_surface_t* image = nullptr;
  void* shared = nullptr;          // the attached segment, when shared
  std::uint32_t sharedStride = 0;  // its row length in bytes
  std::uint32_t segment = 0;       // its id on the server
  int sharedState = 0;             // 0 not asked yet, 1 available, -1 not
  std::vector<std::uint8_t> scratch;
  std::uint64_t pixels = 0;
  std::uint64_t socketBytes = 0;
};
