// The window system's texts and key symbols as the toolkit receives them.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "gui/platform/uri_list.h"
#include "gui/platform/x11/x11_keys.h"

namespace {

// Keeps only each item's data, in order, for comparison with the expected paths.
std::vector<std::string> paths(const DragItemList& items) {
  std::vector<std::string> out;
  for (const DragItem& item : items) out.push_back(item.data);
  return out;
}

// Trace: escapes decode (%2F to /, %25 to %); the comment line is skipped; FILE with the given
// host "myhost" passes, another host fails; file:/z with a bare LF passes; a broken escape, %00, a
// query, https and an empty path are dropped. "/" plus longest is kMaxDropPathBytes bytes and
// passes; two bytes more is dropped.
TEST(UriList, OnlyWholeLocalFilePathsArePassedOn) {
  const std::string longest(kMaxDropPathBytes - 1, 'p');
  const auto items = parseUriList(
      "#comment\r\nfile:///a%2Fb%25c\r\nFILE://myhost/x\r\nfile://other/y\r\nfile:/z\n"
      "file:///bad%4\r\nfile:///nul%00x\r\nfile:///q?x=1\r\nhttps://h/p\r\nfile://\r\n"
      "file:///" +
          longest + "\r\nfile:///" + longest + "pp\r\n",
      "myhost");
  EXPECT_EQ(paths(items), (std::vector<std::string>{"/a/b%c", "/x", "/z", "/" + longest}));
  for (const DragItem& item : items) EXPECT_EQ(item.type, kDragItemFile);
  EXPECT_TRUE(parseUriList("file:///%", "h").empty());
  EXPECT_TRUE(parseUriList("", "h").empty());
}

// ISO_Left_Tab with Shift becomes VKEY_TAB with MODIFIER_SHIFT; space becomes a virtual key with
// character 0; A with Control, Mod1 and Mod4 stays a character with Control, Alternate and
// Command; keypad and function keysyms map to their virtual keys.
TEST(KeyMapping, NamedKeysBecomeVirtualKeysAndTheRestCharacters) {
  const VstKeyCode tab = keyCodeFromKeysym(XKB_KEY_ISO_Left_Tab, 0, XCB_MOD_MASK_SHIFT);
  EXPECT_EQ(tab.virt, VKEY_TAB);
  EXPECT_EQ(tab.modifier, MODIFIER_SHIFT);
  const VstKeyCode space = keyCodeFromKeysym(XKB_KEY_space, ' ', 0);
  EXPECT_EQ(space.virt, VKEY_SPACE);
  EXPECT_EQ(space.character, 0);
  const VstKeyCode a =
      keyCodeFromKeysym(XKB_KEY_A, 'A', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
  EXPECT_EQ(a.character, 'A');
  EXPECT_EQ(a.virt, 0);
  EXPECT_EQ(a.modifier, MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND);
  EXPECT_EQ(keyCodeFromKeysym(XKB_KEY_KP_7, '7', 0).virt, VKEY_NUMPAD7);
  EXPECT_EQ(keyCodeFromKeysym(XKB_KEY_F12, 0, 0).virt, VKEY_F12);
  EXPECT_EQ(keyCodeFromKeysym(XKB_KEY_KP_Equal, '=', 0).virt, VKEY_EQUALS);
}

}  // namespace
