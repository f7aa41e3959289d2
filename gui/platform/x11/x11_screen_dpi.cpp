// The screen's Xft.dpi, read from the root window's RESOURCE_MANAGER
// property on a connection of our own (no Xlib resource database, which
// is process-wide).
#include <xcb/xcb.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/core/setting_lines.h"
#include "gui/platform/x11/x11_connection.h"
#include "gui/platform/x11/x11_reply.h"
#include "gui/platform/x11_platform.h"

namespace {
// Resource strings are short; a server offering more is not believed.
constexpr std::uint32_t kMaxResourceWords = 64 * 1024;
}  // namespace

double xftDpiFromResources(std::string_view resources) {
  std::optional<std::string_view> value = firstSettingValue(resources, "Xft.dpi:");
  if (!value) return 0;
  while (!value->empty() && (value->front() == ' ' || value->front() == '\t'))
    value->remove_prefix(1);
  // from_chars reads the same whatever locale the host has set.
  double dpi = 0;
  if (std::from_chars(value->data(), value->data() + value->size(), dpi).ec != std::errc())
    return 0;
  return dpi > 0 && dpi < 10000 ? dpi : 0;
}

double x11ScreenDpi() {
  int screenNumber = 0;
  XcbConnection connection = openX11Connection(&screenNumber);
  xcb_screen_t* screen = connection ? screenNumbered(connection.get(), screenNumber) : nullptr;
  if (!screen) return 0;
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection.get(),
      xcb_get_property(connection.get(), 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                       XCB_ATOM_STRING, 0, kMaxResourceWords),
      nullptr));
  if (!reply || reply->format != 8) return 0;
  const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return text && length > 0 ? xftDpiFromResources(std::string_view(text, length)) : 0;
}
