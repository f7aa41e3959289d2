/*
 * Formats a PluginInfo for the info command, either as aligned text lines or as one JSON object.
 * In the text form, strings that come from the plug-in go through printable with a Latin-1
 * fallback. The JSON form passes the raw strings to JsonWriter. Codes appear both decoded and raw:
 * the unique id as four characters and as hex or a number, and the category and flags as names and
 * as their number.
 */
#include "info_printer.h"

#include <cstdio>

#include "json_writer.h"
#include "printable_text.h"

namespace {

std::string hexId(VstInt32 code) {
  char text[16];
  // The cast to unsigned prints a negative id as its 32-bit pattern, so -1 gives 0xffffffff. That
  // is 10 characters plus the terminator, within the buffer.
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // Separates the words with single spaces, so {"a", "b"} gives "a b". No words, or only empty
  // ones, give "(none)".
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? "(none)" : text;
}

std::string pluginText(const std::string& text) { return printable(text, NonUtf8::kLatin1); }

}  // namespace

void printInfoText(const PluginInfo& info, std::ostream& out, bool allCapabilities) {
  out << "Plug-in:        " << printable(info.path) << '\n'
      << "Effect name:    " << pluginText(info.effectName) << '\n'
      << "Vendor:         " << pluginText(info.vendor) << '\n'
      << "Product:        " << pluginText(info.product) << '\n'
      << "Vendor version: " << info.vendorVersion << '\n'
      << "Unique id:      " << fourCharText(info.uniqueId) << " (" << hexId(info.uniqueId) << ")\n"
      << "Version:        " << info.version << '\n'
      << "VST version:    " << info.vstVersion << '\n'
      << "Category:       " << categoryName(info.category) << " (" << info.category << ")\n"
      << "Flags:          " << joined(flagNames(info.flags)) << " (" << hexId(info.flags) << ")\n"
      << "Inputs:         " << info.numInputs << '\n'
      << "Outputs:        " << info.numOutputs << '\n'
      << "Initial delay:  " << info.initialDelay << " samples\n"
      << "Tail size:      " << info.tailSize << '\n';

  out << "Parameters (" << info.parameters.size() << "):\n";
  for (const ParameterInfo& p : info.parameters) {
    char value[32];
    // Prints the normalised value with six decimals, so 0.5 shows as [0.500000].
    std::snprintf(value, sizeof value, "%.6f", static_cast<double>(p.value));
    char index[32];
    // Right-aligns the index in four columns so the names line up up to index 9999.
    std::snprintf(index, sizeof index, "%4d", p.index);
    out << index << "  " << pluginText(p.name) << " = "
        << pluginText(displayWithUnit(p.display, p.label)) << "  [" << value << "]\n";
  }
  out << "Programs (" << info.programs.size() << ", current " << info.currentProgram << "):\n";
  for (std::size_t i = 0; i < info.programs.size(); ++i) {
    char index[32];
    std::snprintf(index, sizeof index, "%4zu", i);
    out << index << "  " << pluginText(info.programs[i]) << '\n';
  }
  // Most plug-ins know only a few of the capabilities asked: the rest would bury them.
  std::size_t unknown = 0;
  // An answer of 0 counts as unknown. For example, 30 capabilities with 25 zeros print the header
  // "Can do (25 of 30 answered unknown; ...)" and list only the 5 others.
  for (const CapabilityAnswer& c : info.capabilities) unknown += c.answer == 0 ? 1 : 0;
  if (allCapabilities || unknown == 0) {
    out << "Can do:\n";
  } else {
    out << "Can do (" << unknown << " of " << info.capabilities.size()
        << " answered unknown; --all-capabilities lists them):\n";
  }
  for (const CapabilityAnswer& c : info.capabilities) {
    // With --all-capabilities every answer is listed; otherwise the zeros counted above are
    // skipped.
    if (c.answer == 0 && !allCapabilities) continue;
    out << "  " << c.capability << ": " << capabilityAnswerText(c.answer) << '\n';
  }
}

void printInfoJson(const PluginInfo& info, std::ostream& out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("path").value(info.path);
  json.key("effectName").value(info.effectName);
  json.key("vendor").value(info.vendor);
  json.key("product").value(info.product);
  json.key("vendorVersion").value(static_cast<long long>(info.vendorVersion));
  json.key("uniqueId").value(fourCharText(info.uniqueId));
  // Each code is written as a readable key and a separate number key, so a reader can use either
  // one.
  json.key("uniqueIdNumber").value(static_cast<long long>(info.uniqueId));
  json.key("version").value(static_cast<long long>(info.version));
  json.key("vstVersion").value(static_cast<long long>(info.vstVersion));
  json.key("category").value(categoryName(info.category));
  json.key("categoryNumber").value(static_cast<long long>(info.category));
  json.key("flags").beginArray();
  for (const auto& name : flagNames(info.flags)) json.value(name);
  json.endArray();
  json.key("flagsNumber").value(static_cast<long long>(info.flags));
  json.key("numInputs").value(info.numInputs);
  json.key("numOutputs").value(info.numOutputs);
  json.key("initialDelay").value(info.initialDelay);
  json.key("tailSize").value(static_cast<long long>(info.tailSize));
  json.key("parameters").beginArray();
  for (const ParameterInfo& p : info.parameters) {
    json.beginObject();
    json.key("index").value(p.index);
    json.key("name").value(p.name);
    json.key("label").value(p.label);
    json.key("display").value(p.display);
    json.key("value").value(static_cast<double>(p.value));
    json.endObject();
  }
  json.endArray();
  json.key("currentProgram").value(info.currentProgram);
  json.key("programs").beginArray();
  for (const auto& name : info.programs) json.value(name);
  json.endArray();
  json.key("canDo").beginObject();
  for (const CapabilityAnswer& c : info.capabilities) {
    // Unlike the text form, JSON lists every capability, unknown answers included, whatever
    // allCapabilities says.
    json.key(c.capability).value(capabilityAnswerText(c.answer));
  }
  json.endObject();
  json.endObject();
  out << '\n';
}
