/*
 * Turns the argument vector into one Command variant. parseCommandLine handles version, help and a
 * leading -q, then hands an ArgumentCursor to the parser of the named command. Each command parser
 * calls readArguments with a lambda for its own options; the options the plug-in commands share go
 * through parseSetupOption. Anything that is not an option is collected as a positional and
 * counted at the end. Values are checked as they are read, and any bad input throws UsageError;
 * --at is state carried to later options, so option order matters for timed changes in render.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "host_error.h"

namespace {

constexpr int kMaxBlockSize = 65536;
constexpr int kMidiChannels = 16;
// MIDI data bytes have seven bits, so controller, value, note and velocity stop at 127.
constexpr int kMidiDataMax = 127;

// The texts printed by help; each command's parser returns its own when --help or -h appears among
// its arguments.
const char* const kGeneralHelp =
    "usage: vsthost COMMAND [options]\n"
    "       vsthost help COMMAND | --help | --version\n"
    "\n"
    "Commands:\n"
    "  info PLUGIN [--json] [--rate HZ]        show what a host sees of a VST 2.4 plug-in\n"
    "  render PLUGIN IN OUT [options]          run an audio file through the plug-in offline\n"
    "  gui PLUGIN [--play FILE]                open the plug-in's editor in a window\n"
    "  demo-signal OUT [--rate HZ]             write a short test signal (drum hits and a chord)\n"
    "\n"
    "PLUGIN is a plug-in's .so file or its .vst bundle folder. IN and OUT may be -\n"
    "for standard input and output (a WAV stream). -q or --quiet prints only warnings and\n"
    "errors. Run 'vsthost help COMMAND' for the options of one command.\n";

const char* const kInfoHelp =
    "usage: vsthost info PLUGIN [options]\n"
    "Prints names, identity, flags, channels, parameters, programs and the capabilities\n"
    "the plug-in answered yes or no to.\n"
    "  --json                     print the same as one JSON object (with every answer)\n"
    "  --all-capabilities         also list the capabilities it answered 'unknown' to\n"
    "  --rate HZ                  sample rate to set (default 44100)\n"
    "  --block N                  block size in frames (default 512)\n"
    "  --state FILE               load a state saved with --save-state first\n"
    "  --program N                select program N\n"
    "  --param INDEX|NAME=VALUE   set a parameter (normalised value in [0, 1]); repeatable\n"
    "  --save-state FILE          save the program, its name and every parameter to FILE\n";

const char* const kRenderHelp =
    "usage: vsthost render PLUGIN IN OUT [options]\n"
    "Reads IN (any format libsndfile reads) and writes OUT (.wav, 32-bit float by default,\n"
    "or .flac) at IN's sample rate. A mono IN feeds every plug-in input. IN or OUT may be\n"
    "- for standard input or output (OUT then is a WAV stream).\n"
    "  --state FILE               load a state saved with --save-state first\n"
    "  --program N                select program N before processing\n"
    "  --param INDEX|NAME=VALUE   set a parameter (normalised value in [0, 1]); repeatable\n"
    "  --at SECONDS               the following --param, --cc and --note options happen at\n"
    "                             SECONDS\n"
    "                             (applied at the first block boundary at or after it)\n"
    "  --cc [CHANNEL:]CC=VALUE    send a MIDI control change (channel 1-16, values 0-127)\n"
    "  --save-state FILE          save the state the render starts from (program, its name\n"
    "                             and every parameter) to FILE\n"
    "  --note [CHANNEL:]NOTE=VELOCITY[/SECONDS]\n"
    "                             play a MIDI note (held 0.5 s unless SECONDS is given)\n"
    "  --tempo BPM                tempo reported in the time info (default 120)\n"
    "  --time-signature N/D       time signature reported (default 4/4)\n"
    "  --no-time-info             report no time info at all\n"
    "  --block N                  block size in frames (default 512)\n"
    "  --tail SECONDS             render SECONDS of silence after IN, at most 3600 (default:\n"
    "                             until the output has fallen silent, at most 60 s)\n"
    "  --format f32|s16|s24       sample format of OUT (default f32 for WAV, s24 for FLAC)\n"
    "  --no-progress              no progress bar even on a terminal\n"
    "  --allow-nonfinite          exit 0 even when the plug-in outputs NaN or infinity\n"
    "  -q, --quiet                no progress bar and no summary; warnings and errors only\n";

const char* const kGuiHelp =
    "usage: vsthost gui PLUGIN [options]\n"
    "Opens the plug-in's editor in a window and prints automation gestures as they arrive.\n"
    "  --play FILE                loop FILE through the plug-in at real-time pace (no sound\n"
    "                             card)\n"
    "  --state FILE               load a state saved with --save-state first\n"
    "  --program N                select program N\n"
    "  --param INDEX|NAME=VALUE   set a parameter (normalised value in [0, 1]); repeatable\n"
    "  --tempo BPM                tempo reported in the time info (default 120)\n"
    "  --no-time-info             report no time info at all\n"
    "  --block N                  block size in frames (default 512)\n"
    "  --save-state FILE          save the state the editor leaves (program, its name and\n"
    "                             every parameter) to FILE when the window closes\n"
    "  --close-after SECONDS      close the window by itself after SECONDS (for scripts)\n"
    "  -q, --quiet                print gestures only, no status lines\n";

const char* const kDemoHelp =
    "usage: vsthost demo-signal OUT [options]\n"
    "Writes a mono test signal: two bars of drum-like hits at 120 bpm, then a chord.\n"
    "  --rate HZ                  sample rate (default 44100)\n"
    "  -q, --quiet                print nothing but errors\n";

// Walks the argument list; options may come before, between or after the positional arguments.
class ArgumentCursor {
 public:
  // `start` skips the command name; the cursor keeps a reference, so `args` must outlive it.
  ArgumentCursor(const std::vector<std::string>& args, std::size_t start)
      : args_(args), next_(start) {}

  bool done() const { return next_ >= args_.size(); }
  // Callers check done() first; take() does no bounds check.
  const std::string& take() { return args_[next_++]; }

  // The value of an option, from "--name=value" or the following argument.
  std::string valueOf(const std::string& option, std::optional<std::string>& inlineValue) {
    // An inline value is used once and then cleared, so a second valueOf call for the same
    // argument reads the next argument instead.
    if (inlineValue) {
      std::string value = *inlineValue;
      inlineValue.reset();
      return value;
    }
    if (done()) throw UsageError("option " + option + " needs a value");
    // The next argument is taken whatever it looks like: '--state --json' makes '--json' the state
    // file.
    return take();
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t next_;
};

double parseNumber(const std::string& text, const std::string& what) {
  // errno is cleared because strtod only sets it on failure, and a value left over from an earlier
  // call would make a good number look out of range.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Rejects empty text, trailing characters ('1.5x'), out-of-range values ('1e999' sets ERANGE)
  // and the non-finite spellings strtod accepts, such as 'inf' and 'nan'.
  if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) {
    throw UsageError(what + " must be a number, not '" + text + "'");
  }
  return value;
}

int parseInteger(const std::string& text, const std::string& what, int low, int high) {
  const double value = parseNumber(text, what);
  // Checked as a double, so '1e3' passes as 1000 where the range allows, while '2.5' fails as not
  // whole.
  if (value != std::floor(value) || value < low || value > high) {
    throw UsageError(what + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  // The range check above keeps the cast within int.
  return static_cast<int>(value);
}

double parsePositive(const std::string& text, const std::string& what) {
  const double value = parseNumber(text, what);
  // Zero and negatives fail; used where a length, tempo or rate must be above 0.
  if (value <= 0) throw UsageError(what + " must be above 0, not '" + text + "'");
  return value;
}

// A time of the render in seconds, from 0 up to kMaxTimeSeconds.
double parseSeconds(const std::string& text, const std::string& what) {
  // Used for --at and --tail; 0 is allowed, so '--at 0' is the start.
  const double value = parseNumber(text, what);
  if (value < 0) throw UsageError(what + " must not be negative");
  if (value > kMaxTimeSeconds) {
    throw UsageError(what + " must be at most 3600 seconds (one hour), not '" + text + "'");
  }
  return value;
}

double parseSampleRate(const std::string& text) {
  const double value = parsePositive(text, "--rate");
  // parsePositive already rejects 0; this also rejects rates between 0 and 1, such as 0.5.
  if (value < 1.0 || value > kMaxSampleRateHz) {
    throw UsageError("--rate must be from 1 to 768000 Hz, not '" + text + "'");
  }
  return value;
}

bool isQuietOption(const std::string& option) { return option == "-q" || option == "--quiet"; }

ParameterSetting parseParameter(const std::string& text) {
  // Splits at the last '=', so a name that itself holds '=' still works: 'a=b=0.5' gives key 'a=b'
  // and value 0.5.
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--param needs INDEX=VALUE or NAME=VALUE, not '" + text + "'");
  }
  ParameterSetting setting;
  setting.key = text.substr(0, equals);
  const double value =
      parseNumber(text.substr(equals + 1), "the value of parameter " + setting.key);
  // Values are normalised, as VST parameters are; 1.2 or -0.1 fail here rather than being clamped.
  if (value < 0.0 || value > 1.0) {
    throw UsageError("the value of parameter " + setting.key +
                     " must be in [0, 1] (normalised), not " + text.substr(equals + 1));
  }
  setting.value = static_cast<float>(value);
  return setting;
}

// A status byte carries the message kind in its high nibble and the channel, 0 to 15, in its low
// one; a control change on channel 3 is 0xB0 | 2 = 0xB2.
constexpr unsigned char kControlChangeStatus = 0xB0;
constexpr unsigned char kNoteOnStatus = 0x90;
constexpr unsigned char kNoteOffStatus = 0x80;
constexpr double kDefaultNoteSeconds = 0.5;

// Splits "[CHANNEL:]NUMBER=VALUE"; the channel is 1 to 16 as users count them.
void parseChannelMessage(const std::string& text, const std::string& usage, const char* number,
                         int& channel, int& first, std::string& rest) {
  // Splits at the first '='; text after it, such as '100/2' in a note, is left in `rest` for the
  // caller.
  const auto equals = text.find('=');
  if (equals == std::string::npos) throw UsageError(usage + ", not '" + text + "'");
  std::string head = text.substr(0, equals);
  // Without 'CHANNEL:' the message goes to channel 1: '64=127' gives channel 1, first 64 and rest
  // '127', while '10:36=100' gives channel 10 and first 36.
  channel = 1;
  const auto colon = head.find(':');
  if (colon != std::string::npos) {
    channel = parseInteger(head.substr(0, colon), "the MIDI channel", 1, kMidiChannels);
    head = head.substr(colon + 1);
  }
  // The number after the channel, 0 to 127: a controller for --cc, a note for --note.
  first = parseInteger(head, std::string("the ") + number, 0, kMidiDataMax);
  rest = text.substr(equals + 1);
}

MidiMessage parseControlChange(const std::string& text) {
  int channel = 1;
  int controller = 0;
  std::string value;
  parseChannelMessage(text, "--cc needs [CHANNEL:]CONTROLLER=VALUE", "controller number", channel,
                      controller, value);
  // Channel 1 to 16 becomes the low nibble 0 to 15: '2:7=100' yields 0xB1, 7, 100.
  return {static_cast<unsigned char>(kControlChangeStatus | (channel - 1)),
          static_cast<unsigned char>(controller),
          static_cast<unsigned char>(parseInteger(value, "the controller value", 0, kMidiDataMax))};
}

// Appends in the order the options come, so `changes` is not sorted by time here.
void addMidi(std::vector<TimedChange>& changes, double seconds, const MidiMessage& message) {
  TimedChange& change = changes.emplace_back();
  change.seconds = seconds;
  // The variant holds either a MIDI message or a parameter setting; emplace picks the alternative.
  change.change.emplace<MidiMessage>(message);
}

void addParameter(std::vector<TimedChange>& changes, double seconds, ParameterSetting setting) {
  TimedChange& change = changes.emplace_back();
  change.seconds = seconds;
  change.change.emplace<ParameterSetting>(std::move(setting));
}

// "[CHANNEL:]NOTE=VELOCITY[/SECONDS]": a note on now and its note off SECONDS later.
void addNote(const std::string& text, double atSeconds, std::vector<TimedChange>& changes) {
  int channel = 1;
  int note = 0;
  std::string rest;
  parseChannelMessage(text, "--note needs [CHANNEL:]NOTE=VELOCITY[/SECONDS]", "note number",
                      channel, note, rest);
  double seconds = kDefaultNoteSeconds;
  // Example: '60=100/2' after '--at 1' leaves rest '100' and queues a note on at 1 s and a note
  // off at 3 s; '60=100' alone ends at 1.5 s.
  const auto slash = rest.find('/');
  if (slash != std::string::npos) {
    seconds = parsePositive(rest.substr(slash + 1), "the note length");
    if (seconds > kMaxTimeSeconds) throw UsageError("the note length must be at most 3600 seconds");
    rest = rest.substr(0, slash);
  }
  // Velocity 0 is refused, since a note on with velocity 0 counts as a note off in MIDI.
  const int velocity = parseInteger(rest, "the velocity", 1, kMidiDataMax);
  const auto channelBits = static_cast<unsigned char>(channel - 1);
  addMidi(changes, atSeconds,
          {static_cast<unsigned char>(kNoteOnStatus | channelBits),
           static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)});
  addMidi(changes, atSeconds + seconds,
          {static_cast<unsigned char>(kNoteOffStatus | channelBits),
           static_cast<unsigned char>(note), 0});
}

TransportSettings parseTimeSignature(const std::string& text, TransportSettings transport) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) throw UsageError("--time-signature needs N/D, like 3/4");
  // Both halves are whole numbers from 1 to 64; '6/8' gives 6 and 8.
  transport.timeSigNumerator = parseInteger(text.substr(0, slash), "the beats per bar", 1, 64);
  transport.timeSigDenominator = parseInteger(text.substr(slash + 1), "the beat unit", 1, 64);
  // The transport is taken and returned by value, so a tempo set earlier stays as it was.
  return transport;
}

// Splits "--name=value" into its two halves.
std::string splitOption(const std::string& arg, std::optional<std::string>& inlineValue) {
  const auto equals = arg.find('=');
  // Only '--' options split at '='; '--param=gain=0.5' splits at the first '=' into '--param' and
  // 'gain=0.5', while '-q' or a positional like '60=100' is returned whole.
  if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return arg;
  inlineValue = arg.substr(equals + 1);
  return arg.substr(0, equals);
}

// Handles the options every plug-in command shares; false when `option` is not one of them.
bool parseSetupOption(const std::string& option, ArgumentCursor& cursor,
                      std::optional<std::string>& inlineValue, PluginSetup& setup) {
  if (option == "--program") {
    // Each shared option overwrites an earlier one, except --param, which appends.
    setup.program = parseInteger(cursor.valueOf(option, inlineValue), "--program", 0, 1 << 20);
  } else if (option == "--param") {
    setup.parameters.push_back(parseParameter(cursor.valueOf(option, inlineValue)));
  } else if (option == "--block") {
    setup.blockSize =
        parseInteger(cursor.valueOf(option, inlineValue), "--block", 1, kMaxBlockSize);
  } else if (option == "--state") {
    setup.stateFile = cursor.valueOf(option, inlineValue);
  } else {
    return false;
  }
  return true;
}

[[noreturn]] void unknownOption(const std::string& command, const std::string& option) {
  throw UsageError("unknown option for " + command + ": " + option);
}

void expectPositionals(const std::string& command, const std::vector<std::string>& positionals,
                       std::size_t count, const char* names) {
  // Too few positionals names what is needed; too many quotes the first extra one, so 'render p in
  // out x' reports 'x'.
  if (positionals.size() < count) throw UsageError(command + " needs " + names);
  if (positionals.size() > count) {
    throw UsageError("unexpected argument for " + command + ": '" + positionals[count] + "'");
  }
}

// Reads the value of the option just read: "--name=value" or the next argument.
using OptionValue = std::function<std::string()>;
// Takes one of a command's own options; false when `option` is not one of them.
using OwnOption = std::function<bool(const std::string& option, const OptionValue& value)>;

// Reads a command's arguments: its own options through `own`, then the options every
// plug-in command shares (where `setup` is given). The positionals, in order; nothing
// when help was asked for.
std::optional<std::vector<std::string>> readArguments(ArgumentCursor& cursor,
                                                      const std::string& command,
                                                      PluginSetup* setup, const OwnOption& own) {
  std::vector<std::string> positionals;
  while (!cursor.done()) {
    std::optional<std::string> inlineValue;
    const std::string option = splitOption(cursor.take(), inlineValue);
    // --help stops reading at once, so later arguments are not checked: 'render --help x' prints
    // help.
    if (option == "--help" || option == "-h") return std::nullopt;
    // Own options are tried first, so a command can take over a shared one: render claims --param
    // once --at has been given, making it timed.
    if (own(option, [&] { return cursor.valueOf(option, inlineValue); })) continue;
    if (setup && parseSetupOption(option, cursor, inlineValue, *setup)) continue;
    // Anything else starting with '-' is an unknown option, but '-' alone stays a positional,
    // standing for standard input or output.
    if (option.rfind("-", 0) == 0 && option.size() > 1) unknownOption(command, option);
    positionals.push_back(option);
  }
  return positionals;
}

Command parseInfo(ArgumentCursor& cursor) {
  InfoOptions options;
  // The lambda's `value` reads the option's value only when called, so flags such as --json take
  // no argument.
  const auto positionals =
      readArguments(cursor, "info", &options.setup, [&](const std::string& option, auto& value) {
        if (option == "--json") {
          options.json = true;
        } else if (option == "--all-capabilities") {
          options.allCapabilities = true;
        } else if (option == "--save-state") {
          options.setup.saveStateFile = value();
        } else if (option == "--rate") {
          options.sampleRate = parseSampleRate(value());
        } else {
          // -q and --quiet are accepted and ignored, so a leading -q, which parseCommandLine turns
          // into a trailing --quiet, still works for info.
          return isQuietOption(option);
        }
        return true;
      });
  if (!positionals) return HelpRequest{kInfoHelp};
  expectPositionals("info", *positionals, 1, "a PLUGIN");
  options.setup.plugin = (*positionals)[0];
  return options;
}

SampleFormat parseSampleFormat(const std::string& format) {
  if (format == "f32") return SampleFormat::Float32;
  if (format == "s16") return SampleFormat::Pcm16;
  if (format == "s24") return SampleFormat::Pcm24;
  throw UsageError("--format must be f32, s16 or s24, not '" + format + "'");
}

Command parseRender(ArgumentCursor& cursor) {
  RenderOptions options;
  // Empty until the first --at; a --param before it goes to setup.parameters, while --cc and
  // --note before it happen at 0 s.
  std::optional<double> at;  // set by --at for the options that follow
  const auto positionals =
      readArguments(cursor, "render", &options.setup, [&](const std::string& option, auto& value) {
        if (option == "--at") {
          at = parseSeconds(value(), "--at");
        } else if (option == "--param" && at) {
          addParameter(options.changes, *at, parseParameter(value()));
        } else if (option == "--cc") {
          addMidi(options.changes, at.value_or(0.0), parseControlChange(value()));
        } else if (option == "--note") {
          addNote(value(), at.value_or(0.0), options.changes);
        } else if (option == "--tempo") {
          options.transport.tempoBpm = parsePositive(value(), "--tempo");
        } else if (option == "--time-signature") {
          options.transport = parseTimeSignature(value(), options.transport);
        } else if (option == "--no-time-info") {
          options.timeInfo = false;
        } else if (option == "--tail") {
          options.tailSeconds = parseSeconds(value(), "--tail");
        } else if (option == "--format") {
          options.format = parseSampleFormat(value());
        } else if (option == "--no-progress") {
          options.showProgress = false;
        } else if (option == "--allow-nonfinite") {
          options.allowNonFinite = true;
        } else if (option == "--save-state") {
          options.setup.saveStateFile = value();
        } else if (isQuietOption(option)) {
          // Quiet also turns the progress bar off, whatever --no-progress says.
          options.quiet = true;
          options.showProgress = false;
        } else {
          return false;
        }
        return true;
      });
  if (!positionals) return HelpRequest{kRenderHelp};
  // Positionals may sit anywhere among the options: 'render p --block 256 in out' gives PLUGIN p,
  // IN in and OUT out.
  expectPositionals("render", *positionals, 3, "PLUGIN IN OUT");
  options.setup.plugin = (*positionals)[0];
  options.input = (*positionals)[1];
  options.output = (*positionals)[2];
  return options;
}

Command parseGui(ArgumentCursor& cursor) {
  GuiOptions options;
  const auto positionals =
      readArguments(cursor, "gui", &options.setup, [&](const std::string& option, auto& value) {
        if (option == "--play") {
          options.playFile = value();
        } else if (option == "--save-state") {
          // gui keeps --save-state in saveStateOnClose rather than in setup.saveStateFile.
          options.saveStateOnClose = value();
        } else if (option == "--close-after") {
          options.closeAfterSeconds = parsePositive(value(), option);
        } else if (option == "--tempo") {
          options.transport.tempoBpm = parsePositive(value(), "--tempo");
        } else if (option == "--no-time-info") {
          options.timeInfo = false;
        } else if (isQuietOption(option)) {
          options.quiet = true;
        } else {
          return false;
        }
        return true;
      });
  if (!positionals) return HelpRequest{kGuiHelp};
  expectPositionals("gui", *positionals, 1, "a PLUGIN");
  options.setup.plugin = (*positionals)[0];
  return options;
}

Command parseDemoSignal(ArgumentCursor& cursor) {
  DemoSignalOptions options;
  // No PluginSetup is passed, so --program, --param, --block and --state are unknown options for
  // demo-signal.
  const auto positionals =
      readArguments(cursor, "demo-signal", nullptr, [&](const std::string& option, auto& value) {
        if (option == "--rate") {
          options.sampleRate = parseSampleRate(value());
        } else if (isQuietOption(option)) {
          options.quiet = true;
        } else {
          return false;
        }
        return true;
      });
  if (!positionals) return HelpRequest{kDemoHelp};
  expectPositionals("demo-signal", *positionals, 1, "an OUT file");
  options.output = (*positionals)[0];
  return options;
}

}  // namespace

Command parseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given (info, render, gui or demo-signal)");
  if (args[0] == "--version" || args[0] == "-V") {
    // The version line travels as a HelpRequest, so main prints it to standard output with status
    // 0.
    return HelpRequest{std::string("vsthost ") + VSTHOST_VERSION + "\n"};
  }
  // 'help' alone gives the general help; 'help COMMAND' falls to the branch below.
  if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
    return HelpRequest{kGeneralHelp};
  }
  // "vsthost help COMMAND" is "vsthost COMMAND --help".
  if (args[0] == "help") {
    if (args.size() > 2) throw UsageError("help takes one COMMAND");
    // Rewritten as that command with --help: 'help render' returns the render help, and 'help
    // bogus' throws unknown command.
    return parseCommandLine({args[1], "--help"});
  }
  // -q may also come before the command: it then counts as one of its options.
  if (isQuietOption(args[0])) {
    // Leading -q or --quiet arguments are dropped and one --quiet is appended after the rest, so
    // '-q -q render p in out' becomes 'render p in out --quiet'; a -q after the first other
    // argument stays where it is.
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
      if (!rest.empty() || !isQuietOption(arg)) rest.push_back(arg);
    }
    if (rest.empty()) throw UsageError("no command given (info, render, gui or demo-signal)");
    rest.push_back("--quiet");
    return parseCommandLine(rest);
  }
  const std::string& command = args[0];
  ArgumentCursor cursor(args, 1);
  if (command == "info") return parseInfo(cursor);
  if (command == "render") return parseRender(cursor);
  if (command == "gui") return parseGui(cursor);
  if (command == "demo-signal") return parseDemoSignal(cursor);
  throw UsageError("unknown command '" + command + "' (info, render, gui or demo-signal)");
}
