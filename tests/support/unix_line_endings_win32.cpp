// Linked into every test program built for Windows. Their output is read by
// Linux tools under Wine (CTest lists a program's test cases from it, line
// by line), so standard output writes "\n" as it is, not as "\r\n".
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {
[[maybe_unused]] const int kPreviousMode = _setmode(_fileno(stdout), _O_BINARY);
}  // namespace
