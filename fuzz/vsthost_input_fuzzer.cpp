// What vsthost reads from its user: the command line, audio files and state
// files. The first byte chooses which (2: a state file; otherwise odd: a
// command line, even: audio). A command line may only parse or fail with a
// usage error; an audio file may only open and read, or fail with a host
// error, and never yield more frames than asked for; a state file may only
// fail with a host error, or read back the same once written again. Every
// message quoting the input must be free of control bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/host/audio_file.h"
#include "tools/host/host_error.h"
#include "tools/host/options.h"
#include "tools/host/printable_text.h"
#include "tools/host/state_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "vsthost_input oracle: %s\n", what);
  std::abort();
}

// Arguments separated by zero bytes.
void parseArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(static_cast<char>(data[i]));
  }
  try {
    const Command command = parseCommandLine(args);
    if (const auto* render = std::get_if<RenderOptions>(&command)) {
      if (render->setup.blockSize <= 0) fail("block size not positive");
      for (const ParameterSetting& setting : render->setup.parameters)
        if (!(setting.value >= 0.0f && setting.value <= 1.0f))
          fail("parameter value outside [0, 1]");
    }
  } catch (const UsageError&) {
  }
}

// The file is written where this process alone writes.
const std::string& scratchPath() {
  static const std::string path = "/tmp/vsthost-input-fuzz-" + std::to_string(getpid()) + ".wav";
  return path;
}

void readAudio(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    AudioReader reader(path);
    if (reader.channels() < 1 || reader.sampleRate() < 1) fail("opened without channels or rate");
    constexpr std::int64_t kBlockFrames = 64;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * reader.channels()));
    for (int pass = 0; pass < 2; ++pass) {
      // Bounded: a header may claim any length.
      for (int blocks = 0; blocks < 4096; ++blocks) {
        const std::int64_t got = reader.read(block.data(), kBlockFrames);
        if (got < 0 || got > kBlockFrames) fail("read more frames than asked for");
        if (got == 0) break;
      }
      reader.rewind();
    }
  } catch (const HostError&) {
  }
  unlink(path.c_str());
}

bool hasControlBytes(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

void readState(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PluginState state;
  try {
    state = parseState(text, "fuzz.state");
  } catch (const HostError& error) {
    if (hasControlBytes(printable(error.what()))) fail("control bytes in a message");
    return;
  }
  try {
    const PluginState again = parseState(formatState(state), "fuzz.state");
    if (again.parameters.size() != state.parameters.size()) fail("parameters lost on rewriting");
    for (std::size_t i = 0; i < state.parameters.size(); ++i) {
      const float a = state.parameters[i].value;
      const float b = again.parameters[i].value;
      if (std::memcmp(&a, &b, sizeof a) != 0) fail("a value changed on rewriting");
    }
  } catch (const HostError&) {
    fail("a state written from a state read is refused");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] == 2)
    readState(data + 1, size - 1);
  else if (data[0] & 1)
    parseArguments(data + 1, size - 1);
  else
    readAudio(data + 1, size - 1);
  return 0;
}
