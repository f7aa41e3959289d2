/*
 * Receives XDND drags for the frame's window and tracks the transfer in `data`: enter picks a
 * type, the first acceptable position requests the selection, and the SelectionNotify reply fills
 * `items`. The frame hears of the drag only once that data is ready, and a drop that arrives
 * earlier waits in `dropPending`. A drop ends in finish, which answers the source and clears the
 * state through reset.
 */
#include "gui/platform/x11/x11_xdnd_target.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "gui/core/cframe.h"
#include "gui/core/device_pixels.h"
#include "gui/platform/uri_list.h"
#include "gui/platform/x11/x11_reply.h"

namespace {

constexpr std::uint32_t kXdndVersion = 5;
// Bit 0 of the enter message's word 1 means the source lists its types in its XdndTypeList
// property instead of words 2 to 4.
constexpr std::uint32_t kMoreThanThreeTypes = 1;
constexpr std::uint32_t kMaxOfferedTypes = 256;

std::string localHostName() {
  char name[256] = {};
  // One byte is held back so the name stays zero-terminated even if gethostname truncates it.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

XdndTarget::XdndTarget(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                       const X11Atoms& atoms, CFrame& frame)
    : connection(connection), window(window), root(root), atoms(atoms), frame(frame) {}

void XdndTarget::setActive(bool active) {
  if (active) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.xdndAware, XCB_ATOM_ATOM,
                        32, 1, &kXdndVersion);
  } else {
    xcb_delete_property(connection, window, atoms.xdndAware);
    if (entered) frame.platformDragLeave(lastPoint);
    reset();
  }
}

void XdndTarget::reset() {
  source = XCB_NONE;
  type = XCB_NONE;
  data = Data::none;
  items.clear();
  entered = false;
  dropPending = false;
}

bool XdndTarget::handleClientMessage(const xcb_client_message_event_t& message) {
  const std::uint32_t* l = message.data.data32;
  if (message.type == atoms.xdndEnter) {
    // A fresh enter replaces any drag still known, and the frame first hears that drag leave.
    if (entered) frame.platformDragLeave(lastPoint);
    reset();
    source = l[0];
    type = chooseType(message);
    return true;
  }
  if (message.type != atoms.xdndPosition && message.type != atoms.xdndLeave &&
      message.type != atoms.xdndDrop)
    return false;
  // Messages from another source, or with no enter before them, count as handled but get no reply.
  if (source == XCB_NONE || l[0] != source) return true;  // not the drag we know
  if (message.type == atoms.xdndPosition) {
    onPosition(message);
  } else if (message.type == atoms.xdndDrop) {
    onDrop(message);
  } else {
    if (entered) frame.platformDragLeave(lastPoint);
    reset();
  }
  return true;
}

xcb_atom_t XdndTarget::chooseType(const xcb_client_message_event_t& enter) {
  const std::uint32_t* l = enter.data.data32;
  std::vector<xcb_atom_t> offered;
  if (l[1] & kMoreThanThreeTypes) {
    auto cookie = xcb_get_property(connection, 0, l[0], atoms.xdndTypeList, XCB_ATOM_ATOM, 0,
                                   kMaxOfferedTypes);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply && reply->format == 32) {
      const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
      // The length is in bytes, so with 32-bit items 12 bytes make 3 atoms.
      const int count = xcb_get_property_value_length(reply.get()) / 4;
      offered.assign(values, values + count);
    }
  } else {
    for (int i = 2; i < 5; ++i)
      if (l[i] != XCB_NONE) offered.push_back(l[i]);
  }
  // The first match in this preference order wins, whatever order the source offered; an atom of
  // ours left XCB_NONE is never chosen.
  for (xcb_atom_t wanted : {atoms.uriList, atoms.utf8String, atoms.textPlainUtf8, atoms.textPlain})
    for (xcb_atom_t atom : offered)
      if (atom == wanted && wanted != XCB_NONE) return wanted;
  return XCB_NONE;
}

CPoint XdndTarget::framePoint(std::uint32_t packed) {
  // Root x is in the high 16 bits and y in the low 16, both signed, so 0x00640032 gives x 100, y
  // 50.
  const auto x = static_cast<std::int16_t>(packed >> 16);
  const auto y = static_cast<std::int16_t>(packed & 0xffff);
  auto cookie = xcb_translate_coordinates(connection, root, window, x, y);
  XcbReply<xcb_translate_coordinates_reply_t> reply(
      xcb_translate_coordinates_reply(connection, cookie, nullptr));
  if (!reply) return lastPoint;
  return CPoint(pixelToPoint(reply->dst_x, frame.getScale()),
                pixelToPoint(reply->dst_y, frame.getScale()));
}

void XdndTarget::onPosition(const xcb_client_message_event_t& message) {
  const std::uint32_t* l = message.data.data32;
  lastPoint = framePoint(l[2]);
  const bool accept = type != XCB_NONE && data != Data::refused;
  // The data is asked for once per drag, at the first acceptable position, with that message's
  // timestamp from word 3.
  if (accept && data == Data::none) {
    xcb_convert_selection(connection, window, atoms.xdndSelection, type, atoms.dropProperty, l[3]);
    data = Data::requested;
  }
  // Bit 1: send positions everywhere in the window, not only outside a rectangle.
  sendToSource(atoms.xdndStatus, accept ? 3u : 2u, 0, 0, accept ? atoms.xdndActionCopy : XCB_NONE);
  // Until the data has arrived the frame hears nothing, and positions only move lastPoint.
  if (data != Data::ready) return;
  if (!entered) {
    entered = true;
    frame.platformDragEnter(&items, lastPoint);
  } else {
    frame.platformDragMove(lastPoint);
  }
}

void XdndTarget::onDrop(const xcb_client_message_event_t& message) {
  if (type == XCB_NONE || data == Data::refused) {
    if (entered) frame.platformDragLeave(lastPoint);
    finish(false);
    return;
  }
  // When the data is still on its way, handleSelectionNotify completes the drop.
  dropPending = true;
  if (data == Data::none) {
    xcb_convert_selection(connection, window, atoms.xdndSelection, type, atoms.dropProperty,
                          message.data.data32[2]);
    data = Data::requested;
  }
  if (data == Data::ready) deliverPending();
}

void XdndTarget::handleSelectionNotify(const xcb_selection_notify_event_t& notify) {
  // Only the reply to our own outstanding request counts; late or stray notifications are ignored.
  if (notify.requestor != window || notify.selection != atoms.xdndSelection ||
      data != Data::requested)
    return;
  if (notify.property == XCB_NONE)
    data = Data::refused;
  else
    readDroppedData();
  if (dropPending) {
    deliverPending();
  } else if (data == Data::ready && !entered) {
    entered = true;
    frame.platformDragEnter(&items, lastPoint);
  }
}

void XdndTarget::readDroppedData() {
  // Delete is set and the read asks for one word past the limit, so an oversized value shows as
  // bytes_after or as a length over kMaxDropBytes.
  auto cookie = xcb_get_property(connection, 1, window, atoms.dropProperty,
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxDropBytes / 4 + 1);
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  data = Data::refused;
  if (!reply) return;
  const bool whole = reply->bytes_after == 0 && reply->type != atoms.incr && reply->format == 8;
  // The server keeps a property it did not hand out whole; take it away.
  if (!whole) {
    xcb_delete_property(connection, window, atoms.dropProperty);
    return;
  }
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0 || static_cast<std::uint32_t>(length) > kMaxDropBytes) return;
  std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                   static_cast<std::size_t>(length));
  if (type == atoms.uriList) {
    items = parseUriList(text, localHostName());
  } else {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (!text.empty() && text.find('\0') == std::string::npos)
      items.push_back(DragItem{kDragItemText, std::move(text)});
  }
  if (!items.empty()) data = Data::ready;
}

void XdndTarget::deliverPending() {
  if (data == Data::ready) {
    // A drop whose data came only after it still gets its enter first, so the frame always sees
    // enter before drop.
    if (!entered) frame.platformDragEnter(&items, lastPoint);
    entered = false;
    frame.platformDrop(lastPoint);
    finish(true);
  } else {
    if (entered) frame.platformDragLeave(lastPoint);
    finish(false);
  }
}

void XdndTarget::finish(bool accepted) {
  // Bit 0 of word 1 says the drop was taken, and word 2 names the action done, copy or none.
  sendToSource(atoms.xdndFinished, accepted ? 1u : 0u, accepted ? atoms.xdndActionCopy : XCB_NONE,
               0, 0);
  reset();
}

void XdndTarget::sendToSource(xcb_atom_t messageType, std::uint32_t l1, std::uint32_t l2,
                              std::uint32_t l3, std::uint32_t l4) {
  if (source == XCB_NONE) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = source;
  message.type = messageType;
  message.data.data32[0] = window;
  message.data.data32[1] = l1;
  message.data.data32[2] = l2;
  message.data.data32[3] = l3;
  message.data.data32[4] = l4;
  // Sent straight to the source window with no event mask, then flushed at once.
  xcb_send_event(connection, 0, source, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}
