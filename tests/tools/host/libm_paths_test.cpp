// The C library chooses its double exp, sin, cos, pow and log by processor:
// with fused multiply-add (x86-64 processors since 2013) or without (older
// ones, or GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA). The two give other
// last bits for a few inputs in ten thousand. The effect takes its filter's
// coefficients, its approach's pole, its Cutoff's corner and its ring's size
// from them: these tests run both paths and say what that changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vsthost_runner.h"

namespace {

const Environment kWithFma = {{"GLIBC_TUNABLES", ""}};
const Environment kWithoutFma = {{"GLIBC_TUNABLES", "glibc.cpu.hwcaps=-AVX2,-FMA"}};

// Without both, the library takes the path without them either way.
bool processorHasFmaAndAvx2() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    const std::string flags = line + " ";
    return flags.find(" fma ") != std::string::npos && flags.find(" avx2 ") != std::string::npos;
  }
  return false;
}

struct Difference {
  long inputs = 0;
  long differing = 0;
  long maxUlps = 0;
};

TEST(LibmPaths, TheEffectsValuesAreTheSameOnBothPathsOfTheCLibrary) {
  ScratchFolder folder;
  const std::string values = folder.file("values");
  const ProcessResult written = runProcess({LIBM_RESULTS, "write", values}, kWithFma);
  ASSERT_EQ(written.exitCode, 0) << written.err;
  const ProcessResult compared = runProcess({LIBM_RESULTS, "compare", values}, kWithoutFma);
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  std::map<std::string, Difference> groups;
  std::istringstream lines(compared.out);
  for (std::string name; lines >> name;) {
    Difference& d = groups[name];
    lines >> d.inputs >> d.differing >> d.maxUlps;
  }
  std::printf("%s", compared.out.c_str());

  // The library's own results: a last bit at most, and only with the
  // setting taking effect do they differ at all.
  long libraryDiffering = 0;
  for (const char* name : {"exp", "sin", "cos", "pow", "log", "powf"}) {
    SCOPED_TRACE(name);
    ASSERT_GT(groups[name].inputs, 0);
    EXPECT_LE(groups[name].maxUlps, 1);
    libraryDiffering += groups[name].differing;
  }
  if (processorHasFmaAndAvx2()) {
    EXPECT_GT(libraryDiffering, 0) << "the setting did not reach the C library";
  }
  // Rounded to float, the effect's values never take the difference along.
  for (const char* name : {"pole", "corner", "filter", "ring"}) {
    SCOPED_TRACE(name);
    ASSERT_GT(groups[name].inputs, 0);
    EXPECT_EQ(groups[name].differing, 0) << "by up to " << groups[name].maxUlps << " ulps";
  }
}

struct Scenario {
  std::string name;
  std::vector<std::string> options;
};

std::vector<Scenario> referenceScenarios() {
  std::vector<Scenario> scenarios;
  std::ifstream file(REFERENCE_SCENARIOS);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    Scenario scenario;
    if (!(words >> scenario.name) || scenario.name[0] == '#') continue;
    for (std::string word; words >> word;) scenario.options.push_back(word);
    scenarios.push_back(scenario);
  }
  return scenarios;
}

TEST(LibmPaths, ReferenceRendersAreTheSameBitsOnBothPathsOfTheCLibrary) {
  if (std::string(BRASSVELOUR_PLUGIN).empty()) GTEST_SKIP() << "the plug-in is not built";
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  ASSERT_EQ(runVsthost({"demo-signal", in}).exitCode, 0);
  const std::vector<Scenario> scenarios = referenceScenarios();
  ASSERT_GE(scenarios.size(), 3u) << REFERENCE_SCENARIOS;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    std::vector<Audio> renders;
    for (const Environment* env : {&kWithFma, &kWithoutFma}) {
      const std::string out = folder.file(scenario.name + std::to_string(renders.size()) + ".wav");
      std::vector<std::string> args = {"render", BRASSVELOUR_PLUGIN, in, out, "--tail", "2", "-q"};
      args.insert(args.end(), scenario.options.begin(), scenario.options.end());
      const RunResult run = runVsthost(args, *env);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      renders.push_back(readAudio(out));
    }
    ASSERT_EQ(renders[0].samples.size(), renders[1].samples.size());
    long differing = 0;
    float largest = 0.0f;
    for (std::size_t i = 0; i < renders[0].samples.size(); ++i) {
      const float a = renders[0].samples[i], b = renders[1].samples[i];
      if (std::memcmp(&a, &b, sizeof a) == 0) continue;
      ++differing;
      largest = std::max(largest, std::fabs(a - b));
    }
    EXPECT_EQ(differing, 0) << "of " << renders[0].samples.size() << " samples, by up to "
                            << largest;
  }
}

}  // namespace
