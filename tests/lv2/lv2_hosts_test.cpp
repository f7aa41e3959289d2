// The bundle as Debian's own LV2 tools see it: the validator, lv2info's port
// list, and lv2apply's renders compared bit for bit with vsthost's renders
// of the VST 2.4 build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "child_process.h"
#include "factory_presets.h"
#include "lv2_ports.h"
#include "resolutions.h"
#include "scratch_files.h"
#include "vorn_brassvelour.h"

namespace {

// LV2_PATH for the lilv tools: the build's bundle directory comes first and the system directory
// after it, so the tools find the bundle under test.
const Environment kLv2Path = {{"LV2_PATH", std::string(LV2_BUNDLES) + ":/usr/lib/lv2"}};
// The bundle directory itself. Its files are handed by path to lv2_validate and objdump, which do
// not search LV2_PATH.
const std::string kBundle = std::string(LV2_BUNDLES) + "/brassvelour.lv2";

// lv2info's text for one port: everything from "Port N:" to the next port.
std::map<int, std::string> portSections(const std::string& text) {
  // Sections are keyed by port number; if a number appeared twice, the later section would replace
  // the earlier.
  std::map<int, std::string> sections;
  // A header is a newline, one tab, "Port N:" and a newline. Each section starts at that leading
  // newline.
  const std::regex header("\n\tPort ([0-9]+):\n");
  auto begin = std::sregex_iterator(text.begin(), text.end(), header);
  for (auto match = begin; match != std::sregex_iterator(); ++match) {
    // Each section runs up to where the next header starts, and the last one runs to the end of
    // the text. With headers at offsets 100 and 250 in a 400-byte text, port 0 gets [100, 250) and
    // port 1 gets [250, 400).
    const auto next = std::next(match);
    const std::size_t end =
        next == std::sregex_iterator() ? text.size() : static_cast<std::size_t>(next->position());
    const auto start = static_cast<std::size_t>(match->position());
    sections[std::stoi((*match)[1])] = text.substr(start, end - start);
  }
  return sections;
}

// Answers the value after "Field:" on a line indented by two tabs, or "" when the section has no
// such line. Callers compare against that empty string.
std::string fieldOf(const std::string& section, const std::string& field) {
  std::smatch match;
  // The field name goes into the pattern as it is, so it must hold no regex metacharacters.
  const std::regex line("\t\t" + field + ":[ \t]+([^\n]*)\n");
  return std::regex_search(section, match, line) ? match[1].str() : "";
}

class Lv2Hosts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp skips the test body, so every test here, and the parameterised ones, needs
    // all three tools.
    for (const char* tool : {"lv2_validate", "lv2info", "lv2apply"}) {
      if (!programInstalled(tool))
        GTEST_SKIP() << tool << " is not installed (lv2-dev, lilv-utils)";
    }
  }
};

TEST_F(Lv2Hosts, ValidatorFindsNoErrorInTheBundle) {
  std::vector<std::string> command = {"lv2_validate"};
  for (const char* file : {"manifest.ttl", "brassvelour.ttl", "presets.ttl"})
    command.push_back(kBundle + "/" + file);
  // The UI description is validated only when the bundle has one.
  if (std::filesystem::exists(kBundle + "/brassvelour_ui.ttl"))
    command.push_back(kBundle + "/brassvelour_ui.ttl");
  const ProcessResult result = runProcess(command);
  // The verdict may come on either stream, so both are searched together.
  const std::string all = result.out + result.err;
  EXPECT_EQ(result.exitCode, 0) << all;
  EXPECT_NE(all.find("Found 0 errors"), std::string::npos) << all;
  // The check is case-sensitive: any "warning" anywhere in the output fails the test.
  EXPECT_EQ(all.find("warning"), std::string::npos) << all;
}

TEST_F(Lv2Hosts, Lv2infoShowsEveryPortWithTheEffectsNamesDefaultsAndChoices) {
  const ProcessResult result = runProcess({"lv2info", brassvelour_lv2::kPluginUri}, kLv2Path);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The factory presets by name, and nothing else.
  std::set<std::string> listed, expected;
  // Preset names follow this header, one per line, up to the first empty line.
  const std::size_t presets = result.out.find("\tPresets: \n");
  ASSERT_NE(presets, std::string::npos) << result.out;
  // Reading starts past the header. Leading tabs and spaces are then cut from each line, so the
  // indentation does not matter.
  std::istringstream lines(result.out.substr(presets + 12));
  for (std::string line; std::getline(lines, line) && !line.empty();)
    listed.insert(line.substr(line.find_first_not_of(" \t")));
  for (const auto& preset : vorn::kFactoryPresets) expected.insert(preset.name);
  // Compared as sets, order does not matter. The listing must hold exactly the factory presets'
  // names.
  EXPECT_EQ(listed, expected);
  const auto ports = portSections(result.out);
  // One section per port, so no port is missing from lv2info's view.
  ASSERT_EQ(ports.size(), static_cast<std::size_t>(brassvelour_lv2::kNumPorts)) << result.out;

  // A fresh instance still holds its initial values, which are the defaults the ports must
  // declare.
  VornBrassvelour effect(nullptr);
  // Port index and parameter index are taken to be the same for the parameter ports.
  for (int index = 0; index < VornBrassvelour::kNumParams; ++index) {
    const std::string& port = ports.at(index);
    char name[64] = {};
    effect.getParameterName(index, name);
    char defaultText[32];
    // "%f" prints six decimals, as lv2info does, so 0.5 becomes "0.500000".
    std::snprintf(defaultText, sizeof defaultText, "%f", effect.getParameter(index));
    EXPECT_EQ(fieldOf(port, "Name"), name) << port;
    EXPECT_EQ(fieldOf(port, "Default"), defaultText) << port;
    // Every parameter port spans 0 to 1, the same normalised range the VST parameters use.
    EXPECT_EQ(fieldOf(port, "Minimum"), "0.000000") << port;
    EXPECT_EQ(fieldOf(port, "Maximum"), "1.000000") << port;
  }
  // The ports from kInputLevel to the last must each state a Maximum; fieldOf's "" means the field
  // is absent.
  for (std::uint32_t index = brassvelour_lv2::kInputLevel; index < brassvelour_lv2::kNumPorts;
       ++index) {
    EXPECT_NE(fieldOf(ports.at(static_cast<int>(index)), "Maximum"), "") << ports.at(index);
  }
  // lv2info shows the toggled property by its full URI, so the sync port is found as a switch.
  EXPECT_NE(ports.at(VornBrassvelour::kSync).find("lv2core#toggled"), std::string::npos);

  // Every division by its name spelled out, at the value the effect maps back
  // to it; the default among them.
  const std::string& resolution = ports.at(VornBrassvelour::kResolution);
  for (int entry = 0; entry < vorn::kNumResolutions; ++entry) {
    // Suffixes become words: "1/4 T" turns into "Triplet 1/4", and "1/8 P" into "Dotted 1/8".
    const std::string label = std::regex_replace(
        std::regex_replace(vorn::resolutions[entry], std::regex("^(.*) T$"), "Triplet $1"),
        std::regex("^(.*) P$"), "Dotted $1");
    // A scale point is three tabs, a number, and the quoted label.
    const std::regex point("\t\t\t([0-9.]+) = \"" + label + "\"\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(resolution, match, point)) << label;
    // Setting the port's value for a label and reading the display back proves that the value
    // falls inside that division's range.
    effect.setParameter(VornBrassvelour::kResolution, std::stof(match[1]));
    char shown[16] = {};
    effect.getParameterDisplay(VornBrassvelour::kResolution, shown);
    EXPECT_STREQ(shown, vorn::resolutions[entry]);
  }
  // The leading tab pins the value to exactly 0.0, so a "10.0" cannot match.
  EXPECT_NE(resolution.find("\t0.0 = \"1/128\""), std::string::npos) << resolution;
  const std::string& mode = ports.at(VornBrassvelour::kMode);
  EXPECT_NE(mode.find("0.0 = \"Linear\""), std::string::npos) << mode;
  EXPECT_NE(mode.find("1.0 = \"Analog\""), std::string::npos) << mode;
}

// Hosts merge choices whose names look alike: Ardour dropped "1/4 triplet"
// and "1/4 dotted" beside "1/4" (names that start with the same number), and
// kept "Triplet 1/4". Every port's choices differ however case and spaces are
// read and by their leading number, and the default is one of them.
TEST_F(Lv2Hosts, EveryChoiceHasANameOfItsOwnAndTheDefaultIsAChoice) {
  const ProcessResult result = runProcess({"lv2info", brassvelour_lv2::kPluginUri}, kLv2Path);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Values may be negative here, so the check covers any port's choices.
  const std::regex point("\t\t\t(-?[0-9.]+) = \"([^\"]*)\"\n");
  int ports = 0;
  for (const auto& [index, section] : portSections(result.out)) {
    std::set<std::string> names;
    std::set<double> values;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), point);
         it != std::sregex_iterator(); ++it) {
      // Spaces are dropped and letters lowered, so "Triplet 1/4" and "triplet 1/4" both give
      // "triplet1/4".
      std::string name;
      for (const char c : (*it)[2].str()) {
        if (!std::isspace(static_cast<unsigned char>(c)))
          name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      // A name that starts with a digit is cut at its first space: "1/4 triplet" becomes "1/4" and
      // collides with "1/4". An empty label leaves an empty name, whose [0] is the null character
      // and so no digit.
      if (std::isdigit(static_cast<unsigned char>(name[0])))
        name = (*it)[2].str().substr(0, (*it)[2].str().find(' '));
      // A failed insert means two choices read alike.
      EXPECT_TRUE(names.insert(name).second) << "port " << index << ": " << (*it)[2];
      values.insert(std::stod((*it)[1]));
    }
    // Ports without scale points are left out of the count.
    if (names.empty()) continue;
    ++ports;
    // Since each name is distinct, equal counts also mean that no two choices share a value.
    EXPECT_EQ(values.size(), names.size()) << section;
    // The default is parsed as a double and must match one choice's value exactly.
    EXPECT_EQ(values.count(std::stod(fieldOf(section, "Default"))), 1u) << section;
  }
  // Exactly two ports offer choices, so a choice list added or lost elsewhere fails here.
  EXPECT_EQ(ports, 2);  // Resolution and Mode
}

// jalv applies each factory preset, chosen by its address, with the values
// of the effect's preset table.
TEST_F(Lv2Hosts, JalvAppliesEachFactoryPresetWithTheTablesValues) {
  // These three tools are needed on top of the fixture's own.
  for (const char* tool : {"jalv", "jackd", "jack_wait"}) {
    if (!programInstalled(tool)) GTEST_SKIP() << tool << " is not installed (jalv, jackd2)";
  }
  ScratchFolder scratch;
  // The process id keeps the server name apart from other runs on the same machine.
  const std::string jackName = "brassvelour-presets-" + std::to_string(getpid());
  // The dummy backend needs no sound card. Realtime scheduling is off, and the server's log goes
  // to the scratch folder for the failure message.
  BackgroundProcess jack(
      {"jackd", "--no-realtime", "-n", jackName, "-d", "dummy", "-r", "48000", "-p", "256"}, {},
      scratch.file("jackd.log"));
  // jack_wait blocks until the named server is up, or fails after its own ten seconds.
  ASSERT_EQ(runProcess({"jack_wait", "-w", "-s", jackName, "-t", "10"}, {}, 15.0).exitCode, 0)
      << readTextFile(scratch.file("jackd.log"));
  // jalv's console commands: the presets are loaded by listing them; one
  // chosen reaches the controls through the running plug-in, so they are
  // asked for until it has.
  std::string commands = "{ sleep 1; echo presets";
  for (const auto& preset : vorn::kFactoryPresets) {
    // Each preset is chosen by the plugin URI, the preset fragment and its id. Five "controls"
    // requests follow, 0.4 s apart, so each preset takes about two seconds; with four presets the
    // input lasts about nine seconds.
    commands += std::string("; echo 'preset ") + brassvelour_lv2::kPluginUri +
                brassvelour_lv2::kPresetFragment + preset.id +
                "'; for i in 1 2 3 4 5; do sleep 0.4; echo controls; done";
  }
  commands += std::string("; } | jalv ") + brassvelour_lv2::kPluginUri;
  Environment environment = kLv2Path;
  // This makes jalv connect to the server started above rather than a default one.
  environment.emplace_back("JACK_DEFAULT_SERVER", jackName);
  const ProcessResult result = runProcess({"sh", "-c", commands}, environment, 120.0);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  for (const auto& preset : vorn::kFactoryPresets) {
    std::string controls;
    // The expected block lists every parameter port in order as "symbol = value" with six
    // decimals, for example "mix = 0.500000".
    for (std::uint32_t port = 0; port < brassvelour_lv2::kNumParameterPorts; ++port) {
      char line[64];
      std::snprintf(line, sizeof line, "%s = %f\n", brassvelour_lv2::kParameterSymbols[port],
                    preset.value(static_cast<int>(port)));
      controls += line;
    }
    // The whole block must appear in one piece, so one "controls" reply must show all of the
    // preset's values at once.
    EXPECT_NE(result.out.find(controls), std::string::npos) << preset.name << ":\n" << controls;
  }
}

TEST_F(Lv2Hosts, Lv2benchRunsItAtOneFrameAndAtLongBlocks) {
  if (!programInstalled("lv2bench")) GTEST_SKIP() << "lv2bench is not installed (lilv-utils)";
  // One frame per run and 4096 frames per run both go through 88200 frames.
  for (const char* block : {"1", "4096"}) {
    const ProcessResult result =
        runProcess({"lv2bench", "-b", block, "-n", "88200", brassvelour_lv2::kPluginUri}, kLv2Path);
    EXPECT_EQ(result.exitCode, 0) << block << ": " << result.err;
    // The output must name the plugin, which shows that lv2bench found and ran it.
    EXPECT_NE(result.out.find(brassvelour_lv2::kPluginUri), std::string::npos) << result.out;
  }
}

TEST_F(Lv2Hosts, TheDspBinaryLinksNoGuiLibrary) {
  if (!programInstalled("objdump")) GTEST_SKIP() << "objdump is not installed (binutils)";
  const ProcessResult result = runProcess({"objdump", "-p", kBundle + "/brassvelour_dsp.so"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // objdump -p lists one NEEDED line for each shared library the binary links.
  const std::regex needed("NEEDED +([^\\s]+)");
  int libraries = 0;
  for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), needed);
       it != std::sregex_iterator(); ++it, ++libraries) {
    const std::string library = (*it)[1];
    // Only the C, math and C++ runtimes, libgcc_s and the sanitizer runtimes are allowed.
    EXPECT_TRUE(
        std::regex_match(library, std::regex("lib(c|m|stdc\\+\\+|gcc_s|asan|ubsan)\\.so.*")))
        << library;
  }
  // This guards against a regex that matches nothing and so checks nothing.
  EXPECT_GT(libraries, 0);
}

struct ParameterSet {
  const char* name;
  std::vector<std::pair<int, const char*>> values;  // parameter index, normalised value
};
// Lets gtest print a set by its name.
void PrintTo(const ParameterSet& set, std::ostream* out) { *out << set.name; }

class Lv2applyAgainstVsthost : public Lv2Hosts,
                               public ::testing::WithParamInterface<ParameterSet> {};

TEST_P(Lv2applyAgainstVsthost, RendersTheSameBits) {
  // Indexed by VST parameter index, giving the LV2 port symbol; the order must follow the
  // parameter indices.
  static const char* const kSymbols[] = {"feedback",  "mix",        "delay",      "cutoff",
                                         "resonance", "itime",      "saturation", "max_delay",
                                         "sync",      "resolution", "mode"};
  ScratchFolder scratch;
  const std::string input = scratch.file("in.wav");
  writeAudio(input, hitsAndTone());

  std::vector<std::string> lv2apply = {"lv2apply", "-i", input, "-o", scratch.file("lv2.wav")};
  // "--tail 0" adds nothing past the input, so the two renders can be the same length, which is
  // asserted below.
  std::vector<std::string> vsthost = {
      VSTHOST_EXE, "render", "-q", VST_PLUGIN, input, scratch.file("vst.wav"), "--tail", "0"};
  for (const auto& [index, value] : GetParam().values) {
    // The same value string goes to both hosts: {0, "0.875"} becomes "-c feedback 0.875" for
    // lv2apply and "--param 0=0.875" for vsthost.
    lv2apply.insert(lv2apply.end(), {"-c", kSymbols[index], value});
    vsthost.insert(vsthost.end(), {"--param", std::to_string(index) + "=" + value});
  }
  lv2apply.push_back(brassvelour_lv2::kPluginUri);
  const ProcessResult lv2 = runProcess(lv2apply, kLv2Path);
  ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
  const ProcessResult vst = runProcess(vsthost);
  ASSERT_EQ(vst.exitCode, 0) << vst.err;

  const Audio fromLv2 = readAudio(scratch.file("lv2.wav"));
  const Audio fromVst = readAudio(scratch.file("vst.wav"));
  // The effect renders in stereo.
  ASSERT_EQ(fromLv2.channels, 2);
  ASSERT_EQ(fromLv2.samples.size(), fromVst.samples.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < fromLv2.samples.size(); ++i) {
    // Bytes are compared, not values, so -0 against +0 or differing NaN bits also count as a
    // difference.
    if (std::memcmp(&fromLv2.samples[i], &fromVst.samples[i], sizeof(float)) != 0) ++differing;
  }
  EXPECT_EQ(differing, 0u) << "of " << fromLv2.samples.size() << " samples";
  // Not a render of silence: the delay is heard.
  float peak = 0.0f;
  for (float sample : fromLv2.samples) peak = std::max(peak, std::fabs(sample));
  // A peak above 0.1 rules out two identical silent renders passing.
  EXPECT_GT(peak, 0.1f);
}

// Test names come from each set's name.
INSTANTIATE_TEST_SUITE_P(
    ThreeSettings, Lv2applyAgainstVsthost,
    ::testing::Values(ParameterSet{"Defaults", {}},
                      ParameterSet{"FeedbackFilterAndSaturationDriven",
                                   {{0, "0.875"}, {3, "0.4375"}, {4, "0.6875"}, {6, "0.5"}}},
                      // At the default tempo (120 bpm): dotted eighths, a glide to them.
                      ParameterSet{"SyncedAtTheDefaultTempo",
                                   {{8, "1"}, {9, "0.90625"}, {2, "0.3125"}, {0, "0.5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
