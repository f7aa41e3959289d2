// Text from outside (file names, arguments, state files, plug-in strings)
// made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

// What a byte that is not part of well-formed UTF-8 stands for.
enum class NonUtf8 {
  kEscaped,  // unknown: file names, arguments, files
  kLatin1,   // a character of ISO 8859-1: plug-ins' texts, which have no declared
             // encoding and are Latin-1 more often than not (as in the JSON output)
};

// `text` with every control byte written as \xHH, so that a quoted name or
// line cannot move the cursor, retitle the terminal or hide what follows.
// Well-formed UTF-8 passes unchanged, apart from the C1 controls (U+0080 to
// U+009F), which some terminals obey and which are escaped too.
std::string printable(std::string_view text, NonUtf8 otherBytes = NonUtf8::kEscaped);
