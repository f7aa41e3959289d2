// Mistakes a user can make end with one clear line on stderr, a nonzero exit
// status, and no output file.
#include <gtest/gtest.h>

#include <fstream>

#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

struct Mistake {
  const char* what;
  std::vector<std::string> args;  // IN and OUT stand for the scratch files
  Environment env;
  int exitCode;
  const char* message;
};

TEST(VsthostErrors, EachMistakeGivesOneLineAndNoOutput) {
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  const std::string out = folder.file("out.wav");
  const std::string text = folder.file("notes.txt");
  writeAudio(in, silence(2, 44100, 0.1));
  std::ofstream(text) << "not audio, not a plug-in\n";

  const std::vector<Mistake> mistakes = {
      {"no command", {}, {}, 2, "no command given"},
      {"unknown command", {"play"}, {}, 2, "unknown command 'play'"},
      {"unknown option",
       {"render", PROBE_PLUGIN, in, out, "--speed", "2"},
       {},
       2,
       "unknown option for render: --speed"},
      {"missing OUT", {"render", PROBE_PLUGIN, in}, {}, 2, "render needs PLUGIN IN OUT"},
      {"value above 1",
       {"render", PROBE_PLUGIN, in, out, "--param", "Gain=1.5"},
       {},
       2,
       "must be in [0, 1]"},
      {"value not a number",
       {"render", PROBE_PLUGIN, in, out, "--param", "0=loud"},
       {},
       2,
       "must be a number"},
      {"zero block",
       {"render", PROBE_PLUGIN, in, out, "--block", "0"},
       {},
       2,
       "--block must be a whole number"},
      {"option without value",
       {"render", PROBE_PLUGIN, in, out, "--tempo"},
       {},
       2,
       "option --tempo needs a value"},
      {"bad controller",
       {"render", PROBE_PLUGIN, in, out, "--cc", "128=1"},
       {},
       2,
       "controller number"},
      {"missing plug-in", {"render", folder.file("nothing.so"), in, out}, {}, 1, "no such file"},
      {"not a shared object", {"render", text, in, out}, {}, 1, "is not a loadable plug-in"},
      {"no entry point", {"render", NOT_A_PLUGIN, in, out}, {}, 1, "has no VSTPluginMain"},
      {"entry returns null",
       {"render", PROBE_PLUGIN, in, out},
       {{"VSTHOST_PROBE_FAIL", "null"}},
       1,
       "entry point returned no effect"},
      {"missing input",
       {"render", PROBE_PLUGIN, folder.file("none.wav"), out},
       {},
       1,
       "no such file"},
      {"unreadable audio", {"render", PROBE_PLUGIN, text, out}, {}, 1, "cannot read audio from"},
      {"unknown parameter",
       {"render", PROBE_PLUGIN, in, out, "--param", "Volume=0.5"},
       {},
       1,
       "no parameter named 'Volume'"},
      {"parameter index too big",
       {"render", PROBE_PLUGIN, in, out, "--param", "2=0.5"},
       {},
       1,
       "parameter index 2 is out of range"},
      {"timed unknown parameter",
       {"render", PROBE_PLUGIN, in, out, "--at", "1", "--param", "X=0"},
       {},
       1,
       "no parameter named 'X'"},
      {"program out of range",
       {"render", PROBE_PLUGIN, in, out, "--program", "2"},
       {},
       1,
       "program 2 is out of range"},
      {"unsupported output",
       {"render", PROBE_PLUGIN, in, folder.file("out.mp3")},
       {},
       1,
       "must end in .wav or .flac"},
      {"float FLAC",
       {"render", PROBE_PLUGIN, in, folder.file("out.flac"), "--format", "f32"},
       {},
       1,
       "FLAC cannot hold 32-bit float"},
      {"output folder missing",
       {"render", PROBE_PLUGIN, in, folder.file("no/out.wav")},
       {},
       1,
       "cannot write"},
  };
  for (const Mistake& mistake : mistakes) {
    SCOPED_TRACE(mistake.what);
    const RunResult run = runVsthost(mistake.args, mistake.env);
    EXPECT_EQ(run.exitCode, mistake.exitCode);
    EXPECT_EQ(run.err.rfind("vsthost: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(mistake.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(fileExists(out));
    EXPECT_EQ(folder.entries().size(), 2u) << "something was left in the output folder";
  }
}

TEST(VsthostErrors, HelpIsNotAnError) {
  for (const char* command : {"info", "render", "gui", "demo-signal"}) {
    const RunResult run = runVsthost({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_NE(run.out.find("usage: vsthost"), std::string::npos) << command;
  }
}

}  // namespace
