// Writes the bundle's factory presets from the effect's preset table, so the
// two never differ: presets.ttl with each preset's name and port values, and
// manifest.ttl (from its template) listing every preset.
//
//   brassvelour_lv2_presets MANIFEST_TEMPLATE MANIFEST PRESETS
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "factory_presets.h"
#include "lv2_ports.h"

namespace {
using namespace brassvelour_lv2;

static_assert(vorn::FactoryPreset::kNumValues == kNumParameterPorts);

std::string presetUri(const vorn::FactoryPreset& preset) {
  return std::string("<") + kPluginUri + kPresetFragment + preset.id + ">";
}

// A decimal that reads back as the same float, with a point (so Turtle takes
// it as a decimal number, not an integer).
std::string decimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string result = text;
  if (result.find_first_of(".e") == std::string::npos) result += ".0";
  return result;
}

std::string presetsTurtle() {
  std::ostringstream out;
  out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
         "# Written at build time from the effect's factory preset table.\n";
  for (const auto& preset : vorn::kFactoryPresets) {
    out << "\n"
        << presetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
        << "> ;\n    rdfs:label \"" << preset.name << "\" ;\n    lv2:port";
    for (std::uint32_t port = 0; port < kNumParameterPorts; ++port) {
      out << (port == 0 ? " " : " ,\n        ") << "[ lv2:symbol \"" << kParameterSymbols[port]
          << "\" ; pset:value " << decimal(preset.value(static_cast<int>(port))) << " ]";
    }
    out << " .\n";
  }
  return out.str();
}

std::string manifestEntries() {
  std::ostringstream out;
  for (const auto& preset : vorn::kFactoryPresets) {
    out << "\n"
        << presetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
        << "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
  }
  return out.str();
}

bool writeFile(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (file) return true;
  std::cerr << "brassvelour_lv2_presets: cannot write " << path << "\n";
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: brassvelour_lv2_presets MANIFEST_TEMPLATE MANIFEST PRESETS\n";
    return 2;
  }
  std::ifstream templateFile(argv[1], std::ios::binary);
  std::ostringstream manifest;
  manifest << templateFile.rdbuf();
  if (!templateFile) {
    std::cerr << "brassvelour_lv2_presets: cannot read " << argv[1] << "\n";
    return 1;
  }
  return writeFile(argv[2], manifest.str() + manifestEntries()) &&
                 writeFile(argv[3], presetsTurtle())
             ? 0
             : 1;
}
