// The two kinds of failure vsthost reports to its user.
#pragma once

#include <stdexcept>

// Something the user can act on (missing file, not a plug-in, bad audio...):
// printed as one line on stderr, exit status 1.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A malformed command line: printed with a pointer to --help, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user asked us to stop (SIGINT/SIGTERM); carries the signal number.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signalNumber)
      : std::runtime_error("interrupted"), signalNumber_(signalNumber) {}
  int signalNumber() const { return signalNumber_; }

 private:
  int signalNumber_;
};
