// vsthost's state files: what --save-state writes, what --state reads back,
// and that a file that does not fit is refused before anything changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

// Binary mode writes the text byte for byte, so the NUL, tab and escape bytes of the cases below
// reach the file unchanged. The temporary stream closes at the end of the statement.
void writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The exact text saved for the probe with program 1, Gain 0.3 and Offset 0.125. It holds a version
// line, the plug-in's id and name, the program index and name, then one line per parameter with
// index, value and name. 0.3 is written as 0.300000012, enough digits to read back as the same
// float, while 0.125 is exact.
const char* const kProbeState =
    "vsthost-state 1\n"
    "plugin 0x50726265 Probe\n"
    "program 1 Silent\n"
    "parameter 0 0.300000012 Gain\n"
    "parameter 1 0.125 Offset\n";

// info applies --program and each --param, then --save-state writes the result, which must equal
// kProbeState.
TEST(VsthostState, SavesProgramNameAndEveryParameterAndLoadsThemBack) {
  ScratchFolder folder;
  const std::string state = folder.file("probe.state");
  const RunResult save = runVsthost({"info", PROBE_PLUGIN, "--program", "1", "--param", "Gain=0.3",
                                     "--param", "1=0.125", "--save-state", state});
  ASSERT_EQ(save.exitCode, 0) << save.err;
  EXPECT_EQ(readTextFile(state), kProbeState);

  // Loaded first, then --param changes it further; the result saved again.
  const std::string again = folder.file("again.state");
  // --state is applied before --param, so the saved copy has Offset 0.5 and everything else as
  // loaded. The JSON reports program 1 and the loaded Gain.
  const RunResult load = runVsthost({"info", "--json", PROBE_PLUGIN, "--state", state, "--param",
                                     "Offset=0.5", "--save-state", again});
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_NE(load.out.find("\"currentProgram\":1"), std::string::npos) << load.out;
  EXPECT_NE(load.out.find("\"name\":\"Gain\",\"label\":\"x\",\"display\":\"0.600\""),
            std::string::npos)
      << load.out;
  // The expected text is kProbeState with the five characters 0.125 replaced by 0.5.
  EXPECT_EQ(readTextFile(again),
            std::string(kProbeState).replace(std::string(kProbeState).find("0.125"), 5, "0.5"));
}

// What a plug-in reports is kept and given back as it was: the smallest
// floats (written with an exponent that underflows on reading) and values
// outside [0, 1]. A value no file can hold back is refused on saving.
TEST(VsthostState, TinyAndOutOfRangeValuesComeBackAsTheyWereAndNaNIsNotSaved) {
  ScratchFolder folder;
  // Each pair gives Gain then Offset: two subnormal floats, then the smallest normal float with a
  // value above 1, then zero with a negative value. Loading and saving again must reproduce the
  // text exactly.
  for (const char* values : {"9.9999461e-41 1.40129846e-45", "1.17549435e-38 1.125", "0 -0.25"}) {
    std::istringstream words(values);
    std::string gain;
    std::string offset;
    // Splits on the space into the two values.
    words >> gain >> offset;
    const std::string text =
        "vsthost-state 1\nplugin 0x50726265 Probe\nprogram 1 Silent\n"
        "parameter 0 " +
        gain + " Gain\nparameter 1 " + offset + " Offset\n";
    const std::string state = folder.file("s.state");
    const std::string again = folder.file("again.state");
    writeTextFile(state, text);
    const RunResult run =
        runVsthost({"info", PROBE_PLUGIN, "--state", state, "--save-state", again});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readTextFile(again), text);
  }
  // VSTHOST_PROBE_NAN_GAIN makes the probe report Gain as NaN, so saving must fail with exit 1 and
  // create no file.
  const std::string nan = folder.file("nan.state");
  const RunResult run =
      runVsthost({"info", PROBE_PLUGIN, "--save-state", nan}, {{"VSTHOST_PROBE_NAN_GAIN", "1"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the plug-in reports parameter 0 (Gain) as NaN"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fileExists(nan));
}

// Renders once with parameters while saving the state, then again from the state alone. The two
// outputs must be equal sample for sample.
TEST(VsthostState, RenderFromASavedStateIsBitIdentical) {
  ScratchFolder folder;
  writeAudio(folder.file("in.wav"), ramp(2, 48000, 0.3));
  const std::string state = folder.file("s.state");
  const RunResult first =
      runVsthost({"render", PROBE_PLUGIN, folder.file("in.wav"), folder.file("a.wav"), "--tail",
                  "0", "--param", "Gain=0.37", "--param", "Offset=0.01", "--save-state", state});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const RunResult second = runVsthost({"render", PROBE_PLUGIN, folder.file("in.wav"),
                                       folder.file("b.wav"), "--tail", "0", "--state", state});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const Audio a = readAudio(folder.file("a.wav"));
  EXPECT_TRUE(a.samples == readAudio(folder.file("b.wav")).samples);
  // The parameters must change the audio; otherwise two pass-through renders would also match.
  EXPECT_NE(a.samples, readAudio(folder.file("in.wav")).samples);
}

// Each file names what is wrong, and the plug-in is never touched: no program
// change reaches it, no output and no new state file appear, and an existing
// state file keeps its contents.
TEST(VsthostState, RefusesFilesThatDoNotFitAndChangesNothing) {
  const std::string good = kProbeState;
  // Replaces the first occurrence of from in a copy of good. from must be present, since find's
  // npos passed to replace throws std::out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  const std::pair<std::string, std::string> cases[] = {
      {"", "is empty"},
      {"RIFF....WAVEfmt ", "is not a vsthost state file"},
      {replaced("vsthost-state 1", "vsthost-state 2"), "version '2'"},
      {replaced("0x50726265 Probe", "0x5176726c Brassvelour"), "another plug-in"},
      {replaced("parameter 1 0.125 Offset\n", ""), "holds 1 parameters"},
      {replaced("parameter 1 0.125 Offset\n", "parameter 0 0.5 Gain\n"), "appears twice"},
      {replaced("parameter 0 0.300000012 Gain\n", ""), "lacks parameter 0"},
      {replaced("0.125", "1e39"), "line 5: bad parameter value '1e39'"},
      {replaced("0.125", "nan"), "bad parameter value 'nan'"},
      // A NUL byte is no number, before another or alone.
      {replaced("0.125", std::string("\0", 1) + "0.125"), "bad parameter value '\\x000.125'"},
      {replaced(" 0.125", std::string(" \0", 2)), "bad parameter value '\\x00'"},
      {replaced("program 1", std::string("program \0", 9) + "1"), "bad program '\\x001'"},
      {replaced("parameter 1", std::string("parameter \0", 11) + "1"),
       "bad parameter index '\\x001'"},
      {replaced("0.125", "\t0.125"), "bad parameter value '\\x090.125'"},
      // Quoted control bytes are shown, not sent to the terminal.
      {replaced("Offset", "\x1b]0;title\x07"), "parameter 1 is '\\x1b]0;title\\x07' there"},
      {replaced("1 0.125 Offset", "1 0.125 Drive"), "parameter 1 is 'Drive' there"},
      {replaced("program 1", "program 7"), "selects program 7"},
      {replaced("program 1 Silent\n", ""), "lacks its 'program' line"},
      {replaced("program 1", "program one"), "line 3: bad program 'one'"},
      {good + "preset 3\n", "line 6: unexpected 'preset'"},
  };
  ScratchFolder folder;
  writeAudio(folder.file("in.wav"), ramp(1, 44100, 0.1));
  const std::string kept = folder.file("kept.state");
  // Each case starts again from a fresh bad.state and a kept.state holding old. The run both loads
  // the bad file and asks to save over kept.state, so a refusal must leave both untouched.
  for (const auto& [text, message] : cases) {
    const std::string state = folder.file("bad.state");
    const std::string log = folder.file("calls.log");
    writeTextFile(state, text);
    writeTextFile(kept, "old\n");
    const RunResult run =
        runVsthost({"render", PROBE_PLUGIN, folder.file("in.wav"), folder.file("out.wav"),
                    "--state", state, "--save-state", kept},
                   {{"VSTHOST_PROBE_LOG", log}});
    EXPECT_EQ(run.exitCode, 1) << message;
    EXPECT_NE(run.err.find(message), std::string::npos)
        << "want '" << message << "' in " << run.err;
    // Counts bytes below 0x20 in stderr. Only the final newline may appear, so NUL, tab, escape
    // and bell must be printed as \x escapes. The cast stops bytes of 0x80 and up from counting as
    // negative.
    EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              1)
        << "only the line's end: " << run.err;
    // No program line in the probe's log shows that no program change reached the plug-in.
    EXPECT_EQ(readTextFile(log).find("program"), std::string::npos) << message;
    EXPECT_FALSE(fileExists(folder.file("out.wav"))) << message;
    EXPECT_EQ(readTextFile(kept), "old\n") << message;
  }
  // Four entries means no out.wav and no temporary file were left by any case.
  EXPECT_EQ(folder.entries().size(), 4u);  // in.wav, bad.state, calls.log, kept.state
}

TEST(VsthostState, ReplacesAnExistingFileWholeOrNotAtAll) {
  ScratchFolder folder;
  const std::string state = folder.file("s.state");
  writeTextFile(state, "old\n");
  // Mode 0640 is set so the check below can tell whether replacing the file kept its permissions.
  std::filesystem::permissions(state, std::filesystem::perms(0640));
  ASSERT_EQ(runVsthost({"info", PROBE_PLUGIN, "--save-state", state}).exitCode, 0);
  EXPECT_EQ(readTextFile(state).rfind("vsthost-state 1\n", 0), 0u);
  EXPECT_EQ(std::filesystem::status(state).permissions(), std::filesystem::perms(0640));

  // A path inside a folder that does not exist cannot be written, and the folder must still hold
  // only s.state.
  const RunResult intoFolder =
      runVsthost({"info", PROBE_PLUGIN, "--save-state", folder.file("missing/s.state")});
  EXPECT_EQ(intoFolder.exitCode, 1);
  EXPECT_NE(intoFolder.err.find("cannot write the state to"), std::string::npos) << intoFolder.err;
  EXPECT_EQ(folder.entries().size(), 1u);

  // A new file gets what the user's umask leaves; a link loop is refused for
  // what it is, and leaves nothing behind.
  const std::string fresh = folder.file("fresh.state");
  // umask 077 leaves only owner bits, so the new file is expected as 0600. The old mask is
  // restored before the ASSERT below can return early.
  const mode_t umaskBefore = umask(077);
  const int savedFresh = runVsthost({"info", PROBE_PLUGIN, "--save-state", fresh}).exitCode;
  umask(umaskBefore);
  ASSERT_EQ(savedFresh, 0);
  EXPECT_EQ(std::filesystem::status(fresh).permissions(), std::filesystem::perms(0600));
  const std::string loop = folder.file("loop.state");
  // Two links point at each other, so opening either fails with ELOOP, whose message is checked.
  // No file may be created beside them.
  std::filesystem::create_symlink("loop-back.state", loop);
  std::filesystem::create_symlink("loop.state", folder.file("loop-back.state"));
  const RunResult looped = runVsthost({"info", PROBE_PLUGIN, "--save-state", loop});
  EXPECT_EQ(looped.exitCode, 1);
  EXPECT_NE(looped.err.find("Too many levels of symbolic links"), std::string::npos) << looped.err;
  EXPECT_EQ(folder.entries().size(), 4u);  // s.state, fresh.state and the two links

  // A missing --state file gives exactly this one line on stderr.
  EXPECT_EQ(runVsthost({"info", PROBE_PLUGIN, "--state", folder.file("none")}).err,
            "vsthost: no such state file: " + folder.file("none") + "\n");
}

}  // namespace
