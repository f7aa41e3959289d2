// The system's shared cursors for the toolkit's cursor types: loaded, never
// destroyed (Windows owns them).
#pragma once

#include <windows.h>

#include "gui/core/cdraw_types.h"

HCURSOR cursorFor(CCursorType type);
