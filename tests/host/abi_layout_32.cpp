// Compiled with -m32 only: the record layouts must be those 32-bit hosts use.
#include "vst_abi.h"

static_assert(sizeof(void*) == 4, "build this check with -m32");
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, future) == 88);
