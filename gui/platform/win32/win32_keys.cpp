/*
 * Translates Win32 key messages into the VST key record and reads the keyboard state that goes
 * with them. keyCodeFromVirtualKey first sets the modifier bits, then picks the keypad Enter case
 * or a named key from a fixed table, and only when no entry matches falls back to the typed
 * character. currentWin32Modifiers builds the modifier mask it takes, and unshiftedCharacter
 * supplies a character where no WM_CHAR gives one. No state is kept between calls.
 */
#include "gui/platform/win32/win32_keys.h"

#include <windows.h>

namespace {

struct NamedKey {
  unsigned virtualKey;
  unsigned char virt;
};

// Searched in order, and the first entry whose VK_* code matches wins. Keys not listed fall
// through to their character.
constexpr NamedKey kNamedKeys[] = {
    {VK_BACK, VKEY_BACK},
    {VK_TAB, VKEY_TAB},
    {VK_RETURN, VKEY_RETURN},
    {VK_PAUSE, VKEY_PAUSE},
    {VK_ESCAPE, VKEY_ESCAPE},
    {VK_SPACE, VKEY_SPACE},
    {VK_END, VKEY_END},
    {VK_HOME, VKEY_HOME},
    {VK_LEFT, VKEY_LEFT},
    {VK_UP, VKEY_UP},
    {VK_RIGHT, VKEY_RIGHT},
    {VK_DOWN, VKEY_DOWN},
    {VK_PRIOR, VKEY_PAGEUP},
    {VK_NEXT, VKEY_PAGEDOWN},
    {VK_SNAPSHOT, VKEY_PRINT},
    {VK_HELP, VKEY_HELP},
    {VK_DELETE, VKEY_DELETE},
    {VK_INSERT, VKEY_INSERT},
    {VK_NUMPAD0, VKEY_NUMPAD0},
    {VK_NUMPAD1, VKEY_NUMPAD1},
    {VK_NUMPAD2, VKEY_NUMPAD2},
    {VK_NUMPAD3, VKEY_NUMPAD3},
    {VK_NUMPAD4, VKEY_NUMPAD4},
    {VK_NUMPAD5, VKEY_NUMPAD5},
    {VK_NUMPAD6, VKEY_NUMPAD6},
    {VK_NUMPAD7, VKEY_NUMPAD7},
    {VK_NUMPAD8, VKEY_NUMPAD8},
    {VK_NUMPAD9, VKEY_NUMPAD9},
    {VK_MULTIPLY, VKEY_MULTIPLY},
    {VK_ADD, VKEY_ADD},
    {VK_SUBTRACT, VKEY_SUBTRACT},
    {VK_DECIMAL, VKEY_DECIMAL},
    {VK_DIVIDE, VKEY_DIVIDE},
    {VK_F1, VKEY_F1},
    {VK_F2, VKEY_F2},
    {VK_F3, VKEY_F3},
    {VK_F4, VKEY_F4},
    {VK_F5, VKEY_F5},
    {VK_F6, VKEY_F6},
    {VK_F7, VKEY_F7},
    {VK_F8, VKEY_F8},
    {VK_F9, VKEY_F9},
    {VK_F10, VKEY_F10},
    {VK_F11, VKEY_F11},
    {VK_F12, VKEY_F12},
    {VK_NUMLOCK, VKEY_NUMLOCK},
    {VK_OEM_NEC_EQUAL, VKEY_EQUALS},
};

// Bit 15 of GetKeyState's result is set while the key is down, as of the last message the calling
// thread read from its queue.
bool held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

VstKeyCode keyCodeFromVirtualKey(unsigned virtualKey, bool extended, std::uint32_t character,
                                 unsigned modifiers) {
  VstKeyCode key{};
  if (modifiers & kWin32Control) key.modifier |= MODIFIER_CONTROL;
  if (modifiers & kWin32Shift) key.modifier |= MODIFIER_SHIFT;
  if (modifiers & kWin32Alt) key.modifier |= MODIFIER_ALTERNATE;
  if (modifiers & kWin32Windows) key.modifier |= MODIFIER_COMMAND;
  // The keypad's Enter shares Return's virtual key; only the extended bit tells.
  if (virtualKey == VK_RETURN && extended) {
    key.virt = VKEY_ENTER;
    return key;
  }
  // A named key returns with character 0 even when `character` is set, so Space gives VKEY_SPACE
  // and not ' '.
  for (const NamedKey& named : kNamedKeys) {
    if (named.virtualKey == virtualKey) {
      key.virt = named.virt;
      return key;
    }
  }
  // Control characters are not text.
  if (character >= 0x20 && character != 0x7f) key.character = static_cast<VstInt32>(character);
  // Example: 'a' (0x61) is kept, while Ctrl+A's 0x01 and Delete's 0x7f are not. That leaves a
  // record holding only modifiers, or nothing.
  return key;
}

// Builds the mask keyCodeFromVirtualKey takes. VK_SHIFT, VK_CONTROL and VK_MENU cover both the
// left and right keys, and either Windows key sets kWin32Windows.
unsigned currentWin32Modifiers() {
  unsigned modifiers = 0;
  if (held(VK_SHIFT)) modifiers |= kWin32Shift;
  if (held(VK_CONTROL)) modifiers |= kWin32Control;
  if (held(VK_MENU)) modifiers |= kWin32Alt;
  if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= kWin32Windows;
  return modifiers;
}

std::uint32_t unshiftedCharacter(unsigned virtualKey) {
  // Bit 31 marks a dead key, which types nothing by itself.
  const UINT mapped = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR);
  if (mapped == 0 || (mapped & 0x80000000u)) return 0;
  // The character sits in the low 16 bits of the mapped value.
  const std::uint32_t character = mapped & 0xffff;
  // Only ASCII capitals are folded. The A key maps to 'A' (0x41) and comes back as 'a' (0x61), and
  // every other character comes back unchanged.
  return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}
