/*
 * Interns every atom X11Atoms holds in one batch. All intern requests are sent before any reply is
 * awaited, so the lookup costs one round trip rather than one per name. Each reply fills its field
 * through the entry's pointer. A failed reply leaves that field XCB_NONE and makes the result
 * false, while the other fields are still filled.
 */
#include "gui/platform/x11/x11_atoms.h"

#include <cstring>
#include <iterator>

#include "gui/platform/x11/x11_reply.h"

bool X11Atoms::intern(xcb_connection_t* connection) {
  struct Entry {
    const char* name;
    xcb_atom_t* atom;
  };
  const Entry entries[] = {
      {"_XEventProc", &xEventProc},
      {"XdndAware", &xdndAware},
      {"XdndEnter", &xdndEnter},
      {"XdndPosition", &xdndPosition},
      {"XdndStatus", &xdndStatus},
      {"XdndLeave", &xdndLeave},
      {"XdndDrop", &xdndDrop},
      {"XdndFinished", &xdndFinished},
      {"XdndSelection", &xdndSelection},
      {"XdndTypeList", &xdndTypeList},
      {"XdndActionCopy", &xdndActionCopy},
      {"text/uri-list", &uriList},
      {"UTF8_STRING", &utf8String},
      {"text/plain;charset=utf-8", &textPlainUtf8},
      {"text/plain", &textPlain},
      {"INCR", &incr},
      {"BRASSVELOUR_DROP", &dropProperty},
  };
  xcb_intern_atom_cookie_t cookies[std::size(entries)];
  for (std::size_t i = 0; i < std::size(entries); ++i)
    cookies[i] = xcb_intern_atom(
        connection, 0, static_cast<std::uint16_t>(std::strlen(entries[i].name)), entries[i].name);
  bool all = true;
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    if (reply) {
      *entries[i].atom = reply->atom;
    } else {
      all = false;
    }
  }
  return all;
}
