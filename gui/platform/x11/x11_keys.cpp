/*
 * Turns an X key event into a VstKeyCode in two stages. X11Keyboard compiles the server's keymap
 * through xkbcommon on the first load() (from translate or prepare). translate() then feeds each
 * event's modifier and group bits into that keymap's state to get one keysym and its Unicode
 * value. keyCodeFromKeysym maps the event's modifiers to VST flags and either finds the keysym
 * among the named keys or keeps the character.
 */
#include "gui/platform/x11/x11_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

struct NamedKey {
  std::uint32_t keysym;
  unsigned char virt;
};

// Searched front to back, and the first match wins. ISO_Left_Tab, which Shift+Tab usually gives,
// becomes the same VKEY_TAB as Tab. A keysym listed here never yields a character, so space
// arrives as VKEY_SPACE with character 0.
constexpr NamedKey kNamedKeys[] = {
    {XKB_KEY_BackSpace, VKEY_BACK},
    {XKB_KEY_Tab, VKEY_TAB},
    {XKB_KEY_ISO_Left_Tab, VKEY_TAB},
    {XKB_KEY_Return, VKEY_RETURN},
    {XKB_KEY_Pause, VKEY_PAUSE},
    {XKB_KEY_Escape, VKEY_ESCAPE},
    {XKB_KEY_space, VKEY_SPACE},
    {XKB_KEY_End, VKEY_END},
    {XKB_KEY_Home, VKEY_HOME},
    {XKB_KEY_Left, VKEY_LEFT},
    {XKB_KEY_Up, VKEY_UP},
    {XKB_KEY_Right, VKEY_RIGHT},
    {XKB_KEY_Down, VKEY_DOWN},
    {XKB_KEY_Page_Up, VKEY_PAGEUP},
    {XKB_KEY_Page_Down, VKEY_PAGEDOWN},
    {XKB_KEY_Print, VKEY_PRINT},
    {XKB_KEY_KP_Enter, VKEY_ENTER},
    {XKB_KEY_Help, VKEY_HELP},
    {XKB_KEY_Delete, VKEY_DELETE},
    {XKB_KEY_Insert, VKEY_INSERT},
    {XKB_KEY_KP_0, VKEY_NUMPAD0},
    {XKB_KEY_KP_1, VKEY_NUMPAD1},
    {XKB_KEY_KP_2, VKEY_NUMPAD2},
    {XKB_KEY_KP_3, VKEY_NUMPAD3},
    {XKB_KEY_KP_4, VKEY_NUMPAD4},
    {XKB_KEY_KP_5, VKEY_NUMPAD5},
    {XKB_KEY_KP_6, VKEY_NUMPAD6},
    {XKB_KEY_KP_7, VKEY_NUMPAD7},
    {XKB_KEY_KP_8, VKEY_NUMPAD8},
    {XKB_KEY_KP_9, VKEY_NUMPAD9},
    {XKB_KEY_KP_Multiply, VKEY_MULTIPLY},
    {XKB_KEY_KP_Add, VKEY_ADD},
    {XKB_KEY_KP_Subtract, VKEY_SUBTRACT},
    {XKB_KEY_KP_Decimal, VKEY_DECIMAL},
    {XKB_KEY_KP_Divide, VKEY_DIVIDE},
    {XKB_KEY_F1, VKEY_F1},
    {XKB_KEY_F2, VKEY_F2},
    {XKB_KEY_F3, VKEY_F3},
    {XKB_KEY_F4, VKEY_F4},
    {XKB_KEY_F5, VKEY_F5},
    {XKB_KEY_F6, VKEY_F6},
    {XKB_KEY_F7, VKEY_F7},
    {XKB_KEY_F8, VKEY_F8},
    {XKB_KEY_F9, VKEY_F9},
    {XKB_KEY_F10, VKEY_F10},
    {XKB_KEY_F11, VKEY_F11},
    {XKB_KEY_F12, VKEY_F12},
    {XKB_KEY_Num_Lock, VKEY_NUMLOCK},
    {XKB_KEY_KP_Equal, VKEY_EQUALS},
};

constexpr std::uint16_t kShiftMask = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kControlMask = XCB_MOD_MASK_CONTROL;
// Mod1 is read as Alt and Mod4 as Super; which keys sit on them depends on the server's modifier
// map.
constexpr std::uint16_t kAltMask = XCB_MOD_MASK_1;
constexpr std::uint16_t kSuperMask = XCB_MOD_MASK_4;

}  // namespace

VstKeyCode keyCodeFromKeysym(std::uint32_t keysym, std::uint32_t character, std::uint16_t xState) {
  VstKeyCode key{};
  if (xState & kControlMask) key.modifier |= MODIFIER_CONTROL;
  if (xState & kShiftMask) key.modifier |= MODIFIER_SHIFT;
  if (xState & kAltMask) key.modifier |= MODIFIER_ALTERNATE;
  if (xState & kSuperMask) key.modifier |= MODIFIER_COMMAND;
  // The modifiers are set before the lookup, so named keys and characters both carry them.
  for (const NamedKey& named : kNamedKeys) {
    if (named.keysym == keysym) {
      key.virt = named.virt;
      return key;
    }
  }
  // Control characters are not text.
  if (character >= 0x20 && character != 0x7f) key.character = static_cast<VstInt32>(character);
  // A character of 0 or 0x7f leaves both virt and character zero, a record carrying only
  // modifiers.
  return key;
}

X11Keyboard::~X11Keyboard() {
  if (state) xkb_state_unref(state);
  if (keymap) xkb_keymap_unref(keymap);
  if (context) xkb_context_unref(context);
}

bool X11Keyboard::load() {
  // Only one attempt is made: after a failure, every later call returns false at once without
  // asking the server again.
  if (tried) return state != nullptr;
  tried = true;
  if (!xkb_x11_setup_xkb_extension(
          connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return false;
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return false;
  context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return false;
  keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  // A keymap without a state counts as failure; whatever was created stays owned here and is
  // released by the destructor.
  if (keymap) state = xkb_x11_state_new_from_device(keymap, connection, device);
  return state != nullptr;
}

VstKeyCode X11Keyboard::translate(xcb_keycode_t keycode, std::uint16_t xState) {
  if (!load()) return VstKeyCode{};
  // The event carries the modifiers and group at the time of the key, so the
  // state follows them instead of tracking the server's keyboard.
  const std::uint32_t group = (xState >> 13) & 3;
  xkb_state_update_mask(state, xState & 0xff, 0, 0, 0, 0, group);
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, keycode);
  return keyCodeFromKeysym(keysym, xkb_keysym_to_utf32(keysym), xState);
}
