// Windows' error codes in the errno terms the rest of vsthost reports with
// std::strerror.
#pragma once

#include <string>

// The errno value closest to the system error `code` (GetLastError()).
int errnoFromWindowsError(unsigned long code);

// The system's own text for `code`, on one line.
std::string windowsErrorText(unsigned long code);
