/*
 * Starts a private Xvfb and drives it as a test's user and host. XTestServer forks Xvfb and learns
 * its display number through a pipe, and `running()` turns true only once that number has arrived.
 * XTestClient holds one xcb connection; each window request and each faked pointer or key event
 * ends with `sync()`, so the server has acted before the next call. Every pixel read goes through
 * `areaPixels` and `decodePixels`, which turn the server's raw image into 0xRRGGBB. HostDisplay
 * builds the server first, then exports its DISPLAY, then opens the client and maps the parent
 * window.
 */
#include "x_test_server.h"

#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Applies to each wait for a byte from Xvfb, not to the whole start.
constexpr int kStartTimeoutMs = 10000;

// Owns one malloc'd xcb reply and frees it when the scope ends; a null pointer means the request
// failed.
template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* p) : p(p) {}
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// A GetImage reply's pixels as 0xRRGGBB, decoded from the layout of its
// visual (16 or 32 bits per pixel, any channel widths); empty when the
// layout is unknown (a palette display).
std::vector<std::uint32_t> decodePixels(xcb_connection_t* conn, const xcb_get_image_reply_t* image,
                                        int width, int height) {
  // Searches every screen and depth for the image's visual id; the two outer loops stop once it is
  // found.
  const xcb_setup_t* setup = xcb_get_setup(conn);
  const xcb_visualtype_t* visual = nullptr;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem && !visual; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !visual; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == image->visual) visual = v.data;
  // Bits per pixel and scanline pad come from the pixmap format of the image's depth; pad stays 32
  // when no format matches.
  int bitsPerPixel = 0, pad = 32;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == image->depth) {
      bitsPerPixel = f.data->bits_per_pixel;
      pad = f.data->scanline_pad;
    }
  // Only the storage size matters here, not the depth: any TrueColor layout in 16- or 32-bit
  // pixels decodes.
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
      (bitsPerPixel != 16 && bitsPerPixel != 32))
    return {};
  // Rows are padded to `pad` bits; for example width 3 at 16 bpp with pad 32 gives (48 + 31) / 32
  // * 32 / 8 = 8 bytes.
  const int stride = (width * bitsPerPixel + pad - 1) / pad * pad / 8;
  const int length = xcb_get_image_data_length(image);
  // A reply shorter than the rows it should hold gives an empty result rather than a read past its
  // end.
  if (length < stride * height) return {};
  const std::uint8_t* data = xcb_get_image_data(image);
  const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // Scales a channel of any width to 0..255 with rounding; for a 5-bit mask 0xF800, shift is 11
  // and top 31, so 31 maps to (7905 + 15) / 31 = 255 and 16 to 132.
  auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    const int shift = __builtin_ctz(mask);
    const std::uint32_t top = mask >> shift;
    return (((pixel & mask) >> shift) * 255 + top / 2) / top;
  };
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = data + row * stride + x * bitsPerPixel / 8;
      std::uint32_t pixel = 0;
      // Assembles the pixel from bytes in the server's image byte order: with LSB first, byte 0
      // becomes the low byte.
      for (int b = 0; b < bitsPerPixel / 8; ++b) {
        const int index = lsbFirst ? b : bitsPerPixel / 8 - 1 - b;
        pixel |= static_cast<std::uint32_t>(p[index]) << (8 * b);
      }
      out.push_back(channel(pixel, visual->red_mask) << 16 |
                    channel(pixel, visual->green_mask) << 8 | channel(pixel, visual->blue_mask));
    }
  }
  return out;
}

std::vector<std::uint32_t> areaPixels(xcb_connection_t* conn, xcb_window_t window, int x, int y,
                                      int width, int height) {
  // Z_PIXMAP with all planes set (~0u) asks for whole pixels; coordinates and size are narrowed to
  // the protocol's 16-bit fields.
  Freed<xcb_get_image_reply_t> image(xcb_get_image_reply(
      conn,
      xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), ~0u),
      nullptr));
  if (!image) return {};
  return decodePixels(conn, image.p, width, height);
}

}  // namespace

// On any failure `name` stays empty, which is what `running()` reports.
XTestServer::XTestServer(int depth) {
  const std::string screenSize = "1024x768x" + std::to_string(depth);
  int fds[2];
  if (pipe(fds) != 0) return;
  pid = fork();
  if (pid == 0) {
    // A test that crashes takes its server with it (bound to the thread
    // that starts the server, which is the test's own).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Only the parent reads; the child keeps just the write end, which it hands to Xvfb.
    close(fds[0]);
    // With -displayfd, Xvfb picks a free display number and writes it, ended by a newline, to this
    // descriptor.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenSize.c_str(),
           "-nolisten", "tcp", "-noreset", "+extension", "XTEST", static_cast<char*>(nullptr));
    // Reached only when exec fails; exiting closes the write end, so the parent reads end of file
    // and gets no number.
    _exit(127);
  }
  // The parent must drop its write end, or a dead child would never give end of file and the loop
  // would wait out the timeout.
  close(fds[1]);
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  // Reads one byte at a time until the newline, end of file, an error or 10 s without data; "99\n"
  // yields ":99".
  while (poll(&pfd, 1, kStartTimeoutMs) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (!number.empty()) name = ":" + number;
}

XTestServer::~XTestServer() {
  // pid is -1 when the pipe failed and negative when fork failed, so there is no child to stop.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Waiting reaps the child so that no zombie remains.
  waitpid(pid, &status, 0);
}

XTestClient::XTestClient(const std::string& displayName) {
  conn = xcb_connect(displayName.c_str(), nullptr);
  screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
}

XTestClient::~XTestClient() { xcb_disconnect(conn); }

xcb_window_t XTestClient::createWindow(int x, int y, int width, int height) {
  const xcb_window_t window = xcb_generate_id(conn);
  // Values follow the mask's bit order: back pixel before event mask.
  const std::uint32_t values[] = {screen->black_pixel,
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(conn, window);
  // After the round trip the window has been created and its map request processed.
  sync();
  return window;
}

void XTestClient::destroyWindow(xcb_window_t window) {
  xcb_destroy_window(conn, window);
  sync();
}

int XTestClient::childCount(xcb_window_t window) {
  Freed<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr));
  return tree ? xcb_query_tree_children_length(tree.p) : -1;
}

void XTestClient::sync() {
  // GetInputFocus serves as a cheap round trip: its reply comes only after all earlier requests,
  // and it is freed at once.
  Freed<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

void XTestClient::movePointer(int x, int y) {
  // Detail 0 makes the motion absolute, relative to the root window given.
  xcb_test_fake_input(conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
  sync();
}

void XTestClient::pressButton(int button) {
  // Button events use the pointer's current position, so no window or coordinates are given.
  xcb_test_fake_input(conn, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  sync();
}

void XTestClient::releaseButton(int button) {
  xcb_test_fake_input(conn, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  sync();
}

void XTestClient::click(int x, int y, int button) {
  movePointer(x, y);
  pressButton(button);
  releaseButton(button);
}

// Fetches the whole keyboard map on each call and returns the first keycode carrying the keysym in
// any column, or 0 when none does.
std::uint8_t XTestClient::keycodeFor(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(conn);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Freed<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
      conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, static_cast<std::uint8_t>(count)),
      nullptr));
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
  const int per = map->keysyms_per_keycode;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < per; ++j)
      if (syms[i * per + j] == keysym) return static_cast<std::uint8_t>(setup->min_keycode + i);
  return 0;
}

void XTestClient::pressKey(std::uint32_t keysym) {
  xcb_test_fake_input(conn, XCB_KEY_PRESS, keycodeFor(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  sync();
}

void XTestClient::releaseKey(std::uint32_t keysym) {
  xcb_test_fake_input(conn, XCB_KEY_RELEASE, keycodeFor(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                      0);
  sync();
}

void XTestClient::tapKey(std::uint32_t keysym) {
  pressKey(keysym);
  releaseKey(keysym);
}

Rgb XTestClient::pixel(xcb_window_t window, int x, int y) {
  const auto pixels = areaPixels(conn, window, x, y, 1, 1);
  // -1 in every channel marks an unreadable pixel, which no decoded value can equal.
  if (pixels.empty()) return Rgb{-1, -1, -1};
  return Rgb{static_cast<int>(pixels[0] >> 16), static_cast<int>((pixels[0] >> 8) & 0xff),
             static_cast<int>(pixels[0] & 0xff)};
}

std::vector<std::uint32_t> XTestClient::pixels(xcb_window_t window, int x, int y, int width,
                                               int height) {
  return areaPixels(conn, window, x, y, width, height);
}

bool XTestClient::savePng(xcb_window_t window, const std::string& path) {
  Freed<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr));
  if (!geometry) return false;
  const int width = geometry->width;
  const int height = geometry->height;
  const auto pixels = areaPixels(conn, window, 0, 0, width, height);
  if (pixels.empty()) return false;
  // RGB24 stores each pixel as a native 32-bit word with the top byte unused, which matches
  // 0xRRGGBB.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Flushing before writing straight into the surface memory, and marking it dirty afterwards,
  // keeps cairo's view of the data consistent.
  cairo_surface_flush(surface);
  unsigned char* target = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because the surface's stride can be wider than width * 4.
  for (int row = 0; row < height; ++row)
    std::copy(pixels.begin() + row * width, pixels.begin() + (row + 1) * width,
              reinterpret_cast<std::uint32_t*>(target + row * stride));
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

int XTestClient::clientCount() {
  Freed<xcb_res_query_clients_reply_t> reply(
      xcb_res_query_clients_reply(conn, xcb_res_query_clients(conn), nullptr));
  return reply ? static_cast<int>(reply->num_clients) : -1;
}

long XTestClient::resourceCount() {
  Freed<xcb_res_query_clients_reply_t> clients(
      xcb_res_query_clients_reply(conn, xcb_res_query_clients(conn), nullptr));
  if (!clients) return -1;
  long total = 0;
  auto it = xcb_res_query_clients_clients_iterator(clients.p);
  // Each client is asked about by its resource base; a client whose query fails adds nothing.
  for (; it.rem; xcb_res_client_next(&it)) {
    Freed<xcb_res_query_client_resources_reply_t> resources(xcb_res_query_client_resources_reply(
        conn, xcb_res_query_client_resources(conn, it.data->resource_base), nullptr));
    if (!resources) continue;
    auto types = xcb_res_query_client_resources_types_iterator(resources.p);
    for (; types.rem; xcb_res_type_next(&types)) total += types.data->count;
  }
  return total;
}

xcb_window_t XTestClient::firstChild(xcb_window_t parent) {
  Freed<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn, xcb_query_tree(conn, parent), nullptr));
  if (!tree || xcb_query_tree_children_length(tree.p) == 0) return XCB_NONE;
  // Children come in stacking order, so index 0 is the bottommost.
  return xcb_query_tree_children(tree.p)[0];
}

xcb_window_t XTestClient::findWindow(const std::string& title) {
  Freed<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn, xcb_query_tree(conn, screen->root), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.p);
  // Only direct children of the root are searched, and the name must match exactly.
  for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
    Freed<xcb_get_property_reply_t> name(xcb_get_property_reply(
        conn,
        xcb_get_property(conn, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    if (!name) continue;
    const std::string text(static_cast<const char*>(xcb_get_property_value(name.p)),
                           xcb_get_property_value_length(name.p));
    if (text == title) return children[i];
  }
  return XCB_NONE;
}

void XTestClient::rootPosition(xcb_window_t window, int& x, int& y) {
  Freed<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      conn, xcb_translate_coordinates(conn, window, screen->root, 0, 0), nullptr));
  // A failed translation reports (0, 0).
  x = reply ? reply->dst_x : 0;
  y = reply ? reply->dst_y : 0;
}

double XTestClient::brightness(xcb_window_t window, int x, int y, int width, int height) {
  const auto pixels = areaPixels(conn, window, x, y, width, height);
  if (pixels.empty()) return -1;
  double sum = 0;
  // Each pixel adds 0..765, so a white area averages 765 and an unreadable one gives -1.
  for (std::uint32_t p : pixels) sum += (p >> 16) + ((p >> 8) & 0xff) + (p & 0xff);
  return sum / static_cast<double>(pixels.size());
}

std::uint64_t XTestClient::areaHash(xcb_window_t window, int x, int y, int width, int height) {
  // FNV-1a's 64-bit offset basis and prime, folding each whole pixel in at once; an empty or
  // unreadable area hashes to the basis itself.
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint32_t p : areaPixels(conn, window, x, y, width, height))
    hash = (hash ^ p) * 1099511628211ull;
  return hash;
}

HostDisplay::HostDisplay(int x, int y, int width, int height, int depth) : server(depth) {
  if (!server.running()) return;
  // Exported before the client and any editor connect, so anything this process starts later finds
  // the same server.
  setenv("DISPLAY", server.displayName().c_str(), 1);
  user = std::make_unique<XTestClient>(server.displayName());
  parent = user->createWindow(x, y, width, height);
}
