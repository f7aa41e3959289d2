// The CLAP build as hosts see it: Qtractor's plug-in scanner (built against
// the real CLAP headers, so the judge of our layouts), and vsthost's renders
// of it compared bit for bit with the VST 2.4 build's and lv2apply's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "child_process.h"
#include "scratch_files.h"

namespace {

// Absolute path to Qtractor's scanner. The scanner test skips when nothing exists there, so a
// machine without Qtractor still passes.
constexpr char kScanner[] = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";

// Runs `command` with `stdinText` on its standard input, through the shell.
ProcessResult withInput(const std::string& command, const std::string& stdinText,
                        ScratchFolder& scratch) {
  const std::string input = scratch.file("stdin.txt");
  FILE* file = std::fopen(input.c_str(), "w");
  std::fputs(stdinText.c_str(), file);
  std::fclose(file);
  // The text goes through a scratch file and a shell redirect, so the command reads it as its
  // standard input. The path is single-quoted so that spaces in the scratch folder survive the
  // shell.
  return runProcess({"sh", "-c", command + " < '" + input + "'"});
}

TEST(ClapHosts, QtractorsScannerListsStereoAudioOneMidiInputElevenParametersGuiAndState) {
  if (!std::filesystem::exists(kScanner))
    GTEST_SKIP() << "qtractor is not installed (its scanner " << kScanner << " is missing)";
  ScratchFolder scratch;
  // The request is one line: the "CLAP:" prefix and the plug-in's path, ending in a newline.
  const ProcessResult scan =
      withInput(kScanner, std::string("CLAP:") + CLAP_PLUGIN + "\n", scratch);
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  // CLAP|Name|audio in:out|midi in:out|params in:out|modes|...
  std::istringstream lines(scan.out);
  std::string line;
  std::vector<std::string> fields;
  while (std::getline(lines, line)) {
    // Output lines that do not start with "CLAP|" are skipped. The loop stops at the first one
    // that does, so `fields` holds a single plug-in's record and `line` keeps that record for the
    // messages below.
    if (line.rfind("CLAP|", 0) != 0) continue;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
    break;
  }
  // Fewer than six fields means no CLAP record came back. Printing both streams then shows what
  // the scanner said instead.
  ASSERT_GE(fields.size(), 6u) << scan.out << scan.err;
  std::cout << "qtractor_plugin_scan: " << line << "\n";
  EXPECT_EQ(fields[1], "Brassvelour");
  // The counts read input:output, so "2:2" is two audio channels each way, "1:0" is one MIDI input
  // and no output, and "11:0" is eleven parameters in.
  EXPECT_EQ(fields[2], "2:2");
  EXPECT_EQ(fields[3], "1:0");
  EXPECT_EQ(fields[4], "11:0");
  // The modes field must name both GUI and EXT; other flags may appear around them.
  EXPECT_NE(fields[5].find("GUI"), std::string::npos) << line;
  EXPECT_NE(fields[5].find("EXT"), std::string::npos) << line;
}

TEST(ClapHosts, VsthostInfoShowsTheClapPluginLikeTheVstOne) {
  const ProcessResult clap = runProcess({VSTHOST_EXE, "info", CLAP_PLUGIN});
  ASSERT_EQ(clap.exitCode, 0) << clap.err;
  const ProcessResult vst = runProcess({VSTHOST_EXE, "info", VST_PLUGIN});
  ASSERT_EQ(vst.exitCode, 0) << vst.err;
  // The same parameter lines: names and value texts (units once each).
  for (const char* text : {"FeedBack", "Mix Dry/Wet", "500.0 ms", "1.000 s", "1/128", "Linear"}) {
    EXPECT_NE(clap.out.find(text), std::string::npos) << text << "\n" << clap.out;
  }
  // "ms ms" would mean a value text that already ends in its unit had the unit appended again.
  EXPECT_EQ(clap.out.find("ms ms"), std::string::npos) << clap.out;
}

std::size_t differingSamples(const Audio& a, const Audio& b) {
  // A length mismatch returns the longer length: 1000 against 998 samples gives 1000, so a shorter
  // render can never pass as zero differences.
  if (a.samples.size() != b.samples.size()) return std::max(a.samples.size(), b.samples.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i) {
    // memcmp compares bits, not values, so 0.0 and -0.0 count as different.
    if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) != 0) ++differing;
  }
  return differing;
}

struct RenderCase {
  const char* name;
  std::vector<std::string> options;      // vsthost render options after the files
  std::vector<std::string> lv2Controls;  // lv2apply -c pairs, empty when it cannot render this
};
// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

class ClapRenders : public ::testing::TestWithParam<std::tuple<RenderCase, int>> {};

TEST_P(ClapRenders, AreTheVstBuildsBitsAndLv2applys) {
  const auto& [render, block] = GetParam();
  ScratchFolder scratch;
  const std::string input = scratch.file("in.wav");
  writeAudio(input, hitsAndTone());
  auto run = [&](const char* plugin, const std::string& out) {
    std::vector<std::string> argv = {
        VSTHOST_EXE, "render", "-q",  plugin,    input,
        out,         "--tail", "0.5", "--block", std::to_string(block)};
    // Each case's options follow the fixed arguments. In the cases, `--param` takes an index or a
    // name, `--cc` takes controller=value, and `--at` marks a time from which the following
    // options act.
    argv.insert(argv.end(), render.options.begin(), render.options.end());
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readAudio(out);
  };
  const Audio vst = run(VST_PLUGIN, scratch.file("vst.wav"));
  const Audio clap = run(CLAP_PLUGIN, scratch.file("clap.wav"));
  ASSERT_EQ(clap.channels, 2);
  // The two plug-in builds must agree sample for sample, bit for bit.
  EXPECT_EQ(differingSamples(vst, clap), 0u) << "of " << vst.samples.size();
  float peak = 0.0f;
  for (float sample : clap.samples) peak = std::max(peak, std::fabs(sample));
  // A peak above 0.1 rules out two silent renders matching trivially.
  EXPECT_GT(peak, 0.1f);

  // The lv2apply comparison runs once per case, at block 512, and only for cases that list
  // controls. So only Defaults reaches it, and only where lv2apply is installed.
  if (render.lv2Controls.empty() || block != 512 || !programInstalled("lv2apply")) return;
  // lv2apply renders the input alone, without the tail.
  std::vector<std::string> lv2 = {"lv2apply", "-i", input, "-o", scratch.file("lv2.wav")};
  for (const std::string& control : render.lv2Controls) lv2.push_back(control);
  lv2.push_back("https://brassvelour.org/plugins/brassvelour");
  const ProcessResult applied =
      runProcess(lv2, {{"LV2_PATH", std::string(LV2_BUNDLES) + ":/usr/lib/lv2"}});
  ASSERT_EQ(applied.exitCode, 0) << applied.err;
  Audio fromLv2 = readAudio(scratch.file("lv2.wav"));
  Audio clapHead = clap;
  // The CLAP render carries a 0.5 s tail that lv2apply does not produce, so it is cut to the LV2
  // length before comparing.
  clapHead.samples.resize(fromLv2.samples.size());
  EXPECT_EQ(differingSamples(fromLv2, clapHead), 0u);
}

const RenderCase kCases[] = {
    {"Defaults", {}, {"-c", "feedback", "0"}},
    {"FilterDrivenThenChangedWithMidi",
     {"--param", "0=0.875", "--param", "3=0.4375", "--param", "4=0.6875", "--param", "6=0.5",
      "--at", "0.6", "--cc", "74=20", "--cc", "92=40", "--param", "Delay=0.25"},
     {}},
    {"SyncedAtAHostTempoThenResolutionChanged",
     {"--tempo", "96", "--param", "Sync=1", "--param", "Resolution=0.90625", "--param", "2=0.3125",
      "--param", "0=0.5", "--at", "0.7", "--param", "Resolution=0.45", "--cc", "103=0", "--param",
      "Mode=1"},
     {}},
};

// Three cases times three block sizes gives nine tests, named like "Defaults_Block37".
INSTANTIATE_TEST_SUITE_P(ThreeSettings, ClapRenders,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(1, 37, 512)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_Block" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
