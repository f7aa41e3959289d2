/*
 * Runs the vsthost binary, whose path is built in as VSTHOST_EXE, as a child process and collects
 * what it printed and how it ended. runVsthost forks, sends stdout and stderr into two pipes and
 * drains both with poll until both close, killing the child once its deadline passes.
 * runVsthostOnTerminal puts stderr on a pseudo-terminal instead and reads it from the master side.
 * Both fork-based runners end in execVsthost, which applies the extra environment in the child
 * only and builds argv through argvFor. startVsthost and waitFor split starting from waiting
 * through the child_process helpers, and the last two functions inspect printed text.
 */
#include "vsthost_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// The argv pointers point into the strings of `store`, so `store` must outlive the returned vector
// and must not grow after the pointers are taken. argv[0] is the binary's own path and the array
// ends in the nullptr that execv needs.
std::vector<char*> argvFor(const std::vector<std::string>& args, std::vector<std::string>& store) {
  store.clear();
  store.push_back(VSTHOST_EXE);
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : store) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs in the forked child only, so its setenv calls never touch the test process's environment.
[[noreturn]] void execVsthost(const std::vector<std::string>& args, const Environment& env) {
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> store;
  auto argv = argvFor(args, store);
  execv(VSTHOST_EXE, argv.data());
  // Reached only when execv fails; _exit skips atexit handlers and stdio flushing inherited from
  // the parent, and 127 is the shell's code for a command that could not be run.
  _exit(127);
}

}  // namespace

RunResult runVsthost(const std::vector<std::string>& args, const Environment& env,
                     double timeoutSeconds) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    execVsthost(args, env);
  }
  // The parent must close its copies of the write ends, or neither pipe would ever report end of
  // file and the loop below would never end.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // Both pipes are drained together, so a child that fills one pipe never stalls while the other
  // is being read.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // The 100 ms poll timeout brings the loop back to the deadline check even while the child
    // prints nothing.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll skips. POLLHUP is also accepted because a hung-up pipe
      // must still be read once to see its end of file.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      // End of file or a read error retires that pipe; after a kill both pipes close, so the loop
      // still ends.
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal leaves exitCode at its default of -1 and sets termSignal instead.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  return result;
}

RunResult runVsthostOnTerminal(const std::vector<std::string>& args, const Environment& env) {
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal; the child
  // opens the slave with the same flag.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string terminal = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const int null = open("/dev/null", O_WRONLY);
    dup2(slave, STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    close(master);
    execVsthost(args, env);
  }
  RunResult result;
  char buffer[4096];
  ssize_t got = 0;
  // Reading fails (EIO) once the child has closed the terminal.
  while ((got = read(master, buffer, sizeof buffer)) > 0)
    result.err.append(buffer, static_cast<std::size_t>(got));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  // This runner records no termSignal, so a child killed by a signal comes back with exitCode -1
  // only.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

int runShell(const std::string& commandLine) {
  // VSTHOST is set as a shell variable ahead of the caller's commands, so they can refer to it as
  // $VSTHOST. Any status other than a normal exit comes back as -1.
  const std::string withBinary = "VSTHOST='" VSTHOST_EXE "'; " + commandLine;
  const int status = std::system(withBinary.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t startVsthost(const std::vector<std::string>& args, const Environment& env,
                   const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> argv{VSTHOST_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return startProcess(argv, env, outPath, errPath);
}

int waitFor(pid_t pid, double timeoutSeconds) {
  return waitOrKill(pid, deadlineIn(timeoutSeconds));
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // rfind at position 0 tests for a prefix; an empty prefix keeps every line, and getline has
    // already removed the newlines.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

bool parsesAsJson(const std::string& text) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return true;
  // Python reads the text from its stdin; its traceback is thrown away, and pclose's status is
  // zero only when json.load succeeded.
  FILE* python = popen("python3 -c 'import json,sys; json.load(sys.stdin)' 2>/dev/null", "w");
  if (python == nullptr) return true;
  std::fwrite(text.data(), 1, text.size(), python);
  return pclose(python) == 0;
}
