// Mistakes a user can make end with one clear line on stderr, a nonzero exit
// status, and no output file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "test_signals.h"
#include "tools/host/printable_text.h"
#include "vsthost_runner.h"

namespace {

// One wrong invocation, the exit status it must give and a piece of the stderr line it must
// contain.
struct Mistake {
  const char* what;
  std::vector<std::string> args;  // IN and OUT stand for the scratch files
  Environment env;
  // In the table, 2 goes with arguments refused on their own and 1 with problems found in files,
  // the plug-in or the system.
  int exitCode;
  std::string message;
};

TEST(VsthostErrors, EachMistakeGivesOneLineAndNoOutput) {
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  const std::string out = folder.file("out.wav");
  const std::string text = folder.file("notes.txt");
  // A valid input and output let each row carry exactly one mistake.
  writeAudio(in, silence(2, 44100, 0.1));
  std::ofstream(text) << "not audio, not a plug-in\n";
  const std::string fifo = folder.file("fifo.wav");
  // A named pipe exercises the refusal of inputs that are not regular files.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A header claiming 2147483647 Hz (the rate sits at byte 24 of the fmt chunk).
  const std::string absurdRate = folder.file("rate.wav");
  writeAudio(absurdRate, silence(2, 44100, 0.1));
  {
    // The stream closes at the end of this block, before any run reads the file.
    std::fstream file(absurdRate, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(24);
    file.write("\xff\xff\xff\x7f", 4);
  }
  // Symbolic links that lead to each other and never to a file.
  const std::string loop = folder.file("loop.wav");
  // Relative targets resolve inside the folder, so each link points at the other and resolving
  // either one loops.
  std::filesystem::create_symlink("loop-back.wav", loop);
  std::filesystem::create_symlink("loop.wav", folder.file("loop-back.wav"));
  // Counted after every fixture exists, so any file a failing run leaves behind changes the count.
  const std::size_t filesBefore = folder.entries().size();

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
      {"tail of a billion seconds",
       {"render", PROBE_PLUGIN, in, out, "--tail", "1e9"},
       {},
       2,
       "--tail must be at most 3600 seconds (one hour)"},
      {"change after an hour",
       {"render", PROBE_PLUGIN, in, out, "--at", "3601", "--cc", "7=1"},
       {},
       2,
       "--at must be at most 3600 seconds"},
      {"absurd --rate", {"demo-signal", out, "--rate", "1e300"}, {}, 2, "--rate must be from 1"},
      {"absurd sample rate",
       {"render", PROBE_PLUGIN, absurdRate, out},
       {},
       1,
       "sample rate of 2147483647 Hz is beyond"},
      {"FIFO as input", {"render", PROBE_PLUGIN, fifo, out}, {}, 1, "it is not a regular file"},
      {"output is a link loop",
       {"render", PROBE_PLUGIN, in, loop},
       {},
       1,
       "cannot write " + loop + ": Too many levels of symbolic links"},
      // A quoted argument or file name cannot send the terminal commands.
      {"control bytes in an argument",
       {"render", PROBE_PLUGIN, in, out, "--param", "\x1b]0;title\x07=0.5"},
       {},
       1,
       "no parameter named '\\x1b]0;title\\x07'"},
      {"control bytes in a command", {"\x1b]0;title\x07"}, {}, 2, "'\\x1b]0;title\\x07'"},
      {"control bytes in a file name",
       {"render", PROBE_PLUGIN, folder.file("\x1b]0;title\x07.wav"), out},
       {},
       1,
       "no such file: " + folder.file("\\x1b]0;title\\x07.wav")},
      // The probe would write its log into the folder if it were loaded.
      {"gui without a display",
       {"gui", PROBE_PLUGIN, "--play", folder.file("none.wav")},
       {{"DISPLAY", ""}, {"VSTHOST_PROBE_LOG", folder.file("calls.log")}},
       1,
       "vsthost: cannot open the X display (is DISPLAY set?)\n"},
  };
  // Rows run independently; the trace names the row in any failure.
  for (const Mistake& mistake : mistakes) {
    SCOPED_TRACE(mistake.what);
    const RunResult run = runVsthost(mistake.args, mistake.env);
    EXPECT_EQ(run.exitCode, mistake.exitCode);
    // rfind at position 0 is a prefix test.
    EXPECT_EQ(run.err.rfind("vsthost: ", 0), 0u) << run.err;
    // Exactly one byte below 0x20, the final newline, proves the message is one line and that
    // control bytes from arguments were escaped.
    EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              1)
        << "one line, no other control bytes: " << run.err;
    EXPECT_NE(run.err.find(mistake.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // No row may create OUT; other output names are covered by the entry count below.
    EXPECT_FALSE(fileExists(out));
    EXPECT_EQ(folder.entries().size(), filesBefore) << "something was left in the output folder";
  }
  // Writing through the loop must not have replaced the link itself.
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

// Text in messages: UTF-8 names as they are; control bytes, the C1 controls
// and bytes that are not UTF-8 escaped.
TEST(VsthostErrors, PrintableTextEscapesWhatATerminalWouldObey) {
  EXPECT_EQ(printable("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"),
            "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5");
  // The length 11 keeps the trailing NUL; tab and newline are escaped too, in lowercase hex.
  EXPECT_EQ(printable(std::string("\x1b]0;t\x07 \t\n\x7f\0", 11)),
            "\\x1b]0;t\\x07 \\x09\\x0a\\x7f\\x00");
  // CSI as a C1 control, a lone continuation byte, an overlong slash, a
  // surrogate, a cut-off sequence.
  EXPECT_EQ(printable("\xc2\x9b"
                      "2J \x80 \xc0\xaf \xed\xa0\x80 \xe2\x82"),
            "\\xc2\\x9b2J \\x80 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82");
  // A plug-in's Latin-1 text: the degree sign and e acute as characters; the
  // C1 range is still escaped.
  EXPECT_EQ(printable("0 \xb0 caf\xe9 \x9b", NonUtf8::kLatin1), "0 \xc2\xb0 caf\xc3\xa9 \\x9b");
}

// Each command's --help exits 0 with its usage on stdout, and "help COMMAND" prints the identical
// text.
TEST(VsthostErrors, HelpAndVersionAreNotErrors) {
  for (const char* command : {"info", "render", "gui", "demo-signal"}) {
    const RunResult run = runVsthost({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_NE(run.out.find("usage: vsthost " + std::string(command)), std::string::npos) << command;
    EXPECT_EQ(runVsthost({"help", command}).out, run.out) << command;
  }
  const RunResult version = runVsthost({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the major version is fixed.
  EXPECT_EQ(version.out.rfind("vsthost 1.", 0), 0u) << version.out;
}

// The same file under four names; the hard link shares no path with in.wav, so the refusal cannot
// rest on comparing names.
TEST(VsthostErrors, OutputThatIsTheInputUnderAnyNameIsRefused) {
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  writeAudio(in, ramp(2, 44100, 0.1));
  const std::string original = readTextFile(in);
  std::filesystem::create_symlink("in.wav", folder.file("link.wav"));
  std::filesystem::create_hard_link(in, folder.file("hard.wav"));
  std::filesystem::create_directory(folder.file("sub"));
  for (const std::string& out :
       {in, folder.file("sub/../in.wav"), folder.file("link.wav"), folder.file("hard.wav")}) {
    const RunResult run = runVsthost({"render", PROBE_PLUGIN, in, out, "--param", "Gain=0"});
    EXPECT_EQ(run.exitCode, 1) << out;
    EXPECT_NE(run.err.find("it is the input file"), std::string::npos) << run.err;
  }
  // Standard input or standard output that is the file itself.
  const std::string err = folder.file("err.txt");
  // A "-" stands for standard input or output in these render arguments.
  const std::string render = "\"$VSTHOST\" render " PROBE_PLUGIN " ";
  // Only redirections that do not truncate are used (< , 1<>, >>), so the unchanged content below
  // shows nothing was written.
  for (const std::string& redirection :
       {"- '" + in + "' < '" + in + "'", "'" + in + "' - 1<> '" + in + "'",
        "'" + in + "' - >> '" + in + "'", "- - < '" + in + "' >> '" + in + "'"}) {
    EXPECT_EQ(runShell(render + redirection + " -q 2> '" + err + "'"), 1) << redirection;
    EXPECT_NE(readTextFile(err).find("it is the input file"), std::string::npos) << redirection;
    EXPECT_EQ(readTextFile(in), original) << redirection;
  }
}

TEST(VsthostErrors, RenderThatWouldNotFitIsRefusedWithTheNumbers) {
  ScratchFolder folder;
  writeAudio(folder.file("in.wav"), silence(2, 48000, 1.0));
  // A file size limit stands in for a nearly full disk; both are checked alike.
  rlimit saved{};
  // The child inherits the limit; restoring it right after the run keeps later tests unaffected.
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 100000 bytes reads as 0.1 MB; the render needs 2 s × 48000 frames × 2 channels × 4 bytes =
  // 768000 bytes, about 0.8 MB.
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  const RunResult run = runVsthost(
      {"render", PROBE_PLUGIN, folder.file("in.wav"), folder.file("out.wav"), "--tail", "1"});
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("not enough room to write " + folder.file("out.wav") +
                         ": it needs about 0.8 MB and only 0.1 MB are free"),
            std::string::npos)
      << run.err;
  // Only in.wav remains, so no partial out.wav was left.
  EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(VsthostErrors, CrashMessageFitsTheCommand) {
  if (VSTHOST_SANITIZED) GTEST_SKIP() << "AddressSanitizer handles crashes itself";
  const RunResult run = runVsthost({"info", PROBE_PLUGIN}, {{"VSTHOST_PROBE_CRASH_IN_OPEN", "1"}});
  // The message is printed and the process still ends by SIGSEGV.
  EXPECT_EQ(run.termSignal, SIGSEGV);
  EXPECT_EQ(run.err, "vsthost: the plug-in crashed\n");
}

}  // namespace
