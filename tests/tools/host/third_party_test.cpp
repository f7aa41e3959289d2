// Other vendors' VST 2.4 plug-ins from Debian, run as black boxes. The LSP
// plug-ins leak memory of their own at exit, which LeakSanitizer reports, so
// they are tried in the optimised build only; the DISTRHO ones run in both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "direct_drive.h"
#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

constexpr const char* kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";  // dpf-plugins-vst
constexpr const char* kThreeBandEq = "/usr/lib/vst/3BandEQ-vst.so";  // dpf-plugins-vst
constexpr const char* kLspDelay =
    "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";  // lsp-plugins-vst

// Why a third-party plug-in cannot be tried here, or nothing.
std::string unusable(const char* plugin) {
  if (VSTHOST_SANITIZED && plugin == kLspDelay) {
    return "the LSP plug-ins run in the optimised build only (their own leaks)";
  }
  if (!fileExists(plugin)) return std::string(plugin) + " is not installed";
  return "";
}

// Each test gives the plug-ins (and vsthost) a home of their own: the LSP
// plug-ins write their settings under ~/.config, which must not be the
// user's running the tests.
class VsthostThirdParty : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kHomeVariables) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", home.file("").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.file(".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", home.file(".cache").c_str(), 1);
    setenv("XDG_STATE_HOME", home.file(".local/state").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  static constexpr const char* kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                   "XDG_CACHE_HOME", "XDG_STATE_HOME"};
  ScratchFolder home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(VsthostThirdParty, InfoOnDistrhoAndLspPlugins) {
  int tried = 0;
  for (const auto& [plugin, name] :
       {std::pair{kFreeverb, "MaFreeverb"}, std::pair{kThreeBandEq, "3 Band EQ"},
        std::pair{kLspDelay, "Delay Compensator Stereo"}}) {
    SCOPED_TRACE(plugin);
    if (!unusable(plugin).empty()) continue;
    ++tried;
    const RunResult run = runVsthost({"info", plugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("Effect name:    ") + name + "\n"), std::string::npos)
        << run.out;
    const RunResult json = runVsthost({"info", "--json", plugin});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(parsesAsJson(json.out)) << json.out;  // LSP displays hold "°C", "∞"...
    EXPECT_NE(json.out.find(std::string("\"effectName\":\"") + name + "\""), std::string::npos);
  }
  if (tried == 0) GTEST_SKIP() << "none of the third-party plug-ins is installed";
}

TEST_F(VsthostThirdParty, RenderThroughAReverbMatchesDrivingItDirectly) {
  if (const std::string why = unusable(kFreeverb); !why.empty()) GTEST_SKIP() << why;
  ScratchFolder folder;
  const Audio input = click(1, 44100, 0.5, 0.05);
  writeAudio(folder.file("in.wav"), input);
  const RunResult run = runVsthost({"render", kFreeverb, folder.file("in.wav"),
                                    folder.file("out.wav"), "--tail", "1", "--param", "damp=0.2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(folder.file("out.wav"));
  EXPECT_EQ(output.channels, 1);
  ASSERT_EQ(output.frames(), input.frames() + 44100);
  // A reverb keeps sounding after the click.
  float late = 0;
  for (long long i = 44100 / 2; i < output.frames(); ++i)
    late = std::max(late, std::fabs(output.at(i, 0)));
  EXPECT_GT(late, 1e-4f);

  DirectDriveSettings settings;
  settings.tailFrames = 44100;
  settings.parameters = {{1, 0.2f}};
  const Audio direct = driveDirectly(kFreeverb, input, settings);
  ASSERT_EQ(direct.samples.size(), output.samples.size());
  for (std::size_t i = 0; i < direct.samples.size(); ++i) {
    ASSERT_EQ(direct.samples[i], output.samples[i]) << "frame " << i;
  }
}

TEST_F(VsthostThirdParty, RenderThroughAnLspDelayShiftsTheSignal) {
  if (const std::string why = unusable(kLspDelay); !why.empty()) GTEST_SKIP() << why;
  ScratchFolder folder;
  writeAudio(folder.file("in.wav"), click(2, 48000, 0.5, 0.1));
  // mode 0 = samples; "samp" (index 3) set to its normalised value for a delay.
  const RunResult run =
      runVsthost({"render", kLspDelay, folder.file("in.wav"), folder.file("out.wav"), "--tail",
                  "0.5", "--param", "samp=0.01", "--param", "dry=0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(folder.file("out.wav"));
  ASSERT_EQ(output.channels, 2);
  long long loudest = 0;
  for (long long i = 0; i < output.frames(); ++i) {
    if (std::fabs(output.at(i, 0)) > std::fabs(output.at(loudest, 0))) loudest = i;
  }
  EXPECT_GT(std::fabs(output.at(loudest, 0)), 0.5f);
  EXPECT_GT(loudest, 4800) << "the click should come out later than it went in";
}

}  // namespace
