// Key events of the window system turned into the VST key record: named
// keys become virtual keys (character 0), printable keys their character.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "vst_abi.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// `keysym` and the X modifier state of the event; `character` is the key's
// Unicode value (0 if none).
VstKeyCode keyCodeFromKeysym(std::uint32_t keysym, std::uint32_t character, std::uint16_t xState);

// The server's keyboard layout, read once on first use.
class X11Keyboard {
 public:
  explicit X11Keyboard(xcb_connection_t* connection) : connection(connection) {}
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // The key record of a key press or release; all zero without a layout.
  VstKeyCode translate(xcb_keycode_t keycode, std::uint16_t xState);
  // Reads the layout now rather than at the first key; false without one.
  bool prepare() { return load(); }

 private:
  bool load();

  xcb_connection_t* connection;
  bool tried = false;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
};
