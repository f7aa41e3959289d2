// Text from outside (file names, arguments, state files, plug-in strings)
// made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

// `text` with every control byte written as \xHH, so that a quoted name or
// line cannot move the cursor, retitle the terminal or hide what follows.
// Well-formed UTF-8 passes unchanged, apart from the C1 controls (U+0080 to
// U+009F), which some terminals obey; bytes that are not UTF-8 are escaped.
std::string printable(std::string_view text);
