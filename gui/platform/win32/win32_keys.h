// Win32 key messages turned into the VST key record, as the X11 layer does
// for its key events: named keys become virtual keys (character 0), other
// keys their character; modifiers alone give an empty record.
#pragma once

#include <cstdint>

#include "vst_abi.h"

// Modifier keys held, as read from the keyboard state with the message.
enum Win32KeyModifier : unsigned {
  kWin32Shift = 1u << 0,
  kWin32Control = 1u << 1,
  kWin32Alt = 1u << 2,
  kWin32Windows = 1u << 3,
};

// `virtualKey` is the message's VK_* code and `extended` bit 24 of its
// lParam (it tells the keypad's Enter from Return); `character` is the
// Unicode value the key typed (its WM_CHAR, or 0 when none came).
VstKeyCode keyCodeFromVirtualKey(unsigned virtualKey, bool extended, std::uint32_t character,
                                 unsigned modifiers);

// The modifiers held now, from the thread's keyboard state.
unsigned currentWin32Modifiers();
// The character a key types without modifiers (letters in lower case), 0 for
// none: for key releases and keys held with Control, which type no text.
std::uint32_t unshiftedCharacter(unsigned virtualKey);
