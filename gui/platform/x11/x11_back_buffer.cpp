/*
 * Keeps the frame's cairo surface and copies areas of it to the window, through MIT-SHM where
 * possible and through PutImage requests otherwise. resize always releases the old surface and
 * tries the shared path first. createShared either lets cairo draw straight into the segment, or
 * keeps a separate surface whose presented areas are converted into the segment. Whether the
 * extension exists is asked once and kept in sharedState, which is also turned off after a failed
 * attach. present needs a successful resize first, and it counts the pixels presented and the
 * bytes sent through the socket.
 */
#include "gui/platform/x11/x11_back_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstring>

#include "gui/platform/x11/x11_image_upload.h"
#include "gui/platform/x11/x11_reply.h"

X11BackBuffer::X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                             const X11PixelFormat& format, bool allowSharedMemory)
    : connection(connection),
      window(window),
      gc(gc),
      format(format),
      sharedState(allowSharedMemory ? 0 : -1) {}

X11BackBuffer::~X11BackBuffer() { release(); }

void X11BackBuffer::release() {
  if (image) cairo_surface_destroy(image);
  image = nullptr;
  if (shared) {
    // Detach is sent only on a working connection; the local mapping is removed either way.
    if (!xcb_connection_has_error(connection)) xcb_shm_detach(connection, segment);
    shmdt(shared);
    shared = nullptr;
  }
}

bool X11BackBuffer::sharedMemoryAvailable() {
  if (sharedState != 0) return sharedState > 0;
  // Set to unavailable until both checks pass, so a missing extension or an unanswered version
  // query is remembered.
  sharedState = -1;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  XcbReply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  if (!version) return false;
  sharedState = 1;
  return true;
}

bool X11BackBuffer::createShared(long width, long height) {
  if (!sharedMemoryAvailable()) return false;
  // Where our pixels are the window's, cairo draws straight into the
  // segment; otherwise the segment holds the converted copy.
  const bool drawInSegment = format.isCairoLayout() && !format.swapsBytes();
  const std::uint32_t stride = drawInSegment
                                   ? static_cast<std::uint32_t>(cairo_format_stride_for_width(
                                         CAIRO_FORMAT_ARGB32, static_cast<int>(width)))
                                   : format.rowBytes(static_cast<std::uint32_t>(width));
  // For example, 400x300 at a 1600-byte stride needs 480000 bytes.
  const int id = shmget(IPC_PRIVATE, static_cast<std::size_t>(stride) * height, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  bool attached = false;
  if (address != reinterpret_cast<void*>(-1)) {
    segment = xcb_generate_id(connection);
    // The server attaches the segment read-only (the final 1). The checked request waits for its
    // result, so a failure is known here.
    attached = requestSucceeded(connection, xcb_shm_attach_checked(connection, segment, id, 1));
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
  sharedStride = stride;
  // Cleared so the new surface starts blank whichever layout is used.
  std::memset(shared, 0, static_cast<std::size_t>(stride) * height);
  image = drawInSegment
              ? cairo_image_surface_create_for_data(
                    static_cast<unsigned char*>(address), CAIRO_FORMAT_ARGB32,
                    static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride))
              : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                           static_cast<int>(height));
  // A failed surface stays in `image`, and resize releases it and falls back to a plain surface.
  return cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
}

bool X11BackBuffer::resize(long width, long height) {
  release();
  if (createShared(width, height)) return true;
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
  // Counted before a path is chosen, so both paths add to the total.
  pixels += static_cast<std::uint64_t>(area.width()) * area.height();
  if (!shared) {
    socketBytes += putImageArea(connection, window, gc, format, image, area, scratch);
    return;
  }
  // Pixels need copying only when cairo draws into its own memory. Only the area is converted, at
  // the same offset in the segment: with area.left 10 and 4 bytes per pixel, that is 40 bytes into
  // each row.
  if (cairo_image_surface_get_data(image) != shared) {
    convertImageArea(format, image, area,
                     static_cast<std::uint8_t*>(shared) +
                         static_cast<std::size_t>(area.top) * sharedStride +
                         static_cast<std::size_t>(area.left) * format.bytesPerPixel(),
                     sharedStride);
  }
  // The source size is the whole surface and the source and destination offsets are equal, so the
  // area lands where it was drawn. send_event 0 asks for no completion event.
  xcb_shm_put_image(
      connection, window, gc, static_cast<std::uint16_t>(cairo_image_surface_get_width(image)),
      static_cast<std::uint16_t>(cairo_image_surface_get_height(image)),
      static_cast<std::uint16_t>(area.left), static_cast<std::uint16_t>(area.top),
      static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()),
      static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top), format.depth(),
      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
}
