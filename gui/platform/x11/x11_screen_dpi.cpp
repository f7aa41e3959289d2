// The screen's Xft.dpi, read from the root window's RESOURCE_MANAGER
// property on a connection of our own (no Xlib resource database, which
// is process-wide).
#include <xcb/xcb.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/platform/x11/x11_reply.h"
#include "gui/platform/x11_platform.h"

namespace {
// Resource strings are short; a server offering more is not believed.
constexpr std::uint32_t kMaxResourceWords = 64 * 1024;
}  // namespace

double xftDpiFromResources(std::string_view resources) {
  std::size_t start = 0;
  while (start < resources.size()) {
    std::size_t end = resources.find('\n', start);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    constexpr std::string_view kName = "Xft.dpi:";
    if (line.substr(0, kName.size()) != kName) continue;
    std::string_view value = line.substr(kName.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    // from_chars reads the same whatever locale the host has set.
    double dpi = 0;
    if (std::from_chars(value.data(), value.data() + value.size(), dpi).ec != std::errc()) return 0;
    return dpi > 0 && dpi < 10000 ? dpi : 0;
  }
  return 0;
}

double x11ScreenDpi() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  double dpi = 0;
  if (!xcb_connection_has_error(connection)) {
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
    if (roots.rem) {
      XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, roots.data->root, XCB_ATOM_RESOURCE_MANAGER,
                           XCB_ATOM_STRING, 0, kMaxResourceWords),
          nullptr));
      if (reply && reply->format == 8) {
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        if (text && length > 0) dpi = xftDpiFromResources(std::string_view(text, length));
      }
    }
  }
  xcb_disconnect(connection);
  return dpi;
}
