// The key record the dispatcher hands the editor for effEditKeyDown/Up.
#pragma once

#include "vst_abi.h"

// character = index, virt = low 8 bits of value, modifier = low 8 bits of opt
// truncated to an integer (0 when opt is not a finite 32-bit integer value).
VstKeyCode keyCodeFromOpcodeArguments(VstInt32 index, VstIntPtr value, float opt);
