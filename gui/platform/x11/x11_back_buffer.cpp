#include "gui/platform/x11/x11_back_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

X11BackBuffer::X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                             std::uint8_t depth, bool swapBytes, bool allowSharedMemory)
    : connection(connection),
      window(window),
      gc(gc),
      depth(depth),
      swapBytes(swapBytes),
      sharedState(allowSharedMemory ? 0 : -1),
      maxRequestBytes(xcb_get_maximum_request_length(connection) * 4u) {}

X11BackBuffer::~X11BackBuffer() { release(); }

void X11BackBuffer::release() {
  if (image) cairo_surface_destroy(image);
  image = nullptr;
  if (shared) {
    if (!xcb_connection_has_error(connection)) xcb_shm_detach(connection, segment);
    shmdt(shared);
    shared = nullptr;
  }
}

bool X11BackBuffer::sharedMemoryAvailable() {
  if (sharedState != 0) return sharedState > 0;
  sharedState = -1;
  // Pixels in shared memory would need the byte order of the server's images.
  if (swapBytes) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  if (!version) return false;
  std::free(version);
  sharedState = 1;
  return true;
}

bool X11BackBuffer::createShared(long width, long height) {
  if (!sharedMemoryAvailable()) return false;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
  const int id = shmget(IPC_PRIVATE, static_cast<std::size_t>(stride) * height, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  bool attached = false;
  if (address != reinterpret_cast<void*>(-1)) {
    segment = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
    attached = error == nullptr;
    std::free(error);
  }
  // Marked for removal at once: it goes when both sides have let go of it,
  // however this process ends.
  shmctl(id, IPC_RMID, nullptr);
  if (!attached) {
    if (address != reinterpret_cast<void*>(-1)) shmdt(address);
    sharedState = -1;  // e.g. a server on another machine: no point asking again
    return false;
  }
  shared = address;
  image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(address),
                                              CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                              static_cast<int>(height), stride);
  return cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
}

bool X11BackBuffer::resize(long width, long height) {
  release();
  if (createShared(width, height)) {
    std::memset(cairo_image_surface_get_data(image), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(image)) * height);
    cairo_surface_mark_dirty(image);
    return true;
  }
  release();
  image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                     static_cast<int>(height));
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) return true;
  cairo_surface_destroy(image);
  image = nullptr;
  return false;
}

void X11BackBuffer::present(const CRect& area) {
  if (!image || area.isEmpty()) return;
  cairo_surface_flush(image);
  pixels += static_cast<std::uint64_t>(area.width()) * area.height();
  if (!shared) {
    putImage(area);
    return;
  }
  xcb_shm_put_image(
      connection, window, gc, static_cast<std::uint16_t>(cairo_image_surface_get_width(image)),
      static_cast<std::uint16_t>(cairo_image_surface_get_height(image)),
      static_cast<std::uint16_t>(area.left), static_cast<std::uint16_t>(area.top),
      static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()),
      static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top), depth,
      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
}

void X11BackBuffer::putImage(const CRect& area) {
  const auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::uint32_t width = static_cast<std::uint32_t>(area.width());
  const std::uint32_t rowBytes = width * 4;
  constexpr std::uint32_t kRequestHeaderBytes = 64;
  const std::uint32_t rowsPerRequest =
      std::max<std::uint32_t>(1, (maxRequestBytes - kRequestHeaderBytes) / rowBytes);
  scratch.resize(static_cast<std::size_t>(width) * rowsPerRequest);
  for (std::int32_t top = area.top; top < area.bottom;) {
    const std::uint32_t rows = std::min<std::uint32_t>(rowsPerRequest, area.bottom - top);
    for (std::uint32_t row = 0; row < rows; ++row) {
      const auto* source = data + static_cast<std::ptrdiff_t>(top + row) * stride + area.left * 4;
      std::uint32_t* target = scratch.data() + static_cast<std::size_t>(row) * width;
      std::memcpy(target, source, rowBytes);
      if (swapBytes)
        for (std::uint32_t i = 0; i < width; ++i) target[i] = __builtin_bswap32(target[i]);
    }
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(top), 0, depth,
                  rows * rowBytes, reinterpret_cast<const std::uint8_t*>(scratch.data()));
    socketBytes += static_cast<std::uint64_t>(rows) * rowBytes;
    top += static_cast<std::int32_t>(rows);
  }
}
