// Reads the text/uri-list a drop delivers: local file URIs become file
// items with their decoded paths. Everything else on the list (other schemes,
// other hosts, broken escapes, embedded NULs, paths too long for the system)
// is left out rather than cut or guessed at.
#pragma once

#include <string_view>

#include "gui/core/cdrag_container.h"

// The longest path handed on, in bytes; a longer one is refused, never cut.
inline constexpr std::size_t kMaxDropPathBytes = 4095;

DragItemList parseUriList(std::string_view text, std::string_view localHostName);
