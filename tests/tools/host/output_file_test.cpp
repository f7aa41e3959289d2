// What a render does to the file system around its OUT: the file it replaces,
// what a killed render leaves behind, and WAV headers other tools accept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "test_signals.h"
#include "vsthost_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;

struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// Owners to give a file that this test may give it: as root any, otherwise
// another of the user's groups where there is one.
void otherOwners(uid_t& uid, gid_t& gid) {
  uid = geteuid();
  gid = getegid();
  if (uid == 0) {
    uid = 12345;
    gid = 54321;
    return;
  }
  gid_t groups[64];
  const int count = getgroups(64, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] != gid) {
      gid = groups[i];
      return;
    }
  }
}

TEST(VsthostOutputFile, ReplacedFileKeepsItsPermissionsAndOwnersWhileOtherNamesKeepTheOldContent) {
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  const std::string out = folder.file("out.wav");
  writeAudio(in, ramp(2, kRate, 0.1));
  std::ofstream(out) << "previous render";
  uid_t uid = 0;
  gid_t gid = 0;
  otherOwners(uid, gid);
  ASSERT_EQ(chown(out.c_str(), uid, gid), 0);
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  fs::create_hard_link(out, folder.file("take-1.wav"));

  const RunResult run = runVsthost({"render", PROBE_PLUGIN, in, out, "--tail", "0", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const struct stat replaced = statusOf(out);
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  EXPECT_EQ(replaced.st_uid, uid);
  EXPECT_EQ(replaced.st_gid, gid);
  EXPECT_EQ(readAudio(out).frames(), kRate / 10);
  EXPECT_EQ(run.err, "vsthost: warning: " + out +
                         " had 1 other name (hard link), which still names the old content\n");
  EXPECT_EQ(readTextFile(folder.file("take-1.wav")), "previous render");

  // A new file gets what the user's umask leaves, and no warning.
  const mode_t umaskNow = umask(0);
  umask(umaskNow);
  const std::string fresh = folder.file("fresh.wav");
  const RunResult second = runVsthost({"render", PROBE_PLUGIN, in, fresh, "--tail", "0", "-q"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(statusOf(fresh).st_mode & 07777, 0666u & ~umaskNow);
}

// How the sweep tests run vsthost: as this user, or through a command that
// runs it as another (`as` then comes before the program).
struct Runner {
  std::vector<std::string> as;
  Environment env;
  std::vector<std::string> command(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = as;
    argv.push_back(VSTHOST_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
};

// Starts a render made slow (20 ms a block) where unnamed files are not
// possible, and waits until it is writing its output.
pid_t startSlowRender(const Runner& runner, const std::string& in, const std::string& out,
                      const std::string& log) {
  Environment slow = runner.env;
  slow.insert(slow.end(), {{"VSTHOST_PROBE_SLOW_MS", "20"}, {"VSTHOST_PROBE_LOG", log}});
  const pid_t pid = startProcess(runner.command({"render", PROBE_PLUGIN, in, out, "--tail", "0"}),
                                 slow, "/dev/null", "/dev/null");
  EXPECT_GT(pid, 0);
  // A loaded machine may take long to start it: wait for the log, not a time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (readTextFile(log).find("block 5120 ") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the render into " << out << " did not get going";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pid;
}

std::vector<std::string> partialFilesOf(const ScratchFolder& folder, const std::string& leaf) {
  std::vector<std::string> names;
  const std::regex partial("\\." + std::regex_replace(leaf, std::regex("\\."), "\\.") +
                           "\\.vsthost-partial-[A-Za-z0-9]{6}");
  for (const std::string& name : folder.entries()) {
    if (std::regex_match(name, partial)) names.push_back(name);
  }
  return names;
}

// Where unnamed files are not possible, a killed render leaves a partial file
// with a recognisable name; the next render into the folder removes it, and
// nothing else: not a render still running, not another user's partial
// file (`othersPartial`, named as one), not files that only look alike.
void sweepRemovesOnlyAbandonedPartialFiles(const Runner& runner, const ScratchFolder& folder,
                                           const std::string& othersPartial) {
  const std::string in = folder.file("in.wav");
  const std::string shortIn = folder.file("short.wav");
  const std::string out = folder.file("out.wav");
  writeAudio(in, silence(2, kRate, 10.0));
  writeAudio(shortIn, silence(2, kRate, 2.0));
  std::ofstream(out) << "previous render";
  Runner noTmpfile = runner;
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  noTmpfile.env.insert(noTmpfile.env.end(),
                       {{"LD_PRELOAD", NO_TMPFILE_SHIM},
                        {"ASAN_OPTIONS", std::string(asanOptions != nullptr ? asanOptions : "") +
                                             ":verify_asan_link_order=0"}});

  const pid_t killed = startSlowRender(noTmpfile, in, out, folder.file("killed.log"));
  kill(killed, SIGKILL);
  ASSERT_EQ(waitFor(killed, 10.0), 128 + SIGKILL);
  EXPECT_EQ(readTextFile(out), "previous render");
  const std::vector<std::string> leftovers = partialFilesOf(folder, "out.wav");
  ASSERT_EQ(leftovers.size(), 1u) << "the killed render's partial file";
  EXPECT_GT(fs::file_size(folder.file(leftovers[0])), 0u);

  const pid_t running =
      startSlowRender(noTmpfile, shortIn, folder.file("take.wav"), folder.file("running.log"));
  ASSERT_EQ(partialFilesOf(folder, "take.wav").size(), 1u) << "the running render's partial file";
  // Held where it is (its lock with it) until the next render has swept the
  // folder: on a loaded machine it could otherwise finish first.
  ASSERT_EQ(kill(running, SIGSTOP), 0);
  const std::vector<std::string> lookalikes = {".out.wav.a1b2c3", "out.wav.vsthost-partial-abcdef",
                                               ".out.wav.vsthost-partial-abc",
                                               ".out.wav.vsthost-partial-abcdefg"};
  for (const std::string& name : lookalikes) std::ofstream(folder.file(name)) << "keep";
  fs::create_directory(folder.file(".dir.vsthost-partial-abcdef"));
  fs::create_symlink("in.wav", folder.file(".link.vsthost-partial-abcdef"));

  const ProcessResult next = runProcess(
      noTmpfile.command({"render", PROBE_PLUGIN, in, out, "--tail", "0"}), noTmpfile.env, 300.0);
  kill(running, SIGCONT);
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(readAudio(out).frames(), 10 * kRate);
  EXPECT_FALSE(fileExists(folder.file(leftovers[0])));
  EXPECT_EQ(partialFilesOf(folder, "take.wav").size(), 1u);
  for (const std::string& name : lookalikes) EXPECT_EQ(readTextFile(folder.file(name)), "keep");
  EXPECT_TRUE(fs::is_directory(folder.file(".dir.vsthost-partial-abcdef")));
  EXPECT_TRUE(fs::is_symlink(folder.file(".link.vsthost-partial-abcdef")));
  if (!othersPartial.empty()) {
    EXPECT_EQ(readTextFile(folder.file(othersPartial)), "theirs");
  }

  EXPECT_EQ(waitFor(running, 60.0), 0);
  EXPECT_EQ(readAudio(folder.file("take.wav")).frames(), 2 * kRate);
  // in, short, out, take, two logs, four lookalikes, the folder and the link
  // (and the other user's partial file).
  EXPECT_EQ(folder.entries().size(), othersPartial.empty() ? 12u : 13u);
}

// A partial file of another user that no render holds: a render of this
// user must leave it. Empty when this user cannot
// give a file away.
std::string othersPartialFile(const ScratchFolder& folder, uid_t owner, gid_t group) {
  const std::string name = ".theirs.wav.vsthost-partial-Other1";
  std::ofstream(folder.file(name)) << "theirs";
  // Open to all: only its owner tells that it is not this user's to sweep.
  chmod(folder.file(name).c_str(), 0666);
  if (chown(folder.file(name).c_str(), owner, group) == 0) return name;
  fs::remove(folder.file(name));
  return "";
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

TEST(VsthostOutputFile, PartialFileOfAKilledRenderIsRemovedByTheNextRenderThere) {
  ScratchFolder folder;
  const std::string others = othersPartialFile(folder, kNobody, kNogroup);
  sweepRemovesOnlyAbandonedPartialFiles(Runner{}, folder, others);
}

// The same as an unprivileged user (the suite often runs as root, who may
// open and lock any file): when running as root, vsthost runs as nobody, and
// a partial file of root's stands for another user's.
TEST(VsthostOutputFile, PartialFileOfAKilledRenderIsRemovedAlsoForAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: the test above already runs unprivileged";
  if (!programInstalled("setpriv")) GTEST_SKIP() << "setpriv is not installed (util-linux)";
  const Runner nobody{{"setpriv", "--reuid=" + std::to_string(kNobody),
                       "--regid=" + std::to_string(kNogroup), "--clear-groups", "--"},
                      {}};
  ScratchFolder folder;
  const std::vector<std::string> reach = {"test",       "-x", VSTHOST_EXE, "-a",           "-r",
                                          PROBE_PLUGIN, "-a", "-r",        NO_TMPFILE_SHIM};
  std::vector<std::string> probe = nobody.as;
  probe.insert(probe.end(), reach.begin(), reach.end());
  if (runProcess(probe).exitCode != 0) GTEST_SKIP() << "nobody cannot reach the build's files";
  ASSERT_EQ(chmod(folder.file("").c_str(), 0777), 0);
  const std::string others = othersPartialFile(folder, 0, 0);
  sweepRemovesOnlyAbandonedPartialFiles(nobody, folder, others);
}

// Naming an unnamed file goes through /proc. In a root without it (a bare
// chroot, some containers) the output is written under a partial name
// instead, and the render and the saved state arrive all the same.
TEST(VsthostOutputFile, WithoutProcTheOutputsAreWrittenUnderAPartialName) {
  const std::string hideProc = "unshare -m sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"'";
  if (runShell(hideProc + " true 2> /dev/null") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -m needs privileges)";
  }
  ScratchFolder folder;
  writeAudio(folder.file("in.wav"), ramp(2, kRate, 0.5));
  const std::string err = folder.file("err.txt");
  const int status =
      runShell(hideProc + " \"$VSTHOST\" render '" PROBE_PLUGIN "' '" + folder.file("in.wav") +
               "' '" + folder.file("out.wav") + "' --tail 0 --save-state '" +
               folder.file("s.state") + "' > /dev/null 2> '" + err + "'");
  ASSERT_EQ(status, 0) << readTextFile(err);
  EXPECT_EQ(readAudio(folder.file("out.wav")).frames(), kRate / 2);
  EXPECT_EQ(readTextFile(folder.file("s.state")).rfind("vsthost-state 1\n", 0), 0u);
  EXPECT_EQ(folder.entries().size(), 4u);  // in, out, the state and err.txt: no partial file
}

// What soxi says about a file on stderr, and its length in samples.
std::string soxiWarnings(const std::string& path, long long& frames) {
  const std::string warnings = path + ".soxi-err";
  const std::string count = path + ".soxi-out";
  runShell("soxi -s '" + path + "' > '" + count + "' 2> '" + warnings + "'");
  frames = std::atoll(readTextFile(count).c_str());
  const std::string text = readTextFile(warnings);
  fs::remove(warnings);
  fs::remove(count);
  return text;
}

TEST(VsthostOutputFile, FloatWavFilesAreReadBySoxWithoutComplaint) {
  if (runShell("command -v soxi > /dev/null") != 0) GTEST_SKIP() << "sox is not installed";
  ScratchFolder folder;
  const std::string in = folder.file("in.wav");
  const Audio input = ramp(2, kRate, 0.1);
  writeAudio(in, input);
  const std::string render = "\"$VSTHOST\" render --tail 0 -q " PROBE_PLUGIN " ";
  // Known length; unknown length (from a pipe); standard output into a file,
  // appended to one, and into a pipe: a stream, whose header leaves the length open.
  struct Output {
    std::string name;
    std::string command;
    bool lengthInHeader;
  };
  const std::vector<Output> outputs = {
      {"file.wav", render + "'" + in + "' FILE", true},
      {"from-pipe.wav", "cat '" + in + "' | " + render + "- FILE", true},
      {"stdout.wav", render + "'" + in + "' - > FILE", true},
      {"appended.wav", render + "'" + in + "' - >> FILE", false},
      {"piped.wav", render + "'" + in + "' - | cat > FILE", false},
  };
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    const std::string path = folder.file(output.name);
    const std::string line =
        std::regex_replace(output.command, std::regex("FILE"), "'" + path + "'");
    ASSERT_EQ(runShell(line), 0) << line;
    long long frames = 0;
    EXPECT_EQ(soxiWarnings(path, frames), "");
    EXPECT_EQ(frames, output.lengthInHeader ? input.frames() : 0);
    EXPECT_TRUE(readAudio(path).samples == input.samples);
  }
  const std::string demo = folder.file("demo.wav");
  ASSERT_EQ(runVsthost({"demo-signal", demo, "-q"}).exitCode, 0);
  long long frames = 0;
  EXPECT_EQ(soxiWarnings(demo, frames), "");
  EXPECT_EQ(frames, readAudio(demo).frames());
}

}  // namespace
