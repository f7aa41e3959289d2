#include "gesture_printer.h"

#include <cstdio>
#include <string>

#include "plugin_info.h"

namespace {

std::string nameOf(const Plugin& plugin, int index) {
  if (index < 0 || index >= plugin.effect()->numParams) return "";
  return plugin.parameterName(index);
}

}  // namespace

void GesturePrinter::beginEdit(int index) {
  std::printf("begin edit %d \"%s\"\n", index, nameOf(plugin_, index).c_str());
  std::fflush(stdout);
}

void GesturePrinter::automate(int index, float value) {
  // The display text is asked for only on the editor's thread: the plug-in is
  // not prepared for that question from its audio thread.
  std::string display;
  if (std::this_thread::get_id() == guiThread_ && index >= 0 &&
      index < plugin_.effect()->numParams) {
    display = displayWithUnit(plugin_.parameterDisplay(index), plugin_.parameterLabel(index));
  }
  std::printf("automate %d \"%s\" %f \"%s\"\n", index, nameOf(plugin_, index).c_str(),
              static_cast<double>(value), display.c_str());
  std::fflush(stdout);
}

void GesturePrinter::endEdit(int index) {
  std::printf("end edit %d \"%s\"\n", index, nameOf(plugin_, index).c_str());
  std::fflush(stdout);
}
