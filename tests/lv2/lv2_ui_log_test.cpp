// A host that cannot get the panel learns why through its log.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lv2_ports.h"
#include "lv2_ui_library.h"
#include "x_test_server.h"

namespace {

// Gives the UI URID mapping and logging, and keeps every logged line with its type's URI.
struct LoggingHost {
  std::map<std::string, LV2_URID> urids;
  std::vector<std::pair<std::string, std::string>> lines;  // type URI, text

  LV2_URID_Map map{
      this, [](LV2_URID_Map_Handle self, const char* uri) {
        auto& urids = static_cast<LoggingHost*>(self)->urids;
        // A known URI keeps its id, and a new one gets the count before insertion plus one. Ids
        // therefore start at 1 and are never 0.
        return urids.emplace(uri, static_cast<LV2_URID>(urids.size() + 1)).first->second;
      }};
  // Both log callbacks end in printList.
  LV2_Log_Log log{this, &LoggingHost::print, &LoggingHost::printList};

  // Looks the id up by a linear search; an unknown id gives "".
  std::string uriOf(LV2_URID urid) const {
    for (const auto& [uri, id] : urids)
      if (id == urid) return uri;
    return "";
  }
  static int printList(LV2_Log_Handle self, LV2_URID type, const char* format, va_list args) {
    char text[512];
    // Text beyond 511 characters is cut off, but the length returned is the full one that
    // vsnprintf reports.
    const int length = std::vsnprintf(text, sizeof text, format, args);
    auto* host = static_cast<LoggingHost*>(self);
    host->lines.emplace_back(host->uriOf(type), text);
    return length;
  }
  static int print(LV2_Log_Handle self, LV2_URID type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = printList(self, type, format, args);
    va_end(args);
    return length;
  }
};

// The host window is 500 by 375 at the screen's corner.
class Lv2UiLog : public ::testing::Test, public HostDisplay {
 protected:
  Lv2UiLog() : HostDisplay(0, 0, 500, 375) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_NO_FATAL_FAILURE(loadUiDescriptor(ui));
  }
  // Instantiates the UI in `window` (none when 0); the handle, cleaned up.
  bool opens(LoggingHost& host, std::uintptr_t window, bool withLog = true) {
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(window)};
    const LV2_Feature map{LV2_URID__map, &host.map};
    const LV2_Feature log{LV2_LOG__log, &host.log};
    // URID mapping is always offered. The parent and log features are added as asked, and the list
    // ends with the null LV2 requires.
    std::vector<const LV2_Feature*> features{&map};
    if (window) features.push_back(&parent);
    if (withLog) features.push_back(&log);
    features.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    // The write function ignores everything, since only opening is tested.
    LV2UI_Handle handle = ui->instantiate(
        ui, brassvelour_lv2::kPluginUri, LV2_BUNDLE,
        [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}, nullptr,
        &widget, features.data());
    if (handle) ui->cleanup(handle);
    return handle != nullptr;
  }

  const LV2UI_Descriptor* ui = nullptr;
};

TEST_F(Lv2UiLog, AFailedOpenSaysWhyAsAnErrorAndAGoodOneSaysNothing) {
  const std::string error = LV2_LOG__Error, prefix = "brassvelour: the editor could not open: ";
  LoggingHost host;
  EXPECT_FALSE(opens(host, 0));
  // This id is not a window on the server, so the UI fails at a different step than with no
  // parent.
  EXPECT_FALSE(opens(host, 0x1fffff0));  // no such window on the server
  // Exactly two error lines are expected, in call order, each naming its own cause.
  EXPECT_EQ(host.lines,
            (std::vector<std::pair<std::string, std::string>>{
                {error, prefix + "the host gave no window to open in\n"},
                {error, prefix + "the host's window is not a window on the X server\n"}}));

  LoggingHost quiet;
  // Without a log the failure still happens, but no line can be recorded.
  EXPECT_FALSE(opens(quiet, 0, false)) << "without a log the host only sees no panel";
  // `parent` is the display's host window, so this open succeeds and logs nothing.
  EXPECT_TRUE(opens(quiet, parent));
  EXPECT_TRUE(quiet.lines.empty());
}

}  // namespace
