// vsthost on Brassvelour itself, once the plug-in is part of the build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "direct_drive.h"
#include "test_signals.h"
#include "tools/host/audio_buffers.h"
#include "tools/host/host_session.h"
#include "tools/host/state_file.h"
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

// Renders with `settings`, then from the state file `state`, and compares
// the samples.
void expectSameRender(const ScratchFolder& folder, const std::vector<std::string>& settings,
                      const std::string& tempo, const std::string& state) {
  auto render = [&](const std::string& out, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"render",         kPlugin,  folder.file("in.wav"),
                                     folder.file(out), "--tail", "0.4",
                                     "--tempo",        tempo};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = runVsthost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readAudio(folder.file(out)).samples;
  };
  EXPECT_TRUE(render("set.wav", settings) == render("loaded.wav", {"--state", state}));
}

// What `vsthost gui` saves after playing: the state once the plug-in has
// processed a block at `tempo` (and so rewritten what Sync rewrites).
std::string stateAfterABlock(const PluginSetup& setup, double tempo) {
  HostSession session(setup, HostMode{.transport = TransportSettings{.tempoBpm = tempo}});
  session.prepare();
  AudioBuffers inputs(2, setup.blockSize);
  AudioBuffers outputs(2, setup.blockSize);
  Activation activation(session.plugin());
  session.plugin().process(inputs.pointers(), outputs.pointers(), setup.blockSize, 2);
  return formatState(captureState(session.plugin()));
}

float savedValue(const std::string& state, int index) {
  const std::string line = "\nparameter " + std::to_string(index) + " ";
  const auto at = state.find(line);
  return at == std::string::npos ? -1.0f : std::strtof(state.c_str() + at + line.size(), nullptr);
}

// Sync rewrites Delay and Max Delay to whole divisions, Max Delay above 1 at
// slow tempos (several divisions, up to what the line holds). Such a state,
// saved, loads back to the same state and renders what the settings it came
// from render, for every division.
TEST_F(VsthostBrassvelour, EverySyncedDivisionSavesAndLoadsBackTheSame) {
  writeAudio(folder.file("in.wav"), click(2, 44100, 0.2, 0.01));
  const std::string stateFile = folder.file("synced.state");
  int aboveOne = 0;
  for (const double tempo : {20.0, 120.0, 300.0}) {
    for (int division = 0; division < 22; ++division) {
      SCOPED_TRACE(std::to_string(tempo) + " bpm, division " + std::to_string(division));
      PluginSetup setup;
      setup.plugin = kPlugin;
      setup.parameters = {{"Max Delay", division % 2 ? 0.37f : 1.0f},
                          {"Delay", 0.3f},
                          {"Resolution", static_cast<float>(division / 21.0)},
                          {"Sync", 1.0f}};
      const std::string saved = stateAfterABlock(setup, tempo);
      std::ofstream(stateFile) << saved;
      aboveOne += savedValue(saved, 7) > 1.0f ? 1 : 0;

      PluginSetup loading;
      loading.plugin = kPlugin;
      loading.stateFile = stateFile;
      EXPECT_EQ(stateAfterABlock(loading, tempo), saved);
      std::vector<std::string> settings;
      for (const ParameterSetting& p : setup.parameters) {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(p.value));
        settings.insert(settings.end(), {"--param", p.key + "=" + value});
      }
      expectSameRender(folder, settings, std::to_string(tempo), stateFile);
    }
  }
  EXPECT_GT(aboveOne, 0) << "no division took Max Delay above 1";
}

// Every parameter at the same value, from 0 through the smallest floats to
// 1: saved by a render, it loads back into the same state and samples.
TEST_F(VsthostBrassvelour, ValuesAcrossTheRangeSaveAndLoadBackTheSame) {
  writeAudio(folder.file("in.wav"), click(2, 44100, 0.2, 0.01));
  const std::string first = folder.file("first.state");
  const std::string second = folder.file("second.state");
  for (const char* value : {"0", "1e-40", "1.1754944e-38", "1e-7", "0.3", "0.99999994", "1"}) {
    SCOPED_TRACE(value);
    std::vector<std::string> settings;
    for (int index = 0; index < 11; ++index) {
      settings.insert(settings.end(), {"--param", std::to_string(index) + "=" + value});
    }
    std::vector<std::string> saving = {"info", kPlugin, "--save-state", first};
    saving.insert(saving.end(), settings.begin(), settings.end());
    ASSERT_EQ(runVsthost(saving).exitCode, 0);
    const RunResult again = runVsthost({"info", kPlugin, "--state", first, "--save-state", second});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readTextFile(second), readTextFile(first));
    expectSameRender(folder, settings, "120", first);
    if (std::string(value) == "1e-40") {
      EXPECT_NE(readTextFile(first).find("parameter 0 9.9999461e-41 FeedBack\n"),
                std::string::npos);
    }
  }
}

}  // namespace
