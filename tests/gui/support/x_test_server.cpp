#include "x_test_server.h"

#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 10000;

template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* p) : p(p) {}
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace

XTestServer::XTestServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", "+extension", "XTEST", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  while (poll(&pfd, 1, kStartTimeoutMs) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (!number.empty()) name = ":" + number;
}

XTestServer::~XTestServer() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

XTestClient::XTestClient(const std::string& displayName) {
  conn = xcb_connect(displayName.c_str(), nullptr);
  screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
}

XTestClient::~XTestClient() { xcb_disconnect(conn); }

xcb_window_t XTestClient::createWindow(int x, int y, int width, int height) {
  const xcb_window_t window = xcb_generate_id(conn);
  const std::uint32_t values[] = {screen->black_pixel,
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(conn, window);
  sync();
  return window;
}

void XTestClient::destroyWindow(xcb_window_t window) {
  xcb_destroy_window(conn, window);
  sync();
}

void XTestClient::sync() {
  Freed<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

void XTestClient::movePointer(int x, int y) {
  xcb_test_fake_input(conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
  sync();
}

void XTestClient::pressButton(int button) {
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
  Freed<xcb_get_image_reply_t> image(xcb_get_image_reply(
      conn,
      xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), 1, 1, ~0u),
      nullptr));
  if (!image || xcb_get_image_data_length(image.p) < 4) return Rgb{-1, -1, -1};
  const std::uint8_t* data = xcb_get_image_data(image.p);
  return Rgb{data[2], data[1], data[0]};
}

bool XTestClient::savePng(xcb_window_t window, const std::string& path) {
  Freed<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr));
  if (!geometry) return false;
  Freed<xcb_get_image_reply_t> image(
      xcb_get_image_reply(conn,
                          xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                        geometry->width, geometry->height, ~0u),
                          nullptr));
  if (!image) return false;
  const int width = geometry->width;
  const int height = geometry->height;
  if (xcb_get_image_data_length(image.p) < width * height * 4) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* target = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint8_t* source = xcb_get_image_data(image.p);
  for (int row = 0; row < height; ++row)
    std::copy(source + row * width * 4, source + (row + 1) * width * 4, target + row * stride);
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
  return xcb_query_tree_children(tree.p)[0];
}

xcb_window_t XTestClient::findWindow(const std::string& title) {
  Freed<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn, xcb_query_tree(conn, screen->root), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.p);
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
  x = reply ? reply->dst_x : 0;
  y = reply ? reply->dst_y : 0;
}

namespace {

std::vector<std::uint8_t> areaPixels(xcb_connection_t* conn, xcb_window_t window, int x, int y,
                                     int width, int height) {
  Freed<xcb_get_image_reply_t> image(xcb_get_image_reply(
      conn,
      xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), ~0u),
      nullptr));
  if (!image) return {};
  const std::uint8_t* data = xcb_get_image_data(image.p);
  return std::vector<std::uint8_t>(data, data + xcb_get_image_data_length(image.p));
}

}  // namespace

double XTestClient::brightness(xcb_window_t window, int x, int y, int width, int height) {
  const auto pixels = areaPixels(conn, window, x, y, width, height);
  if (pixels.empty()) return -1;
  double sum = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
  return sum / (pixels.size() / 4);
}

std::uint64_t XTestClient::areaHash(xcb_window_t window, int x, int y, int width, int height) {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint8_t byte : areaPixels(conn, window, x, y, width, height))
    hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

HostDisplay::HostDisplay(int x, int y, int width, int height) {
  if (!server.running()) return;
  setenv("DISPLAY", server.displayName().c_str(), 1);
  user = std::make_unique<XTestClient>(server.displayName());
  parent = user->createWindow(x, y, width, height);
}
