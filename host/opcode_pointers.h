// Which dispatcher opcodes read or write through their pointer arguments.
#pragma once

#include "vst_abi.h"

// False when `opcode` needs a record or buffer through `ptr` (or, for the two
// speaker-arrangement opcodes, through `value` too) and the host passed null.
// The dispatchers answer such calls with 0 instead of dereferencing null.
bool pointerArgumentsPresent(VstInt32 opcode, VstIntPtr value, const void* ptr);
