// The atoms the frame window uses, interned together in one round trip.
#pragma once

#include <xcb/xcb.h>

struct X11Atoms {
  xcb_atom_t xEventProc = XCB_NONE;
  xcb_atom_t xdndAware = XCB_NONE;
  xcb_atom_t xdndEnter = XCB_NONE;
  xcb_atom_t xdndPosition = XCB_NONE;
  xcb_atom_t xdndStatus = XCB_NONE;
  xcb_atom_t xdndLeave = XCB_NONE;
  xcb_atom_t xdndDrop = XCB_NONE;
  xcb_atom_t xdndFinished = XCB_NONE;
  xcb_atom_t xdndSelection = XCB_NONE;
  xcb_atom_t xdndTypeList = XCB_NONE;
  xcb_atom_t xdndActionCopy = XCB_NONE;
  xcb_atom_t uriList = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t textPlainUtf8 = XCB_NONE;
  xcb_atom_t textPlain = XCB_NONE;
  xcb_atom_t incr = XCB_NONE;
  xcb_atom_t dropProperty = XCB_NONE;

  // False when the server did not answer (a lost connection).
  bool intern(xcb_connection_t* connection);
};
