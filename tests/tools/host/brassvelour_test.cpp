// vsthost on Brassvelour itself, once the plug-in is part of the build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "direct_drive.h"
#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

// The plug-in of this build; VSTHOST_TEST_BRASSVELOUR may name another build's.
const std::string kPlugin = std::getenv("VSTHOST_TEST_BRASSVELOUR") != nullptr
                                ? std::getenv("VSTHOST_TEST_BRASSVELOUR")
                                : BRASSVELOUR_PLUGIN;

class VsthostBrassvelour : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kPlugin.empty()) GTEST_SKIP() << "the Brassvelour plug-in is not built yet";
  }
  ScratchFolder folder;
};

// The frame of the loudest sample of channel 0 in [fromFrame, toFrame).
long long loudestFrame(const Audio& audio, long long fromFrame, long long toFrame) {
  long long loudest = fromFrame;
  for (long long i = fromFrame; i < std::min(toFrame, audio.frames()); ++i) {
    if (std::fabs(audio.at(i, 0)) > std::fabs(audio.at(loudest, 0))) loudest = i;
  }
  return loudest;
}

TEST_F(VsthostBrassvelour, InfoShowsTheDelaysIdentityAndParameters) {
  const RunResult run = runVsthost({"info", kPlugin});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* expected :
       {"Effect name:    Brassvelour 1.0.2\n", "Vendor:         Vorn @ Pendrawickholme\n",
        "Product:        VORN classic effects\n", "Unique id:      Qvrl (0x5176726c)\n",
        "Category:       Effect (1)\n", "Inputs:         2\n", "Outputs:        2\n",
        "   0  FeedBack = ", "   1  Mix Dry/Wet = ", "  10  Mode = Linear", "   0  Brassvelour\n",
        "   1  Brassvelour\n", "  receiveVstTimeInfo: yes\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << "missing: " << expected << run.out;
  }
  EXPECT_NE(run.out.find("Parameters (11):"), std::string::npos);

  // The bundle folder names the same plug-in.
  const std::string bundle =
      std::filesystem::path(kPlugin).parent_path().parent_path().parent_path().string() + "/";
  const RunResult viaBundle = runVsthost({"info", bundle});
  ASSERT_EQ(viaBundle.exitCode, 0) << viaBundle.err;
  EXPECT_NE(viaBundle.out.find("Effect name:    Brassvelour 1.0.2\n"), std::string::npos);
}

// Brassvelour knows 3 of the 28 capabilities asked: only those are listed
// unless all are asked for.
TEST_F(VsthostBrassvelour, InfoListsTheCapabilitiesAnsweredYesOrNo) {
  const RunResult answered = runVsthost({"info", kPlugin});
  ASSERT_EQ(answered.exitCode, 0) << answered.err;
  const std::string tail = answered.out.substr(answered.out.find("Can do"));
  EXPECT_EQ(tail,
            "Can do (25 of 28 answered unknown; --all-capabilities lists them):\n"
            "  receiveVstEvents: yes\n  receiveVstMidiEvent: yes\n  receiveVstTimeInfo: yes\n");
  const RunResult all = runVsthost({"info", kPlugin, "--all-capabilities"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(linesStartingWith(all.out, "  ").size() - linesStartingWith(answered.out, "  ").size(),
            25u);
  EXPECT_NE(all.out.find("Can do:\n"), std::string::npos);
  EXPECT_NE(all.out.find("  offline: unknown\n"), std::string::npos) << all.out;
}

TEST_F(VsthostBrassvelour, InfoShowsEachUnitOnceAndTheDelayAHostWouldShow) {
  const RunResult defaults = runVsthost({"info", kPlugin});
  ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
  EXPECT_NE(defaults.out.find("   2  Delay = 500.0 ms  ["), std::string::npos) << defaults.out;
  EXPECT_NE(defaults.out.find("   7  Max Delay = 1.000 s  ["), std::string::npos) << defaults.out;
  EXPECT_NE(defaults.out.find("   0  FeedBack = 0.000000 %  ["), std::string::npos) << defaults.out;
  // The effect brings the delay's text up to date at its next block.
  const RunResult changed = runVsthost({"info", kPlugin, "--param", "Delay=0.25"});
  ASSERT_EQ(changed.exitCode, 0) << changed.err;
  EXPECT_NE(changed.out.find("   2  Delay = 250.0 ms  ["), std::string::npos) << changed.out;
}

TEST_F(VsthostBrassvelour, EchoArrivesAfterTheDefaultHalfSecond) {
  writeAudio(folder.file("in.wav"), click(2, 44100, 0.3, 0.1));
  const RunResult run =
      runVsthost({"render", kPlugin, folder.file("in.wav"), folder.file("out.wav"), "--tail", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(folder.file("out.wav"));
  // Default: Max Delay 1 s, Delay half of it.
  EXPECT_NEAR(loudestFrame(output, 4410 + 2000, output.frames()), 4410 + 22050, 64);
}

TEST_F(VsthostBrassvelour, SyncFollowsTheTempoGiven) {
  writeAudio(folder.file("in.wav"), click(2, 44100, 0.3, 0.1));
  // At 150 bpm a quarter note is 0.4 s: half the 1 s maximum rounds to one quarter.
  const RunResult run =
      runVsthost({"render", kPlugin, folder.file("in.wav"), folder.file("out.wav"), "--tail", "1",
                  "--tempo", "150", "--param", "Sync=1", "--param", "Resolution=0.25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(folder.file("out.wav"));
  EXPECT_NEAR(loudestFrame(output, 4410 + 2000, output.frames()), 4410 + 17640, 64);
}

TEST_F(VsthostBrassvelour, RenderMatchesDrivingThePluginDirectly) {
  const Audio input = ramp(2, 44100, 0.5);
  writeAudio(folder.file("in.wav"), input);
  const RunResult run =
      runVsthost({"render", kPlugin, folder.file("in.wav"), folder.file("out.wav"), "--tail", "0.5",
                  "--param", "FeedBack=0.6", "--param", "Cutoff=0.7"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  DirectDriveSettings settings;
  settings.tailFrames = 22050;
  settings.parameters = {{0, 0.6f}, {3, 0.7f}};
  const Audio direct = driveDirectly(kPlugin, input, settings);
  const Audio rendered = readAudio(folder.file("out.wav"));
  ASSERT_EQ(rendered.samples.size(), direct.samples.size());
  EXPECT_TRUE(rendered.samples == direct.samples);
}

// Every parameter away from its default, Sync on and program 1 renamed (in
// the file, as a user would): a fresh process restores all of it and renders
// the very same samples.
TEST_F(VsthostBrassvelour, SavedStateComesBackWholeAndRendersTheSame) {
  writeAudio(folder.file("in.wav"), click(2, 44100, 0.3, 0.1));
  const std::string state = folder.file("dub.state");
  auto render = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"render",         kPlugin,  folder.file("in.wav"),
                                     folder.file(out), "--tail", "1.5",
                                     "--tempo",        "130"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = runVsthost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readAudio(folder.file(out));
  };
  const Audio saved = render(
      "saved.wav",
      {"--program",    "1",         "--param", "FeedBack=0.55",  "--param", "Mix Dry/Wet=0.7",
       "--param",      "Delay=0.3", "--param", "Cutoff=0.6",     "--param", "Resonance=0.2",
       "--param",      "ITime=0.1", "--param", "Saturation=0.3", "--param", "Max Delay=0.5",
       "--param",      "Sync=1",    "--param", "Resolution=0.6", "--param", "Mode=1",
       "--save-state", state});
  std::string text = readTextFile(state);
  const std::string program = "program 1 Brassvelour\n";
  ASSERT_NE(text.find(program), std::string::npos) << text;
  text.replace(text.find(program), program.size(), "program 1 Slow dub\n");
  std::ofstream(state) << text;

  EXPECT_TRUE(render("loaded.wav", {"--state", state}).samples == saved.samples);
  EXPECT_FALSE(render("default.wav", {}).samples == saved.samples);
  const RunResult info =
      runVsthost({"info", "--json", kPlugin, "--state", state, "--save-state", state + "2"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"currentProgram\":1,\"programs\":[\"Brassvelour\",\"Slow dub\"]"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\"name\":\"Sync\",\"label\":\"\",\"display\":\"On\""), std::string::npos)
      << info.out;
  EXPECT_EQ(readTextFile(state + "2"), text);
}

}  // namespace
