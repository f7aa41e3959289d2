/*
 * Drives the vsthost tool's render subcommand end to end with a probe plug-in. Each test writes
 * input audio into a scratch folder, runs vsthost as a child process, and checks three things: the
 * audio it wrote, its stdout and stderr text, and the call log the probe keeps when
 * VSTHOST_PROBE_LOG names a file. The VsthostRender fixture supplies per-test input, output and
 * log paths. Its render helper builds the command line from those paths plus the test's options,
 * and always adds the log variable. Other VSTHOST_PROBE_* variables, set for single runs, change
 * how the probe behaves. The last test checks the file written by the demo-signal subcommand.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "direct_drive.h"
#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

// Sample rate of most generated inputs, and frame counts below derive from it: 0.25 s of tail is
// kRate / 4 = 12000 frames and 0.1 s is kRate / 10 = 4800.
constexpr int kRate = 48000;

class VsthostRender : public ::testing::Test {
 protected:
  // Declared before the paths because members are initialised in declaration order; in, out and
  // log call folder.file, so the folder must already exist. gtest builds a new fixture for each
  // test, so every test gets its own folder.
  ScratchFolder folder;
  std::string in = folder.file("in.wav");
  std::string out = folder.file("out.wav");
  std::string log = folder.file("calls.log");

  // Runs vsthost as render PROBE_PLUGIN in out, followed by the test's options. env is copied so
  // the caller's list stays as it was, and the log variable is added so every fixture run records
  // the probe's calls into log.
  RunResult render(std::vector<std::string> extra, const Environment& env = {}) {
    std::vector<std::string> args = {"render", PROBE_PLUGIN, in, out};
    args.insert(args.end(), extra.begin(), extra.end());
    Environment withLog = env;
    withLog.emplace_back("VSTHOST_PROBE_LOG", log);
    return runVsthost(args, withLog);
  }
};

TEST_F(VsthostRender, MonoInputFeedsBothChannelsUnchangedAtUnityGain) {
  const Audio input = ramp(1, kRate, 0.5);
  writeAudio(in, input);
  const RunResult run = render({"--tail", "0.25", "--block", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // rfind with position 0 can only match at the start, so this checks that stdout begins with the
  // summary line.
  EXPECT_EQ(run.out.rfind("wrote " + out + " (0.75 s, 2 channels, 48000 Hz, peak -6.2 dBFS)", 0),
            0u)
      << run.out;

  const Audio output = readAudio(out);
  ASSERT_EQ(output.channels, 2);
  EXPECT_EQ(output.sampleRate, kRate);
  ASSERT_EQ(output.frames(), input.frames() + kRate / 4);
  for (long long i = 0; i < input.frames(); ++i) {
    ASSERT_EQ(output.at(i, 0), input.at(i, 0)) << "frame " << i;
    ASSERT_EQ(output.at(i, 1), input.at(i, 0)) << "frame " << i;
  }
  // Only the left channel of the tail is checked.
  for (long long i = input.frames(); i < output.frames(); ++i) ASSERT_EQ(output.at(i, 0), 0.0f);
}

// VSTHOST_PROBE_ACCUMULATING switches the probe to its accumulating call; the output must still
// equal the input exactly, so nothing may be left in the output buffers before each call.
TEST_F(VsthostRender, PluginsWithOnlyTheAccumulatingCallGetClearedOutputs) {
  const Audio input = ramp(2, kRate, 0.2);
  writeAudio(in, input);
  const RunResult run = render({"--tail", "0"}, {{"VSTHOST_PROBE_ACCUMULATING", "1"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(readAudio(out).samples == input.samples);
}

// The output format follows the extension and --format: out.wav with no option, out.flac by its
// extension, and pcm16.wav with --format s16. The last two runs skip the fixture helper, so they
// run without the probe log.
TEST_F(VsthostRender, WritesFloatWavByDefaultAndFlacOrPcmOnRequest) {
  writeAudio(in, ramp(2, kRate, 0.1));
  const std::string flac = folder.file("out.flac");
  ASSERT_EQ(render({"--tail", "0"}).exitCode, 0);
  ASSERT_EQ(runVsthost({"render", PROBE_PLUGIN, in, flac, "--tail", "0"}).exitCode, 0);
  const std::string pcm16 = folder.file("pcm16.wav");
  ASSERT_EQ(
      runVsthost({"render", PROBE_PLUGIN, in, pcm16, "--format", "s16", "--tail", "0"}).exitCode,
      0);
  const std::pair<std::string, int> expected[] = {{out, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                                  {flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                                                  {pcm16, SF_FORMAT_WAV | SF_FORMAT_PCM_16}};
  for (const auto& [path, format] : expected) {
    // libsndfile expects SF_INFO zeroed when opening a non-raw file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(info.format, format) << path;
    // 0.1 s with no tail is kRate / 10 = 4800 frames in each file.
    EXPECT_EQ(info.frames, kRate / 10) << path;
    sf_close(file);
  }
}

// The order is read from the probe's log: program change, then the parameter at frame 0, then
// mains 1, which comes before any block in the host-order test's log.
TEST_F(VsthostRender, ProgramThenParametersApplyBeforeTheFirstBlock) {
  writeAudio(in, ramp(2, kRate, 0.1));
  // Program 1 mutes; the Offset set after it is all that is left.
  const RunResult run = render({"--program", "1", "--param", "offset=0.25", "--tail", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(out);
  for (float sample : output.samples) ASSERT_EQ(sample, 0.25f);
  const std::string calls = readTextFile(log);
  // Offset, given by name, is logged as parameter index 1 at frame 0.
  EXPECT_LT(calls.find("program 1"), calls.find("param 1 0.25 at 0"));
  EXPECT_LT(calls.find("param 1 0.25 at 0"), calls.find("mains 1"));
}

// MIDI events are logged with standard status bytes: a control change on channel 1 is b0 and on
// channel 16 is bf, while a note-on on channel 3 is 92 and its note-off is 82. The three events
// set at 0.2 s share boundary 9728 with delta 0, in command-line order.
TEST_F(VsthostRender, TimedChangesLandOnTheFirstBlockBoundaryAtOrAfterTheirTime) {
  writeAudio(in, silence(2, kRate, 0.5));
  // 0.1 s = frame 4800, inside block 18 (4608-4863): applied at 4864.
  // 0.2 s = frame 9600, inside block 37: the control change goes out at 9728.
  const RunResult run =
      render({"--block", "256", "--tail", "0", "--at", "0.1", "--param", "Offset=0.5", "--at",
              "0.2", "--cc", "7=127", "--cc", "16:1=5", "--note", "3:60=100/0.05"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(out);
  // Samples on either side of each boundary: 4863 is the last frame of block 18, and 9727 the last
  // of block 37 (9472-9727).
  EXPECT_EQ(output.at(4863, 0), 0.0f);
  EXPECT_EQ(output.at(4864, 0), 0.5f);
  EXPECT_EQ(output.at(9727, 1), 0.5f);
  EXPECT_EQ(output.at(9728, 1), 1.0f);
  const std::string calls = readTextFile(log);
  EXPECT_NE(calls.find("param 1 0.5 at 4864\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("midi b0 7 127 delta 0 at 9728\nmidi bf 1 5 delta 0 at 9728\n"
                       "midi 92 60 100 delta 0 at 9728\n"),
            std::string::npos)
      << calls;
  // The note ends 0.05 s later, at frame 12000: block boundary 12032.
  EXPECT_NE(calls.find("midi 82 60 0 delta 0 at 12032\n"), std::string::npos) << calls;
}

// The input is 0.1 s (4800 frames), but a change is set at 0.5 s, frame 24000, which is a boundary
// of the 100-frame blocks. The render runs on to include that frame, so the file holds 24001
// frames and its last frame carries the new value even with tail 0.
TEST_F(VsthostRender, ChangesAfterTheInputExtendTheRender) {
  writeAudio(in, silence(2, kRate, 0.1));
  const RunResult run = render({"--block", "100", "--tail", "0", "--at", "0.5", "--param", "1=1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(out);
  ASSERT_EQ(output.frames(), kRate / 2 + 1);
  EXPECT_EQ(output.at(kRate / 2, 0), 1.0f);
}

// 768 frames at 256 per block is exactly three blocks, so the whole log can be compared. ppq
// advances by 256 / 48000 s × 140 / 60 beats = 0.012444 per block, and the flags differ only on
// the first block.
TEST_F(VsthostRender, FollowsTheHostCallOrderAndReportsTimePerBlock) {
  writeAudio(in, silence(2, kRate, 0.016));  // 768 frames: three blocks of 256
  const RunResult run =
      render({"--block", "256", "--tail", "0", "--tempo", "140", "--time-signature", "3/4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // playing | ppq | tempo | bars | time signature | nanoseconds, and "changed" on the first block;
  // process level 4 is offline.
  EXPECT_EQ(readTextFile(log),
            "entry version 2400 sendVstTimeInfo 1\n"
            "open\nsampleRate 48000\nblockSize 256\nmains 1\nstartProcess\n"
            "block 0 256 pos 0 tempo 140 ppq 0.000000 sig 3/4 flags 2f03 level 4\n"
            "block 256 256 pos 256 tempo 140 ppq 0.012444 sig 3/4 flags 2f02 level 4\n"
            "block 512 256 pos 512 tempo 140 ppq 0.024889 sig 3/4 flags 2f02 level 4\n"
            "stopProcess\nmains 0\nclose\n");
}

// 0.005 s is 240 frames, less than one default block, so a single 240-frame block is expected,
// logged without time info.
TEST_F(VsthostRender, NoTimeInfoDeniesItFromTheStart) {
  writeAudio(in, silence(2, kRate, 0.005));
  ASSERT_EQ(render({"--no-time-info", "--tail", "0"}).exitCode, 0);
  const std::string calls = readTextFile(log);
  EXPECT_NE(calls.find("sendVstTimeInfo 0\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("block 0 240 notime level 4\n"), std::string::npos) << calls;
}

// 24000 input frames over 256-frame blocks end inside block 93 (23808-24063). That gives 24064
// frames of input plus 24000 of silence.
TEST_F(VsthostRender, DefaultTailEndsHalfASecondIntoSilence) {
  writeAudio(in, ramp(1, kRate, 0.5));
  const RunResult run = render({"--block", "256"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The block holding the input's last frame is written whole, then 0.5 s of silence.
  EXPECT_EQ(readAudio(out).frames(), 24064 + kRate / 2);
}

// The file is 800 frames at 8000 Hz, and Offset 0.1 keeps the output from ever being silent, so
// the tail stops at its 60 s limit, about 480800 frames in all. The 512-frame tolerance allows for
// block rounding.
TEST_F(VsthostRender, SoundingTailIsCutAfterSixtySecondsWithANote) {
  writeAudio(in, silence(1, 8000, 0.1));
  const RunResult run = render({"--param", "Offset=0.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("still sounding after 60 s"), std::string::npos) << run.err;
  EXPECT_NEAR(readAudio(out).frames(), 60.1 * 8000, 512);
}

// 180 s at 48000 Hz is 8640000 frames per channel, compared exactly with the input.
TEST_F(VsthostRender, LongFileStreamsThroughSampleForSample) {
  const Audio input = ramp(2, kRate, 180.0);  // three minutes
  writeAudio(in, input);
  const RunResult run = runVsthost({"render", PROBE_PLUGIN, in, out, "--tail", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio output = readAudio(out);
  ASSERT_EQ(output.frames(), input.frames());
  EXPECT_TRUE(output.samples == input.samples);
}

// Each signal gets its own process. The 10 s input leaves time to interrupt the render while it is
// still writing.
TEST_F(VsthostRender, InterruptedOrKilledRenderLeavesNoFileAndKeepsAnOldOne) {
  writeAudio(in, silence(2, kRate, 10.0));
  for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    // The old content must survive the interrupted render.
    std::ofstream(out) << "previous render";
    // Removed so the wait below sees only this run's blocks, not those of a previous signal.
    std::filesystem::remove(log);
    // 20 ms per 512-frame block: the whole render would take 20 s.
    const pid_t pid = startVsthost({"render", PROBE_PLUGIN, in, out},
                                   {{"VSTHOST_PROBE_SLOW_MS", "20"}, {"VSTHOST_PROBE_LOG", log}},
                                   folder.file("stdout"), folder.file("stderr"));
    // Wait until the output is being written, then a little longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frame 5120 starts the eleventh 512-frame block (5120 / 512 = 10), and the trailing space
    // keeps block 51200 from matching. The deadline ends the loop if the log never shows it.
    while (readTextFile(log).find("block 5120 ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, signal);
    // waitFor reports a child ended by a signal as 128 plus the signal number.
    EXPECT_EQ(waitFor(pid, 10.0), 128 + signal);
    EXPECT_EQ(readTextFile(out), "previous render");
    // SIGKILL cannot be caught, so no message is expected for it.
    EXPECT_EQ(readTextFile(folder.file("stderr")),
              signal == SIGKILL ? "" : "vsthost: interrupted; no output file was written\n");
    // Five entries means no partial or temporary output file was left next to out.
    EXPECT_EQ(folder.entries().size(), 5u);  // in, out, calls.log, stdout, stderr
  }
}

// Under AddressSanitizer the sanitizer handles the crash, so the host's own message cannot be
// checked.
TEST_F(VsthostRender, CrashingPluginLeavesNoFile) {
  if (VSTHOST_SANITIZED) GTEST_SKIP() << "AddressSanitizer handles crashes itself";
  writeAudio(in, silence(2, kRate, 1.0));
  // Frame 10240 is the start of block 20 at 512 frames per block.
  const RunResult run = render({"--block", "512"}, {{"VSTHOST_PROBE_CRASH_AT", "10240"}});
  EXPECT_EQ(run.termSignal, SIGSEGV);
  EXPECT_EQ(run.err, "vsthost: the plug-in crashed; no output file was written\n");
  EXPECT_FALSE(fileExists(out));
  // Only the input and the log remain: there is no output and no temporary file.
  EXPECT_EQ(folder.entries().size(), 2u);  // in, calls.log
}

// driveDirectly is given the same block size, tail and parameters: --tail 0.1 becomes kRate / 10 =
// 4800 frames, Gain by name is index 0 and 1=0.125 is index 1. The two outputs must then match bit
// for bit.
TEST_F(VsthostRender, OutputMatchesDrivingThePluginDirectly) {
  const Audio input = ramp(2, kRate, 0.3);
  writeAudio(in, input);
  const RunResult run =
      render({"--block", "128", "--tail", "0.1", "--param", "Gain=0.3", "--param", "1=0.125"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  DirectDriveSettings settings;
  settings.blockSize = 128;
  settings.tailFrames = kRate / 10;
  settings.parameters = {{0, 0.3f}, {1, 0.125f}};
  const Audio direct = driveDirectly(PROBE_PLUGIN, input, settings);
  EXPECT_TRUE(readAudio(out).samples == direct.samples);
}

TEST_F(VsthostRender, TruncatedInputIsRenderedWithAWarning) {
  // 0.5 s of stereo is 24000 frames of 2 channels. At 4 bytes a sample the data is 192000 bytes,
  // and cutting 96000 leaves 12000 frames.
  writeAudio(in, ramp(2, kRate, 0.5));
  // Half the samples are lost, the header still promises all 24000 frames.
  std::filesystem::resize_file(in, std::filesystem::file_size(in) - 24000 * 4);
  const RunResult run = render({"--tail", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("in.wav ends early: 12000 frames read of the 24000 its header promises"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readAudio(out).frames(), 12000);
}

// Three input channels go to the probe's two inputs, so the third is dropped with a warning.
TEST_F(VsthostRender, ChannelsThatCannotGoOneToOneAreMixedOrDroppedWithAWarning) {
  writeAudio(in, ramp(3, kRate, 0.1));
  const RunResult dropped = render({"--tail", "0"});
  ASSERT_EQ(dropped.exitCode, 0) << dropped.err;
  EXPECT_NE(
      dropped.err.find("in.wav has 3 channels and the plug-in 2 inputs: channel 3 is dropped"),
      std::string::npos)
      << dropped.err;

  const Audio stereo = ramp(2, kRate, 0.1);
  writeAudio(in, stereo);
  // VSTHOST_PROBE_MONO gives the probe a single input. The two channels are averaged into it, and
  // output channel 1 is compared with that mean.
  const RunResult mixed = render({"--tail", "0"}, {{"VSTHOST_PROBE_MONO", "1"}});
  ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
  EXPECT_NE(mixed.err.find("in.wav has 2 channels and the plug-in one input: channels 1-2 are "
                           "mixed into it"),
            std::string::npos)
      << mixed.err;
  const Audio output = readAudio(out);
  for (long long i = 0; i < output.frames(); ++i) {
    ASSERT_EQ(output.at(i, 1), (stereo.at(i, 0) + stereo.at(i, 1)) * 0.5f) << "frame " << i;
  }
}

// The same 0.5 s stereo ramp is read first from a FLAC file that states no length, then from a
// pipe. Both results must hold the whole input followed by the 0.25 s tail.
TEST_F(VsthostRender, StreamsOfUnknownLengthAreReadToTheirEnd) {
  const Audio input = ramp(2, kRate, 0.5);
  // A FLAC file whose header leaves the length open, as streaming encoders write it.
  const std::string flac = folder.file("stream.flac");
  SF_INFO info{0, kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, 0};
  SNDFILE* file = sf_open(flac.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, input.samples.data(), input.frames());
  sf_close(file);
  {
    // The 36-bit total of samples: the low half of byte 21 and bytes 22 to 25.
    std::fstream stream(flac, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(21);
    // Keeps the high nibble of byte 21, which belongs to the bits-per-sample field of FLAC's
    // STREAMINFO block, and zeros the rest of the total. A total of 0 is FLAC's way of saying the
    // length is unknown.
    const char high = static_cast<char>(stream.get() & 0xF0);
    stream.seekp(21);
    stream.write(&high, 1).write("\0\0\0\0", 4);
  }
  const RunResult run = runVsthost({"render", PROBE_PLUGIN, flac, out, "--tail", "0.25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio fromFlac = readAudio(out);
  ASSERT_EQ(fromFlac.frames(), input.frames() + kRate / 4);
  // Only the input's sample count is compared, because the tail follows it.
  EXPECT_TRUE(std::equal(input.samples.begin(), input.samples.end(), fromFlac.samples.begin()));

  // Through pipes: standard input to standard output, a WAV stream.
  writeAudio(in, input);
  // Both paths are -, so vsthost reads standard input and writes standard output. The cat on each
  // side means neither end is a regular file.
  const std::string piped = folder.file("piped.wav");
  ASSERT_EQ(
      runShell("cat '" + in + "' | \"$VSTHOST\" render " PROBE_PLUGIN " - - --tail 0.25 | cat > '" +
               piped + "'"),
      0);
  const Audio output = readAudio(piped);
  ASSERT_EQ(output.frames(), input.frames() + kRate / 4);
  EXPECT_TRUE(std::equal(input.samples.begin(), input.samples.end(), output.samples.begin()));
}

// 0.2 s at 8000 Hz is 1600 frames in four 400-frame blocks, and NaN starts at frame 800, the third
// block.
TEST_F(VsthostRender, NonFiniteOutputIsCountedAndFailsUnlessAllowed) {
  writeAudio(in, silence(2, 8000, 0.2));
  // NaN from frame 800 on: it never counts as silence, so the tail runs its 60 s.
  const RunResult run = render({"--block", "400"}, {{"VSTHOST_PROBE_NAN_FROM", "800"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("still sounding after 60 s"), std::string::npos) << run.err;
  // With the default tail the file is 1600 + 60 × 8000 = 481600 frames. From frame 800 on that is
  // 480800 frames × 2 channels = 961600 non-finite samples.
  EXPECT_NE(run.err.find("the plug-in output 961600 non-finite samples"), std::string::npos)
      << run.err;
  // The file is still written, even though the exit code is 1.
  EXPECT_EQ(readAudio(out).frames(), 1600 + 60 * 8000);

  const RunResult allowed = render({"--block", "400", "--tail", "0", "--allow-nonfinite"},
                                   {{"VSTHOST_PROBE_NAN_FROM", "800"}});
  EXPECT_EQ(allowed.exitCode, 0);
  // With --tail 0 only frames 800-1599 are NaN: 800 × 2 = 1600 samples, reported as a warning.
  EXPECT_NE(allowed.err.find("warning: the plug-in output 1600 non-finite"), std::string::npos)
      << allowed.err;
  EXPECT_TRUE(std::isnan(readAudio(out).at(800, 0)));
}

// out is a relative link into takes. After the render it must still be a link, and the rendered
// 4800 frames must be in takes/take.wav.
TEST_F(VsthostRender, SymbolicLinkAsOutputIsWrittenThrough) {
  writeAudio(in, ramp(2, kRate, 0.1));
  std::filesystem::create_directory(folder.file("takes"));
  std::ofstream(folder.file("takes/take.wav")) << "previous render";
  std::filesystem::create_symlink("takes/take.wav", out);
  ASSERT_EQ(render({"--tail", "0"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(out));
  EXPECT_EQ(readAudio(folder.file("takes/take.wav")).frames(), kRate / 10);
  EXPECT_EQ(std::filesystem::directory_iterator(folder.file("takes"))->path().filename(),
            "take.wav");
}

// -q is accepted after the subcommand and --quiet before it; either way a successful render prints
// nothing on stdout or stderr.
TEST_F(VsthostRender, QuietPrintsNothingWhenAllIsWell) {
  writeAudio(in, ramp(2, kRate, 0.1));
  for (const auto& args : {std::vector<std::string>{"render", PROBE_PLUGIN, in, out, "-q"},
                           std::vector<std::string>{"--quiet", "render", PROBE_PLUGIN, in, out}}) {
    const RunResult run = runVsthost(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
  }
}

// The run is given a terminal and slowed by 5 ms a block so that progress lines appear on stderr.
TEST_F(VsthostRender, ProgressShowsSpeedTimeLeftAndCountsTheTail) {
  writeAudio(in, ramp(2, kRate, 0.5));
  const RunResult run =
      runVsthostOnTerminal({"render", PROBE_PLUGIN, in, out}, {{"VSTHOST_PROBE_SLOW_MS", "5"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // While the input lasts: how far, how fast, how long still.
  EXPECT_TRUE(std::regex_search(
      run.err, std::regex(R"(\d+% [0-9.]+ s of 0\.5 s, [0-9.]+x real time, 0:0\d left)")))
      << run.err;
  // The tail's length is known only at its end: counted up, never shown as done.
  EXPECT_TRUE(std::regex_search(
      run.err,
      std::regex(
          R"(\] tail \(until 5 s of silence, at most 60 s\) [1-5]\.\d s, [0-9.]+x real time)")))
      << run.err;
  // The tail is never shown as done, so 100% must not appear anywhere.
  EXPECT_EQ(run.err.find("100%"), std::string::npos) << run.err;
}

// demo-signal writes a mono file at the requested rate, here 22050 Hz, about 6.6 s long.
TEST(VsthostDemoSignal, WritesDrumsAndAChordAtMinusTwoDecibels) {
  ScratchFolder folder;
  const std::string path = folder.file("demo.wav");
  const RunResult run = runVsthost({"demo-signal", path, "--rate", "22050"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Audio demo = readAudio(path);
  EXPECT_EQ(demo.channels, 1);
  EXPECT_EQ(demo.sampleRate, 22050);
  EXPECT_NEAR(demo.frames() / 22050.0, 6.6, 0.01);
  float peak = 0;
  for (float s : demo.samples) peak = std::max(peak, std::fabs(s));
  // 20 · log10 turns the linear peak into decibels, so -2 dB is a peak of about 0.794.
  EXPECT_NEAR(20 * std::log10(peak), -2.0, 0.05);
  // The last second is silent, for echoes to ring into.
  for (long long i = demo.frames() - 22050; i < demo.frames(); ++i)
    ASSERT_EQ(demo.samples[i], 0.0f);
}

}  // namespace
