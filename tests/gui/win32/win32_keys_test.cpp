// Win32 virtual keys and characters to the editor's key record.
#include "gui/platform/win32/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Lets each case name the virtual key first and leave the character, the modifiers and the
// extended flag at their defaults, reordering them for keyCodeFromVirtualKey, which takes the
// extended flag before the character.
VstKeyCode key(unsigned virtualKey, std::uint32_t character = 0, unsigned modifiers = 0,
               bool extended = false) {
  return keyCodeFromVirtualKey(virtualKey, extended, character, modifiers);
}

TEST(Win32Keys, NamedKeysBecomeVirtualKeysWithoutCharacter) {
  // Each pair is a Windows virtual key and the editor's virt it must map to; both ends of the
  // F-key and keypad-digit ranges are listed.
  const struct {
    unsigned virtualKey;
    unsigned char virt;
  } cases[] = {{VK_LEFT, VKEY_LEFT},       {VK_RIGHT, VKEY_RIGHT},   {VK_UP, VKEY_UP},
               {VK_DOWN, VKEY_DOWN},       {VK_PRIOR, VKEY_PAGEUP},  {VK_NEXT, VKEY_PAGEDOWN},
               {VK_HOME, VKEY_HOME},       {VK_END, VKEY_END},       {VK_TAB, VKEY_TAB},
               {VK_ESCAPE, VKEY_ESCAPE},   {VK_BACK, VKEY_BACK},     {VK_DELETE, VKEY_DELETE},
               {VK_F1, VKEY_F1},           {VK_F12, VKEY_F12},       {VK_NUMPAD0, VKEY_NUMPAD0},
               {VK_NUMPAD9, VKEY_NUMPAD9}, {VK_ADD, VKEY_ADD},       {VK_DIVIDE, VKEY_DIVIDE},
               {VK_SPACE, VKEY_SPACE},     {VK_RETURN, VKEY_RETURN}, {VK_NUMLOCK, VKEY_NUMLOCK}};
  // Space alone is passed a real character, so it is the case that shows a typed character being
  // dropped; every other case passes 0.
  for (const auto& c : cases) {
    // The character Windows typed with a named key (Space, Tab) is not kept.
    const VstKeyCode code = key(c.virtualKey, c.virtualKey == VK_SPACE ? ' ' : 0);
    EXPECT_EQ(code.virt, c.virt) << "virtual key " << c.virtualKey;
    EXPECT_EQ(code.character, 0) << "virtual key " << c.virtualKey;
  }
}

// The virtual key and the character are the same in both calls, so only the extended flag moves
// the result from VKEY_RETURN to VKEY_ENTER.
TEST(Win32Keys, TheKeypadsEnterIsTheExtendedReturn) {
  EXPECT_EQ(key(VK_RETURN, '\r', 0, false).virt, VKEY_RETURN);
  EXPECT_EQ(key(VK_RETURN, '\r', 0, true).virt, VKEY_ENTER);
}

// A non-ASCII character such as 0x00e9 passes through unchanged, while 0x01 (Control+A) and 0x7f
// (Delete) both come out as character 0.
TEST(Win32Keys, OtherKeysGiveTheirCharacterButNeverAControlCharacter) {
  EXPECT_EQ(key('A', 'a').character, 'a');
  EXPECT_EQ(key('A', 'A', kWin32Shift).character, 'A');
  EXPECT_EQ(key(0xBB /* VK_OEM_PLUS */, 0x00e9).character, 0x00e9);
  EXPECT_EQ(key('A', 0x01, kWin32Control).character, 0);
  EXPECT_EQ(key('A', 0x7f).character, 0);
  // A modifier alone gives an empty record, which the frame hands back.
  const VstKeyCode shift = key(VK_SHIFT, 0, kWin32Shift);
  EXPECT_EQ(shift.virt, 0);
  EXPECT_EQ(shift.character, 0);
}

// Each Windows modifier has one editor modifier, with the Windows key mapped to MODIFIER_COMMAND,
// and several flags together give the OR of their mappings.
TEST(Win32Keys, ModifiersMapAsOnX11) {
  EXPECT_EQ(key('A', 'a', kWin32Shift).modifier, MODIFIER_SHIFT);
  EXPECT_EQ(key('A', 'a', kWin32Control).modifier, MODIFIER_CONTROL);
  EXPECT_EQ(key('A', 'a', kWin32Alt).modifier, MODIFIER_ALTERNATE);
  EXPECT_EQ(key('A', 'a', kWin32Windows).modifier, MODIFIER_COMMAND);
  EXPECT_EQ(key(VK_LEFT, 0, kWin32Shift | kWin32Control).modifier,
            MODIFIER_SHIFT | MODIFIER_CONTROL);
}

// Letter virtual keys use the upper-case codes, so 'A' gives 'a', a digit key gives its own digit,
// and named keys give 0.
TEST(Win32Keys, UnshiftedCharactersAreLowerCaseAndNamedKeysHaveNone) {
  EXPECT_EQ(unshiftedCharacter('A'), static_cast<std::uint32_t>('a'));
  EXPECT_EQ(unshiftedCharacter('7'), static_cast<std::uint32_t>('7'));
  EXPECT_EQ(unshiftedCharacter(VK_F5), 0u);
  EXPECT_EQ(unshiftedCharacter(VK_LEFT), 0u);
}

}  // namespace
