// The receiving side of XDND drag and drop for the frame's window: answers
// the source's messages, fetches the dragged data once (bounded in size), and
// reports enter, move, leave and drop to the frame in frame coordinates.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "gui/core/cdrag_container.h"
#include "gui/core/cpoint.h"
#include "gui/platform/x11/x11_atoms.h"

class CFrame;

// More dragged data than this is refused, not cut.
inline constexpr std::uint32_t kMaxDropBytes = 1u << 20;

class XdndTarget {
 public:
  XdndTarget(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
             const X11Atoms& atoms, CFrame& frame);

  // Advertises (or withdraws) the window as a drop target.
  void setActive(bool active);
  // True when the message belonged to drag and drop.
  bool handleClientMessage(const xcb_client_message_event_t& message);
  void handleSelectionNotify(const xcb_selection_notify_event_t& notify);

 private:
  enum class Data { none, requested, ready, refused };

  void reset();
  xcb_atom_t chooseType(const xcb_client_message_event_t& enter);
  void onPosition(const xcb_client_message_event_t& message);
  void onDrop(const xcb_client_message_event_t& message);
  void readDroppedData();
  void deliverPending();
  void finish(bool accepted);
  void sendToSource(xcb_atom_t type, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
                    std::uint32_t l4);
  CPoint framePoint(std::uint32_t packedRootPosition);

  xcb_connection_t* connection;
  xcb_window_t window;
  xcb_window_t root;
  const X11Atoms& atoms;
  CFrame& frame;

  xcb_window_t source = XCB_NONE;
  xcb_atom_t type = XCB_NONE;
  Data data = Data::none;
  DragItemList items;
  bool entered = false;  // the view tree has had its drag enter
  bool dropPending = false;
  CPoint lastPoint;
};
