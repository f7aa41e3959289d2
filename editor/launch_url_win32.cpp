// Opens a web address through the shell, which starts the user's browser.
// Only web addresses: anything else handed to the shell could start a program.
#include <windows.h>
// Needs the Windows types first.
#include <shellapi.h>

#include <string_view>

#include "gui/core/wide_text_win32.h"
#include "launch_url.h"

namespace {
constexpr long kNullAddress = 3;
}  // namespace

void reapLaunchedChildren() {}

long launch_url(const char* url) {
  if (!url) return kNullAddress;
  const std::string_view address(url);
  if (!address.starts_with("https://") && !address.starts_with("http://"))
    return ERROR_INVALID_PARAMETER;
  const std::optional<std::wstring> wide = wideFromUtf8(address);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
  // The shell answers a number above 32 for success, else an error code.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32 ? 0 : static_cast<long>(result == 0 ? ERROR_OUTOFMEMORY : result);
}
