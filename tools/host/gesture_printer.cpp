/*
 * Prints a plug-in's edit gestures to stdout as one line each (begin, automate or end) with the
 * parameter index and name. Automate lines also show the value and, on the editor's thread only,
 * the display text with unit. Each line is flushed at once, so a reader of the pipe sees it as it
 * happens.
 */
#include "gesture_printer.h"

#include <cstdio>
#include <string>

#include "plugin_info.h"
#include "printable_text.h"

namespace {

constexpr const char* kUnprocessedNote = " (text read before the plug-in processed the change)";

std::string nameOf(const Plugin& plugin, int index) {
  // For an index outside the plug-in's parameters the name is printed empty rather than asked of
  // the plug-in.
  if (index < 0 || index >= plugin.effect()->numParams) return "";
  return printable(plugin.parameterName(index), NonUtf8::kLatin1);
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
  const char* note = "";
  if (std::this_thread::get_id() == guiThread_ && index >= 0 &&
      index < plugin_.effect()->numParams) {
    // With no callback set, the text counts as unprocessed and the line carries the note.
    const bool processed = waitForProcessing_ && waitForProcessing_();
    display = displayWithUnit(plugin_.parameterDisplay(index), plugin_.parameterLabel(index));
    if (!processed) note = kUnprocessedNote;
  }
  std::printf("automate %d \"%s\" %f \"%s\"%s\n", index, nameOf(plugin_, index).c_str(),
              static_cast<double>(value), printable(display, NonUtf8::kLatin1).c_str(), note);
  std::fflush(stdout);
}

void GesturePrinter::endEdit(int index) {
  std::printf("end edit %d \"%s\"\n", index, nameOf(plugin_, index).c_str());
  std::fflush(stdout);
}
